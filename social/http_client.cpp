/*
 * Makes Qt's asynchronous networking look like a plain blocking call by running a local event loop
 * until the reply is finished. A cancel is posted into that loop and comes out as CancelledError,
 * a failed connection is reported inside the response, and an HTTP error status is returned like
 * any other answer. interruptibleSleep() waits in the same way.
 */
#include "social/http_client.h"

#include "platform/address_rules.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <optional>

namespace vantorel::social {

// The first match wins, and a missing header gives the same empty value as an empty one.
QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for
    // more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QString HttpResponse::detail() const {
    if (const auto text = strictUtf8(body)) return *text;
    return QStringLiteral("HTTP %1").arg(status);
}

namespace {

QString transportText(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("The server refused the connection.");
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("The server could not be found. Check the internet connection.");
        case QNetworkReply::TimeoutError:
        // Qt's transfer timeout aborts the reply and can show up as a cancelled operation. A
        // cancel through the token never gets here, since sendRequest() throws first.
        case QNetworkReply::OperationCanceledError:
            return QStringLiteral("The request timed out.");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("A secure connection to the server could not be made.");
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("The server closed the connection.");
        default:
            return QStringLiteral("The network connection failed. Check the internet connection.");
    }
}

}  // namespace

HttpResponse sendRequest(const HttpRequest& request, const core::CancellationToken& token) {
    token.throwIfCancelled();
    QNetworkAccessManager manager;
    QNetworkRequest r = platform::requestFollowingNoRedirect(request.url);
    r.setTransferTimeout(request.timeoutMs);
    for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);
    QNetworkReply* reply = manager.sendCustomRequest(r, request.method, request.body);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QPointer<QNetworkReply> guard(reply);
    // The cancel may come from another thread, so abort() is queued to the reply's own. The guard
    // covers a reply deleted in the meantime.
    const int handler = token.onCancel([guard] {
        QMetaObject::invokeMethod(
            guard.data(),
            [guard] {
                if (guard) guard->abort();
            },
            Qt::QueuedConnection);
    });
    // If the reply has already finished, its signal is past and the loop would never be told to
    // quit.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    token.removeOnCancel(handler);

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before the status, so a cancelled request throws even if an answer came in.
    if (token.isCancelled()) {
        reply->deleteLater();
        throw core::CancelledError();
    }
    // No status means no HTTP answer arrived; a 404 has one and takes the other branch.
    if (!status.isValid()) {
        response.transportFailed = true;
        response.transportError = transportText(reply->error());
    } else {
        response.status = status.toInt();
        response.body = reply->readAll();
        response.headers = reply->rawHeaderPairs();
    }
    delete reply;
    return response;
}

void interruptibleSleep(int ms, const core::CancellationToken& token) {
    token.throwIfCancelled();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const int handler =
        token.onCancel([&loop] { QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The handler refers to the local loop, so it must be removed before the loop goes out of
    // scope.
    token.removeOnCancel(handler);
    // The loop ends alike for timer and cancel; this tells them apart.
    token.throwIfCancelled();
}

}  // namespace vantorel::social
