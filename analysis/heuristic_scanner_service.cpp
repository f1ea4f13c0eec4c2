/*
 * Turns per-second sound and picture scores into ranked, non-overlapping highlight windows, and
 * keeps such score lists for later averages. The search is static and touches no shared state: it
 * fits both lists to one length, scores a window at every whole second, ranks them and picks
 * greedily. The kept lists live in a hash guarded by mutex_, filled by keepScores and read by the
 * averages and cachedScores until forget removes them. Averages fall back to 0.5 where there is
 * nothing to average.
 */
#include "analysis/heuristic_scanner_service.h"

#include "analysis/score_series.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vantorel::analysis {

namespace {

struct Candidate {
    int start = 0;
    double audio = 0.0;
    double visual = 0.0;
};

}  // namespace

// Ends are exclusive: spans 1 to 3 and 3 to 5 only touch and do not overlap.
bool spansOverlap(double aStart, double aEnd, double bStart, double bEnd) {
    return aStart < bEnd && bStart < aEnd;
}

HeuristicScannerService& HeuristicScannerService::shared() {
    static HeuristicScannerService instance;
    return instance;
}

std::vector<double> HeuristicScannerService::rmsPerSecond(const std::vector<float>& samples,
                                                          int sampleRate) {
    std::vector<double> values;
    const std::size_t second = std::size_t(sampleRate);
    // The step is sampleRate, which must therefore be positive. With 25 samples at 10 per second,
    // starts 0 and 10 fit and 20 does not, giving two values.
    for (std::size_t start = 0; start + second <= samples.size(); start += second) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + second; ++i) sum += double(samples[i]) * samples[i];
        values.push_back(std::sqrt(sum / double(second)));
    }
    return values;
}

std::vector<core::ScoredTimeRange> HeuristicScannerService::findHighlightWindows(
    std::vector<double> audioScores, std::vector<double> visualScores, int maxRanges,
    const std::vector<TimeSpan>& excludedRanges, int variationSeed, double duration,
    double windowDuration) {
    const std::size_t n = visualScores.empty() ? audioScores.size() : visualScores.size();
    if (n == 0) return {};
    audioScores = fittedToLength(std::move(audioScores), n);
    visualScores = fittedToLength(std::move(visualScores), n);

    const double wLimit = std::min(windowDuration, double(n));
    // Negated so that a NaN window length also lands here, before the conversion to an integer
    // below. Since n is at least 1, a number gets here only when windowDuration is under one
    // second.
    if (!(wLimit >= 1.0)) {
        return {core::ScoredTimeRange{0.0, duration, meanOf(visualScores, 0, n),
                                      meanOf(audioScores, 0, n), std::nullopt, std::nullopt}};
    }
    const std::size_t w = std::size_t(wLimit);

    std::vector<Candidate> candidates;
    candidates.reserve(n - w + 1);
    // Running totals make each window's mean a single subtraction, whatever its length. Scores 0.5
    // and 1.0 give totals 0, 0.5 and 1.5, so the window over both has the mean (1.5 - 0) / 2 =
    // 0.75.
    std::vector<double> audioSums(n + 1, 0.0);
    std::vector<double> visualSums(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        audioSums[i + 1] = audioSums[i] + audioScores[i];
        visualSums[i + 1] = visualSums[i] + visualScores[i];
    }
    for (std::size_t k = 0; k + w <= n; ++k) {
        candidates.push_back({int(k), (audioSums[k + w] - audioSums[k]) / double(w),
                              (visualSums[k + w] - visualSums[k]) / double(w)});
    }
    // Candidates were added in order of start, so the stable sort leaves the earlier of two equal
    // scores first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         return 0.4 * a.audio + 0.6 * a.visual > 0.4 * b.audio + 0.6 * b.visual;
                     });
    const std::size_t c = candidates.size();
    // Rotates only when there are more candidates than wanted windows. With 9 candidates,
    // maxRanges 4 and seed 1 the offset is 1 × 2 % 9 = 2: the walk begins at the third best and
    // reaches the two best last. max(1, ...) keeps the step above 0 when maxRanges is 1.
    if (variationSeed > 0 && maxRanges >= 0 && std::size_t(maxRanges) < c) {
        const std::size_t offset =
            (std::size_t(variationSeed) * std::size_t(std::max(1, maxRanges / 2))) % c;
        std::rotate(candidates.begin(), candidates.begin() + std::ptrdiff_t(offset),
                    candidates.end());
    }

    std::vector<core::ScoredTimeRange> chosen;
    for (const Candidate& candidate : candidates) {
        if (int(chosen.size()) >= maxRanges) break;
        const double start = candidate.start;
        const double end = std::min(duration, start + windowDuration);
        const bool taken =
            std::any_of(chosen.begin(), chosen.end(), [&](const core::ScoredTimeRange& r) {
                return spansOverlap(start, end, r.startTime, r.endTime);
            });
        const bool excluded = std::any_of(
            excludedRanges.begin(), excludedRanges.end(),
            [&](const TimeSpan& r) { return spansOverlap(start, end, r.first, r.second); });
        // A rejected candidate uses up no place, so the walk goes on to lower ranks; the result
        // may still hold fewer than maxRanges windows.
        if (taken || excluded) continue;
        chosen.push_back(
            {start, end, candidate.visual, candidate.audio, std::nullopt, std::nullopt});
    }
    // The windows were picked by rank but are returned in order of time.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return chosen;
}

double HeuristicScannerService::averageOf(const std::vector<double>& scores, double from,
                                          double to) {
    if (scores.empty()) return 0.5;
    const long long lo = std::max<long long>(0, (long long)std::floor(from));
    const long long hi =
        std::min<long long>((long long)scores.size() - 1, (long long)std::floor(to));
    // Holds when the span begins past the list, ends before 0 or runs backwards.
    if (hi < lo) return 0.5;
    return meanOf(scores, std::size_t(lo), std::size_t(hi) + 1);
}

double HeuristicScannerService::averageAudioScore(double from, double to,
                                                  const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto it = kept_.constFind(key);
    // The lock must last through the averaging, because the iterator points into kept_, which
    // keepScores or forget may change from another thread.
    return it == kept_.constEnd() ? 0.5 : averageOf(it->audio, from, to);
}

double HeuristicScannerService::averageVisualScore(double from, double to,
                                                   const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto it = kept_.constFind(key);
    return it == kept_.constEnd() ? 0.5 : averageOf(it->visual, from, to);
}

std::pair<std::vector<double>, std::vector<double>> HeuristicScannerService::cachedScores(
    const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto it = kept_.constFind(key);
    if (it == kept_.constEnd()) return {};
    // Returns copies, so the caller can use the lists after the lock is released.
    return {it->audio, it->visual};
}

void HeuristicScannerService::keepScores(const QString& key, std::vector<double> audio,
                                         std::vector<double> visual) {
    std::lock_guard lock(mutex_);
    kept_[key] = Kept{std::move(audio), std::move(visual)};
}

void HeuristicScannerService::forget(const QString& key) {
    std::lock_guard lock(mutex_);
    kept_.remove(key);
}

}  // namespace vantorel::analysis
