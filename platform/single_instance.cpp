#include "platform/single_instance.h"

#include "platform/peer_user_id.h"
#include "platform/private_runtime_dir.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <map>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcSingleInstance, "vantorel.platform.singleinstance")

namespace vantorel::platform {

namespace {
// Wire format: a QDataStream of one QStringList, preceded by its byte length.
QByteArray encode(const QStringList& items) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << items;
    QByteArray frame;
    QDataStream header(&frame, QIODevice::WriteOnly);
    header.setVersion(QDataStream::Qt_6_4);
    header << static_cast<quint32>(body.size());
    return frame + body;
}

// Whether the other end of `socket` runs as `expected`; logs a refusal.
bool peerIs(const QLocalSocket& socket, uint expected, qint64* seen) {
    const auto uid = peerUserId(socket.socketDescriptor());
    *seen = uid ? static_cast<qint64>(*uid) : -1;
    if (uid && *uid == expected) return true;
    qCWarning(lcSingleInstance) << "[Vantorel] Refused single-instance peer of user" << *seen
                                << "(expected" << expected << ")";
    return false;
}
}  // namespace

QString SingleInstance::defaultKey() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray user = qgetenv("USER");
    return QString::fromLatin1(
        QCryptographicHash::hash(user + '\n' + QDir(data).absolutePath().toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent) {
    if (key.isEmpty()) key = defaultKey();
    expectedPeerUid_ = currentUserId();
    const QString folder = privateRuntimeDir();
    if (folder.isEmpty()) {
        qCWarning(lcSingleInstance).noquote()
            << "[Vantorel] No private runtime folder; no single-instance guard can be taken";
        return;
    }
    serverName_ = QDir(folder).filePath(QStringLiteral("vantorel-") + key);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forwardToRunningInstance(const QStringList& items, int timeoutMs) const {
    if (serverName_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    qint64 seen = -1;
    if (!peerIs(socket, expectedPeerUid_, &seen)) {
        socket.abort();
        return false;
    }
    socket.write(encode(items));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The running instance closes the connection once it has read the frame.
    socket.waitForDisconnected(timeoutMs);
    qCInfo(lcSingleInstance) << "[Vantorel] Handed" << items.size()
                             << "item(s) to the running instance";
    return true;
}

namespace {
// The guard of each key this process took, held until the process ends: a
// lock file beside the socket.
bool holdGuard(const QString& serverName) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    std::lock_guard lock(mutex);
    if (held.count(serverName)) return true;
    auto guard = std::make_unique<QLockFile>(serverName + QStringLiteral(".lock"));
    guard->setStaleLockTime(0);  // only a dead owner makes the guard stale
    if (!guard->tryLock(0)) return false;
    held.emplace(serverName, std::move(guard));
    return true;
}
}  // namespace

QString SingleInstance::guardUnavailableMessage() const {
    if (!serverName_.isEmpty()) return {};
    return QStringLiteral(
               "Vantorel cannot start because it could not make its private folder %1, which "
               "keeps a second Vantorel from changing your projects at the same time; make sure "
               "that folder belongs to you and only you can open it, then start Vantorel again.")
        .arg(QLatin1Char('"') + QDir::toNativeSeparators(ownRuntimeDir()) + QLatin1Char('"'));
}

bool SingleInstance::listen() {
    if (server_) return true;
    if (serverName_.isEmpty()) return false;
    if (!holdGuard(serverName_)) {
        // Another instance still runs (its window may be closed while it
        // finishes a run) and did not take the items.
        heldElsewhere_ = true;
        qCWarning(lcSingleInstance) << "[Vantorel] Another instance still holds the guard";
        return false;
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName_)) {
        // A stale socket from a crashed run: nobody answered the forward, so
        // it is safe to remove and retry once (the folder is ours alone).
        QLocalServer::removeServer(serverName_);
        if (!server->listen(serverName_)) {
            qCWarning(lcSingleInstance)
                << "[Vantorel] Single-instance socket unavailable:" << server->errorString();
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
    server_ = server;
    return true;
}

void SingleInstance::readConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        qint64 seen = -1;
        if (!peerIs(*socket, expectedPeerUid_, &seen)) {
            socket->abort();
            socket->deleteLater();
            emit peerRefused(seen);
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            qCInfo(lcSingleInstance) << "[Vantorel] Closed an idle single-instance connection";
            socket->abort();
            socket->deleteLater();
        });
        idle->start(idleTimeoutMs_);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
            if (socket->bytesAvailable() < static_cast<qint64>(sizeof(quint32))) return;
            QDataStream header(socket->peek(sizeof(quint32)));
            header.setVersion(QDataStream::Qt_6_4);
            quint32 length = 0;
            header >> length;
            if (length > 1024 * 1024) {  // nobody forwards a megabyte of paths
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < static_cast<qint64>(sizeof(quint32) + length)) return;
            idle->stop();
            socket->read(sizeof(quint32));
            QDataStream in(socket->read(length));
            in.setVersion(QDataStream::Qt_6_4);
            QStringList items;
            in >> items;
            socket->disconnectFromServer();
            if (in.status() == QDataStream::Ok) emit messageReceived(items);
        });
    }
}

}  // namespace vantorel::platform
