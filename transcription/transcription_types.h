#pragma once

#include "core/transcript_segment.h"

#include <QString>

#include <optional>
#include <vector>

// The small value types a transcription run reports with, and the language
// choice the whole system shares.
namespace vantorel::transcription {

// The two on-device recognition engines; stored and logged by raw value.
enum class TranscriptionEngine { speechTranscriber, dictationTranscriber };

QString rawValue(TranscriptionEngine engine);
// Exact, case-sensitive match on the raw values; anything else gives none.
std::optional<TranscriptionEngine> transcriptionEngineFromRawValue(const QString& text);

// How a run ended.
enum class TranscriptionJobOutcome { success, localeNotSupported, emptyTranscriptNoSpeech };

QString rawValue(TranscriptionJobOutcome outcome);
std::optional<TranscriptionJobOutcome> transcriptionJobOutcomeFromRawValue(const QString& text);

// The transcription language choice: `auto` first, then 14 languages.
enum class TranscriptionLanguage {
    autoDetect,  // raw value "auto"
    english,
    spanish,
    french,
    german,
    italian,
    portuguese,
    polish,
    japanese,
    korean,
    chinese,
    cantonese,
    arabic,
    hindi,
    russian,
};

// "auto", "en", "es", ... "yue" ...: the code handed to locale resolution and
// written into logs, job results and per-project preferences.
QString rawValue(TranscriptionLanguage language);
// "Auto-detect", "English", ...: the name shown in pickers and messages.
QString displayName(TranscriptionLanguage language);
// Exact, case-sensitive match on the 15 raw values; anything else gives none
// (callers then fall back to autoDetect).
std::optional<TranscriptionLanguage> transcriptionLanguageFromRawValue(const QString& text);
// All 15 cases in declaration order.
const std::vector<TranscriptionLanguage>& allTranscriptionLanguages();
// autoDetect first, then the others by display name (Arabic ... Spanish).
const std::vector<TranscriptionLanguage>& transcriptionLanguagePickerOrder();

// The engine and locale chosen for a language. The locale is a BCP-47
// identifier ("en-US"); two resolutions are equal when both parts are.
struct TranscriptionEngineResolution {
    TranscriptionEngine engine = TranscriptionEngine::speechTranscriber;
    QString locale;

    bool operator==(const TranscriptionEngineResolution&) const = default;
};

// The result of one transcription run.
struct TranscriptionJobResult {
    std::vector<core::TranscriptSegment> segments;
    TranscriptionEngine engine = TranscriptionEngine::speechTranscriber;
    QString requestedLanguage;  // raw value of the requested language, "auto" included
    QString resolvedLocale;     // BCP-47 identifier the engine ran with
    TranscriptionJobOutcome outcome = TranscriptionJobOutcome::success;
    bool hasWordLevelTimings = false;
};

// Whether the segments carry genuine per-word timings: the words (all segments,
// in order) must look measured, and fewer than half of them may hold more than
// one whitespace-separated token (phrase-level timing shows that way).
bool detectWordLevelTimings(const std::vector<core::TranscriptSegment>& segments);

}  // namespace vantorel::transcription
