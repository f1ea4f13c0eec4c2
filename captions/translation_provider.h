#pragma once

#include "core/cancellation.h"
#include "core/error.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace vantorel::platform {
class LanguageModelBackend;
}

// Caption translation. There is no translation engine on this system: the
// default provider asks the language-model layer (a local OpenAI-compatible
// server) to translate caption lines with a guided JSON answer that keeps one
// line per line, so the caller keeps every line's timing. Without a model the
// provider is unavailable and offers no target languages.
namespace vantorel::captions {

class TranslationError : public core::Error {
public:
    using Error::Error;
};

class TranslationProvider {
public:
    virtual ~TranslationProvider() = default;

    // Whether translation can run now (never blocks the GUI thread).
    virtual bool isAvailable() = 0;
    // Language identifiers it translates into ("de", "ja", "zh-Hans", ...);
    // empty when unavailable.
    virtual QStringList supportedLanguages() = 0;
    // The texts translated, one per input text and in the same order. Blocks;
    // run it off the GUI thread. Throws TranslationError, core::CancelledError.
    virtual QStringList translate(const QStringList& texts, const QString& sourceLanguage,
                                  const QString& targetLanguage,
                                  const core::CancellationToken& token) = 0;

    // The provider the application uses (the language-model one by default).
    static std::shared_ptr<TranslationProvider> shared();
    static void setShared(std::shared_ptr<TranslationProvider> provider);
};

// Translation through the language-model layer.
class LanguageModelTranslationProvider : public TranslationProvider {
public:
    // `backend` null: the shared language-model backend at each call.
    explicit LanguageModelTranslationProvider(
        std::shared_ptr<platform::LanguageModelBackend> backend = nullptr);

    bool isAvailable() override;
    QStringList supportedLanguages() override;
    QStringList translate(const QStringList& texts, const QString& sourceLanguage,
                          const QString& targetLanguage,
                          const core::CancellationToken& token) override;

    // The target languages offered when a model answers.
    static const QStringList& catalogue();
    // Lines per request.
    static constexpr int kBatchSize = 40;

private:
    std::shared_ptr<platform::LanguageModelBackend> backend();
    std::shared_ptr<platform::LanguageModelBackend> backend_;
};

// The English name of a language identifier ("de" → "German"), the identifier
// itself when unknown.
QString languageDisplayName(const QString& identifier);

// A translation run for one source and target, handed to the picker's owner:
// what the platform's translation session is elsewhere.
class TranslationSession {
public:
    TranslationSession(QString sourceLanguage, QString targetLanguage,
                       std::shared_ptr<TranslationProvider> provider);

    const QString& sourceLanguage() const { return source_; }
    const QString& targetLanguage() const { return target_; }

    // One translated text per input text. Throws TranslationError,
    // core::CancelledError.
    QStringList translate(const QStringList& texts,
                          const core::CancellationToken& token = core::CancellationToken::none());

private:
    QString source_;
    QString target_;
    std::shared_ptr<TranslationProvider> provider_;
};

}  // namespace vantorel::captions
