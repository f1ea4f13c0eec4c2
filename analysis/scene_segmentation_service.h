#pragma once

#include "analysis/unified_visual_scanner_service.h"

namespace vantorel::analysis {

// Shot segments ranked by coherence, without the saliency work: the shot
// half of the unified scanner. Safe to call from any thread.
class SceneSegmentationService {
public:
    static SceneSegmentationService& shared();

    // At most maxSegments segments, ordered by start. Throws AnalysisError when
    // the file cannot be read; CancelledError.
    std::vector<core::ActivitySegment> segmentScenes(
        const QString& path, double duration, int maxSegments,
        const core::CancellationToken& token = core::CancellationToken::none());

    // (featurePrints, sampleTimes) of `sampleCount` evenly spaced samples.
    std::pair<FeaturePrints, std::vector<double>> sampleFeaturePrints(
        const QString& path, const MediaInfo& info, int sampleCount, double duration,
        const core::CancellationToken& token);

    // The shot analysis of a finished frame pass.
    static std::vector<core::ActivitySegment> segmentsFromPrints(
        const FeaturePrints& featurePrints, const std::vector<double>& sampleTimes, double duration,
        int maxSegments);
};

}  // namespace vantorel::analysis
