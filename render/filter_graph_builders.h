#pragma once

#include "brandkit/watermark_config.h"
#include "core/clip_framing.h"
#include "core/filler_cut_plan.h"
#include "export/model/export_settings.h"
#include "treatments/model/timeline_reframe_resolver.h"
#include "treatments/model/video_adjustments.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Text builders for ffmpeg filter graphs and argument lists. Pure functions
// (the overlay selection aside, which tests whether files exist); numbers are
// written independently of the user's locale.
namespace vantorel::render {

using KeepSegments = std::vector<core::FillerCutPlan::TimeRange>;

// The most windows one render concatenates.
constexpr int kMaxReframeWindows = 120;

// A stored crop brought inside the frame: a size that is not a number, not
// above 0 or above 1 becomes the whole side, and the origin moves so that the
// rectangle lies within 0...1.
core::CropRect clampedToFrame(const core::CropRect& crop);

// "crop={w}:{h}:{x}:{y}" of a normalised crop in source pixels, kept inside
// the source (clampedToFrame, at least 2 pixels a side).
QString cropFilter(const core::CropRect& crop, int sourceWidth, int sourceHeight);

// A crop that is not within 0.001 of the full frame.
bool isCropped(const core::CropRect& crop);

// Jump-cut graph: cuts the keep segments out of input 0, concatenates them and
// ends in "[vid]" (and "[acat]" with audio). An empty segment list gives the
// whole input unchanged through "[vid]" (callers never pass one).
QStringList keepSegmentConcatFilters(const KeepSegments& segments, bool includeAudio,
                                     int sourceWidth, int sourceHeight, int outputWidth,
                                     int outputHeight, const exporting::ExportSettings& settings,
                                     const std::optional<treatments::VideoAdjustments>& adjustments,
                                     const core::CropRect& staticCrop,
                                     const std::optional<treatments::ExportWindows>& windows,
                                     bool applyCrop);

// The crop of the window holding the middle of `segment` (the last window
// starting before it when none holds it), or `fallback` when none does.
const core::CropRect& cropAtMidpoint(const core::FillerCutPlan::TimeRange& segment,
                                     const treatments::ExportWindows& windows,
                                     const core::CropRect& fallback);

// Timeline-reframe graph: one constant-crop window after another, ending in
// "[vid]" (and "[acat]" with audio). Lists longer than kMaxReframeWindows are
// first merged (mergeReframeWindows), never cut.
QStringList reframeWindowConcatFilters(
    const treatments::ExportWindows& windows, bool includeAudio, int sourceWidth, int sourceHeight,
    int outputWidth, int outputHeight,
    const std::optional<treatments::VideoAdjustments>& adjustments, double clipDuration);

// Brings a window list to at most `limit` windows covering the same span:
// neighbours sharing a crop are joined first; then the shortest window is
// joined to its longer neighbour (taking that neighbour's crop) until the list
// fits. The list's first start and last end never change.
treatments::ExportWindows mergeReframeWindows(const treatments::ExportWindows& windows,
                                              int limit = kMaxReframeWindows);

// Output scale: none, a plain lanczos scale, or scale with a letterbox pad.
// `croppedPicture` is the picture's size after its crop, none when it is not
// cropped. A cropped picture of the output's shape is scaled to the output;
// one of another shape (a square crop in a 9:16 frame) is fitted inside it
// and centred on black, as an uncropped picture is: a crop is never stretched.
QStringList scalePadFilter(const exporting::ExportSettings& settings,
                           const std::optional<QSize>& croppedPicture, int outputWidth,
                           int outputHeight);

// The size cropFilter cuts out of the source.
QSize croppedPictureSize(const core::CropRect& crop, int sourceWidth, int sourceHeight);

// cropFilter followed by the scale of the cropped picture to the output
// (scalePadFilter's cropped forms).
QStringList cropAndScaleFilters(const core::CropRect& crop, int sourceWidth, int sourceHeight,
                                int outputWidth, int outputHeight);

// The overlays a render draws: the primary first (when included), then the
// extras whose image file exists.
std::vector<brandkit::WatermarkConfig> collectWatermarkConfigs(
    bool includePrimary, const std::optional<brandkit::WatermarkConfig>& primary,
    const std::vector<brandkit::WatermarkConfig>& extras);

// The overlay position an image overlay is drawn at. A custom expression is
// accepted only in the forms the brand kit writes (a corner expression or
// "W*{x}-w/2:H*{y}-h/2"); anything else falls back to the corner.
QString overlayPosition(const brandkit::WatermarkConfig& config);

// "0xRRGGBB@1.0" for a border colour of exactly six hex digits (with or
// without '#'); white otherwise, so no other text reaches a filter graph.
QString borderFilterColor(const QString& colorHex);

}  // namespace vantorel::render
