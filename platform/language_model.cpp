/*
 * Supplies the parts of the language-model layer that do not depend on a server: the shared
 * backend instance, the building of chat messages, a backend that refuses requests, and the
 * reading of JSON answers. The shared instance is created on first use unless one was set before.
 * Outside text passes through the marker filter on its way into a message.
 */
#include "platform/language_model.h"

#include "platform/language_model_http.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <mutex>

namespace vantorel::platform {
namespace {

// Guards sharedBackend, both its replacement and its creation on first use.
std::mutex sharedMutex;
std::shared_ptr<LanguageModelBackend> sharedBackend;

}  // namespace

LanguageModelBackend::~LanguageModelBackend() = default;

QString LanguageModelAvailability::description() const {
    switch (reason) {
        case Reason::available:
            return QStringLiteral("Language model ready: %1").arg(model);
        case Reason::checking:
            return QStringLiteral("Looking for a language model…");
        case Reason::serverNotFound:
            return QStringLiteral(
                "No language model server answered. Start llama.cpp's server or Ollama, or set "
                "its address in Settings.");
        case Reason::noModel:
            return QStringLiteral("The language model server at %1 has no model loaded.")
                .arg(baseURL);
        case Reason::modelNotFound:
            // Passing both values in one arg() call fills them in a single pass, so a percent
            // sequence inside the address is not taken for a placeholder.
            return QStringLiteral("The language model server at %1 does not have the model “%2”.")
                .arg(baseURL, model);
    }
    return {};
}

QList<ChatMessage> LanguageModelRequest::messages() const {
    QList<ChatMessage> out;
    if (!instructions.isEmpty()) out.append({ChatMessage::Role::system, instructions});
    // Only the user text is filtered; the instructions go out as they stand.
    out.append({ChatMessage::Role::user, neutraliseRoleMarkers(userText)});
    return out;
}

std::shared_ptr<LanguageModelBackend> LanguageModelBackend::shared() {
    // Held through the creation, so two first callers get the same instance. The mutex is not
    // recursive: nothing run under it may call shared() or setShared().
    std::lock_guard lock(sharedMutex);
    if (!sharedBackend)
        sharedBackend = std::make_shared<HttpLanguageModelBackend>(
            HttpLanguageModelBackend::configFromSettings());
    return sharedBackend;
}

void LanguageModelBackend::setShared(std::shared_ptr<LanguageModelBackend> backend) {
    std::lock_guard lock(sharedMutex);
    // Callers that already hold the old backend keep it alive. If this was the last reference, the
    // old backend is destroyed here with the lock held. Setting null makes the next shared() build
    // a new one from the settings.
    sharedBackend = std::move(backend);
}

LanguageModelAvailability AbsentLanguageModel::availability() {
    LanguageModelAvailability a;
    a.reason = LanguageModelAvailability::Reason::serverNotFound;
    return a;
}

std::optional<int> AbsentLanguageModel::countTokens(const QString&,
                                                    const core::CancellationToken&) {
    return std::nullopt;
}

QString AbsentLanguageModel::generate(const LanguageModelRequest&, const core::CancellationToken&) {
    throw LanguageModelError(LanguageModelError::Kind::unavailable,
                             QStringLiteral("No language model is set up."));
}

QJsonObject AbsentLanguageModel::generateGuided(const LanguageModelRequest&, const QString&,
                                                const core::json::OrderedObject&,
                                                const core::CancellationToken&) {
    throw LanguageModelError(LanguageModelError::Kind::unavailable,
                             QStringLiteral("No language model is set up."));
}

QString neutraliseRoleMarkers(const QString& text) {
    // Turns "<|user|>" into "(user)". The inner text may not contain angle brackets or pipes, so
    // one match cannot run across two markers.
    static const QRegularExpression pipeMarker(QStringLiteral("<\\s*\\|([^<>|]{0,40})\\|\\s*>"));
    static const QRegularExpression bracketMarker(
        QStringLiteral("\\[\\s*(/?\\s*(?:INST|SYS|SYSTEM|USER|ASSISTANT))\\s*\\]"),
        QRegularExpression::CaseInsensitiveOption);
    // The optional pipe catches half-formed markers that the first pattern misses: "<|im_start>"
    // becomes "(|im_start)".
    static const QRegularExpression angleMarker(
        QStringLiteral("<\\s*(/?\\s*(?:s|start_of_turn|end_of_turn|system|user|assistant|bos|eos|"
                       "\\|?im_start|\\|?im_end))\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    // Whole markers go first and the leftover pairs last, because breaking up the pairs first
    // would keep the pipe pattern from matching.
    QString out = text;
    out.replace(pipeMarker, QStringLiteral("(\\1)"));
    out.replace(bracketMarker, QStringLiteral("(\\1)"));
    out.replace(angleMarker, QStringLiteral("(\\1)"));
    // Whatever is left of a "<|" or "|>" pair cannot form a marker any more.
    out.replace(QStringLiteral("<|"), QStringLiteral("‹|"));
    out.replace(QStringLiteral("|>"), QStringLiteral("|›"));
    return out;
}

std::optional<QJsonObject> parseJsonAnswer(const QString& content) {
    QString text = content.trimmed();
    if (text.startsWith(QStringLiteral("```"))) {
        const int firstLine = text.indexOf(QLatin1Char('\n'));
        const int fence = text.lastIndexOf(QStringLiteral("```"));
        // Fails when the opening fence has no line break after it, or when the last fence found is
        // the opening one, meaning the block was never closed.
        if (firstLine < 0 || fence <= firstLine) return std::nullopt;
        // Skips the whole opening line, with any language tag. In "```json\\n{}\\n```" the line
        // break is at 7 and the closing fence at 11, so 3 characters from position 8 are taken and
        // trimmed to "{}".
        text = text.mid(firstLine + 1, fence - firstLine - 1).trimmed();
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A top-level array or other value is refused even when it is valid JSON.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

}  // namespace vantorel::platform
