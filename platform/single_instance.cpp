#include "platform/single_instance.h"

#include "core/app_paths.h"
#include "platform/peer_user_id.h"
#include "platform/private_runtime_dir.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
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
#include <utility>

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

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a thing that is not a plain file is, for the log.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

// A lock file this process holds: the flock of its open file, kept until
// the process ends. At the end the file is removed while still held, when
// the path still names it; a copy that opened it meanwhile finds, once it
// holds it, that the path names another file or none, and opens the path
// again.
struct HeldLock {
    QByteArray name;
    int fd = -1;
    HeldLock(QByteArray path, int file) : name(std::move(path)), fd(file) {}
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() {
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
            sameFile(opened, named))
            ::unlink(name.constData());
        ::close(fd);
    }
};

// Removes the link at `name` (a lock is never held through a link, so
// nobody holds one there). Copies that start together look one at a time,
// holding the folder's own flock, so none removes the file another has
// just made in the link's place.
bool removeLink(const QByteArray& name, int* error) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        *error = errno;
        return false;
    }
    const auto closeFolder = qScopeGuard([folderFd] { ::close(folderFd); });
    ::flock(folderFd, LOCK_EX);
    struct stat seen {};
    if (::lstat(name.constData(), &seen) != 0 || !S_ISLNK(seen.st_mode)) return true;
    if (::unlink(name.constData()) == 0 || errno == ENOENT) return true;
    *error = errno;
    return false;
}

// Who holds the lock, as its holder wrote it: pid, program, host.
void readHolder(int fd, qint64* pid, QString* host) {
    char text[512];
    const ssize_t size = ::pread(fd, text, sizeof text, 0);
    const QList<QByteArray> lines = QByteArray(text, size > 0 ? int(size) : 0).split('\n');
    bool ok = false;
    const qint64 named = lines.value(0).toLongLong(&ok);
    *pid = ok && named > 0 ? named : 0;
    *host = *pid > 0 ? QString::fromUtf8(lines.value(2)) : QString();
    if (*host == QSysInfo::machineHostName()) host->clear();
}

// Takes the lock file at `path` for the rest of this process's life (a second
// call for the same path finds it taken). When another process holds it,
// `pid` and `host` name that process (host empty for this machine).
//
// The flock of the opened file decides who holds the lock: a file that no
// running process holds is taken over as it is, whatever it contains (a
// copy that died, a power cut that left it empty, other text), and of two
// copies that start at the same moment over it exactly one gets it. What is
// at the path is looked at before anything is opened, and the opened file
// is looked at again, so a named pipe, a socket or a device there is never
// waited on: it is in the way.
Lock holdLock(const QString& path, qint64* pid, QString* host) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<HeldLock>> held;
    std::lock_guard lock(mutex);
    if (held.count(path)) return Lock::taken;
    const QByteArray name = QFile::encodeName(path);
    const auto inTheWay = [&path](const QString& why) {
        qCWarning(lcSingleInstance).noquote()
            << "[Vantorel] The lock" << path << "cannot be replaced:" << why;
        return Lock::inTheWay;
    };
    const auto unavailable = [&path](const QString& why) {
        qCWarning(lcSingleInstance).noquote()
            << "[Vantorel] Could not take the lock" << path << QStringLiteral("(%1)").arg(why);
        return Lock::unavailable;
    };
    // O_NONBLOCK: whatever is there, opening it never waits.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // A few rounds: what is at the path may change between a look and the
    // open (a link removed, a lock let go by a copy that ends).
    bool found = false;  // something was at the path
    for (int round = 0; round < 5; ++round) {
        struct stat seen {};
        const bool exists = ::lstat(name.constData(), &seen) == 0;
        if (!exists && errno != ENOENT && errno != ENOTDIR) return inTheWay(qt_error_string(errno));
        found |= exists;
        if (exists && S_ISLNK(seen.st_mode)) {
            int error = 0;
            if (!removeLink(name, &error)) return inTheWay(qt_error_string(error));
            continue;
        }
        if (exists && !S_ISREG(seen.st_mode))
            return inTheWay(QStringLiteral("it is ") + QLatin1String(kindOf(seen.st_mode)));

        bool writable = true;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | kFlags, 0644);
        if (fd < 0 && errno == EACCES && exists && seen.st_uid == ::geteuid()) {
            // Our own file that we may not open: we may give ourselves the right.
            ::chmod(name.constData(), (seen.st_mode & 07777) | S_IRUSR | S_IWUSR);
            fd = ::open(name.constData(), O_RDWR | O_CREAT | kFlags, 0644);
        }
        if (fd < 0 && exists && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            // A file we may only read still takes a flock.
            fd = ::open(name.constData(), O_RDONLY | kFlags);
            writable = false;
        }
        if (fd < 0) {
            const int error = errno;
            if (error == ELOOP || (error == ENOENT && exists)) continue;  // changed meanwhile
            if (!exists) return unavailable(qt_error_string(error));  // the folder cannot hold it
            return inTheWay(qt_error_string(error));
        }
        const auto closeFile = qScopeGuard([&fd] {
            if (fd >= 0) ::close(fd);
        });
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) return inTheWay(qt_error_string(errno));
        if (!S_ISREG(opened.st_mode)) {  // put there between the look and the open
            return inTheWay(QStringLiteral("it is ") + QLatin1String(kindOf(opened.st_mode)));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) return unavailable(qt_error_string(errno));
            readHolder(fd, pid, host);
            return Lock::heldElsewhere;
        }
        struct stat named {};
        // Removed by a copy that ended before we held it: the path is opened
        // again.
        if (::lstat(name.constData(), &named) != 0 || !sameFile(named, opened)) continue;
        if (found) {
            qCInfo(lcSingleInstance).noquote()
                << "[Vantorel] Took over the lock" << path << "that no running process held";
        }
        // A file with other names may be someone's document: it is held as
        // it is, never written.
        if (writable && opened.st_nlink == 1) {
            const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                    QCoreApplication::applicationName().toUtf8() + '\n' +
                                    QSysInfo::machineHostName().toUtf8() + '\n';
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), text.size(), 0) < 0) {
                qCWarning(lcSingleInstance).noquote()
                    << "[Vantorel] Could not name this process in the lock" << path;
            }
        }
        held.emplace(path, std::make_unique<HeldLock>(name, std::exchange(fd, -1)));
        return Lock::taken;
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
