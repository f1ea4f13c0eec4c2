/*
 * Works on per-second series in three steps that can be used alone: it measures a window, finds
 * well-spaced peaks and adds windows to a list without overlap. Nothing is stored between calls;
 * the growing window list belongs to the caller.
 */
#include "analysis/quiet_content_windows.h"

#include "analysis/heuristic_scanner_service.h"

#include <algorithm>
#include <cstdlib>

namespace vantorel::analysis {

// A length of 0 or less is treated as 1, so one second at start is still read and the means never
// divide by zero.
WindowStatistics windowStatistics(int start, int length, const std::vector<double>& p,
                                  const std::vector<double>& q, const std::vector<double>& r,
                                  const std::vector<double>& s, const std::vector<double>& t,
                                  bool skipQ, bool preferPeak) {
    WindowStatistics stats;
    const int n = std::max(1, length);
    double sumP = 0.0, sumQ = 0.0, sumR = 0.0, sumS = 0.0, sumT = 0.0;
    double maxQ = 0.0, maxR = 0.0;
    for (int i = start; i < start + n; ++i) {
        const auto k = std::size_t(i);
        sumP += p[k];
        sumQ += q[k];
        sumR += r[k];
        sumS += s[k];
        sumT += t[k];
        // The maximum starts from the first value rather than from 0, so a series of negative
        // values gets its true maximum.
        maxQ = i == start ? q[k] : std::max(maxQ, q[k]);
        maxR = i == start ? r[k] : std::max(maxR, r[k]);
    }
    stats.meanP = sumP / n;
    stats.meanQ = skipQ ? 0.0 : sumQ / n;
    stats.meanS = sumS / n;
    stats.meanT = sumT / n;
    const double meanR = sumR / n;
    // Takes p and the peak of q only if the peak is preferred and q is in use; otherwise r alone
    // decides, with its peak weighted above its mean.
    stats.combined =
        preferPeak && !skipQ ? 0.4 * stats.meanP + 0.6 * maxQ : 0.65 * maxR + 0.35 * meanR;
    return stats;
}

std::vector<int> pickPeakSeconds(const std::vector<double>& scores, int spacing) {
    const int count = int(scores.size());
    std::vector<int> peaks;
    if (count < 3) {
        for (int i = 0; i < count; ++i) peaks.push_back(i);
        return peaks;
    }
    std::vector<double> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this is the upper of the two middle values: {1, 3, 3, 1} gives 3. The
    // threshold then also asks for at least 35 % of the maximum, which matters when most seconds
    // are near zero.
    const double median = sorted[std::size_t(count / 2)];
    const double threshold = std::max(median, 0.35 * sorted.back());

    std::vector<int> candidates;
    for (int i = 1; i <= count - 2; ++i) {
        const double v = scores[std::size_t(i)];
        // Equal neighbours are allowed, so every inner second of a plateau is a candidate; the
        // spacing check below thins them out.
        if (scores[std::size_t(i - 1)] <= v && v >= scores[std::size_t(i + 1)] && v >= threshold) {
            candidates.push_back(i);
        }
    }
    // A stable sort lets the earlier second win among equal scores, which keeps the result
    // repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int a, int b) { return scores[std::size_t(a)] > scores[std::size_t(b)]; });
    // Peaks need only half the spacing between them, rounded down: 5 gives 2. Spacing below 2
    // gives 1, which excludes nothing, as the candidates are distinct.
    const int minimumDistance = spacing >= 2 ? spacing / 2 : 1;
    for (int candidate : candidates) {
        const bool free = std::all_of(peaks.begin(), peaks.end(), [&](int kept) {
            return std::abs(kept - candidate) >= minimumDistance;
        });
        if (free) peaks.push_back(candidate);
    }
    return peaks;
}

// The end is cut to the duration before the overlap check, so the stored window can be shorter
// than length. A refused window leaves the list unchanged and is not reported.
void appendWindowIfFree(int startSecond, std::vector<core::ScoredTimeRange>& windows, int maximum,
                        double visual, double audio, double salientX, double salientY,
                        double length, double duration) {
    const double start = startSecond;
    const double end = std::min(start + length, duration);
    if (int(windows.size()) >= maximum) return;
    for (const auto& window : windows) {
        if (spansOverlap(start, end, window.startTime, window.endTime)) return;
    }
    windows.push_back({start, end, visual, audio, salientX, salientY});
}

}  // namespace vantorel::analysis
