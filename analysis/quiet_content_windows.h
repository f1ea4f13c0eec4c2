#pragma once

#include "core/scored_time_range.h"

#include <vector>

// Small routines the quiet-content scorer reads its per-second series with.
namespace vantorel::analysis {

struct WindowStatistics {
    double meanP = 0.0;
    double meanQ = 0.0;  // 0 when Q is skipped
    double meanS = 0.0;
    double meanT = 0.0;
    double combined = 0.0;
};

// Statistics over seconds start ... start + length - 1 of five series; the
// window must lie inside every series (the caller guarantees it).
WindowStatistics windowStatistics(int start, int length, const std::vector<double>& p,
                                  const std::vector<double>& q, const std::vector<double>& r,
                                  const std::vector<double>& s, const std::vector<double>& t,
                                  bool skipQ, bool preferPeak);

// Well-spaced local peaks, strongest first.
std::vector<int> pickPeakSeconds(const std::vector<double>& scores, int spacing);

// Appends [start, min(start + length, duration)] when the list holds fewer
// than maximum windows and none overlaps it.
void appendWindowIfFree(int startSecond, std::vector<core::ScoredTimeRange>& windows, int maximum,
                        double visual, double audio, double salientX, double salientY,
                        double length, double duration);

}  // namespace vantorel::analysis
