#pragma once

#include "platform/language_model.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <mutex>

// The backend for an OpenAI-compatible server on this machine (llama.cpp's
// server, Ollama): GET /v1/models to see it, POST /v1/chat/completions with
// the schema as response_format for guided answers, llama.cpp's /props and
// /tokenize when present. Requests run on one network thread of the backend's
// own; callers on any thread block with a time limit and a cancellation token.
namespace vantorel::platform {

class HttpLanguageModelBackend : public LanguageModelBackend {
    Q_OBJECT
public:
    struct Config {
        // Servers to try, in order; the first that lists a usable model is used.
        QStringList baseURLs;
        QString model;  // empty: the server's first model
        int requestTimeoutSeconds = 120;
        int maxConcurrentRequests = 2;
        int fallbackContextSize = 4096;
        int probeTimeoutMs = 2000;
        int availabilityTtlMs = 10000;
    };

    // The configuration the settings describe (see language_model.h).
    static Config configFromSettings();

    explicit HttpLanguageModelBackend(Config config);
    ~HttpLanguageModelBackend() override;

    LanguageModelAvailability availability() override;
    void invalidateAvailability() override;
    int requestSlots() const override { return config().maxConcurrentRequests; }
    const Config& config() const;
    int contextSize() override;
    std::optional<int> countTokens(const QString& text,
                                   const core::CancellationToken& token) override;
    QString generate(const LanguageModelRequest& request,
                     const core::CancellationToken& token) override;
    QJsonObject generateGuided(const LanguageModelRequest& request, const QString& schemaName,
                               const core::json::OrderedObject& schema,
                               const core::CancellationToken& token) override;

    struct HttpResult {
        int status = 0;
        QByteArray body;
    };
    // One HTTP exchange on the network thread. Throws LanguageModelError
    // (transport, timedOut) or core::CancelledError. An empty body means GET.
    HttpResult exchange(const QUrl& url, const QByteArray& body, int timeoutMs,
                        const core::CancellationToken& token);

private:
    LanguageModelAvailability probe();
    void refreshInBackground();
    LanguageModelAvailability requireAvailable();
    QString chat(core::json::OrderedObject payload, const LanguageModelRequest& request,
                 const core::CancellationToken& token);

    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace vantorel::platform
