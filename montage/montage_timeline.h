#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/transcript_segment.h"
#include "montage/montage_plan.h"

#include <vector>

// Where each segment of a plan plays in the finished montage, and the
// captions moved from source time onto that timeline. Pure functions.
namespace vantorel::montage::MontageTimeline {

inline constexpr double kMinDuration = 0.01;

struct SegmentLayout {
    int index = 0;
    double sourceStart = 0.0;
    double sourceEnd = 0.0;
    double montageStart = 0.0;
    double montageContentEnd = 0.0;
    double transitionInDuration = 0.0;
    bool usesXfade = false;
    bool operator==(const SegmentLayout&) const = default;
};

struct Layout {
    std::vector<SegmentLayout> segments;
    double totalDuration = 0.0;
};

// Overlap of a transition with the segment before it: 0, 0.3 (cross-fade),
// 0.5 (fades through black or white) or 0.2 s (zoom).
double overlap(Transition transition);
// sourceEnd − sourceStart, at least 0.01 s.
double segmentDuration(const MontageSegment& segment);

Layout layout(const std::vector<MontageSegment>& segments);

// The transcript's words inside each segment, moved to montage time (blends
// split at their midpoints) and grouped into caption lines for the style.
captions::CaptionLines remapCaptionLines(const core::TranscriptSegments& transcript,
                                         const std::vector<MontageSegment>& segments,
                                         const Layout& layout, const captions::CaptionStyle& style,
                                         double totalDuration, double frameRate);

}  // namespace vantorel::montage::MontageTimeline
