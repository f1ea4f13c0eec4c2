#pragma once

#include "core/cancellation.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

namespace vantorel::social {

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 60000;  // inactivity time-out
};

struct HttpResponse {
    // True when no HTTP answer arrived (refused, unreachable, timed out).
    bool transportFailed = false;
    // What went wrong in words fit for the user: never the address, which can
    // carry tokens.
    QString transportError;
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool isSuccess() const { return !transportFailed && status >= 200 && status < 300; }
    // Case-insensitive header look-up; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body as UTF-8 (empty for an empty body), or "HTTP <status>" when it
    // is not valid UTF-8.
    QString detail() const;
};

// Sends one request and waits for its answer on a local event loop, so it can
// be called from a worker thread. Redirects are never followed (the upload
// protocol answers 308). Throws core::CancelledError when the token is
// cancelled while waiting.
HttpResponse sendRequest(const HttpRequest& request,
                         const core::CancellationToken& token = core::CancellationToken::none());

// Decodes strict UTF-8; nullopt when the bytes are not valid UTF-8.
std::optional<QString> strictUtf8(const QByteArray& bytes);

// Waits `ms` milliseconds unless the token is cancelled first (then throws
// core::CancelledError). Tests replace the waiting with a recorder.
using Sleeper = std::function<void(int ms, const core::CancellationToken& token)>;
void interruptibleSleep(int ms, const core::CancellationToken& token);

}  // namespace vantorel::social
