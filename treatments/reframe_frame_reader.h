#pragma once

#include "analysis/media_pipes.h"
#include "core/cancellation.h"
#include "platform/image_frame.h"

#include <QString>

#include <functional>
#include <optional>

// Frames for the reframing analyses, read through the media engine's runner:
// one ffmpeg run for a whole series of evenly spaced frames, scaled down to
// what the detectors need (coordinates are normalised, so the size does not
// change any result).
namespace vantorel::treatments {

// Frames are analysed at this width at most: the face cascade and the people
// detector find a head of a tenth of the picture's height at 640 × 360.
inline constexpr int kReframeFrameWidth = 640;

struct ReframeSource {
    QString path;
    analysis::MediaInfo info;  // display size, after rotation

    // Width over height of the picture as shown; 16:9 when unknown.
    double aspect() const;
};

// The source when it has a picture; nothing (logged) when it cannot be read.
// Throws core::CancelledError only.
std::optional<ReframeSource> openReframeSource(
    const QString& path, const core::CancellationToken& token = core::CancellationToken::none());

// Frames at start + spacing × i for i = 0 ... count − 1, handed to onFrame
// (index, frame) in order. A frame that cannot be decoded is missing from the
// calls; a failed run is logged. Throws core::CancelledError only.
void readEvenlySpacedFrames(const ReframeSource& source, double start, double spacing, int count,
                            const std::function<void(int, const platform::ImageFrame&)>& onFrame,
                            const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace vantorel::treatments
