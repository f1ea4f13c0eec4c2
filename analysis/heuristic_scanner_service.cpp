#include "analysis/heuristic_scanner_service.h"

#include "analysis/analysis_error.h"
#include "analysis/frame_work_pool.h"
#include "analysis/score_series.h"
#include "platform/vision_service.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <numeric>

namespace vantorel::analysis {

namespace {

constexpr int kAudioRate = 22050;
constexpr double kSaliencyStep = 2.0;
constexpr int kSaliencyWidth = 256;

struct Candidate {
    int start = 0;
    double audio = 0.0;
    double visual = 0.0;
};

}  // namespace

bool spansOverlap(double aStart, double aEnd, double bStart, double bEnd) {
    return aStart < bEnd && bStart < aEnd;
}

HeuristicScannerService& HeuristicScannerService::shared() {
    static HeuristicScannerService instance;
    return instance;
}

HeuristicScannerService::Result HeuristicScannerService::findHighlights(
    const QString& path, int maxRanges, double windowDuration,
    const std::vector<TimeSpan>& excludedRanges, int variationSeed,
    const core::ProgressCallback& progress, const core::CancellationToken& token,
    const QString& key) {
    const MediaInfo info = probeMedia(path, token);
    if (!(info.duration > 0.0)) return {};

    const core::CancellationToken scanToken = token.child();
    auto audio = std::async(std::launch::async, [&] {
        try {
            return scanAudioEnergy(path, info, scanToken);
        } catch (...) {
            scanToken.cancel();
            throw;
        }
    });
    std::vector<double> visual;
    try {
        visual = scanVisualSaliency(path, info, progress, scanToken);
    } catch (...) {
        scanToken.cancel();
        audio.wait();
        throw;
    }
    std::vector<double> audioScores = audio.get();
    token.throwIfCancelled();

    Result result;
    const std::size_t seconds = std::size_t(std::ceil(info.duration));
    result.audioScores = fittedToLength(std::move(audioScores), seconds);
    result.visualScores = std::move(visual);
    {
        std::lock_guard lock(mutex_);
        kept_[key] = Kept{result.audioScores, result.visualScores};
    }
    result.ranges =
        findHighlightWindows(result.audioScores, result.visualScores, maxRanges, excludedRanges,
                             variationSeed, info.duration, windowDuration);
    return result;
}

std::vector<double> HeuristicScannerService::rmsPerSecond(const std::vector<float>& samples,
                                                          int sampleRate) {
    std::vector<double> values;
    const std::size_t second = std::size_t(sampleRate);
    for (std::size_t start = 0; start + second <= samples.size(); start += second) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + second; ++i) sum += double(samples[i]) * samples[i];
        values.push_back(std::sqrt(sum / double(second)));
    }
    return values;
}

std::vector<double> HeuristicScannerService::scanAudioEnergy(const QString& path,
                                                             const MediaInfo& info,
                                                             const core::CancellationToken& token) {
    if (!info.hasAudio)
        return std::vector<double>(std::size_t(std::max(0.0, std::floor(info.duration))), 0.0);
    // One second of pending samples at most: each full second becomes one value.
    std::vector<double> values;
    double sum = 0.0;
    int filled = 0;
    streamPcm(
        path, kAudioRate,
        [&](const float* data, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                sum += double(data[i]) * data[i];
                if (++filled == kAudioRate) {
                    values.push_back(std::sqrt(sum / kAudioRate));
                    sum = 0.0;
                    filled = 0;
                }
            }
        },
        token);
    return normalizeByMax(std::move(values));
}

std::vector<double> HeuristicScannerService::spreadFrameScores(
    const std::vector<std::pair<double, double>>& records, std::size_t length) {
    std::vector<double> scores(length, 0.0);
    for (const auto& [time, score] : records) {
        const auto from = std::size_t(std::max(0.0, std::floor(time)));
        const auto to =
            std::min(length, std::size_t(std::max(0.0, std::floor(time + kSaliencyStep))));
        for (std::size_t s = from; s < to; ++s) scores[s] = score;
    }
    return scores;
}

double HeuristicScannerService::calculateSaliency(const platform::ImageFrame& frame) {
    try {
        return platform::vision::saliencyScore(platform::vision::attentionSaliency(frame));
    } catch (const platform::VisionError&) {
        return 0.0;
    }
}

std::vector<double> HeuristicScannerService::scanVisualSaliency(
    const QString& path, const MediaInfo& info, const core::ProgressCallback& progress,
    const core::CancellationToken& token) {
    const std::size_t seconds = std::size_t(std::ceil(std::max(0.0, info.duration)));
    FrameGrid grid;
    grid.fps = 1.0 / kSaliencyStep;
    std::vector<double> requested;
    for (double t = 0.0; t < info.duration; t += kSaliencyStep) requested.push_back(t);
    if (requested.empty() || !info.hasVideo) return std::vector<double>(seconds, 0.0);

    const auto matches =
        matchRequestsToGrid(requested, gridTimesBelow(grid, info.duration + 1.0), 0.5);
    std::vector<int> requestOfFrame(requested.size() + 2, -1);
    for (std::size_t r = 0; r < matches.size(); ++r) {
        if (matches[r] && std::size_t(*matches[r]) < requestOfFrame.size())
            requestOfFrame[*matches[r]] = int(r);
    }

    // A request whose frame never arrives keeps 0, as an unreadable frame does.
    std::vector<double> frameScores(requested.size(), 0.0);
    FrameWorkPool pool([&](int request, double, const platform::ImageFrame& frame) {
        frameScores[std::size_t(request)] = calculateSaliency(frame);
    });
    int delivered = 0;
    FrameRequest frameRequest;
    frameRequest.grid = grid;
    frameRequest.maxWidth = kSaliencyWidth;
    try {
        readFrames(
            path, info, frameRequest,
            [&](int index, double time, const platform::ImageFrame& frame) {
                if (std::size_t(index) >= requestOfFrame.size() || requestOfFrame[index] < 0)
                    return;
                pool.submit(requestOfFrame[index], time, frame);
                ++delivered;
                if (progress) {
                    progress({QStringLiteral("scanning"),
                              {},
                              0.5 * double(delivered) / double(requested.size())});
                }
            },
            token);
    } catch (...) {
        pool.finish();
        throw;
    }
    pool.finish();

    std::vector<std::pair<double, double>> records;
    records.reserve(requested.size());
    for (std::size_t r = 0; r < requested.size(); ++r)
        records.emplace_back(requested[r], frameScores[r]);
    return normalizeByMax(spreadFrameScores(records, seconds));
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
    if (!(wLimit >= 1.0)) {
        return {core::ScoredTimeRange{0.0, duration, meanOf(visualScores, 0, n),
                                      meanOf(audioScores, 0, n), std::nullopt, std::nullopt}};
    }
    const std::size_t w = std::size_t(wLimit);

    std::vector<Candidate> candidates;
    candidates.reserve(n - w + 1);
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
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         return 0.4 * a.audio + 0.6 * a.visual > 0.4 * b.audio + 0.6 * b.visual;
                     });
    const std::size_t c = candidates.size();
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
        if (taken || excluded) continue;
        chosen.push_back(
            {start, end, candidate.visual, candidate.audio, std::nullopt, std::nullopt});
    }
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
    if (hi < lo) return 0.5;
    return meanOf(scores, std::size_t(lo), std::size_t(hi) + 1);
}

double HeuristicScannerService::averageAudioScore(double from, double to,
                                                  const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto it = kept_.constFind(key);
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
