#include "platform/single_instance.h"

#include "core/app_paths.h"
#include "platform/peer_user_id.h"
#include "platform/private_runtime_dir.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString SingleInstance::dataFolder() {
    // The part that exists has its links resolved; what is not made yet is
    // named below it as it will be.
    QString existing = QDir::cleanPath(QDir(core::AppPaths::dataDir()).absolutePath());
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.path() == existing) break;
        missing.prepend(info.fileName());
        existing = info.path();
    }
    QString folder = QFileInfo(existing).canonicalFilePath();
    if (folder.isEmpty()) folder = existing;
    for (const QString& part : missing) folder = QDir(folder).filePath(part);
    return folder;
}

QString SingleInstance::dataLockPath() {
    return QDir(dataFolder()).filePath(QStringLiteral("vantorel.lock"));
}

QString SingleInstance::defaultKey() {
    return QString::number(currentUserId()) + QLatin1Char('\n') + dataFolder();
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
    // A short name of fixed length, so the path stays within the socket
    // limit whatever the key (the folder leaves room for it).
    const QString hashed = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    serverName_ = QDir(folder).filePath(QStringLiteral("vantorel-") + hashed);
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
enum class Lock { taken, heldElsewhere, unavailable, inTheWay };

// What was at a lock's path that could not be taken.
enum class Found { held, removed, gone, inTheWay, unknown };

int openToLock(const QByteArray& name) {
    // O_NONBLOCK: whatever is there, opening it never waits.
    return ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// Looks at what is at `path` and removes it when no process holds it. A
// running copy holds its lock file with flock for as long as it lives, so a
// lock nobody holds is stale whatever it contains: empty after a power cut,
// other text, a pid now used by another program. Copies that start together
// look one at a time (each holds the folder's own flock meanwhile), so no
// copy removes a lock that another has just made.
Found removeUnheldLock(const QString& path, int* error) {
    const auto inTheWay = [error](int code) {
        *error = code;
        return Found::inTheWay;
    };
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return inTheWay(errno);
    const auto closeFolder = qScopeGuard([folderFd] { ::close(folderFd); });
    ::flock(folderFd, LOCK_EX);  // each copy holds it only for this look

    struct stat seen {};
    if (::lstat(name.constData(), &seen) != 0)
        return errno == ENOENT ? Found::gone : inTheWay(errno);
    if (S_ISLNK(seen.st_mode)) {
        // Locks are made with O_EXCL, which never follows a link: nobody
        // holds a lock through this path.
        return ::unlink(name.constData()) == 0 ? Found::removed : inTheWay(errno);
    }
    // A folder or a pipe is not ours to remove.
    if (!S_ISREG(seen.st_mode)) return inTheWay(S_ISDIR(seen.st_mode) ? EISDIR : EEXIST);
    int fd = openToLock(name);
    if (fd < 0 && errno == EACCES && seen.st_uid == ::geteuid()) {
        // Our own file that we may not read: we may give ourselves the right.
        ::chmod(name.constData(), (seen.st_mode & 07777) | S_IRUSR | S_IWUSR);
        fd = openToLock(name);
    }
    if (fd < 0) return inTheWay(errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Found::held : Found::unknown;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != seen.st_dev)
        return Found::gone;
    // Removed while we hold it, so nobody can take this one meanwhile.
    return ::unlink(name.constData()) == 0 ? Found::removed : inTheWay(errno);
}

// Takes the lock file at `path` for the rest of this process's life (a second
// call for the same path finds it taken). When another process holds it,
// `pid` and `host` name that process (host empty for this machine).
Lock holdLock(const QString& path, qint64* pid, QString* host) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    std::lock_guard lock(mutex);
    if (held.count(path)) return Lock::taken;
    auto file = std::make_unique<QLockFile>(path);
    file->setStaleLockTime(0);  // only an owner that is gone makes the lock stale
    // A few rounds: a copy that starts at the same moment may make the lock
    // between our removal and our own try.
    for (int round = 0; round < 3; ++round) {
        if (file->tryLock(0)) {
            held.emplace(path, std::move(file));
            return Lock::taken;
        }
        if (file->error() != QLockFile::LockFailedError) {
            qCWarning(lcSingleInstance).noquote() << "[Vantorel] Could not take the lock" << path
                                                  << "(error" << int(file->error()) << ")";
            return Lock::unavailable;
        }
        int error = 0;
        const Found found = removeUnheldLock(path, &error);
        if (found == Found::removed) {
            qCInfo(lcSingleInstance).noquote()
                << "[Vantorel] Took over the lock" << path << "that no running process held";
        }
        if (found == Found::removed || found == Found::gone) continue;
        QString application;
        const bool named = file->getLockInfo(pid, host, &application);
        if (named && *host == QSysInfo::machineHostName()) host->clear();
        if (found == Found::held || (found == Found::unknown && named)) return Lock::heldElsewhere;
        qCWarning(lcSingleInstance).noquote()
            << "[Vantorel] The lock" << path << "cannot be replaced:" << qt_error_string(error);
        return Lock::inTheWay;
    }
    return Lock::heldElsewhere;
}
}  // namespace

QString SingleInstance::heldElsewhereMessage() const {
    if (!heldElsewhere_) return {};
    QString who = QStringLiteral("Another Vantorel");
    if (holderPid_ > 0 && holderHost_.isEmpty()) {
        who += QStringLiteral(" (process %1)").arg(holderPid_);
    } else if (holderPid_ > 0) {
        who += QStringLiteral(" (process %1 on %2)").arg(holderPid_).arg(holderHost_);
    }
    return who + QStringLiteral(
                     " is already using your projects, so this one did not start. Switch to "
                     "its window, or, if it has none, wait until it has finished its analysis "
                     "or export, then start Vantorel again.");
}

QString SingleInstance::lockInTheWayMessage() const {
    if (lockInTheWay_.isEmpty()) return {};
    const QString quoted =
        QLatin1Char('"') + QDir::toNativeSeparators(lockInTheWay_) + QLatin1Char('"');
    return QStringLiteral(
               "Vantorel cannot start because %1, which keeps a second Vantorel from changing "
               "your projects at the same time, is in the way and cannot be replaced. If no "
               "Vantorel is running, remove %1, then start Vantorel again.")
        .arg(quoted);
}

QString SingleInstance::guardUnavailableMessage() const {
    if (!serverName_.isEmpty()) return {};
    const QString own = ownRuntimeDir();
    const QFileInfo info(own);
    const auto quoted = [](const QString& path) {
        return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
    };
    if (!info.exists() && !info.isSymLink()) {
        return QStringLiteral(
                   "Vantorel cannot start because it could not make its private folder %1, which "
                   "keeps a second Vantorel from changing your projects at the same time: %2 "
                   "cannot be written. Make sure that folder exists and can be written, then "
                   "start Vantorel again.")
            .arg(quoted(own), quoted(info.absolutePath()));
    }
    return QStringLiteral(
               "Vantorel cannot start because it could not make its private folder %1, which "
               "keeps a second Vantorel from changing your projects at the same time; make sure "
               "that folder belongs to you and only you can open it, then start Vantorel again.")
        .arg(quoted(own));
}

bool SingleInstance::listen() {
    if (server_) return true;
    if (serverName_.isEmpty()) return false;
    // The data folder's lock first: it is the same for every copy on this
    // data folder, whatever its runtime folder. A folder that cannot hold it
    // (it cannot be written) leaves the guard beside the socket alone.
    QDir().mkpath(dataFolder());
    for (const QString& path : {dataLockPath(), serverName_ + QStringLiteral(".lock")}) {
        const Lock lock = holdLock(path, &holderPid_, &holderHost_);
        if (lock == Lock::inTheWay) {
            lockInTheWay_ = path;
            return false;
        }
        if (lock != Lock::heldElsewhere) continue;
        // Another instance still runs and did not take the items: its window
        // may be closed while it finishes a run, or it listens in another
        // runtime folder.
        heldElsewhere_ = true;
        qCWarning(lcSingleInstance).noquote()
            << QStringLiteral("[Vantorel] Another instance (process %1) still holds %2")
                   .arg(holderPid_)
                   .arg(path);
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
