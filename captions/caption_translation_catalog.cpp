#include "captions/caption_translation_catalog.h"

#include "captions/ass_logging.h"
#include "captions/translation_provider.h"
#include "platform/speech_engine.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace vantorel::captions {

namespace {

struct Facts {
    QStringList translation;
    QStringList speech;
    QStringList dictation;
};

QStringList localesOf(platform::SpeechModuleKind kind) {
    QStringList out;
    for (const auto& locale : platform::SpeechEngine::shared().module(kind).supportedLocales())
        out << locale.identifier();
    return out;
}

QString languageOfLocale(const QString& identifier) {
    const QStringList pieces =
        QString(identifier).replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first().toLower();
}

}  // namespace

CaptionTranslationCatalog::CaptionTranslationCatalog(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {}

CaptionTranslationCatalog::Sources CaptionTranslationCatalog::defaultSources() {
    Sources s;
    s.translationLanguages = [] { return TranslationProvider::shared()->supportedLanguages(); };
    s.speechLocales = [] { return localesOf(platform::SpeechModuleKind::speechTranscriber); };
    s.dictationLocales = [] { return localesOf(platform::SpeechModuleKind::dictationTranscriber); };
    return s;
}

CaptionTranslationCatalog& CaptionTranslationCatalog::shared() {
    static CaptionTranslationCatalog catalog(defaultSources());
    return catalog;
}

QList<CaptionTranslationCatalog::LanguageOption> CaptionTranslationCatalog::buildOptions(
    const QStringList& translationLanguages, const QStringList& speechLocales,
    const QStringList& dictationLocales) {
    QSet<QString> transcription;
    for (const auto& locale : speechLocales + dictationLocales) {
        const QString code = languageOfLocale(locale);
        if (!code.isEmpty()) transcription.insert(code);
    }
    QList<LanguageOption> options;
    QSet<QString> seen;
    for (const auto& identifier : translationLanguages) {
        QString code = languageOfLocale(identifier);
        if (code.isEmpty()) code = identifier.trimmed();
        if (code.isEmpty() || seen.contains(code)) continue;
        seen.insert(code);
        options.append(
            {code, languageDisplayName(code), transcription.contains(code.toLower()), true});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(options.begin(), options.end(), [&](const auto& a, const auto& b) {
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    return options;
}

void CaptionTranslationCatalog::refresh() {
    if (isRefreshing_) return;
    isRefreshing_ = true;
    const Sources sources = sources_;
    refreshes_.run(
        [sources] {
            Facts facts;
            if (sources.translationLanguages) facts.translation = sources.translationLanguages();
            if (sources.speechLocales) facts.speech = sources.speechLocales();
            if (sources.dictationLocales) facts.dictation = sources.dictationLocales();
            return facts;
        },
        [this](const Facts& facts) {
            languages_ = buildOptions(facts.translation, facts.speech, facts.dictation);
            emit languagesChanged();
            if (!isLoaded_) {
                isLoaded_ = true;
                emit isLoadedChanged();
            }
            QStringList gap;
            for (const auto& option : languages_)
                if (!option.isTranscriptionSource) gap << option.code;
            gap.sort();
            qCInfo(lcCaptionTranslation).noquote()
                << QStringLiteral(
                       "[SpeechLocale] Translation targets (%1); transcription-only gap=%2")
                       .arg(languages_.size())
                       .arg(gap.join(u','));
            isRefreshing_ = false;
            emit refreshFinished();
        });
}

bool CaptionTranslationCatalog::isTranslationOnly(const QString& code) const {
    if (!isLoaded_) return false;
    for (const auto& option : languages_)
        if (option.code.compare(code, Qt::CaseInsensitive) == 0)
            return option.isTranslationTarget && !option.isTranscriptionSource;
    return false;
}

}  // namespace vantorel::captions
