#pragma once

#include "analysis/asmr_audio_analyzer.h"
#include "analysis/audio_event_scanner.h"
#include "analysis/unified_visual_scanner_service.h"
#include "analysis/visual_action_scanner.h"

namespace vantorel::analysis {

// Every frame and sound scan of one video from one picture decode and one
// sound decode: the unified scanner's feature prints and saliency, the visual
// action events (pairs 0.1 s apart every second), per-second loudness, the
// quiet-content audio features, the sound events and the frames of the face
// sample. The frames of both picture scans come from one grid (two frames a
// second) and are analysed on every core while the decoder runs; the sound
// analyses run beside it.
//
// The highlight scope keeps to what highlight windows are made of: the
// per-second loudness and the saliency of the unified samples, from the same
// two decodes, without the prints, the motion of the pairs or the sound
// analyses.
class ContentScanService {
public:
    enum class Scope { everything, highlightSignals };

    struct Result {
        double duration = 0.0;  // as probed; nothing is scanned when 0 or less
        UnifiedVisualScannerService::ScanResult visual;
        std::vector<VisualActionEvent> actions;
        std::vector<double> loudnessPerSecond;  // normalised, padded to the video's seconds
        ASMRAudioAnalyzer::AudioFeatures audioFeatures;
        ASMRAudioScanResult soundEvents;
        // The face sample's frames (FacelessVoiceOver: the default count at
        // its times, at most its side, in colour) from the picture's own
        // read, in the order of their times: empty when the video is too
        // short or has no picture to sample. None for the highlight scope,
        // or when the read could not give every one of them (the face
        // sample seeks to them itself then).
        std::optional<std::vector<platform::ImageFrame>> faceFrames;
    };

    // Throws AnalysisError when the file cannot be read; CancelledError. The
    // progress runs from 0 to 1 over the picture's frame pairs.
    static Result scanAll(const QString& path, const core::ProgressCallback& progress = {},
                          const core::CancellationToken& token = core::CancellationToken::none(),
                          Scope scope = Scope::everything);

    // The picture grid the scan decodes: frames at k and k + 0.1 s.
    static FrameGrid frameGrid();
    static constexpr int kFrameWidth = 256;
};

}  // namespace vantorel::analysis
