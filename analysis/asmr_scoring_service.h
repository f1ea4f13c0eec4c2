#pragma once

#include "analysis/asmr_audio_analyzer.h"
#include "analysis/audio_event_scanner.h"
#include "analysis/visual_action_scanner.h"
#include "core/scored_time_range.h"

#include <optional>
#include <vector>

namespace vantorel::analysis {

// Picks the best clip windows of a video with little speech from its visual
// action, tool sounds, sound backdrop and quiet-content audio scores. Pure and
// thread-safe.
class ASMRScoringService {
public:
    static std::vector<core::ScoredTimeRange> scoreMoments(
        const std::vector<AudioEvent>& toolEvents,
        const std::vector<VisualActionEvent>& visualEvents,
        const std::optional<ASMRAudioAnalyzer::AudioFeatures>& audioFeatures,
        const std::optional<AudioBackdrop>& backdrop, int maximumClips, double duration,
        double clipLength);
};

}  // namespace vantorel::analysis
