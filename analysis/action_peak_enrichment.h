#pragma once

#include "analysis/semantic_segmentation.h"
#include "core/scored_time_range.h"
#include "core/scoring_types.h"

#include <optional>
#include <vector>

namespace vantorel::analysis {

// Moves clip candidates of a faceless narrated video toward the strongest
// nearby action peak, on sentence edges where it can, and removes overlaps.
namespace ActionPeakEnrichment {

struct NudgeSettings {
    double maximumShift = 4.0;
    double shiftFraction = 0.18;
    double searchMargin = 6.0;
    double minimumClipLength = 8.0;
    double maximumClipLength = 30.0;
};

struct NudgeResult {
    double start = 0.0;
    double end = 0.0;
    bool nudged = false;
    std::optional<core::ScoredTimeRange> peak;
};

// Settings with the maximum clip length of the user's choices.
NudgeSettings nudgeSettings(const SegmentationChoices& choices);
double peakStrength(const core::ScoredTimeRange& peak);
int peakKey(const core::ScoredTimeRange& peak);

std::vector<core::ClipResult> enrichWithActionPeaks(const std::vector<core::ClipResult>& candidates,
                                                    const std::vector<core::ScoredTimeRange>& peaks,
                                                    const std::vector<SentenceSpan>& spans,
                                                    double duration, const NudgeSettings& settings);

NudgeResult nudgeTowardPeak(double start, double end,
                            const std::vector<core::ScoredTimeRange>& freePeaks,
                            const std::vector<SentenceSpan>& spans, const NudgeSettings& settings,
                            double duration);

// Ordered by start; a clip that lies wholly inside its neighbour is dropped
// rather than left with an empty span.
std::vector<core::ClipResult> resolveClipOverlaps(std::vector<core::ClipResult> clips,
                                                  double minimumLength);

}  // namespace ActionPeakEnrichment
}  // namespace vantorel::analysis
