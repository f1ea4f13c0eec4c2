/*
 * Gives tests a full disk or an unwritable folder by mounting tmpfs over a temporary directory, or
 * by dropping permission bits. The constructors don't throw when this fails: they leave a flag
 * false and a reason in whyNot_, so callers check those first. FullDataFolder builds on SmallDisk,
 * pointing the environment at the disk before filling it, and the destructors undo what was set
 * up.
 */
#include "testing/small_disk.h"

#include "core/app_paths.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace vantorel::testing {

SmallDisk::SmallDisk(qint64 bytes) {
    if (!dir_.isValid()) {
        whyNot_ = QStringLiteral("no temporary folder to mount on");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        whyNot_ = QStringLiteral("cannot mount a small tmpfs here (%1); this case needs root")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

// The unmount runs before dir_ is destroyed, so QTemporaryDir finds a plain folder and not a mount
// point. MNT_DETACH lets it go through even while a file there is still open.
SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

// With 4096-byte pages, a ballast of 262144 bytes and leftBytes 6000, the file shrinks to 256144
// bytes, which still occupy 63 pages: one page becomes free, not 6000 bytes.
void SmallDisk::fill(qint64 leftBytes) {
    QFile ballast(filePath(QStringLiteral(".ballast")));
    if (!ballast.open(QIODevice::Append | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, '\0');
    // Unbuffered writes reach the kernel directly, so the full disk shows here as a short or
    // failed write and ends the loop.
    while (ballast.write(block) == block.size()) {
    }
    // tmpfs counts whole pages: give back the pages that hold `leftBytes`.
    if (leftBytes > 0) ballast.resize(std::max<qint64>(0, ballast.size() - leftBytes));
}

FullDataFolder::FullDataFolder(qint64 bytes) : disk_(bytes) {
    if (!disk_.isMounted()) return;
    hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", disk_.filePath(QStringLiteral("data")).toUtf8());
    tempDir_ = core::AppPaths::tempDir();
    QDir().mkpath(tempDir_);
    disk_.fill();
}

// The variable is restored before disk_ unmounts in its own destructor. Without a mount the
// environment was never touched.
FullDataFolder::~FullDataFolder() {
    if (!disk_.isMounted()) return;
    if (hadDataHome_)
        qputenv("XDG_DATA_HOME", savedDataHome_);
    else
        qunsetenv("XDG_DATA_HOME");
}

ReadOnlyFolder::ReadOnlyFolder() {
    if (!dir_.isValid()) {
        whyNot_ = QStringLiteral("no temporary folder to make read-only");
        return;
    }
    const QByteArray path = QFile::encodeName(dir_.path());
    if (::geteuid() == 0) {
        if (::mount("tmpfs", path.constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV,
                    "size=64k") != 0) {
            whyNot_ = QStringLiteral("cannot mount a read-only tmpfs here (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    } else if (!QFile::setPermissions(dir_.path(),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
        whyNot_ = QStringLiteral("cannot take the write permission off a folder");
        return;
    }
    // The outcome is tested, not assumed: a process with extra capabilities may still write
    // despite the permission bits.
    ready_ = ::access(path.constData(), W_OK) != 0;
    if (!ready_) whyNot_ = QStringLiteral("the folder can still be written");
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (mounted_) {
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    } else {
        // The owner needs write permission again before QTemporaryDir can remove the folder.
        QFile::setPermissions(
            dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

}  // namespace vantorel::testing
