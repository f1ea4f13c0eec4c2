#pragma once

// A tiny OpenAI-compatible HTTP server for tests, on 127.0.0.1 at a random
// port, running on a thread of its own so the code under test may block the
// test's thread while it waits for an answer. Header only: it is used by the
// tests of the platform and language areas and compiled into nothing else.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

namespace vantorel::testing {

class LanguageModelTestServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool dropConnection = false;  // close without answering
    };
    struct Received {
        QString method;
        QString path;
        QJsonObject body;
        QByteArray rawBody;  // the body as sent, members in the sender's order
    };
    using Handler = std::function<Reply(const Received&)>;

    static Reply models(const QStringList& ids) {
        QJsonArray data;
        for (const auto& id : ids) data.append(QJsonObject{{"id", id}, {"object", "model"}});
        return {200, QJsonDocument(QJsonObject{{"object", "list"}, {"data", data}}).toJson(), 0,
                false};
    }
    static Reply chat(const QString& content, int delayMs = 0) {
        const QJsonObject message{{"role", "assistant"}, {"content", content}};
        const QJsonObject body{
            {"object", "chat.completion"},
            {"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}}}}};
        return {200, QJsonDocument(body).toJson(), delayMs, false};
    }

    // A server that lists `model` and answers chats with the handler.
    explicit LanguageModelTestServer(Handler chatHandler, QString model = "test-model")
        : state_(std::make_shared<State>()) {
        state_->chat = std::move(chatHandler);
        state_->model = std::move(model);
        thread_.start();
        worker_ = new QObject;
        worker_->moveToThread(&thread_);
        auto state = state_;
        QMetaObject::invokeMethod(
            worker_,
            [this, state] {
                server_ = new QTcpServer(worker_);
                server_->listen(QHostAddress::LocalHost, 0);
                port_ = server_->serverPort();
                QObject::connect(server_, &QTcpServer::newConnection, server_, [this, state] {
                    while (QTcpSocket* socket = server_->nextPendingConnection())
                        serve(socket, state);
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~LanguageModelTestServer() {
        stop();
        QMetaObject::invokeMethod(
            worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    quint16 port() const { return port_; }
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    void setChatHandler(Handler handler) {
        std::lock_guard lock(state_->mutex);
        state_->chat = std::move(handler);
    }
    void setModelsReply(std::optional<Reply> reply) {
        std::lock_guard lock(state_->mutex);
        state_->modelsOverride = std::move(reply);
    }
    // Requests seen so far, in arrival order.
    QList<Received> received() const {
        std::lock_guard lock(state_->mutex);
        return state_->received;
    }
    int chatRequestCount() const {
        int n = 0;
        for (const auto& r : received()) n += r.path == "/v1/chat/completions";
        return n;
    }
    // The most requests this server held unanswered at one time.
    int peakPending() const {
        std::lock_guard lock(state_->mutex);
        return state_->peakPending;
    }
    // The server goes away: stops listening and drops every open connection.
    void stop() {
        QMetaObject::invokeMethod(
            worker_,
            [this] {
                if (!server_) return;
                server_->close();
                for (QTcpSocket* s : server_->findChildren<QTcpSocket*>()) s->abort();
            },
            Qt::BlockingQueuedConnection);
    }

private:
    struct State {
        mutable std::mutex mutex;
        Handler chat;
        QString model;
        std::optional<Reply> modelsOverride;
        QList<Received> received;
        int pending = 0;      // requests read but not yet answered
        int peakPending = 0;  // the most of those at one time
    };

    static void serve(QTcpSocket* socket, std::shared_ptr<State> state) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, state] {
            buffer->append(socket->readAll());
            const int headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            int length = 0;
            for (const auto& line : lines)
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            if (buffer->size() < headerEnd + 4 + length) return;
            Received req{QString::fromLatin1(requestLine.value(0)),
                         QString::fromLatin1(requestLine.value(1)),
                         QJsonDocument::fromJson(buffer->mid(headerEnd + 4, length)).object(),
                         buffer->mid(headerEnd + 4, length)};
            buffer->clear();
            Reply reply;
            {
                std::lock_guard lock(state->mutex);
                state->received.append(req);
                state->peakPending = std::max(state->peakPending, ++state->pending);
            }
            if (req.path == "/v1/models") {
                std::lock_guard lock(state->mutex);
                reply = state->modelsOverride ? *state->modelsOverride : models({state->model});
            } else if (req.path == "/v1/chat/completions") {
                Handler handler;
                {
                    std::lock_guard lock(state->mutex);
                    handler = state->chat;
                }
                reply = handler ? handler(req) : Reply{500, "{}", 0, false};
            } else {
                reply = {404, "{\"error\":{\"message\":\"not found\"}}", 0, false};
            }
            QPointer<QTcpSocket> guard(socket);
            auto send = [guard, reply, state] {
                {
                    std::lock_guard lock(state->mutex);
                    --state->pending;
                }
                if (!guard) return;
                if (reply.dropConnection) {
                    guard->abort();
                    return;
                }
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
                out += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                       QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
                guard->write(out);
                guard->disconnectFromHost();
            };
            if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, socket, send);
            else
                send();
        });
    }

    std::shared_ptr<State> state_;
    QThread thread_;
    QObject* worker_ = nullptr;
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace vantorel::testing
