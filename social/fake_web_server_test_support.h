/*
 * Lets client code be tested over real sockets without leaving the machine. The constructor starts
 * a thread whose run() owns the listening server and its event loop, and waits until the port is
 * known. serve() collects the bytes of a connection, cuts them into requests, records each one,
 * calls the handler and writes its answer. The list of requests is the state both threads touch,
 * and mutex_ guards it. settingsFor() points a client's endpoints at the server.
 */
#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for the social tests: each request
// (with its body) is recorded and answered by the test's handler, on the
// server's own thread.

#include "social/social_settings.h"

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace vantorel::social::testing {

// The path is percent-decoded and has no query, which is held apart. Header names are lower-cased,
// so look them up that way.
struct FakeRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
};

struct FakeResponse {
    // Not explicit, so a handler can return a bare status such as 404. Headers are a list, which
    // keeps their order and allows a repeated name.
    FakeResponse(int status = 200, QByteArray body = {},
                 QList<QPair<QByteArray, QByteArray>> headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers)) {}
    int status;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// The handler runs on the server's thread, so data it shares with the test needs its own guard.
class FakeWebServer {
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;

    explicit FakeWebServer(Handler handler) : handler_(std::move(handler)) {
        std::promise<quint16> ready;
        auto port = ready.get_future();
        thread_.reset(QThread::create([this, &ready] { run(ready); }));
        thread_->start();
        // Blocks until the thread has tried to listen, so the port can be used as soon as the
        // constructor returns. The wait also matters because the thread holds the local promise by
        // reference.
        port_ = port.get();
    }
    ~FakeWebServer() {
        // Queued, because the loop belongs to the other thread and may not have entered exec()
        // yet; a direct quit() at that moment would be lost.
        if (loop_) QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
        // The thread uses the handler, mutex and list, so it must end before they are destroyed.
        thread_->wait();
    }

    quint16 port() const { return port_; }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // Returns a copy taken under the lock, so a test can walk it while further requests arrive.
    QList<FakeRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    QList<FakeRequest> requestsTo(const QString& path) const {
        QList<FakeRequest> found;
        for (const FakeRequest& r : requests())
            if (r.path == path) found << r;
        return found;
    }

private:
    void run(std::promise<quint16>& ready) {
        QEventLoop loop;
        QTcpServer server;
        // Port 0 lets the system pick a free one, so servers running side by side do not collide.
        server.listen(QHostAddress::LocalHost, 0);
        // Set before the port is reported, so the destructor finds the loop.
        loop_ = &loop;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) serve(socket);
        });
        ready.set_value(server.serverPort());
        loop.exec();
        loop_ = nullptr;
    }

    void serve(QTcpSocket* socket) {
        // A request may arrive in several pieces, so the bytes are kept between signals, one
        // buffer per connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // One read may hold several requests; the loop takes them until the rest is
            // incomplete.
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                FakeRequest request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                // The request line holds only path and query, so a dummy host is put in front to
                // make a full URL.
                const QUrl url(QStringLiteral("http://x") + QString::fromUtf8(first.value(1)));
                request.path = url.path();
                request.query = QUrlQuery(url);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const QByteArray line = lines[i].trimmed();
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0)
                        request.headers.insert(line.left(colon).trimmed().toLower(),
                                               line.mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length").toLongLong();
                // With the head ending at 100 and a length of 20, 124 bytes are needed. Until then
                // the buffer is left whole and the head is parsed again on the next read. A
                // missing length counts as 0.
                if (buffer->size() < end + 4 + length) return;
                request.body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                {
                    // Released before the handler runs, so the handler may call requests() without
                    // a deadlock and finds the current request in it.
                    std::lock_guard lock(mutex_);
                    requests_.append(request);
                }
                const FakeResponse response = handler_(request);
                QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Answer\r\n";
                for (const auto& [name, value] : response.headers)
                    out += name + ": " + value + "\r\n";
                // Tells the client where the body ends, as the connection stays open. Handlers
                // need not add this header.
                out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
                out += response.body;
                socket->write(out);
            }
        });
    }

    Handler handler_;
    std::unique_ptr<QThread> thread_;
    QEventLoop* loop_ = nullptr;
    quint16 port_ = 0;
    mutable std::mutex mutex_;
    QList<FakeRequest> requests_;
};

// Settings whose every endpoint is the fake server.
inline SocialSettings settingsFor(const FakeWebServer& server) {
    SocialSettings s;
    s.googleClientId = QStringLiteral("desktop-client.apps.example");
    s.metaAppId = QStringLiteral("1234567890123456");
    s.metaConfigId = QStringLiteral("6543210987654321");
    // All services share one base, so a test tells their calls apart by path.
    s.googleAuthBase = s.googleTokenBase = s.youtubeApiBase = s.facebookDialogBase = s.graphBase =
        s.instagramUploadBase = server.base();
    s.instagramUploadHosts = {server.hostAndPort()};
    return s;
}

}  // namespace vantorel::social::testing
