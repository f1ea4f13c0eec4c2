#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace vantorel::social {

// Receives a browser sign-in's redirect on 127.0.0.1 (an ephemeral port).
// Only a GET of the expected path whose "state" matches is taken; anything
// else gets an error page and the wait goes on. The first accepted redirect
// is reported once, then the listener stops.
class LoopbackRedirectListener : public QObject {
    Q_OBJECT
public:
    LoopbackRedirectListener(QString path, QString expectedState, QObject* parent = nullptr);
    ~LoopbackRedirectListener() override;

    bool listen();
    quint16 port() const;
    // http://127.0.0.1:<port><path>
    QString redirectURI() const;
    void stop();
    // A connection that has not sent a whole request by then is closed: a
    // browser's idle keep-alive (or anyone else) cannot hold it open.
    static constexpr int kIdleTimeoutMs = 5000;
    void setIdleTimeoutMs(int ms) { idleTimeoutMs_ = ms; }

    // The address a request target names on the listener at `port`: only an
    // origin-form target ("/path?query"), its path and query read alone and
    // set on http://127.0.0.1:<port>. Nothing for any other target (an
    // absolute address, "*", "@host/...", a fragment) or a malformed one.
    static std::optional<QUrl> callbackAddress(const QByteArray& target, quint16 port);

signals:
    void redirected(const QUrl& url);

private:
    void serve(QTcpSocket* socket);

    QString path_;
    QString expectedState_;
    QTcpServer* server_ = nullptr;
    bool done_ = false;
    int idleTimeoutMs_ = kIdleTimeoutMs;
};

}  // namespace vantorel::social
