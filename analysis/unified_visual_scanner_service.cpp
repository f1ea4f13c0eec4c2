#include "analysis/unified_visual_scanner_service.h"

#include "analysis/frame_work_pool.h"
#include "analysis/score_series.h"
#include "analysis/visual_understanding_service.h"
#include "platform/vision_service.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vantorel::analysis {

UnifiedVisualScannerService& UnifiedVisualScannerService::shared() {
    static UnifiedVisualScannerService instance;
    return instance;
}

int UnifiedVisualScannerService::sampleCount(double duration) {
    const double product = duration * samplingFPS;
    if (!(product >= 1.0)) return 1;
    return int(std::min(product, 1e7));
}

std::pair<std::vector<core::ScoredTimeRange>, std::vector<core::ActivitySegment>>
UnifiedVisualScannerService::analyzeVideo(const QString& path, double duration, int maxRanges,
                                          double windowDuration,
                                          const std::vector<TimeSpan>& excludedRanges,
                                          const core::ProgressCallback& progress,
                                          const core::CancellationToken& token) {
    const MediaInfo info = probeMedia(path, token);
    const int n = sampleCount(duration);
    const ScanResult scan = scanVideo(path, info, n, duration, progress, token);
    VisualUnderstandingService::keepScannedPrints(path, scan.sampleTimes, scan.featurePrints);
    auto ranges = scoreWindows(scan.saliencyPerSecond, maxRanges, excludedRanges, 0, duration,
                               windowDuration);
    const auto boundaries = detectShotBoundaries(scan.featurePrints);
    auto segments = buildShotSegments(scan.featurePrints, scan.sampleTimes, boundaries, duration);
    segments = mergeShortSegments(std::move(segments), minSegmentDuration);
    segments = scoreSegments(std::move(segments), scan.featurePrints, scan.sampleTimes);
    return {std::move(ranges), rankByCoherence(std::move(segments), 3 * std::max(0, maxRanges))};
}

UnifiedVisualScannerService::ScanResult UnifiedVisualScannerService::scanVideo(
    const QString& path, const MediaInfo& info, int sampleCount, double duration,
    const core::ProgressCallback& progress, const core::CancellationToken& token,
    bool withSaliency) {
    ScanResult result;
    const int n = std::max(1, sampleCount);
    result.sampleTimes = evenlySpacedTimes(duration, n);
    result.featurePrints.assign(std::size_t(n), std::nullopt);
    // One flag a sample (not a bit): the stretches' frames arrive side by side.
    std::vector<char> arrived(std::size_t(n), 0);
    std::vector<std::optional<double>> saliency(static_cast<std::size_t>(n), std::nullopt);

    FrameGrid grid;
    grid.fps = duration > 0.0 ? double(n) / duration : 1.0;
    const auto gridTimes = gridTimesBelow(grid, std::max(duration, 0.0) + frameTolerance);
    const auto matches = matchRequestsToGrid(result.sampleTimes, gridTimes, frameTolerance);
    std::vector<int> sampleOfFrame(gridTimes.size(), -1);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i] && sampleOfFrame[std::size_t(*matches[i])] < 0)
            sampleOfFrame[std::size_t(*matches[i])] = int(i);
    }

    FrameWorkPool pool([&](int sample, double, const platform::ImageFrame& frame) {
        const auto i = std::size_t(sample);
        result.featurePrints[i] = generateFeaturePrint(frame);
        if (withSaliency && sample % 2 == 0) {
            try {
                saliency[i] =
                    platform::vision::saliencyScore(platform::vision::attentionSaliency(frame));
            } catch (const platform::VisionError&) {
                saliency[i] = std::nullopt;
            }
        }
    });
    if (info.hasVideo) {
        std::atomic<int> handled{0};
        FrameRequest request;
        request.grid = grid;
        request.maxWidth = frameWidth;
        try {
            readFramesInParts(
                path, info, request,
                framePartsFor(info.duration, FrameWorkPool::defaultWorkerCount()),
                [&](int index, double time, const platform::ImageFrame& frame) {
                    if (std::size_t(index) >= sampleOfFrame.size() || sampleOfFrame[index] < 0)
                        return;
                    arrived[std::size_t(sampleOfFrame[index])] = 1;
                    pool.submit(sampleOfFrame[index], time, frame);
                    const int done = ++handled;
                    if (progress) progress({QStringLiteral("scanning"), {}, double(done) / n});
                },
                token);
        } catch (...) {
            pool.finish();
            throw;
        }
    }
    pool.finish();
    if (withSaliency)
        result.saliencyPerSecond = assembleSaliency(
            result.sampleTimes, {arrived.begin(), arrived.end()}, saliency, duration);
    return result;
}

std::vector<double> UnifiedVisualScannerService::assembleSaliency(
    const std::vector<double>& sampleTimes, const std::vector<bool>& frameArrived,
    const std::vector<std::optional<double>>& evenSaliency, double duration) {
    std::vector<double> saliency(std::size_t(std::ceil(std::max(0.0, duration))), 0.0);
    double last = 0.0;
    for (std::size_t i = 0; i < sampleTimes.size(); ++i) {
        if (i >= frameArrived.size() || !frameArrived[i]) continue;
        const auto s = std::size_t(std::max(0.0, std::floor(sampleTimes[i])));
        if (i % 2 == 0) {
            const double score = i < evenSaliency.size() ? evenSaliency[i].value_or(0.0) : 0.0;
            if (s < saliency.size()) saliency[s] = score;
            if (s + 1 < saliency.size()) saliency[s + 1] = score;
            last = score;
        } else if (s < saliency.size()) {
            saliency[s] = last;
        }
    }
    return normalizeByMax(std::move(saliency));
}

std::optional<platform::FeaturePrint> UnifiedVisualScannerService::generateFeaturePrint(
    const platform::ImageFrame& frame) {
    return platform::generateFeaturePrint(frame);
}

std::optional<double> UnifiedVisualScannerService::distance(
    const std::optional<platform::FeaturePrint>& a,
    const std::optional<platform::FeaturePrint>& b) {
    if (!a || !b) return std::nullopt;
    return platform::featurePrintDistance(*a, *b);
}

std::vector<core::ScoredTimeRange> UnifiedVisualScannerService::scoreWindows(
    const std::vector<double>& scores, int maxRanges, const std::vector<TimeSpan>& excludedRanges,
    int variationSeed, double duration, double windowDuration) {
    // The single-list twin of the heuristic window search: the audio side is
    // all zeros, so the ranking follows the saliency alone.
    auto ranges = HeuristicScannerService::findHighlightWindows(
        std::vector<double>(scores.size(), 0.0), scores, maxRanges, excludedRanges, variationSeed,
        duration, windowDuration);
    for (auto& range : ranges) range.audioScore = 0.0;
    return ranges;
}

std::set<int> UnifiedVisualScannerService::detectShotBoundaries(
    const FeaturePrints& featurePrints) {
    std::set<int> boundaries{0};
    for (std::size_t i = 1; i < featurePrints.size(); ++i) {
        const auto d = distance(featurePrints[i - 1], featurePrints[i]);
        if (d && *d > shotBoundaryThreshold) boundaries.insert(int(i));
    }
    return boundaries;
}

std::vector<core::ActivitySegment> UnifiedVisualScannerService::buildShotSegments(
    const FeaturePrints& featurePrints, const std::vector<double>& sampleTimes,
    const std::set<int>& boundaries, double duration) {
    std::vector<core::ActivitySegment> segments;
    const std::vector<int> sorted(boundaries.begin(), boundaries.end());
    const int count = int(std::min(featurePrints.size(), sampleTimes.size()));
    for (std::size_t j = 0; j < sorted.size(); ++j) {
        const int b = sorted[j];
        if (b < 0 || b >= count) continue;
        const bool last = j + 1 == sorted.size() || sorted[j + 1] >= count;
        const int next = last ? count : sorted[j + 1];
        const double start = sampleTimes[std::size_t(b)];
        const double end = last ? duration : sampleTimes[std::size_t(next)];
        if (end - start < 0.5) continue;
        core::ActivitySegment segment;
        segment.startTime = start;
        segment.endTime = end;
        segment.keyframeTime = sampleTimes[std::size_t(b + (next - b) / 2)];
        segments.push_back(segment);
    }
    return segments;
}

std::vector<core::ActivitySegment> UnifiedVisualScannerService::mergeShortSegments(
    std::vector<core::ActivitySegment> segments, double minimumDuration) {
    std::vector<core::ActivitySegment> merged;
    for (auto& segment : segments) {
        if (merged.empty()) {
            merged.push_back(std::move(segment));
            continue;
        }
        auto& previous = merged.back();
        const bool previousShort = previous.endTime - previous.startTime < minimumDuration;
        const bool currentTiny = segment.endTime - segment.startTime < minimumDuration / 2.0;
        if (previousShort || currentTiny) {
            previous.endTime = segment.endTime;
            previous.internalShotCount += 1;
            previous.featurePrintData.reset();
        } else {
            merged.push_back(std::move(segment));
        }
    }
    return merged;
}

std::tuple<double, double, double> UnifiedVisualScannerService::measureSegment(
    const core::ActivitySegment& segment, const FeaturePrints& featurePrints,
    const std::vector<double>& sampleTimes) {
    std::vector<const platform::FeaturePrint*> prints;
    for (std::size_t i = 0; i < std::min(featurePrints.size(), sampleTimes.size()); ++i) {
        if (sampleTimes[i] >= segment.startTime && sampleTimes[i] < segment.endTime &&
            featurePrints[i]) {
            prints.push_back(&*featurePrints[i]);
        }
    }
    if (prints.size() < 2) return {0.5, 0.0, 0.0};

    double sum = 0.0;
    int count = 0;
    for (std::size_t a = 0; a < prints.size(); ++a) {
        for (std::size_t j = a + 1; j <= std::min(prints.size() - 1, a + 3); ++j) {
            if (const auto d = platform::featurePrintDistance(*prints[a], *prints[j])) {
                sum += *d;
                ++count;
            }
        }
    }
    const double coherenceMean = count > 0 ? sum / count : 0.5;
    const double coherence = std::max(0.0, 1.0 - coherenceMean / kCoherenceDistanceScale);

    sum = 0.0;
    count = 0;
    for (std::size_t a = 0; a + 1 < prints.size(); ++a) {
        if (const auto d = platform::featurePrintDistance(*prints[a], *prints[a + 1])) {
            sum += *d;
            ++count;
        }
    }
    const double motion = count > 0 ? std::min(1.0, (sum / count) / kMotionDistanceScale) : 0.0;

    const auto total = platform::featurePrintDistance(*prints.front(), *prints.back());
    const double transformation =
        total ? std::min(1.0, *total / kTransformationDistanceScale) : 0.0;
    return {coherence, motion, transformation};
}

std::vector<core::ActivitySegment> UnifiedVisualScannerService::scoreSegments(
    std::vector<core::ActivitySegment> segments, const FeaturePrints& featurePrints,
    const std::vector<double>& sampleTimes) {
    for (auto& segment : segments) {
        const auto [coherence, motion, transformation] =
            measureSegment(segment, featurePrints, sampleTimes);
        segment.coherenceScore = coherence;
        segment.motionScore = motion;
        segment.transformationScore = transformation;
        segment.featurePrintData.reset();
    }
    return segments;
}

std::vector<core::ActivitySegment> UnifiedVisualScannerService::rankByCoherence(
    std::vector<core::ActivitySegment> segments, int keep) {
    std::stable_sort(segments.begin(), segments.end(), [](const auto& a, const auto& b) {
        return a.coherenceScore > b.coherenceScore;
    });
    if (keep < 0) keep = 0;
    if (segments.size() > std::size_t(keep)) segments.resize(std::size_t(keep));
    std::stable_sort(segments.begin(), segments.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return segments;
}

}  // namespace vantorel::analysis
