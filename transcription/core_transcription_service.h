#pragma once

#include "core/cancellation.h"
#include "core/hardware_resource_coordinator.h"
#include "core/transcript_segment.h"
#include "transcription/speech_analyzer_transcription_service.h"
#include "transcription/transcription_types.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace vantorel::transcription {

// The one entry through which the system transcribes an audio file: checks the
// file, takes the heavy-job slot, runs the recogniser, cleans segments and word
// timings, settles the outcome and word-timing flag, logs one summary line and
// gives the slot back. Safe to call from any thread; calls queue on the slot.
class CoreTranscriptionService {
public:
    using TranscriptionLanguage = transcription::TranscriptionLanguage;

    // The JSON document a project's transcript is cached in:
    // {"formatVersion": 25, "segments": [...]}.
    struct TranscriptCachePayload {
        static constexpr int kCurrentFormatVersion = 25;
        int formatVersion = kCurrentFormatVersion;
        std::vector<core::TranscriptSegment> segments;

        QByteArray toJson() const;
        // None when the text does not decode or its version is below 25.
        static std::optional<TranscriptCachePayload> fromJson(const QByteArray& json);
    };

    // A holder that shows no progress for this long loses the slot and its run
    // ends with TranscriptionError::transcriptionTimedOut.
    static constexpr std::chrono::milliseconds kStallTimeout{90'000};

    // `engine` / `slot` null: the shared instances.
    explicit CoreTranscriptionService(SpeechAnalyzerTranscriptionService* engine = nullptr,
                                      core::HardwareResourceCoordinator* slot = nullptr,
                                      std::chrono::milliseconds stallTimeout = kStallTimeout);

    static CoreTranscriptionService& shared();

    // Both throw TranscriptionError::audioFileNotFound (without touching the
    // slot), TranscriptionError::transcriptionTimedOut when the run stalls,
    // the recogniser's errors unchanged, and core::CancelledError (also while
    // waiting for the slot).
    std::vector<core::TranscriptSegment> transcribe(
        const QString& audioPath, TranscriptionLanguage language,
        const core::ProgressCallback& progress = {},
        const core::CancellationToken& token = core::CancellationToken::none(),
        const LiveTranscriptCallback& liveText = {});
    TranscriptionJobResult transcribeJob(
        const QString& audioPath, TranscriptionLanguage language,
        const core::ProgressCallback& progress = {},
        const core::CancellationToken& token = core::CancellationToken::none(),
        const LiveTranscriptCallback& liveText = {});

    // Takes the slot for a job of several runs (the windowed passes): every
    // runEngineHoldingSlot call under the returned guard shares that one hold.
    // Throws core::CancelledError when cancelled while waiting.
    std::unique_ptr<core::HardwareSlotGuard> acquireSlot(const core::CancellationToken& token);
    // One engine run for a caller that already holds `slot`: the same road as
    // transcribeJob without taking the slot. Any number may run at once on
    // different threads under one hold.
    TranscriptionJobResult runEngineHoldingSlot(core::HardwareSlotGuard& slot,
                                                const QString& audioPath,
                                                TranscriptionLanguage language,
                                                const core::ProgressCallback& progress,
                                                const core::CancellationToken& token,
                                                const LiveTranscriptCallback& liveText = {});

    // Keeps the recognisers' models loaded while the returned holds live, for
    // a job of several runs (see SpeechAnalyzerTranscriptionService).
    std::vector<std::unique_ptr<platform::SpeechModuleHold>> keepRecognizersLoaded();

    // Keeps order; drops blank words; words never go backwards, never overlap
    // and last at least 0.04 s; a segment with words spans them exactly; a
    // segment without words stays only when its text is not blank. Fresh ids,
    // no speaker ids.
    static std::vector<core::TranscriptSegment> sanitizeSegments(
        const std::vector<core::TranscriptSegment>& segments);

private:
    TranscriptionJobResult runEngine(const QString& audioPath, TranscriptionLanguage language,
                                     const core::ProgressCallback& progress,
                                     const LiveTranscriptCallback& liveText,
                                     const core::CancellationToken& token,
                                     const std::function<void()>& onAlive);

    SpeechAnalyzerTranscriptionService& engine() const;
    core::HardwareResourceCoordinator& slot() const;

    SpeechAnalyzerTranscriptionService* engine_;
    core::HardwareResourceCoordinator* slot_;
    std::chrono::milliseconds stallTimeout_;
};

}  // namespace vantorel::transcription
