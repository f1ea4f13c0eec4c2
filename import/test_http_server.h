/*
 * The constructor starts the thread and blocks until run() reports the port, so a constructed
 * object can give out URLs at once. On the server thread, each connection goes to serve(), which
 * gathers bytes until the request head is complete, and respond() then answers and closes the
 * connection. The file table is filled before the thread starts and only read afterwards, so it
 * needs no lock. Destruction stops the loop and joins the thread.
 */
#pragma once

// A tiny HTTP/1.1 file server on 127.0.0.1 for tests, running its own event
// loop on its own thread (the code under test blocks the calling thread).
// Serves the given files by path; anything else is 404.

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>
#include <memory>

namespace vantorel::importer::testing {

class TestHttpServer {
public:
    // `files`: URL path ("/talk.mp4") → contents.
    explicit TestHttpServer(QHash<QString, QByteArray> files) : files_(std::move(files)) {
        // The promise lives on this stack frame and the thread uses it by reference; get() below
        // keeps the constructor here until the port is set.
        std::promise<quint16> ready;
        auto portFuture = ready.get_future();
        thread_.reset(QThread::create([this, &ready] { run(ready); }));
        thread_->start();
        port_ = portFuture.get();
    }
    ~TestHttpServer() {
        // The loop belongs to the server thread, so quit is queued to run there. Queuing also
        // covers a destructor that runs before exec() has started: the event waits and is handled
        // once the loop spins, while a direct quit() at that point would be lost.
        if (loop_) QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
        // The thread uses this object's members, so it must end before they are destroyed.
        thread_->wait();
    }

    quint16 port() const { return port_; }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }

private:
    void run(std::promise<quint16>& ready) {
        QEventLoop loop;
        QTcpServer server;
        // Port 0 lets the system pick a free port, so several servers can run side by side.
        server.listen(QHostAddress::LocalHost, 0);
        // Set before the promise is fulfilled, so the constructing thread sees it once get()
        // returns.
        loop_ = &loop;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) serve(socket);
        });
        ready.set_value(server.serverPort());
        loop.exec();
        loop_ = nullptr;
    }

    void serve(QTcpSocket* socket) {
        // Shared with the lambda below, so it lives as long as the connection. TCP may split a
        // request head over several reads, and the pieces collect here until the blank line
        // arrives.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            respond(socket, buffer->left(end));
            buffer->clear();
        });
    }

    void respond(QTcpSocket* socket, const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        // "GET /talk.mp4?x=1 HTTP/1.1" gives method GET and path /talk.mp4. value() returns an
        // empty array for missing parts, so a short request line causes no out-of-range access.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QByteArray method = first.value(0);
        const QString path = QString::fromUtf8(first.value(1)).section(QLatin1Char('?'), 0, 0);
        // -1 means no range was asked for. "Range: bytes=400-499" gives 400; the end is ignored
        // and data runs to the end of the file. "bytes=-500" has nothing before the dash and gives
        // 0.
        qint64 rangeStart = -1;
        for (const QByteArray& line : lines) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("range: bytes="))
                rangeStart = lower.mid(13).split('-').value(0).toLongLong();
        }
        QByteArray response;
        if (!files_.contains(path)) {
            const QByteArray body = "Not found";
            response = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
            if (method != "HEAD") response += body;
        } else {
            const QByteArray& data = files_.value(path);
            // A start of 0, or one at or past the end, gets the whole file with status 200. For
            // 1000 bytes and start 400, the body is 600 bytes and the header reads "bytes
            // 400-999/1000", the last position being inclusive.
            const bool partial = rangeStart > 0 && rangeStart < data.size();
            const QByteArray body = partial ? data.mid(rangeStart) : data;
            response = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
            response += "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n";
            if (partial)
                response += "Content-Range: bytes " + QByteArray::number(rangeStart) + "-" +
                            QByteArray::number(data.size() - 1) + "/" +
                            QByteArray::number(data.size()) + "\r\n";
            response += "Connection: close\r\n\r\n";
            // HEAD still reports the length a GET would deliver, only without the body.
            if (method != "HEAD") response += body;
        }
        socket->write(response);
        // A large body may go out in several chunks, each emitting bytesWritten, so the socket
        // closes only when its write buffer is empty. That disconnect also triggers the
        // deleteLater set up in serve().
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
        });
    }

    QHash<QString, QByteArray> files_;
    std::unique_ptr<QThread> thread_;
    QEventLoop* loop_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace vantorel::importer::testing
