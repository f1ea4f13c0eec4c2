#include "social/loopback_redirect_listener.h"

#include "social/oauth.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace vantorel::social {

LoopbackRedirectListener::LoopbackRedirectListener(QString path, QString expectedState,
                                                   QObject* parent)
    : QObject(parent), path_(std::move(path)), expectedState_(std::move(expectedState)) {
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) serve(socket);
    });
}

LoopbackRedirectListener::~LoopbackRedirectListener() = default;

bool LoopbackRedirectListener::listen() {
    return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackRedirectListener::port() const {
    return server_->serverPort();
}

QString LoopbackRedirectListener::redirectURI() const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path_);
}

void LoopbackRedirectListener::stop() {
    done_ = true;
    server_->close();
}

// Writes the page and closes the connection once it is sent. The socket no
// longer belongs to the listener: a listener deleted as soon as it reports the
// redirect would otherwise destroy it with the page unsent, and the browser
// would show a connection error. The socket deletes itself when closed (or
// when its idle timer ends it).
static void answer(QTcpSocket* socket, const QByteArray& status, const QString& text) {
    socket->setParent(nullptr);
    const QByteArray body =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Vantorel"
        "</title></head><body style=\"font-family:sans-serif\"><p>" +
        text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    socket->write("HTTP/1.1 " + status +
                  "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
}

std::optional<QUrl> LoopbackRedirectListener::callbackAddress(const QByteArray& target,
                                                              quint16 port) {
    // Pasted after the listener's own address, a target such as
    // "@elsewhere/..." would make "elsewhere" the host.
    if (!target.startsWith('/') || target.contains('#')) return std::nullopt;
    const qsizetype mark = target.indexOf('?');
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(QString::fromUtf8(mark < 0 ? target : target.left(mark)), QUrl::StrictMode);
    if (mark >= 0) url.setQuery(QString::fromUtf8(target.mid(mark + 1)), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

void LoopbackRedirectListener::serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        qInfo().noquote() << "[Social] Closed an idle sign-in connection";
        socket->abort();
        socket->deleteLater();
    });
    idle->start(idleTimeoutMs_);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() > 16384) {
            socket->abort();
            return;
        }
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const QByteArray method = first.value(0);
        const std::optional<QUrl> url = callbackAddress(first.value(1), port());
        if (done_ || method != "GET" || !url || url->path() != path_) {
            answer(socket, "404 Not Found", QStringLiteral("Nothing to see here."));
            return;
        }
        const QueryItems items = callbackQueryItems(*url);
        std::optional<QString> state;
        for (const auto& [key, value] : items)
            if (key == QLatin1String("state")) {
                state = value;
                break;
            }
        if (state != expectedState_) {
            answer(socket, "400 Bad Request",
                   QStringLiteral("This sign-in link is not the one Vantorel is waiting for."));
            return;
        }
        answer(socket, "200 OK",
               QStringLiteral("Sign-in finished. You can close this tab and return to Vantorel."));
        stop();
        emit redirected(*url);
    });
}

}  // namespace vantorel::social
