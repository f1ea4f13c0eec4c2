#pragma once

#include "core/clip_framing.h"

#include <vector>

namespace vantorel::treatments {

// The shots of the scene-aware reframe timeline are core records (they are
// stored inside ClipReframeData); treatments works with them under this name.
using ReframeTimelineSegment = core::ReframeTimelineSegment;
using ReframeSegmentTrigger = core::ReframeSegmentTrigger;
using ReframeTransitionStyle = core::ReframeTransitionStyle;

// Turns a reframe timeline into what the players and the render use.
struct TimelineReframeResolver {
    // One constant-crop span of a render: seconds on the render input's time
    // line (which begins at the clip start) and the crop, normalised 0...1.
    struct ExportWindow {
        double start = 0.0;
        double end = 0.0;
        core::CropRect crop;
        bool operator==(const ExportWindow&) const = default;
    };
};

using ExportWindows = std::vector<TimelineReframeResolver::ExportWindow>;

}  // namespace vantorel::treatments
