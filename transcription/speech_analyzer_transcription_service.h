#pragma once

#include "core/cancellation.h"
#include "core/transcript_segment.h"
#include "platform/speech_engine.h"
#include "transcription/speech_locale_catalog.h"
#include "transcription/transcription_types.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantorel::transcription {

// Progress of a transcription: a status text or the latest partial transcript
// (when there is one), and the fraction done in 0...1. Called from the thread
// that runs the recogniser, never assumed to be the GUI thread.
using TranscriptionProgressCallback =
    std::function<void(const std::optional<QString>& currentText, double progress)>;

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
    // unchanged, and core::CancelledError. `onAlive`, when set, is called
    // whenever the recogniser shows progress (results or audio consumed).
    TranscriptionJobResult transcribe(
        const QString& audioPath, TranscriptionLanguage language,
        const TranscriptionProgressCallback& progress,
        const core::CancellationToken& token = core::CancellationToken::none(),
        const std::function<void()>& onAlive = {});

    // One result to one segment: each timed, visibly non-empty run becomes a
    // word; a result without timed runs but with text becomes one word over
    // the whole result (at least 0.04 s).
    static core::TranscriptSegment segmentFromResult(const platform::SpeechResult& result);

private:
    std::vector<core::TranscriptSegment> collectResults(
        platform::SpeechRecognizerModule& module, const QString& audioPath,
        const platform::SpeechLocale& locale, const TranscriptionProgressCallback& progress,
        const core::CancellationToken& token, const std::function<void()>& onAlive);

    platform::SpeechEngine* engine_;
    SpeechLocaleCatalog::PreferredLocalesProvider preferred_;
};

}  // namespace vantorel::transcription
