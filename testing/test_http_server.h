/*
 * Listens on a port the system picks and answers each parsed request through a function the test
 * supplies. The constructor starts the thread and blocks until run() hands back the port; each new
 * connection then goes to serve(), which gathers bytes, cuts out complete requests, records them,
 * calls the handler and writes the answer. The handler runs on the server's thread, so state it
 * shares with the test needs its own synchronisation. The destructor stops the loop and joins the
 * thread.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests, running its own event loop on
// its own thread (the code under test blocks the calling thread). Every
// request (with its body) is recorded and answered by the test's handler
// (the body of a HEAD answer is left out); several requests may share one
// connection. A ready-made handler serves files by path.

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace vantorel::testing {

struct HttpRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
};

struct HttpResponse {
    HttpResponse(int status = 200, QByteArray body = {},
                 QList<QPair<QByteArray, QByteArray>> headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers)) {}
    int status;
    QByteArray body;
    // Sent as given; Content-Length is added. "Connection: close" ends the
    // connection once the answer is written.
    QList<QPair<QByteArray, QByteArray>> headers;
};

class TestHttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Answers every request with the handler, on the server's thread.
    explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
        // The promise lives on this stack frame and the thread holds a reference to it, so the
        // constructor must not return before port.get() does. Starting the thread in the body,
        // after the initialisers, means mutex_ and requests_ already exist when it runs.
        std::promise<quint16> ready;
        auto port = ready.get_future();
        thread_.reset(QThread::create([this, &ready] { run(ready); }));
        thread_->start();
        port_ = port.get();
    }
    // Serves `files`, URL path ("/talk.mp4") → contents; anything else is 404.
    explicit TestHttpServer(QHash<QString, QByteArray> files)
        : TestHttpServer(serving(std::move(files))) {}
    ~TestHttpServer() {
        // The quit is queued because the loop belongs to the other thread; if exec() has not begun
        // yet, the event waits for it. A handler that is still running delays the wait() below
        // until it returns.
        if (loop_) QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
        thread_->wait();
    }

    quint16 port() const { return port_; }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }

    QList<HttpRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Searches a copy taken under the lock, in order of arrival, so requests that come in
    // meanwhile are not included.
    QList<HttpRequest> requestsTo(const QString& path) const {
        QList<HttpRequest> found;
        for (const HttpRequest& r : requests())
            if (r.path == path) found << r;
        return found;
    }

    // Files by path as video, with byte ranges from a start ("bytes=N-"),
    // each answer closing its connection.
    static Handler serving(QHash<QString, QByteArray> files) {
        return [files = std::move(files)](const HttpRequest& request) {
            const QByteArray close = "close";
            if (!files.contains(request.path))
                return HttpResponse(404, "Not found",
                                    {{"Content-Type", "text/plain"}, {"Connection", close}});
            const QByteArray& data = files.value(request.path);
            const QByteArray range = request.headers.value("range").toLower();
            // For "bytes=100-" on a 1000-byte file, start is 100 and the answer is a 206 with
            // "bytes 100-999/1000". Whatever follows the dash is not read. A start of 0, one at or
            // past the end, or a suffix form such as "bytes=-500" (which parses as 0) gets the
            // whole file with 200.
            const qint64 start =
                range.startsWith("bytes=") ? range.mid(6).split('-').value(0).toLongLong() : -1;
            const bool partial = start > 0 && start < data.size();
            QList<QPair<QByteArray, QByteArray>> headers = {{"Content-Type", "video/mp4"},
                                                            {"Accept-Ranges", "bytes"}};
            if (partial)
                headers.append({"Content-Range", "bytes " + QByteArray::number(start) + "-" +
                                                     QByteArray::number(data.size() - 1) + "/" +
                                                     QByteArray::number(data.size())});
            headers.append({"Connection", close});
            return HttpResponse(partial ? 206 : 200, partial ? data.mid(start) : data, headers);
        };
    }

private:
    void run(std::promise<quint16>& ready) {
        QEventLoop loop;
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        // loop_ points at a local of this function, so it is set only while run() is active. It is
        // written before the promise is fulfilled, which makes it visible to the constructing
        // thread.
        loop_ = &loop;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) serve(socket);
        });
        ready.set_value(server.serverPort());
        loop.exec();
        loop_ = nullptr;
    }

    // Other codes still get a valid status line: 503 goes out as "HTTP/1.1 503 Answer".
    static QByteArray reason(int status) {
        switch (status) {
            case 200:
                return "OK";
            case 206:
                return "Partial Content";
            case 404:
                return "Not Found";
            default:
                return "Answer";
        }
    }

    void serve(QTcpSocket* socket) {
        // Shared with the readyRead lambda so that a partial request survives from one signal to
        // the next; each connection has its own buffer.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // One read may bring several requests or only part of one, so the loop takes out
            // complete requests until the rest is too short, then waits for more data.
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                HttpRequest request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                // The request line carries only a path and query; with a scheme and host in front,
                // QUrl can split them. "/a%20b?t=5" gives the path "/a b" and the query item t=5.
                const QUrl url(QStringLiteral("http://x") + QString::fromUtf8(first.value(1)));
                request.path = url.path();
                request.query = QUrlQuery(url);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const QByteArray line = lines[i].trimmed();
                    const qsizetype colon = line.indexOf(':');
                    // Lines without a name before the colon are skipped. A repeated header keeps
                    // its last value, since insert() replaces.
                    if (colon > 0)
                        request.headers.insert(line.left(colon).trimmed().toLower(),
                                               line.mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length").toLongLong();
                // The body is measured by Content-Length alone, and a missing header counts as 0.
                // With the blank line found at 35 and a length of 5, 35 + 4 + 5 = 44 bytes must
                // have arrived; until then nothing is removed, and the headers are parsed again on
                // the next read.
                if (buffer->size() < end + 4 + length) return;
                request.body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                {
                    // The request is recorded before the handler runs, so a client that has its
                    // answer will find it in requests(). The lock ends before the handler is
                    // called, which lets a handler call requests() without deadlock.
                    std::lock_guard lock(mutex_);
                    requests_.append(request);
                }
                const HttpResponse response = handler_(request);
                QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                                 reason(response.status) + "\r\n";
                bool closing = false;
                for (const auto& [name, value] : response.headers) {
                    out += name + ": " + value + "\r\n";
                    closing = closing || (name.toLower() == "connection" &&
                                          value.trimmed().toLower() == "close");
                }
                // A HEAD answer tells the length of what GET would send, without it.
                out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
                if (request.method != "HEAD") out += response.body;
                socket->write(out);
                if (closing) {
                    // bytesWritten can fire several times for a large answer, so the connection is
                    // closed only when nothing is left to send.
                    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                        if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
                    });
                    // Requests already received behind a closing answer are dropped unrecorded.
                    buffer->clear();
                    return;
                }
            }
        });
    }

    Handler handler_;
    std::unique_ptr<QThread> thread_;
    QEventLoop* loop_ = nullptr;
    quint16 port_ = 0;
    // Guards requests_, which the server's thread appends to while the test reads; mutable so that
    // the const getters can lock it.
    mutable std::mutex mutex_;
    QList<HttpRequest> requests_;
};

}  // namespace vantorel::testing
