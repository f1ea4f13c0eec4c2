/*
 * Keeps the locale lists of both engine kinds and decides which engine and locale serve a
 * language. refresh copies the lists from the engine, builds their union and then emits changed;
 * the availability queries run resolveAmongLocales over those stored lists. resolveAmongLocales
 * picks the engine and leaves the choice of region to matchLocale. Both are static and work only
 * on their arguments and a fixed region table, so a transcription job can call them with lists of
 * its own.
 */
#include "transcription/speech_locale_catalog.h"

#include "transcription/transcription_logging.h"

#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>

namespace vantorel::transcription {

using platform::SpeechLocale;

namespace {

// Regions to try for a language, best first, when the wanted region is missing. Order matters:
// reordering an entry changes which installed locale is picked. Keys must stay lower case, since
// the lookup lower-cases the code.
const std::map<QString, QStringList>& defaultRegions() {
    static const std::map<QString, QStringList> table = {
        {"ar", {"SA"}},
        {"cs", {"CZ"}},
        {"da", {"DK"}},
        {"de", {"DE", "AT", "CH"}},
        {"el", {"GR"}},
        {"en", {"US", "GB", "AU", "CA", "IN", "IE", "NZ", "SG", "ZA"}},
        {"es", {"ES", "MX", "US", "CL"}},
        {"fi", {"FI"}},
        {"fr", {"FR", "CA", "BE", "CH"}},
        {"he", {"IL"}},
        {"hi", {"IN"}},
        {"hu", {"HU"}},
        {"id", {"ID"}},
        {"it", {"IT", "CH"}},
        {"ja", {"JP"}},
        {"ko", {"KR"}},
        {"ms", {"MY"}},
        {"nb", {"NO"}},
        {"nl", {"NL", "BE"}},
        {"pl", {"PL"}},
        {"pt", {"BR"}},
        {"ro", {"RO"}},
        {"ru", {"RU"}},
        {"sv", {"SE"}},
        {"th", {"TH"}},
        {"tr", {"TR"}},
        {"uk", {"UA"}},
        {"vi", {"VN"}},
        {"yue", {"CN"}},
        {"zh", {"CN", "TW", "HK"}},
    };
    return table;
}

// Sorts a copy of the identifiers for the log; the stored lists keep the engine's order, which the
// fallbacks to the first locale depend on.
QString sortedIdentifiers(const std::vector<SpeechLocale>& locales) {
    QStringList ids;
    for (const auto& locale : locales) ids << locale.bcp47();
    ids.sort();
    return ids.join(QStringLiteral(", "));
}

}  // namespace

SpeechLocaleCatalog::SpeechLocaleCatalog(platform::SpeechEngine* engine,
                                         PreferredLocalesProvider preferred, QObject* parent)
    : QObject(parent), engine_(engine), preferred_(std::move(preferred)) {}

SpeechLocaleCatalog& SpeechLocaleCatalog::shared() {
    // Allocated once and never deleted, so it is not torn down with other statics at exit and
    // references to it stay valid.
    static SpeechLocaleCatalog* catalog = new SpeechLocaleCatalog();
    return *catalog;
}

platform::SpeechEngine& SpeechLocaleCatalog::engine() const {
    return engine_ ? *engine_ : platform::SpeechEngine::shared();
}

// Runs to completion in the calling thread. The signal comes last, after the lists and both flags
// are set, so a directly connected slot sees the finished state.
void SpeechLocaleCatalog::refresh() {
    isRefreshing_ = true;
    speechLocales_ =
        engine().module(platform::SpeechModuleKind::speechTranscriber).supportedLocales();
    dictationLocales_ =
        engine().module(platform::SpeechModuleKind::dictationTranscriber).supportedLocales();
    supportedLocales_.clear();
    QSet<QString> seen;
    // The speech list goes first, so its spelling is kept on a clash: en-US followed by EN-us
    // leaves just en-US.
    for (const auto* list : {&speechLocales_, &dictationLocales_}) {
        for (const auto& locale : *list) {
            const QString key = locale.bcp47().toLower();
            if (seen.contains(key)) continue;
            seen.insert(key);
            supportedLocales_.push_back(locale);
        }
    }
    isLoaded_ = true;
    qCInfo(lcSpeechLocale).noquote()
        << "[SpeechLocale] Live SpeechTranscriber locales (" << speechLocales_.size()
        << "): " << sortedIdentifiers(speechLocales_);
    qCInfo(lcSpeechLocale).noquote()
        << "[SpeechLocale] Live DictationTranscriber locales (" << dictationLocales_.size()
        << "): " << sortedIdentifiers(dictationLocales_);
    isRefreshing_ = false;
    emit changed();
}

bool SpeechLocaleCatalog::isAvailable(TranscriptionLanguage language) const {
    // Before the first refresh the lists are empty and resolution would fail for every language,
    // which would blank the menus.
    if (!isLoaded_) return true;
    // The preferred locales are fetched on each query, so the answer follows the provider without
    // another refresh.
    return resolveAmongLocales(language, speechLocales_, dictationLocales_, preferredLocales())
        .has_value();
}

std::vector<TranscriptionLanguage> SpeechLocaleCatalog::availableLanguages() const {
    std::vector<TranscriptionLanguage> out;
    for (auto language : transcriptionLanguagePickerOrder())
        if (isAvailable(language)) out.push_back(language);
    return out;
}

std::vector<TranscriptionLanguage> SpeechLocaleCatalog::unavailableLanguages() const {
    std::vector<TranscriptionLanguage> out;
    if (!isLoaded_) return out;
    for (auto language : transcriptionLanguagePickerOrder())
        if (!isAvailable(language)) out.push_back(language);
    return out;
}

std::vector<SpeechLocale> SpeechLocaleCatalog::preferredLocales() const {
    return preferred_ ? preferred_() : systemPreferredLocales();
}

std::vector<SpeechLocale> SpeechLocaleCatalog::systemPreferredLocales() {
    std::vector<SpeechLocale> out;
    for (const QString& name : QLocale::system().uiLanguages()) {
        if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
            out.emplace_back(QStringLiteral("en-US"));
        else
            out.emplace_back(name);
    }
    return out;
}

QString SpeechLocaleCatalog::languageCodeOf(const SpeechLocale& locale) {
    return locale.languageCode();
}

// Narrows the list to one language first, so a region match can never return another language.
std::optional<SpeechLocale> SpeechLocaleCatalog::matchLocale(
    const QString& languageCode, const std::vector<SpeechLocale>& locales, const QString& region) {
    std::vector<SpeechLocale> candidates;
    for (const auto& locale : locales) {
        const QString code = languageCodeOf(locale);
        // A locale without a language code is dropped even if the requested code is empty too.
        if (!code.isEmpty() && code.compare(languageCode, Qt::CaseInsensitive) == 0)
            candidates.push_back(locale);
    }
    if (candidates.empty()) return std::nullopt;
    auto inRegion = [&](const QString& wanted) -> std::optional<SpeechLocale> {
        // Among several locales of the same region, the first in list order wins.
        for (const auto& candidate : candidates)
            if (candidate.region().compare(wanted, Qt::CaseInsensitive) == 0) return candidate;
        return std::nullopt;
    };
    if (!region.isEmpty())
        if (auto hit = inRegion(region)) return hit;
    // Example: with en-IN and en-AU installed and no region given, US and GB find nothing, then AU
    // matches, so en-AU is returned although en-IN is listed first.
    const auto& table = defaultRegions();
    if (auto it = table.find(languageCode.toLower()); it != table.end()) {
        for (const QString& defaultRegion : it->second)
            if (auto hit = inRegion(defaultRegion)) return hit;
    }
    // Reached when neither the wanted region nor a table region is installed, such as en-PH alone.
    // candidates cannot be empty here because of the earlier return.
    return candidates.front();
}

std::optional<TranscriptionEngineResolution> SpeechLocaleCatalog::resolveAmongLocales(
    TranscriptionLanguage language, const std::vector<SpeechLocale>& speechLocales,
    const std::vector<SpeechLocale>& dictationLocales,
    const std::vector<SpeechLocale>& preferredLocales) {
    auto resolution = [](TranscriptionEngine engine, const SpeechLocale& locale) {
        return TranscriptionEngineResolution{engine, locale.bcp47()};
    };
    if (language != TranscriptionLanguage::autoDetect) {
        // Only the region of the first preferred locale is used, whatever its language: with de-CH
        // first, Italian picks it-CH over it-IT.
        const QString region =
            preferredLocales.empty() ? QString() : preferredLocales.front().region();
        const QString code = rawValue(language);
        // The engine outranks the region. If speech has en-US and dictation has en-GB, a preferred
        // en-GB still gets en-US from the speech transcriber, because matchLocale accepts another
        // region of the same language.
        if (auto hit = matchLocale(code, speechLocales, region))
            return resolution(TranscriptionEngine::speechTranscriber, *hit);
        if (auto hit = matchLocale(code, dictationLocales, region))
            return resolution(TranscriptionEngine::dictationTranscriber, *hit);
        return std::nullopt;
    }
    // Goes through all preferred languages on the speech list before the dictation list is
    // considered. Merging the two loops would let an early dictation-only language beat a later
    // one that speech supports. Unlike a named language, each entry here brings its own region.
    for (const auto& preferred : preferredLocales) {
        const QString code = languageCodeOf(preferred);
        if (code.isEmpty()) continue;
        if (auto hit = matchLocale(code, speechLocales, preferred.region()))
            return resolution(TranscriptionEngine::speechTranscriber, *hit);
    }
    for (const auto& preferred : preferredLocales) {
        const QString code = languageCodeOf(preferred);
        if (code.isEmpty()) continue;
        if (auto hit = matchLocale(code, dictationLocales, preferred.region()))
            return resolution(TranscriptionEngine::dictationTranscriber, *hit);
    }
    // Desktop languages that match no installed model (or none at all): the
    // installed model's own language, rather than refusing every video.
    if (!speechLocales.empty())
        return resolution(TranscriptionEngine::speechTranscriber, speechLocales.front());
    if (!dictationLocales.empty())
        return resolution(TranscriptionEngine::dictationTranscriber, dictationLocales.front());
    // For auto-detect this means that both lists are empty.
    return std::nullopt;
}

}  // namespace vantorel::transcription
