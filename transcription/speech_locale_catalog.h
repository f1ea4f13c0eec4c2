#pragma once

#include "platform/speech_engine.h"
#include "transcription/transcription_types.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::transcription {

// Which locales the two on-device engine kinds support on this machine, and
// which engine and locale would transcribe a language. One shared instance
// keeps every language menu showing the same availability. Lives on the GUI
// thread; `changed` fires after a refresh.
class SpeechLocaleCatalog : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY changed)

public:
    using PreferredLocalesProvider = std::function<std::vector<platform::SpeechLocale>()>;

    // `engine` null: the shared speech engine. `preferred` empty: the system's
    // preferred languages.
    explicit SpeechLocaleCatalog(platform::SpeechEngine* engine = nullptr,
                                 PreferredLocalesProvider preferred = {},
                                 QObject* parent = nullptr);

    static SpeechLocaleCatalog& shared();

    // Reloads both engines' locale lists.
    void refresh();

    const std::vector<platform::SpeechLocale>& speechLocales() const { return speechLocales_; }
    const std::vector<platform::SpeechLocale>& dictationLocales() const {
        return dictationLocales_;
    }
    // Both lists, the speech list first, one entry per lower-cased identifier.
    const std::vector<platform::SpeechLocale>& supportedLocales() const {
        return supportedLocales_;
    }
    bool isLoaded() const { return isLoaded_; }
    bool isRefreshing() const { return isRefreshing_; }

    // True when some engine would transcribe the language; always true before
    // the first refresh.
    bool isAvailable(TranscriptionLanguage language) const;
    // The picker order, split by availability (nothing is unavailable before
    // the first refresh).
    std::vector<TranscriptionLanguage> availableLanguages() const;
    std::vector<TranscriptionLanguage> unavailableLanguages() const;
    std::vector<platform::SpeechLocale> preferredLocales() const;

    // The system's preferred languages as locales, in order. The "C" and
    // "POSIX" locales count as US English (their messages are English).
    static std::vector<platform::SpeechLocale> systemPreferredLocales();

    // The engine and locale that would transcribe `language`: the speech
    // transcriber first, the dictation transcriber as fallback; none when
    // neither has a matching locale. Automatic follows the preferred
    // languages, and when none of them has a model, the first installed one.
    static std::optional<TranscriptionEngineResolution> resolveAmongLocales(
        TranscriptionLanguage language, const std::vector<platform::SpeechLocale>& speechLocales,
        const std::vector<platform::SpeechLocale>& dictationLocales,
        const std::vector<platform::SpeechLocale>& preferredLocales);

    // The locale of `locales` for a language code: in `region` when one is
    // given and present, else in the language's default regions in order,
    // else the first of that language. Codes and regions ignore case.
    static std::optional<platform::SpeechLocale> matchLocale(
        const QString& languageCode, const std::vector<platform::SpeechLocale>& locales,
        const QString& region = {});

    // The language code of a locale ("en" for "en_US"); empty when it has none.
    static QString languageCodeOf(const platform::SpeechLocale& locale);

signals:
    void changed();

private:
    platform::SpeechEngine& engine() const;

    platform::SpeechEngine* engine_;
    PreferredLocalesProvider preferred_;
    std::vector<platform::SpeechLocale> speechLocales_;
    std::vector<platform::SpeechLocale> dictationLocales_;
    std::vector<platform::SpeechLocale> supportedLocales_;
    bool isLoaded_ = false;
    bool isRefreshing_ = false;
};

}  // namespace vantorel::transcription
