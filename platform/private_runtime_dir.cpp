/*
 * Picks a folder for local sockets that other users cannot get into. privateRuntimeDir() tries
 * XDG_RUNTIME_DIR first, then the folder named by ownRuntimeDir(), and returns an empty string
 * when that one is refused too. isPrivateDir() judges a folder as it stands; ensurePrivateDir()
 * tries to create it and then leaves the verdict to the same check. Path length matters beside
 * ownership and mode, because a socket name still has to fit after the folder.
 */
#include "platform/private_runtime_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcRuntimeDir, "vantorel.platform.runtimedir")

namespace vantorel::platform {

uint currentUserId() {
    return static_cast<uint>(::getuid());
}

bool isPrivateDir(const QString& path, uint owner) {
    if (path.isEmpty()) return false;
    struct stat info {};
    // lstat: a link is refused even when it points at a good folder, since
    // whoever made the link can point it elsewhere later.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) {
        qCWarning(lcRuntimeDir).noquote()
            << "[Vantorel] Refused runtime folder (not a folder):" << path;
        return false;
    }
    if (info.st_uid != owner) {
        qCWarning(lcRuntimeDir).noquote()
            << "[Vantorel] Refused runtime folder owned by user" << info.st_uid << ":" << path;
        return false;
    }
    // One group or other bit is enough to refuse: 0701 leaves 0001 under this mask, so bare
    // execute permission fails as well.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        qCWarning(lcRuntimeDir).noquote()
            << "[Vantorel] Refused runtime folder open to others (mode"
            << QString::number(info.st_mode & 07777, 8) << "):" << path;
        return false;
    }
    return true;
}

bool ensurePrivateDir(const QString& path, uint owner) {
    if (path.isEmpty()) return false;
    // mkdir with 0700 (the umask can only narrow it); EEXIST leaves whatever
    // is there to the check below.
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST) {
        qCWarning(lcRuntimeDir).noquote()
            << "[Vantorel] Could not create runtime folder" << path << ":" << std::strerror(errno);
        return false;
    }
    return isPrivateDir(path, owner);
}

bool leavesRoomForSocket(const QString& folder) {
    // The count is in encoded bytes, not characters, so non-ASCII names use up more. A 75-byte
    // folder gives 75 + 32 = 107 and fits; 76 bytes does not.
    return QFile::encodeName(folder).size() + kSocketNameRoom <= kMaxSocketPathBytes;
}

bool isWritableDir(const QString& path) {
    // Making an entry in a folder needs search permission as well as write, hence both flags.
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

QString runtimeFolderBase(const QString& temporary,
                          const std::function<bool(const QString&)>& writable) {
    const QString system = QStringLiteral("/tmp");
    // TMPDIR naming a missing folder leaves Qt's temporary path empty, which
    // would put the folder in the working folder.
    if (temporary.isEmpty() || !QDir::isAbsolutePath(temporary) || !QFileInfo(temporary).isDir()) {
        qCWarning(lcRuntimeDir).noquote()
            << "[Vantorel] Temporary folder" << qEnvironmentVariable("TMPDIR")
            << "is missing; the runtime folder goes in" << system;
        return system;
    }
    const QString base = QDir::cleanPath(temporary);
    // /tmp is the last fallback, so it skips the write and length tests below.
    if (base == system) return system;
    if (!writable(base)) {
        qCWarning(lcRuntimeDir).noquote()
            << "[Vantorel] Temporary folder" << base
            << "cannot be written; the runtime folder goes in" << system;
        return system;
    }
    // The length test needs the full folder, not just the base. For user id 1000 the name takes 21
    // bytes plus a slash, so a base of up to 53 bytes passes.
    const QString folder =
        QDir(base).filePath(QStringLiteral("vantorel-runtime-%1").arg(currentUserId()));
    if (!leavesRoomForSocket(folder)) {
        qCWarning(lcRuntimeDir).noquote()
            << "[Vantorel] Temporary folder" << base
            << "is too long a path for a socket; the runtime folder goes in" << system;
        return system;
    }
    return base;
}

// The folder name must stay the same as the one measured in runtimeFolderBase(), or the length
// test would cover a different path.
QString ownRuntimeDir() {
    return QDir(runtimeFolderBase(QDir::tempPath()))
        .filePath(QStringLiteral("vantorel-runtime-%1").arg(currentUserId()));
}

QString privateRuntimeDir() {
    const uint uid = currentUserId();
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is checked but not created here, so a missing, relative or refused value
    // falls through to our own folder.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && isPrivateDir(xdg, uid)) {
        if (leavesRoomForSocket(QDir::cleanPath(xdg))) return QDir::cleanPath(xdg);
        qCWarning(lcRuntimeDir).noquote()
            << "[Vantorel] Runtime folder" << xdg << "is too long a path for a socket";
    }
    const QString own = ownRuntimeDir();
    if (ensurePrivateDir(own, uid)) return own;
    return {};
}

}  // namespace vantorel::platform
