#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace vantorel::platform {

// Keeps one running instance per user and data folder. A second launch hands
// its opened files and URLs to the running instance over a local socket and
// then exits; the running instance receives them through messageReceived.
// The socket lives in the user's private runtime folder, and each side checks
// the user id at the other end before sending or reading anything, since the
// items can carry sign-in codes. The data folder holds a lock of its own, so
// a copy started with another runtime folder (another session, another
// XDG_RUNTIME_DIR), which cannot reach the socket, still keeps off a store
// that another copy uses.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` tells instances apart; the default derives it from the user and
    // the data folder's real path (a folder named through a link is the same
    // folder), so separate data folders (tests) never meet.
    explicit SingleInstance(QString key = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Sends the items to a running instance. True when one took them.
    bool forwardToRunningInstance(const QStringList& items, int timeoutMs = 2000) const;

    // Becomes the running instance: takes the data folder's lock and the
    // guard beside the socket, which this process then holds until it ends
    // (work that goes on after the window closed, such as an analysis
    // finishing, still keeps a second instance off the store), and listens
    // for forwarded items while this object lives. False when the socket
    // cannot be created (the application then runs without forwarding),
    // when another live process holds the lock or the guard, or when a lock
    // is in the way. A lock that no live process holds is taken over,
    // whatever it holds (a process that died, a power cut that left it
    // empty); of copies that start together over it, exactly one takes it.
    bool listen();
    // True when listen() found the lock or the guard held by another live
    // process: a running instance that could not take the items. This one
    // must not start.
    bool isHeldElsewhere() const { return heldElsewhere_; }
    // The sentence for that case; empty otherwise.
    QString heldElsewhereMessage() const;
    // When listen() found something at a lock's path that cannot be taken
    // over (a folder, a named pipe, a socket, a device, a file this user may
    // not open): the sentence that names it and says to remove it. Nothing
    // there is waited on. This one must not start. Empty otherwise.
    QString lockInTheWayMessage() const;
    // When listen() could take no guard at all because there is no private
    // runtime folder: the sentence that says so (this one must not start
    // either, since nothing would keep a second instance off the store).
    // Empty otherwise.
    QString guardUnavailableMessage() const;

    // The socket's full path; empty when no private folder is available (then
    // there is neither forwarding nor listening).
    QString serverName() const { return serverName_; }

    // A connection that has not sent its whole message by then is closed, so
    // idle or half-sent connections cannot pile up.
    static constexpr int kIdleTimeoutMs = 5000;
    void setIdleTimeoutMs(int ms) { idleTimeoutMs_ = ms; }

    // The user id the other end must have; this process's by default. Tests
    // set another one to see a peer refused through a real socket.
    void setExpectedPeerUserId(uint uid) { expectedPeerUid_ = uid; }
    uint expectedPeerUserId() const { return expectedPeerUid_; }

    static QString defaultKey();
    // The application's data folder, its links resolved (also for the part
    // not made yet).
    static QString dataFolder();
    // The lock file in the data folder, beside the store.
    static QString dataLockPath();

signals:
    // Items of one forwarded launch, in the order they were given.
    void messageReceived(const QStringList& items);
    // A connection from another user (or one whose user is unknown) was closed
    // unread; `uid` is -1 when it could not be read.
    void peerRefused(qint64 uid);

private:
    void readConnection();

    QString serverName_;
    uint expectedPeerUid_ = 0;
    int idleTimeoutMs_ = kIdleTimeoutMs;
    QLocalServer* server_ = nullptr;
    bool heldElsewhere_ = false;
    qint64 holderPid_ = 0;
    QString holderHost_;  // empty when it is this machine
    QString lockInTheWay_;
};

}  // namespace vantorel::platform
