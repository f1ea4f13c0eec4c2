#pragma once

#include "core/background_work.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The languages into which a clip's captions can be translated, joined with
// the languages this machine can transcribe directly. One shared instance,
// used on the GUI thread; refresh() does its platform queries on a worker
// thread and publishes the result on the GUI thread.
namespace vantorel::captions {

class CaptionTranslationCatalog : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)

public:
    struct LanguageOption {
        QString code;
        QString displayName;
        bool isTranscriptionSource = false;
        bool isTranslationTarget = true;

        bool operator==(const LanguageOption&) const = default;
    };

    // Where the facts come from (replaceable in tests). Each runs on a worker thread.
    struct Sources {
        std::function<QStringList()> translationLanguages;  // identifiers
        std::function<QStringList()> speechLocales;
        std::function<QStringList()> dictationLocales;
    };

    explicit CaptionTranslationCatalog(Sources sources, QObject* parent = nullptr);

    // The application's catalog: translation targets from the translation
    // provider, locales from the speech engine.
    static CaptionTranslationCatalog& shared();
    static Sources defaultSources();

    const QList<LanguageOption>& languages() const { return languages_; }
    bool isLoaded() const { return isLoaded_; }
    bool isRefreshing() const { return isRefreshing_; }

    // Rebuilds the list; does nothing while a refresh is running.
    void refresh();
    // Case-insensitive lookup; false before the first refresh has finished.
    bool isTranslationOnly(const QString& code) const;

    // The options for the given facts: de-duplicated by language code (the
    // first wins), named in English, sorted case-insensitively by name.
    static QList<LanguageOption> buildOptions(const QStringList& translationLanguages,
                                              const QStringList& speechLocales,
                                              const QStringList& dictationLocales);

signals:
    void languagesChanged();
    void isLoadedChanged();
    void refreshFinished();

private:
    Sources sources_;
    QList<LanguageOption> languages_;
    bool isLoaded_ = false;
    bool isRefreshing_ = false;
    // Last: a refresh asking the sources ends before the catalog goes.
    core::BackgroundRequests refreshes_{this};
};

}  // namespace vantorel::captions
