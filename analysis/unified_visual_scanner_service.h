#pragma once

#include "analysis/heuristic_scanner_service.h"
#include "analysis/media_pipes.h"
#include "core/cancellation.h"
#include "core/progress.h"
#include "core/scored_moment.h"
#include "platform/feature_print.h"

#include <optional>
#include <set>
#include <tuple>

namespace vantorel::analysis {

using FeaturePrints = std::vector<std::optional<platform::FeaturePrint>>;

// Distance cut-offs of the feature print (platform/feature_print.h). Print
// distances between neighbouring one-second samples of generated scenes
// with known cuts (media_scan_test.cpp prints them):
//  - inside one shot: testsrc2 ≤ 0.10, mandelbrot ≈ 0.03, cellauto ≈ 0.13,
//    a still picture ≈ 0.0001, and the fastest case, Conway's life settling
//    from its random start, 0.29 to 0.31;
//  - across a cut between different scenes: 0.48 to 0.66; between two solid
//    colours one hue or one brightness step apart (red / dark red / orange),
//    the closest a cut gets, 0.354.
// The boundary is 0.3: every cut lies above it, and a second of the fastest
// shot that crosses it makes a piece shorter than a shot, which joins its
// neighbour. A shot changing as fast as the boundary reads as full motion;
// coherence and transformation are measured against 0.45 (transformation:
// 1 − 0.55).
inline constexpr double kShotBoundaryDistance = 0.3;
inline constexpr double kMotionDistanceScale = kShotBoundaryDistance;
inline constexpr double kCoherenceDistanceScale = 0.45;
inline constexpr double kTransformationDistanceScale = 1.0 - 0.55;

// One pass over the picture: a feature print of one frame per second and the
// attention saliency of every other one, turned into saliency windows and
// shot segments ranked by coherence. The shot functions hold no state and
// are shared with the scene segmentation. Safe to call from any thread.
class UnifiedVisualScannerService {
public:
    static constexpr double samplingFPS = 1.0;
    static constexpr double shotBoundaryThreshold = kShotBoundaryDistance;
    static constexpr double minSegmentDuration = 2.0;
    static constexpr double clusterSimilarityThreshold = kCoherenceDistanceScale;
    // Requested frames may lie this far from the frame used for them.
    static constexpr double frameTolerance = 0.5;
    // Width the frames are decoded at for prints and saliency.
    static constexpr int frameWidth = 256;

    struct ScanResult {
        FeaturePrints featurePrints;
        std::vector<double> saliencyPerSecond;
        std::vector<double> sampleTimes;
    };

    static UnifiedVisualScannerService& shared();

    // Saliency windows and up to 3 × maxRanges shot segments (ordered by start).
    // Throws AnalysisError when the file cannot be read; CancelledError.
    std::pair<std::vector<core::ScoredTimeRange>, std::vector<core::ActivitySegment>> analyzeVideo(
        const QString& path, double duration, int maxRanges, double windowDuration,
        const std::vector<TimeSpan>& excludedRanges, const core::ProgressCallback& progress = {},
        const core::CancellationToken& token = core::CancellationToken::none());

    // The frame pass over `sampleCount` evenly spaced samples.
    ScanResult scanVideo(const QString& path, const MediaInfo& info, int sampleCount,
                         double duration, const core::ProgressCallback& progress,
                         const core::CancellationToken& token, bool withSaliency = true);

    // The sample-order assembly of the pass: per sample the print (absent when
    // the frame was missing or the print failed), whether the frame arrived,
    // and the saliency of even samples (absent when it failed: counts 0).
    static std::vector<double> assembleSaliency(
        const std::vector<double>& sampleTimes, const std::vector<bool>& frameArrived,
        const std::vector<std::optional<double>>& evenSaliency, double duration);

    static std::optional<platform::FeaturePrint> generateFeaturePrint(
        const platform::ImageFrame& frame);
    static std::optional<double> distance(const std::optional<platform::FeaturePrint>& a,
                                          const std::optional<platform::FeaturePrint>& b);

    static std::vector<core::ScoredTimeRange> scoreWindows(
        const std::vector<double>& scores, int maxRanges,
        const std::vector<TimeSpan>& excludedRanges, int variationSeed, double duration,
        double windowDuration);
    static std::set<int> detectShotBoundaries(const FeaturePrints& featurePrints);
    static std::vector<core::ActivitySegment> buildShotSegments(
        const FeaturePrints& featurePrints, const std::vector<double>& sampleTimes,
        const std::set<int>& boundaries, double duration);
    static std::vector<core::ActivitySegment> mergeShortSegments(
        std::vector<core::ActivitySegment> segments, double minimumDuration);
    // (coherence, motion, transformation)
    static std::tuple<double, double, double> measureSegment(
        const core::ActivitySegment& segment, const FeaturePrints& featurePrints,
        const std::vector<double>& sampleTimes);
    static std::vector<core::ActivitySegment> scoreSegments(
        std::vector<core::ActivitySegment> segments, const FeaturePrints& featurePrints,
        const std::vector<double>& sampleTimes);
    // Most coherent first (stable), the first `keep`, then ordered by start.
    static std::vector<core::ActivitySegment> rankByCoherence(
        std::vector<core::ActivitySegment> segments, int keep);
    // N = max(1, integer part of duration × fps).
    static int sampleCount(double duration);
};

}  // namespace vantorel::analysis
