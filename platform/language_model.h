#pragma once

#include "core/cancellation.h"
#include "core/error.h"
#include "core/json.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The language-model layer: one backend interface that the language services
// talk to, and the shared instance the application uses.
//
// Settings (QSettings, "user defaults"), shown in the Settings window:
//   "languageModel/baseURL"         server address, e.g. "http://127.0.0.1:8080".
//                                   Empty (default): the usual loopback addresses of
//                                   llama.cpp's server (127.0.0.1:8080) and Ollama
//                                   (127.0.0.1:11434) are tried in that order.
//                                   A non-loopback address sends transcripts off
//                                   this machine; no API key is ever stored.
//   "languageModel/model"           model name; empty (default): the server's first model.
//   "languageModel/requestTimeoutSeconds"  limit of one request, default 120.
//   "languageModel/maxConcurrentRequests"  requests in flight at once, default 2.
//   "languageModel/contextSize"     context size in tokens when the server does not
//                                   report one; default 4096.
namespace vantorel::platform {

namespace LanguageModelSettingsKeys {
inline constexpr const char* baseURL = "languageModel/baseURL";
inline constexpr const char* model = "languageModel/model";
inline constexpr const char* requestTimeoutSeconds = "languageModel/requestTimeoutSeconds";
inline constexpr const char* maxConcurrentRequests = "languageModel/maxConcurrentRequests";
inline constexpr const char* contextSize = "languageModel/contextSize";
}  // namespace LanguageModelSettingsKeys

// A failed model request. The message is the user text.
class LanguageModelError : public core::Error {
public:
    enum class Kind { unavailable, timedOut, transport, badResponse };
    LanguageModelError(Kind kind, const QString& message, int timeoutSeconds = 0)
        : core::Error(message), kind_(kind), timeoutSeconds_(timeoutSeconds) {}
    Kind kind() const { return kind_; }
    // The limit that expired, in whole seconds (timedOut only).
    int timeoutSeconds() const { return timeoutSeconds_; }

private:
    Kind kind_;
    int timeoutSeconds_;
};

struct LanguageModelAvailability {
    enum class Reason { available, checking, serverNotFound, noModel, modelNotFound };
    Reason reason = Reason::checking;
    QString baseURL;  // the server that answered
    QString model;    // the model requests will use

    bool isAvailable() const { return reason == Reason::available; }
    // Text for the status banner and the settings page.
    QString description() const;
};

struct ChatMessage {
    enum class Role { system, user, assistant };
    Role role = Role::user;
    QString content;
    bool operator==(const ChatMessage&) const = default;
};

// A request: the fixed instructions travel as a system message, outside text
// (transcripts) as a user message, never mixed in one text.
struct LanguageModelRequest {
    QString instructions;  // system message; may be empty
    QString userText;      // user message
    // The time limit of this request; the backend's own limit when absent.
    std::optional<std::chrono::milliseconds> timeLimit;

    QList<ChatMessage> messages() const;
};

class LanguageModelBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LanguageModelBackend() override;

    // Whether a model answers. Cached briefly; on the GUI thread this never
    // blocks: it returns the last known answer and refreshes in the background.
    virtual LanguageModelAvailability availability() = 0;
    // Drops the cached answer so the next availability() probes again.
    virtual void invalidateAvailability() = 0;

    // How many requests the backend runs at once (callers size their worker
    // pools by it so that queued requests do not spend their time limit waiting).
    virtual int requestSlots() const { return 1; }

    // Context size in tokens (server report, then setting, then 4096).
    virtual int contextSize() = 0;
    // The server's token count; nothing when the server cannot count.
    virtual std::optional<int> countTokens(const QString& text,
                                           const core::CancellationToken& token) = 0;

    // Plain text answer. Throws LanguageModelError, or core::CancelledError when
    // the token is cancelled. Safe to call from any thread, blocks the caller.
    virtual QString generate(const LanguageModelRequest& request,
                             const core::CancellationToken& token) = 0;
    // Answer guided by a JSON schema; returns the decoded JSON object (not yet
    // checked against the schema: the caller's decoder does that).
    // The schema is sent with its members in their order.
    virtual QJsonObject generateGuided(const LanguageModelRequest& request,
                                       const QString& schemaName,
                                       const core::json::OrderedObject& schema,
                                       const core::CancellationToken& token) = 0;

    // The instance the application uses (created from the settings on first use).
    static std::shared_ptr<LanguageModelBackend> shared();
    // Replaces the shared instance (tests, or after the settings changed).
    static void setShared(std::shared_ptr<LanguageModelBackend> backend);

signals:
    // Emitted when a probe finds the model available after it was not (and back).
    void availabilityChanged(bool available);
};

// A language model that is not there: it reports itself missing and every
// request fails as unavailable, so whatever asks it takes its offline road.
class AbsentLanguageModel : public LanguageModelBackend {
public:
    using LanguageModelBackend::LanguageModelBackend;
    LanguageModelAvailability availability() override;
    void invalidateAvailability() override {}
    int contextSize() override { return 4096; }
    std::optional<int> countTokens(const QString& text,
                                   const core::CancellationToken& token) override;
    QString generate(const LanguageModelRequest& request,
                     const core::CancellationToken& token) override;
    QJsonObject generateGuided(const LanguageModelRequest& request, const QString& schemaName,
                               const core::json::OrderedObject& schema,
                               const core::CancellationToken& token) override;
};

// Makes text that comes from outside (a transcript) unable to pose as a chat
// turn: chat-template markers such as "<|im_start|>", "<|user|>", "[INST]",
// "<s>", "<start_of_turn>" lose their angle or square brackets.
QString neutraliseRoleMarkers(const QString& text);

// Guided answers sometimes come wrapped in a Markdown code fence; this returns
// the JSON object inside, or nothing.
std::optional<QJsonObject> parseJsonAnswer(const QString& content);

}  // namespace vantorel::platform
