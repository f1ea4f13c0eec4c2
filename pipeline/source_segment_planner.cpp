/*
 * Cuts a duration in seconds into numbered, overlapping segments that together cover it from 0 to
 * its end.
 */
#include "pipeline/source_segment_planner.h"

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline::SourceSegmentPlanner {

PlanError::PlanError(Kind kind)
    : core::Error(kind == Kind::invalidDuration
                      ? QStringLiteral("The video's length could not be read.")
                      : QStringLiteral("The video is longer than six hours.")),
      kind_(kind) {}

std::vector<Segment> plan(double duration) {
    if (!(duration > 0.0)) throw PlanError(PlanError::Kind::invalidDuration);
    if (duration > kLongestSource) throw PlanError(PlanError::Kind::exceedsMaxDuration);
    // 4000 s gives ceil(2.22) = 3 segments: 0–1800, 1785–3600 and 3585–4000. An exact 3600 s gives
    // 2, with no empty one at the end.
    const int n = int(std::ceil(duration / kSegmentLength));
    std::vector<Segment> out;
    // The max keeps the first start at 0 instead of -15.
    for (int j = 0; j < n; ++j)
        out.push_back({j, std::max(0.0, kSegmentLength * j - kLeadIn),
                       std::min(duration, kSegmentLength * (j + 1))});
    return out;
}

}  // namespace vantorel::pipeline::SourceSegmentPlanner
