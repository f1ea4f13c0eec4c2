#pragma once

#include "analysis/asmr_audio_analyzer.h"
#include "analysis/audio_event_scanner.h"
#include "analysis/unified_visual_scanner_service.h"
#include "analysis/visual_action_scanner.h"

namespace vantorel::analysis {

// Every frame and sound scan of one video from one picture decode and one
// sound decode: the unified scanner's feature prints and saliency, the visual
// action events (pairs 0.1 s apart every second), per-second loudness, the
// quiet-content audio features and the sound events. The frames of both
// picture scans come from one grid (two frames a second) and are analysed on
// every core while the decoder runs; the sound analyses run beside it.
class ContentScanService {
public:
    struct Result {
        UnifiedVisualScannerService::ScanResult visual;
        std::vector<VisualActionEvent> actions;
        std::vector<double> loudnessPerSecond;  // normalised, padded to the video's seconds
        ASMRAudioAnalyzer::AudioFeatures audioFeatures;
        ASMRAudioScanResult soundEvents;
    };

    // Throws AnalysisError when the file cannot be read; CancelledError.
    static Result scanAll(const QString& path, const core::ProgressCallback& progress = {},
                          const core::CancellationToken& token = core::CancellationToken::none());

    // The picture grid the scan decodes: frames at k and k + 0.1 s.
    static FrameGrid frameGrid();
    static constexpr int kFrameWidth = 256;
};

}  // namespace vantorel::analysis
