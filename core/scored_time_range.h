#pragma once

#include <optional>

namespace vantorel::core {

// A heuristic highlight window on the source video (seconds), with its visual
// and audio scores (0…1) and an optional salient point (fractions of the frame).
struct ScoredTimeRange {
    double startTime = 0.0;
    double endTime = 0.0;
    double visualScore = 0.0;
    double audioScore = 0.0;
    std::optional<double> salientX;
    std::optional<double> salientY;
};

}  // namespace vantorel::core
