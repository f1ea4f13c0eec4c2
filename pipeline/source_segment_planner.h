#pragma once

#include "core/error.h"

#include <vector>

namespace vantorel::pipeline {

// Cuts a long source into 30-minute segments for the long-form road. Every
// segment but the first starts 15 s early, so a sentence cut by the seam is
// heard whole by one of the two segments.
namespace SourceSegmentPlanner {

inline constexpr double kSegmentLength = 1800.0;
inline constexpr double kLeadIn = 15.0;
inline constexpr double kLongestSource = 21600.0;

struct Segment {
    int index = 0;
    double start = 0.0;  // lead-in included
    double end = 0.0;
    bool operator==(const Segment&) const = default;
};

class PlanError : public core::Error {
public:
    enum class Kind { invalidDuration, exceedsMaxDuration };
    explicit PlanError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Throws PlanError::invalidDuration for d ≤ 0 or NaN, exceedsMaxDuration above six hours.
std::vector<Segment> plan(double duration);

}  // namespace SourceSegmentPlanner
}  // namespace vantorel::pipeline
