/*
 * Converts the engine, outcome and language enums to and from the strings they are stored under,
 * and judges whether a run's word timings are real. The language functions read one constant
 * table, by position when given an enumerator and by search when given text. The language lists
 * come from the same table, each built on first use and then shared by reference. The timing check
 * stands apart from the enums and works on the segments it is given.
 */
#include "transcription/transcription_types.h"

#include "core/transcript_checks.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace vantorel::transcription {

namespace {

struct LanguageInfo {
    TranscriptionLanguage language;
    const char* raw;
    const char* name;
};

// Row order must equal the declaration order of TranscriptionLanguage, because info() uses the
// enumerator's value as the index: cantonese has value 11, so "yue" must be row 11. A swapped row
// would give a language another's code and name.
constexpr std::array<LanguageInfo, 15> kLanguages = {{
    {TranscriptionLanguage::autoDetect, "auto", "Auto-detect"},
    {TranscriptionLanguage::english, "en", "English"},
    {TranscriptionLanguage::spanish, "es", "Spanish"},
    {TranscriptionLanguage::french, "fr", "French"},
    {TranscriptionLanguage::german, "de", "German"},
    {TranscriptionLanguage::italian, "it", "Italian"},
    {TranscriptionLanguage::portuguese, "pt", "Portuguese"},
    {TranscriptionLanguage::polish, "pl", "Polish"},
    {TranscriptionLanguage::japanese, "ja", "Japanese"},
    {TranscriptionLanguage::korean, "ko", "Korean"},
    {TranscriptionLanguage::chinese, "zh", "Chinese"},
    {TranscriptionLanguage::cantonese, "yue", "Cantonese"},
    {TranscriptionLanguage::arabic, "ar", "Arabic"},
    {TranscriptionLanguage::hindi, "hi", "Hindi"},
    {TranscriptionLanguage::russian, "ru", "Russian"},
}};

// Does no range check, so the argument must be a declared enumerator (0 to 14), not a number cast
// from elsewhere.
const LanguageInfo& info(TranscriptionLanguage language) {
    return kLanguages[static_cast<size_t>(language)];
}

}  // namespace

QString rawValue(TranscriptionEngine engine) {
    // Whatever is not speechTranscriber gets the dictation string, so a third engine would need
    // its own branch here and a place in the parser's list below.
    return engine == TranscriptionEngine::speechTranscriber
               ? QStringLiteral("speechTranscriber")
               : QStringLiteral("dictationTranscriber");
}

// Renders each candidate and compares, so the strings are spelled only in rawValue and the two
// directions cannot drift apart.
std::optional<TranscriptionEngine> transcriptionEngineFromRawValue(const QString& text) {
    for (auto engine :
         {TranscriptionEngine::speechTranscriber, TranscriptionEngine::dictationTranscriber})
        if (rawValue(engine) == text) return engine;
    return std::nullopt;
}

QString rawValue(TranscriptionJobOutcome outcome) {
    // Without a default label, a compiler with switch warnings on can report an outcome that has
    // no case.
    switch (outcome) {
        case TranscriptionJobOutcome::success:
            return QStringLiteral("success");
        case TranscriptionJobOutcome::localeNotSupported:
            return QStringLiteral("localeNotSupported");
        case TranscriptionJobOutcome::emptyTranscriptNoSpeech:
            return QStringLiteral("emptyTranscriptNoSpeech");
    }
    // Reached only by a value outside the enumerators; the result is a null QString.
    return {};
}

std::optional<TranscriptionJobOutcome> transcriptionJobOutcomeFromRawValue(const QString& text) {
    // A new outcome must be added to this list too, or its raw value would be written but not read
    // back.
    for (auto outcome :
         {TranscriptionJobOutcome::success, TranscriptionJobOutcome::localeNotSupported,
          TranscriptionJobOutcome::emptyTranscriptNoSpeech})
        if (rawValue(outcome) == text) return outcome;
    return std::nullopt;
}

QString rawValue(TranscriptionLanguage language) {
    return QString::fromLatin1(info(language).raw);
}

QString displayName(TranscriptionLanguage language) {
    return QString::fromLatin1(info(language).name);
}

std::optional<TranscriptionLanguage> transcriptionLanguageFromRawValue(const QString& text) {
    for (const auto& entry : kLanguages)
        if (text == QLatin1String(entry.raw)) return entry.language;
    return std::nullopt;
}

const std::vector<TranscriptionLanguage>& allTranscriptionLanguages() {
    static const std::vector<TranscriptionLanguage> all = [] {
        std::vector<TranscriptionLanguage> list;
        for (const auto& entry : kLanguages) list.push_back(entry.language);
        return list;
    }();
    return all;
}

const std::vector<TranscriptionLanguage>& transcriptionLanguagePickerOrder() {
    static const std::vector<TranscriptionLanguage> order = [] {
        // Skips the first row, which has to stay autoDetect, so that "Auto-detect" is not sorted
        // in among the names.
        std::vector<TranscriptionLanguage> named(allTranscriptionLanguages().begin() + 1,
                                                 allTranscriptionLanguages().end());
        // Compares by character code and not by the user's locale, so the order is the same on
        // every computer.
        std::sort(named.begin(), named.end(), [](auto a, auto b) {
            return QString::compare(displayName(a), displayName(b)) < 0;
        });
        named.insert(named.begin(), TranscriptionLanguage::autoDetect);
        return named;
    }();
    return order;
}

bool detectWordLevelTimings(const std::vector<core::TranscriptSegment>& segments) {
    std::vector<core::WordTiming> words;
    for (const auto& segment : segments)
        words.insert(words.end(), segment.wordTimings.begin(), segment.wordTimings.end());
    // No words or a single word gives false before the timings are looked at.
    if (words.size() < 2 || !core::TranscriptChecks::hasMeasuredTimings(words)) return false;
    // The Unicode option makes \s match separators beyond ASCII, such as U+2028.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const auto multi = std::count_if(words.begin(), words.end(), [](const auto& w) {
        // Skipping empty parts keeps padding from counting: "  well  " is one token, "in the" is
        // two.
        return w.word.split(whitespace, Qt::SkipEmptyParts).size() >= 2;
    });
    // Doubling the count avoids the rounding of an integer division: 5 of 11 gives 10 < 11 and
    // passes, where 11 / 2 would round to 5 and fail it. Exactly half, 5 of 10, fails.
    return static_cast<size_t>(multi) * 2 < words.size();
}

}  // namespace vantorel::transcription
