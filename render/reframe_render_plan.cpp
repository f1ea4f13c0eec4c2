/*
 * Turns a clip's stored framing into the crop, speaker split and timed crop windows of its render
 * request. applyReframing fills all three from one framing; the split and the windows test the
 * layout mode in opposite ways, so one call never sets both. foldShortWindows stands apart from
 * that call and works on a finished window list.
 */
#include "render/reframe_render_plan.h"

#include <algorithm>

namespace vantorel::render {

namespace {

// Seconds. A window of exactly this length still counts as short, because the test against it is
// strict.
constexpr double kShortestWindow = 0.02;

}  // namespace

std::optional<treatments::ExportWindows> reframeWindows(const core::ClipReframeData& framing,
                                                        double clipStart, double clipEnd) {
    if (!framing.sceneAwareEnabled || framing.layoutMode != core::ReframeLayoutMode::single ||
        framing.timelineSegments.empty()) {
        return std::nullopt;
    }
    // Shots are timed on the source and windows from the clip's start: for a clip from 10 to 20, a
    // shot starting at 13 opens its window at 3.
    return treatments::TimelineReframeResolver::exportWindows(
        framing.timelineSegments, clipStart, clipEnd, framing.easeDuration, framing.primaryCrop,
        kReframeWindowRate);
}

core::CropRect speakerCropAsDrawn(const core::CropRect& crop, double zoom) {
    return crop.zoomed(zoom);
}

std::optional<SplitLayout> splitLayout(const core::ClipReframeData& framing) {
    if (framing.layoutMode == core::ReframeLayoutMode::single) return std::nullopt;
    return SplitLayout{speakerCropAsDrawn(framing.speakerA, framing.speakerAZoom),
                       speakerCropAsDrawn(framing.speakerB, framing.speakerBZoom),
                       framing.layoutMode, framing.speakerAColorHex, framing.speakerBColorHex};
}

// All three fields are overwritten, absent values included, so a reused request keeps nothing of
// an earlier framing.
void applyReframing(ClipRenderRequest& request, const core::ClipReframeData& framing) {
    request.crop = framing.primaryCrop;
    request.splitLayout = splitLayout(framing);
    request.timelineWindows = reframeWindows(framing, request.startTime, request.endTime);
}

treatments::ExportWindows foldShortWindows(const treatments::ExportWindows& windows) {
    treatments::ExportWindows kept;
    // Start of the short windows met before the first one long enough.
    double leadingStart = 0.0;
    bool leadingShort = false;
    for (const auto& w : windows) {
        if (w.end - w.start > kShortestWindow) {
            kept.push_back(w);
            // Only the first kept window reaches back: {0, 0.01} and {0.01, 2} become {0, 2} with
            // the second one's crop.
            if (kept.size() == 1 && leadingShort) kept.back().start = leadingStart;
        } else if (!kept.empty()) {
            // The kept window grows under its own crop; max stops its end from moving back.
            kept.back().end = std::max(kept.back().end, w.end);
        } else if (!leadingShort) {
            leadingShort = true;
            leadingStart = w.start;
        }
    }
    return kept;
}

}  // namespace vantorel::render
