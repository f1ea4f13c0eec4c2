#pragma once

#include "core/cancellation.h"
#include "core/progress.h"
#include "core/transcript_segment.h"
#include "platform/speech_engine.h"
#include "transcription/speech_locale_catalog.h"
#include "transcription/transcription_types.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vantorel::transcription {

// Receives the latest partial transcript (never empty) while a recogniser
// runs. Like the progress of a transcription, it is called from the thread
// that runs the recogniser, never assumed to be the GUI thread.
using LiveTranscriptCallback = std::function<void(const QString& text)>;

// Runs the on-device recogniser over one audio file: picks engine and locale
// for the language, refuses a language no engine supports, installs missing
// assets, and turns every recognition result into one TranscriptSegment whose
// words are the result's timed text runs. Does no timing repair of its own and
// takes no lock: its caller holds the heavy-job slot.
class SpeechAnalyzerTranscriptionService {
public:
    // `engine` null: the shared speech engine; `preferred` empty: the system's
    // preferred languages.
    explicit SpeechAnalyzerTranscriptionService(
        platform::SpeechEngine* engine = nullptr,
        SpeechLocaleCatalog::PreferredLocalesProvider preferred = {});

    static SpeechAnalyzerTranscriptionService& shared();

    // Throws TranscriptionError::localeNotSupported, the recogniser's errors
    // unchanged, and core::CancelledError. `progress` receives fractions (no
    // phase; "Downloading models..." while assets install), `liveText` the
    // partial transcript. `onAlive`, when set, is called whenever the
    // recogniser shows progress (results or audio consumed).
    TranscriptionJobResult transcribe(
        const QString& audioPath, TranscriptionLanguage language,
        const core::ProgressCallback& progress,
        const core::CancellationToken& token = core::CancellationToken::none(),
        const LiveTranscriptCallback& liveText = {}, const std::function<void()>& onAlive = {});

    // Keeps the recognisers' models loaded between transcribe calls while the
    // returned holds live: for a job of many windows, so every window does
    // not load the models again. Words stay the same with or without it.
    std::vector<std::unique_ptr<platform::SpeechModuleHold>> keepRecognizersLoaded();

    // One result to one segment: each timed, visibly non-empty run becomes a
    // word; a result without timed runs but with text becomes one word over
    // the whole result (at least 0.04 s).
    static core::TranscriptSegment segmentFromResult(const platform::SpeechResult& result);

private:
    std::vector<core::TranscriptSegment> collectResults(platform::SpeechRecognizerModule& module,
                                                        const QString& audioPath,
                                                        const platform::SpeechLocale& locale,
                                                        const core::ProgressCallback& progress,
                                                        const LiveTranscriptCallback& liveText,
                                                        const core::CancellationToken& token,
                                                        const std::function<void()>& onAlive);

    platform::SpeechEngine* engine_;
    SpeechLocaleCatalog::PreferredLocalesProvider preferred_;
};

}  // namespace vantorel::transcription
