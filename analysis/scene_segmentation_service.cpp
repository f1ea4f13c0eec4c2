/*
 * Finds the shots of a video by running the unified scanner's frame pass without saliency and then
 * its static shot steps on the result. The class holds no state, so everything a step needs is
 * passed along as prints, sample times and duration.
 */
#include "analysis/scene_segmentation_service.h"

namespace vantorel::analysis {

// A function-local static is built on the first call, and C++ guarantees that this happens once
// even when several threads call it together.
SceneSegmentationService& SceneSegmentationService::shared() {
    static SceneSegmentationService instance;
    return instance;
}

// The sample count follows from the duration alone. The token is passed to the probe and the scan,
// the two steps that read the file; the analysis afterwards works on data in memory and takes no
// token.
std::vector<core::ActivitySegment> SceneSegmentationService::segmentScenes(
    const QString& path, double duration, int maxSegments, const core::CancellationToken& token) {
    const MediaInfo info = probeMedia(path, token);
    const int n = UnifiedVisualScannerService::sampleCount(duration);
    const auto [prints, times] = sampleFeaturePrints(path, info, n, duration, token);
    return segmentsFromPrints(prints, times, duration, maxSegments);
}

std::pair<FeaturePrints, std::vector<double>> SceneSegmentationService::sampleFeaturePrints(
    const QString& path, const MediaInfo& info, int sampleCount, double duration,
    const core::CancellationToken& token) {
    auto scan = UnifiedVisualScannerService::shared().scanVideo(path, info, sampleCount, duration,
                                                                {}, token,
                                                                /*withSaliency=*/false);
    // The scan result is local, so its two lists are moved out instead of copied. They belong
    // together: each list is indexed by sample.
    return {std::move(scan.featurePrints), std::move(scan.sampleTimes)};
}

// The order matters. Short segments are merged before scoring because a merge changes the span
// that a score describes, and the ranking needs those scores to choose which maxSegments to keep.
std::vector<core::ActivitySegment> SceneSegmentationService::segmentsFromPrints(
    const FeaturePrints& featurePrints, const std::vector<double>& sampleTimes, double duration,
    int maxSegments) {
    using Shots = UnifiedVisualScannerService;
    const auto boundaries = Shots::detectShotBoundaries(featurePrints);
    auto segments = Shots::buildShotSegments(featurePrints, sampleTimes, boundaries, duration);
    segments = Shots::mergeShortSegments(std::move(segments), Shots::minSegmentDuration);
    segments = Shots::scoreSegments(std::move(segments), featurePrints, sampleTimes);
    return Shots::rankByCoherence(std::move(segments), maxSegments);
}

}  // namespace vantorel::analysis
