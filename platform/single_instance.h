#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace vantorel::platform {

// Keeps one running instance per user and data folder. A second launch hands
// its opened files and URLs to the running instance over a local socket and
// then exits; the running instance receives them through messageReceived.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` tells instances apart; the default derives it from the user and
    // the data folder, so separate data folders (tests) never meet.
    explicit SingleInstance(QString key = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Sends the items to a running instance. True when one took them.
    bool forwardToRunningInstance(const QStringList& items, int timeoutMs = 2000) const;

    // Starts listening as the running instance. False when the socket cannot
    // be created (the application then runs without forwarding).
    bool listen();

    QString serverName() const { return serverName_; }

    static QString defaultKey();

signals:
    // Items of one forwarded launch, in the order they were given.
    void messageReceived(const QStringList& items);

private:
    void readConnection();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

}  // namespace vantorel::platform
