/*
 * Sends requests to a language-model server over HTTP, turning blocking calls from the callers'
 * threads into work on one network thread. exchange() queues a request there and waits on a shared
 * record for the reply, the deadline or a cancellation. Probing finds the server and the model,
 * and the cached result steers the other calls. chat() settles availability first, then takes a
 * request slot, then runs the exchange. stateMutex guards the cached server facts and slotsMutex
 * the number of running requests; neither is held during an HTTP exchange.
 */
#include "platform/language_model_http.h"

#include "platform/address_rules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>

Q_LOGGING_CATEGORY(lcLanguageModel, "vantorel.platform.languagemodel")

namespace vantorel::platform {
namespace {

using Clock = std::chrono::steady_clock;

QString trimSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

// False when no application object exists, in which case callers take the blocking path.
bool onGuiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// One pending HTTP exchange, shared between the caller and the network thread.
struct Pending {
    // Guards the other fields, which the network thread fills in while the caller waits.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    // Becomes null by itself when the reply is deleted, so a late abort finds nothing to act on.
    QPointer<QNetworkReply> reply;
    // Set by a caller that has given up; a request still waiting in the queue is then not sent.
    bool abandoned = false;
};

const char* roleName(ChatMessage::Role role) {
    switch (role) {
        case ChatMessage::Role::system:
            return "system";
        case ChatMessage::Role::assistant:
            return "assistant";
        case ChatMessage::Role::user:
            break;
    }
    return "user";
}

}  // namespace

struct HttpLanguageModelBackend::Impl {
    // Written only in the constructor, before the thread starts, so later reads need no lock.
    Config config;
    QThreadPool probes;  // background availability probes; waited for on destruction
    QThread thread;
    QObject* worker = nullptr;                 // lives on `thread`
    // Used only by functions that run on the network thread. The worker is its parent and deletes
    // it.
    QNetworkAccessManager* network = nullptr;  // created on `thread`

    // Guards inFlight.
    std::mutex slotsMutex;
    std::condition_variable slotFreed;
    int inFlight = 0;

    // Guards the fields that follow.
    std::mutex stateMutex;
    LanguageModelAvailability cached;
    // Empty means that the next check must probe. The answer in cached stays readable meanwhile.
    std::optional<Clock::time_point> cachedAt;
    // True from the moment the GUI thread queues a probe until a refresh ends, so repeated GUI
    // calls do not pile up probes.
    bool refreshing = false;
    std::optional<int> serverContextSize;
    // True with an empty serverContextSize means that the server was asked and gave no usable
    // size.
    bool contextProbed = false;
    bool tokenizeUnsupported = false;
};

HttpLanguageModelBackend::Config HttpLanguageModelBackend::configFromSettings() {
    QSettings settings;
    Config config;
    const QString base =
        trimSlash(settings.value(LanguageModelSettingsKeys::baseURL).toString().trimmed());
    if (base.isEmpty())
        config.baseURLs = {QStringLiteral("http://127.0.0.1:8080"),
                           QStringLiteral("http://127.0.0.1:11434")};
    else
        config.baseURLs = {base};
    config.model = settings.value(LanguageModelSettingsKeys::model).toString().trimmed();
    // Limits are forced into 5 to 3600 seconds; text that is not a number reads as 0 and so
    // becomes 5.
    config.requestTimeoutSeconds = qBound(
        5, settings.value(LanguageModelSettingsKeys::requestTimeoutSeconds, 120).toInt(), 3600);
    config.maxConcurrentRequests =
        qBound(1, settings.value(LanguageModelSettingsKeys::maxConcurrentRequests, 2).toInt(), 16);
    const int ctx = settings.value(LanguageModelSettingsKeys::contextSize, 0).toInt();
    // Zero or a negative value leaves the fallback that Config already carries.
    if (ctx > 0) config.fallbackContextSize = ctx;
    return config;
}

HttpLanguageModelBackend::HttpLanguageModelBackend(Config config) : d(std::make_unique<Impl>()) {
    // A Config that was not built from the settings may still carry trailing slashes.
    for (auto& url : config.baseURLs) url = trimSlash(url);
    d->config = std::move(config);
    d->probes.setMaxThreadCount(1);
    // Created without a parent, because Qt does not move an object that has one to another thread.
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    d->thread.setObjectName(QStringLiteral("LanguageModelNetwork"));
    d->thread.start();
}

const HttpLanguageModelBackend::Config& HttpLanguageModelBackend::config() const {
    return d->config;
}

HttpLanguageModelBackend::~HttpLanguageModelBackend() {
    // A running probe uses this object and needs the network thread to answer it, so it must end
    // before either goes away.
    d->probes.waitForDone();
    // The worker and its network manager end on their own thread.
    QObject* worker = d->worker;
    // Blocks until the deletion is done, while the thread's event loop still runs. Destroying the
    // backend from the network thread itself would therefore deadlock.
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    // A QThread must not be destroyed while it is still running.
    d->thread.wait();
}

// An empty body sends a GET, any other a POST. An answer with an HTTP error status is returned for
// the caller to judge; exceptions are for cancellation, timeout and a failure without any status.
HttpLanguageModelBackend::HttpResult HttpLanguageModelBackend::exchange(
    const QUrl& url, const QByteArray& body, int timeoutMs, const core::CancellationToken& token) {
    token.throwIfCancelled();
    // Shared ownership lets the caller leave on a timeout while the network thread still holds the
    // record.
    auto pending = std::make_shared<Pending>();
    Impl* impl = d.get();
    const bool isPost = !body.isEmpty();
    QMetaObject::invokeMethod(
        impl->worker,
        [impl, pending, url, body, isPost] {
            {
                std::lock_guard lock(pending->mutex);
                if (pending->abandoned) return;
            }
            // Created on first use inside this function because a network manager belongs to the
            // thread that creates it.
            if (!impl->network) {
                impl->network = new QNetworkAccessManager(impl->worker);
                impl->network->setProxy(QNetworkProxy::NoProxy);
            }
            QNetworkRequest request = platform::requestFollowingNoRedirect(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply =
                isPost ? impl->network->post(request, body) : impl->network->get(request);
            {
                std::lock_guard lock(pending->mutex);
                pending->reply = reply;
            }
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, pending] {
                {
                    std::lock_guard lock(pending->mutex);
                    // Stays 0 when no HTTP answer arrived, which the caller's final check relies
                    // on.
                    pending->status =
                        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    pending->body = reply->readAll();
                    pending->error = reply->error();
                    pending->errorText = reply->errorString();
                    pending->finished = true;
                }
                pending->done.notify_all();
                reply->deleteLater();
            });
        },
        Qt::QueuedConnection);

    // Locks the mutex itself, so the caller must unlock first. The abort is queued behind the
    // send, so by the time it runs the reply is either recorded or was never started.
    auto abandon = [impl, pending] {
        {
            std::lock_guard lock(pending->mutex);
            pending->abandoned = true;
        }
        QMetaObject::invokeMethod(
            impl->worker,
            [pending] {
                QPointer<QNetworkReply> reply;
                {
                    std::lock_guard lock(pending->mutex);
                    reply = pending->reply;
                }
                // abort() emits finished at once, and that handler locks the same mutex. The
                // pointer is therefore copied out and the lock released before this call.
                if (reply) reply->abort();
            },
            Qt::QueuedConnection);
    };

    // The clock starts when the request is queued, so time spent waiting for the network thread
    // counts too.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(pending->mutex);
    // A finished reply is looked at before cancellation and deadline, so an answer that has
    // arrived is used even at the last moment.
    while (!pending->finished) {
        if (token.isCancelled()) {
            lock.unlock();
            abandon();
            throw core::CancelledError();
        }
        if (Clock::now() >= deadline) {
            lock.unlock();
            abandon();
            // Rounds to the nearest second: 1499 ms reads as 1 and 1500 ms as 2.
            const int seconds = (timeoutMs + 500) / 1000;
            throw LanguageModelError(LanguageModelError::Kind::timedOut,
                                     QStringLiteral("Timed out after %1s").arg(seconds), seconds);
        }
        // Nothing signals this condition when the token is cancelled, so the wait wakes at least
        // every 25 ms to look.
        pending->done.wait_for(lock, std::chrono::milliseconds(25));
    }
    // Qt also reports an error for statuses such as 404, so only an error without a status counts
    // as no answer.
    if (pending->error != QNetworkReply::NoError && pending->status == 0)
        throw LanguageModelError(LanguageModelError::Kind::transport,
                                 QStringLiteral("The language model server did not answer (%1).")
                                     .arg(pending->errorText));
    return {pending->status, pending->body};
}

LanguageModelAvailability HttpLanguageModelBackend::probe() {
    LanguageModelAvailability result;
    result.reason = LanguageModelAvailability::Reason::serverNotFound;
    // The first address that answers with status 200 decides the result, even when it lists no
    // models or lacks the wanted one; later addresses are then not tried.
    for (const QString& base : d->config.baseURLs) {
        HttpResult reply;
        try {
            reply = exchange(QUrl(base + QStringLiteral("/v1/models")), {},
                             d->config.probeTimeoutMs, core::CancellationToken::none());
        } catch (const LanguageModelError&) {
            // Both an unreachable server and a timeout move on to the next address.
            continue;
        }
        if (reply.status != 200) continue;
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        // A body that is not the expected JSON yields an empty list and ends as noModel.
        const QJsonArray models = doc.object().value(QStringLiteral("data")).toArray();
        QStringList ids;
        for (const auto& m : models) {
            const QString id = m.toObject().value(QStringLiteral("id")).toString();
            if (!id.isEmpty()) ids << id;
        }
        result.baseURL = base;
        if (ids.isEmpty()) {
            result.reason = LanguageModelAvailability::Reason::noModel;
            return result;
        }
        // The configured name must equal a listed id exactly. It is kept in the result so that the
        // description can name it.
        if (!d->config.model.isEmpty() && !ids.contains(d->config.model)) {
            result.reason = LanguageModelAvailability::Reason::modelNotFound;
            result.model = d->config.model;
            return result;
        }
        result.model = d->config.model.isEmpty() ? ids.first() : d->config.model;
        result.reason = LanguageModelAvailability::Reason::available;
        return result;
    }
    return result;
}

LanguageModelAvailability HttpLanguageModelBackend::availability() {
    {
        std::lock_guard lock(d->stateMutex);
        const bool fresh =
            d->cachedAt &&
            Clock::now() - *d->cachedAt < std::chrono::milliseconds(d->config.availabilityTtlMs);
        // Failures are cached for the same time as successes.
        if (fresh) return d->cached;
        // A probe can block for its whole timeout on each address, so the GUI thread gets the last
        // known answer, which is "checking" before the first probe.
        if (onGuiThread()) {
            if (!d->refreshing) {
                d->refreshing = true;
                d->probes.start([this] { refreshInBackground(); });
            }
            return d->cached;
        }
    }
    // Runs after the lock is released, because the refresh takes the same mutex.
    refreshInBackground();
    std::lock_guard lock(d->stateMutex);
    return d->cached;
}

// Runs on whichever thread calls it: the probe pool for the GUI thread, otherwise the caller's own
// thread.
void HttpLanguageModelBackend::refreshInBackground() {
    const LanguageModelAvailability found = probe();
    bool changed = false;
    {
        std::lock_guard lock(d->stateMutex);
        // The first answer after "checking" counts as a change even when no model was found, so
        // listeners hear the outcome of the first probe.
        changed = found.isAvailable() != d->cached.isAvailable() ||
                  (d->cached.reason == LanguageModelAvailability::Reason::checking);
        // The context size and the missing token counter were learned from the previous server, so
        // a new address clears both.
        if (found.baseURL != d->cached.baseURL) {
            d->contextProbed = false;
            d->tokenizeUnsupported = false;
        }
        d->cached = found;
        d->cachedAt = Clock::now();
        d->refreshing = false;
    }
    if (changed) {
        qCInfo(lcLanguageModel).noquote() << "[LanguageModel]" << found.description();
        // Emitted without the lock, so a directly connected slot may call availability() without
        // deadlocking.
        emit availabilityChanged(found.isAvailable());
    }
}

void HttpLanguageModelBackend::invalidateAvailability() {
    std::lock_guard lock(d->stateMutex);
    // Only the age is dropped. contextSize() and countTokens() go on using the last answer until a
    // new probe replaces it.
    d->cachedAt.reset();
}

LanguageModelAvailability HttpLanguageModelBackend::requireAvailable() {
    LanguageModelAvailability a;
    {
        std::lock_guard lock(d->stateMutex);
        a = d->cached;
        const bool fresh =
            d->cachedAt &&
            Clock::now() - *d->cachedAt < std::chrono::milliseconds(d->config.availabilityTtlMs);
        // An expired answer is treated like a missing one and probed again below. A fresh negative
        // answer is not, and fails the request at once.
        if (!fresh) a.reason = LanguageModelAvailability::Reason::checking;
    }
    if (a.reason == LanguageModelAvailability::Reason::checking) {
        refreshInBackground();
        std::lock_guard lock(d->stateMutex);
        a = d->cached;
    }
    if (!a.isAvailable())
        throw LanguageModelError(LanguageModelError::Kind::unavailable, a.description());
    return a;
}

int HttpLanguageModelBackend::contextSize() {
    LanguageModelAvailability a;
    {
        std::lock_guard lock(d->stateMutex);
        // The server is asked once per address; after that the remembered size or the fallback is
        // returned.
        if (d->contextProbed) return d->serverContextSize.value_or(d->config.fallbackContextSize);
        a = d->cached;
    }
    // Returns without marking the size as probed, so a later call from another thread can still
    // ask the server.
    if (!a.isAvailable() || onGuiThread()) return d->config.fallbackContextSize;
    std::optional<int> size;
    try {
        const HttpResult r = exchange(QUrl(a.baseURL + QStringLiteral("/props")), {},
                                      d->config.probeTimeoutMs, core::CancellationToken::none());
        if (r.status == 200) {
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            // The size is looked for in the nested generation settings first, then at the top
            // level. A missing or non-numeric field reads as 0 and counts as not reported.
            int n = o.value(QStringLiteral("default_generation_settings"))
                        .toObject()
                        .value(QStringLiteral("n_ctx"))
                        .toInt();
            if (n <= 0) n = o.value(QStringLiteral("n_ctx")).toInt();
            if (n > 0) size = n;
        }
    } catch (const LanguageModelError&) {
    }
    std::lock_guard lock(d->stateMutex);
    // Set even when the request failed, so a server without this endpoint is not asked each time.
    d->contextProbed = true;
    d->serverContextSize = size;
    return size.value_or(d->config.fallbackContextSize);
}

std::optional<int> HttpLanguageModelBackend::countTokens(const QString& text,
                                                         const core::CancellationToken& token) {
    LanguageModelAvailability a;
    {
        std::lock_guard lock(d->stateMutex);
        if (d->tokenizeUnsupported) return std::nullopt;
        a = d->cached;
    }
    // Relies on the last known answer whatever its age, and does not start a probe.
    if (!a.isAvailable()) return std::nullopt;
    QJsonObject payload{{QStringLiteral("content"), text}};
    const HttpResult r = exchange(QUrl(a.baseURL + QStringLiteral("/tokenize")),
                                  QJsonDocument(payload).toJson(QJsonDocument::Compact),
                                  d->config.requestTimeoutSeconds * 1000, token);
    // These statuses mean that the server has no such endpoint. That is remembered, so later calls
    // return nothing without a request; other bad answers throw and are tried again next time.
    if (r.status == 404 || r.status == 405 || r.status == 501) {
        std::lock_guard lock(d->stateMutex);
        d->tokenizeUnsupported = true;
        return std::nullopt;
    }
    const QJsonValue tokens =
        QJsonDocument::fromJson(r.body).object().value(QStringLiteral("tokens"));
    if (r.status != 200 || !tokens.isArray())
        throw LanguageModelError(LanguageModelError::Kind::badResponse,
                                 QStringLiteral("The server's token count could not be read."));
    return int(tokens.toArray().size());
}

QString HttpLanguageModelBackend::chat(core::json::OrderedObject payload,
                                       const LanguageModelRequest& request,
                                       const core::CancellationToken& token) {
    // Done before the slot is taken and before the clock starts, so a slow probe neither occupies
    // a slot nor uses up the request's time.
    const LanguageModelAvailability a = requireAvailable();
    QJsonArray messages;
    for (const ChatMessage& m : request.messages())
        messages.append(QJsonObject{{QStringLiteral("role"), QString::fromLatin1(roleName(m.role))},
                                    {QStringLiteral("content"), m.content}});
    payload.insert(QStringLiteral("model"), a.model);
    payload.insert(QStringLiteral("messages"), messages);
    // Asks for the whole answer in one body, which is what the parsing below expects.
    payload.insert(QStringLiteral("stream"), false);

    const int timeoutMs = request.timeLimit ? int(request.timeLimit->count())
                                            : d->config.requestTimeoutSeconds * 1000;
    const auto started = Clock::now();
    // Wait for a free request slot; the wait counts against the time limit.
    {
        std::unique_lock lock(d->slotsMutex);
        while (d->inFlight >= d->config.maxConcurrentRequests) {
            if (token.isCancelled()) throw core::CancelledError();
            if (Clock::now() - started >= std::chrono::milliseconds(timeoutMs)) {
                const int seconds = (timeoutMs + 500) / 1000;
                throw LanguageModelError(LanguageModelError::Kind::timedOut,
                                         QStringLiteral("Timed out after %1s").arg(seconds),
                                         seconds);
            }
            d->slotFreed.wait_for(lock, std::chrono::milliseconds(25));
        }
        // Raised under the lock that covered the check, so two waiting callers cannot both take
        // the last slot.
        ++d->inFlight;
    }
    // Gives the slot back on every way out of this function, including the exceptions below.
    struct SlotRelease {
        Impl* impl;
        ~SlotRelease() {
            {
                std::lock_guard lock(impl->slotsMutex);
                --impl->inFlight;
            }
            impl->slotFreed.notify_one();
        }
    } release{d.get()};

    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    HttpResult r;
    try {
        // Only the time left after the wait is passed on: a limit of 120000 ms with 30000 ms spent
        // leaves 90000. The floor of 1 ms keeps the timeout positive when the wait used it all up.
        r = exchange(QUrl(a.baseURL + QStringLiteral("/v1/chat/completions")), payload.toJson(),
                     std::max<int>(1, timeoutMs - int(spent)), token);
    } catch (const LanguageModelError& e) {
        // The server did not answer, so the next request probes again instead of trusting the
        // cached answer.
        if (e.kind() == LanguageModelError::Kind::transport) invalidateAvailability();
        // The exchange knows only the remaining time and would report 90 seconds in the example
        // above. The error is rebuilt with the full limit of 120.
        if (e.kind() == LanguageModelError::Kind::timedOut)
            throw LanguageModelError(
                LanguageModelError::Kind::timedOut,
                QStringLiteral("Timed out after %1s").arg((timeoutMs + 500) / 1000),
                (timeoutMs + 500) / 1000);
        throw;
    }
    // A refusal also has the kind transport, but it is thrown outside the try block and so leaves
    // the cached availability alone.
    if (r.status != 200) {
        const QString detail = QJsonDocument::fromJson(r.body)
                                   .object()
                                   .value(QStringLiteral("error"))
                                   .toObject()
                                   .value(QStringLiteral("message"))
                                   .toString();
        throw LanguageModelError(
            LanguageModelError::Kind::transport,
            QStringLiteral("The language model server refused the request (HTTP %1)%2")
                .arg(r.status)
                .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail.left(200)));
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    const QJsonArray choices = doc.object().value(QStringLiteral("choices")).toArray();
    // A missing field anywhere along this path gives a value that is not a string, so the single
    // check below covers all of them.
    const QJsonValue content = choices.isEmpty() ? QJsonValue()
                                                 : choices.first()
                                                       .toObject()
                                                       .value(QStringLiteral("message"))
                                                       .toObject()
                                                       .value(QStringLiteral("content"));
    if (!content.isString())
        throw LanguageModelError(LanguageModelError::Kind::badResponse,
                                 QStringLiteral("The language model's answer could not be read."));
    return content.toString();
}

QString HttpLanguageModelBackend::generate(const LanguageModelRequest& request,
                                           const core::CancellationToken& token) {
    // The empty payload carries no response format, so the answer is free text.
    return chat({}, request, token);
}

QJsonObject HttpLanguageModelBackend::generateGuided(const LanguageModelRequest& request,
                                                     const QString& schemaName,
                                                     const core::json::OrderedObject& schema,
                                                     const core::CancellationToken& token) {
    // The schema keeps its order: the server's grammar writes the properties
    // in the order it lists them.
    const core::json::OrderedObject format{
        {QStringLiteral("type"), QStringLiteral("json_schema")},
        {QStringLiteral("json_schema"),
         core::json::OrderedObject{{QStringLiteral("name"), schemaName},
                                   {QStringLiteral("strict"), true},
                                   {QStringLiteral("schema"), schema}}}};
    const QString content = chat(
        core::json::OrderedObject{{QStringLiteral("response_format"), format}}, request, token);
    // Also accepts an object wrapped in a code fence.
    const auto object = parseJsonAnswer(content);
    if (!object)
        throw LanguageModelError(LanguageModelError::Kind::badResponse,
                                 QStringLiteral("The language model's answer is not valid JSON."));
    return *object;
}

}  // namespace vantorel::platform
