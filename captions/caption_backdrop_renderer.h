#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"

#include <QString>

#include <optional>
#include <vector>

// Backdrop images behind word-by-word and karaoke captions: one PNG of a black
// rounded rectangle per caption line (drawn at twice its size) and an event that
// says where and when the render overlays it.
namespace vantorel::captions {

struct CaptionBackdropEvent {
    QString imagePath;       // PNG of exactly 2 x width by 2 x height pixels
    double startTime = 0.0;  // seconds on the clip's output timeline
    double endTime = 0.0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const CaptionBackdropEvent&) const = default;
};

// A band of the output frame reserved for the captions; backdrops are centred in it.
struct CaptionBand {
    int top = 0;
    int height = 0;
};

struct RenderedBackdropImage {
    QString path;
    int width = 0;
    int height = 0;
};

// Renders the backdrop images of `lines` into the system temporary folder
// ("vantorel_backdrop_<uuid>.png") and returns their events in line order. Empty
// unless style.showsActiveWordPill(). A line whose image fails gets no event.
std::vector<CaptionBackdropEvent> makeCaptionBackdropEvents(
    const CaptionLines& lines, const CaptionStyle& style, int outputWidth, int outputHeight,
    std::optional<CaptionBand> band = std::nullopt);

// One black (alpha = opacity) rounded rectangle of width x height at scale 2;
// nothing when a side is not positive or writing fails.
std::optional<RenderedBackdropImage> renderCaptionBackdropImage(int width, int height,
                                                                double cornerRadius,
                                                                double opacity);

// Deletes each distinct image file of the events; failures are ignored.
void removeCaptionBackdropImages(const std::vector<CaptionBackdropEvent>& events);

}  // namespace vantorel::captions
