/*
 * Matches locale identifiers against what a recogniser supports and hands out the recogniser for
 * each module kind. Identifiers are split on either separator, and the base class's
 * supportedLocale compares language and region over whatever the virtual supportedLocales returns,
 * so a recogniser gets matching just by listing its locales. SpeechEngine::shared looks up the
 * override on every call and otherwise returns a built-in engine that lives until the program
 * exits.
 */
#include "platform/speech_engine.h"

#include "platform/pocketsphinx_recognizer.h"

#include <QStringList>

#include <atomic>

namespace vantorel::platform {

namespace {

// Empty parts are dropped, so "en__US" gives "en" and "US", and an empty identifier gives an empty
// list.
QStringList subtags(const QString& identifier) {
    QString normalized = identifier;
    normalized.replace(QLatin1Char('_'), QLatin1Char('-'));
    return normalized.split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

bool isRegionSubtag(const QString& tag) {
    if (tag.size() == 2) return tag[0].isLetter() && tag[1].isLetter();
    if (tag.size() == 3) return tag[0].isDigit() && tag[1].isDigit() && tag[2].isDigit();
    return false;
}

class BuiltInSpeechEngine : public SpeechEngine {
public:
    SpeechRecognizerModule& module(SpeechModuleKind kind) override {
        if (kind == SpeechModuleKind::speechTranscriber) return transcriber_;
        return dictation_;
    }

private:
    PocketSphinxRecognizer transcriber_;
    UnavailableSpeechModule dictation_;
};

// Not owned: whoever sets an engine must keep it alive while it is installed and while references
// obtained from shared() are in use.
std::atomic<SpeechEngine*> sharedOverride{nullptr};

}  // namespace

QString SpeechLocale::bcp47() const {
    QString normalized = identifier_;
    normalized.replace(QLatin1Char('_'), QLatin1Char('-'));
    return normalized;
}

QString SpeechLocale::languageCode() const {
    const QStringList tags = subtags(identifier_);
    return tags.isEmpty() ? QString() : tags.front();
}

QString SpeechLocale::region() const {
    const QStringList tags = subtags(identifier_);
    // Starts after the language, since a two-letter code such as "en" would itself pass as a
    // region. In "zh-Hant-TW" the four-letter "Hant" is passed over and "TW" is returned.
    for (qsizetype i = 1; i < tags.size(); ++i) {
        if (isRegionSubtag(tags[i])) return tags[i].toUpper();
    }
    return {};
}

QString SpeechResult::text() const {
    QString joined;
    for (const auto& run : runs) joined += run.text;
    return joined;
}

std::optional<SpeechLocale> SpeechRecognizerModule::supportedLocale(
    const SpeechLocale& locale) const {
    const QString code = locale.languageCode();
    const QString region = locale.region();
    std::optional<SpeechLocale> sameLanguage;
    for (const auto& candidate : supportedLocales()) {
        if (candidate.languageCode().compare(code, Qt::CaseInsensitive) != 0) continue;
        // A request without a region takes the first candidate of its language, so the order of
        // supportedLocales() matters.
        if (region.isEmpty() || candidate.region().compare(region, Qt::CaseInsensitive) == 0)
            return candidate;
        // Remembered only as a fallback, because a later candidate may still match the region.
        // "en-GB" can thus settle for a plain "en" but never for "en-US".
        if (!sameLanguage && candidate.region().isEmpty()) sameLanguage = candidate;
    }
    return sameLanguage;
}

std::unique_ptr<SpeechAssetInstallation> UnavailableSpeechModule::assetInstallationRequest(
    const SpeechLocale&) {
    return nullptr;
}

void UnavailableSpeechModule::analyze(const QString&, const SpeechLocale& locale,
                                      const std::function<void(const SpeechResult&)>&,
                                      const core::CancellationToken&,
                                      const core::ProgressCallback&) {
    throw SpeechEngineError(
        QStringLiteral("No on-device recogniser for %1 on this computer.").arg(locale.bcp47()));
}

SpeechEngine& SpeechEngine::shared() {
    if (SpeechEngine* engine = sharedOverride.load()) return *engine;
    static BuiltInSpeechEngine builtIn;
    return builtIn;
}

void SpeechEngine::setSharedOverride(SpeechEngine* engine) {
    sharedOverride.store(engine);
}

}  // namespace vantorel::platform
