/*
 * Runs the runtime folder checks against real folders, links and files on disk. The cases cover
 * creation, refusal by mode, owner and file type, and the choice between XDG_RUNTIME_DIR and our
 * own folder. Most paths live in a QTemporaryDir, but the last test also makes or reuses the
 * per-user folder under the system's temporary path.
 */
#include "platform/private_runtime_dir.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel::platform;

using vantorel::testing::ScopedEnv;

namespace {
// Returns the permission bits with setuid, setgid and sticky, or 0 when the path cannot be read,
// so a missing folder fails a comparison with 0700.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

}  // namespace

TEST(PrivateRuntimeDir, AMissingFolderIsMadeForTheOwnerOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run"));
    const mode_t oldMask = ::umask(0);  // even a wide-open umask gives 0700
    // The result is asserted after the umask is put back: a failing ASSERT returns at once and
    // would leave the process-wide mask at 0.
    const bool made = ensurePrivateDir(path, currentUserId());
    ::umask(oldMask);
    ASSERT_TRUE(made);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(modeOf(path), static_cast<mode_t>(0700));
    EXPECT_TRUE(isPrivateDir(path, currentUserId()));
    EXPECT_TRUE(ensurePrivateDir(path, currentUserId()));  // the second time it is reused
}

TEST(PrivateRuntimeDir, FoldersOthersCouldUseAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const uint me = currentUserId();
    struct Case {
        const char* name;
        mode_t mode;     // 0: not made as a folder
        uint owner;      // the owner the check expects
        bool symlink;    // a link to a good folder
        bool plainFile;  // a file where the folder should be
        bool accepted;
    };
    // "another-owner" is made by the current user but checked against me + 1, which tests the
    // mismatch without root. "sticky-shared" shows that the sticky bit does not excuse open group
    // and other bits.
    const Case cases[] = {
        {"private", 0700, me, false, false, true},
        {"group-readable", 0750, me, false, false, false},
        {"world-writable", 0777, me, false, false, false},
        {"sticky-shared", 01777, me, false, false, false},
        {"others-execute", 0701, me, false, false, false},
        {"another-owner", 0700, me + 1, false, false, false},
        {"link", 0, me, true, false, false},
        {"file", 0, me, false, true, false},
    };
    const QString target = dir.filePath(QStringLiteral("target"));
    // The target must itself pass, so that the "link" case can be refused only for being a link.
    ASSERT_TRUE(ensurePrivateDir(target, me));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.symlink) {
            ASSERT_TRUE(QFile::link(target, path));
        } else if (c.plainFile) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkdir(path));
            // The umask narrows what mkdir gives, so chmod sets the exact mode the case names.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        }
        EXPECT_EQ(isPrivateDir(path, c.owner), c.accepted);
        // Someone else's folder is refused, never repaired.
        EXPECT_EQ(ensurePrivateDir(path, c.owner), c.accepted);
        if (!c.symlink && !c.plainFile) {
            // An unchanged mode proves that ensurePrivateDir() left the existing folder alone, for
            // example 0777 is still 0777 after the refusal.
            EXPECT_EQ(modeOf(path), c.mode);
        }
    }
}

TEST(PrivateRuntimeDir, AFolderChownedToAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "changing a folder's owner needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir().mkdir(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    // The ids are plain numbers to chown and need no matching account. With the mode at 0700,
    // ownership is the one thing left to refuse.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4242), 0);
    EXPECT_FALSE(isPrivateDir(path, currentUserId()));
    EXPECT_FALSE(ensurePrivateDir(path, currentUserId()));
}

TEST(PrivateRuntimeDir, UsesXdgRuntimeDirOnlyWhenItIsPrivate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("xdg-good"));
    const QString open = dir.filePath(QStringLiteral("xdg-open"));
    ASSERT_TRUE(ensurePrivateDir(good, currentUserId()));
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    // This expects the temporary path to pass the tests in runtimeFolderBase(); with a missing,
    // unwritable or overlong one the code would pick /tmp instead.
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("vantorel-runtime-%1").arg(currentUserId()));
    {
        ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(good));
        EXPECT_EQ(privateRuntimeDir(), good);
    }
    // Each value fails at a different step: the open folder on its mode, the empty value and the
    // relative one before the disk is touched, the missing one at lstat. The first pass may create
    // our own folder, and later passes reuse it.
    for (const QByteArray& value : {QFile::encodeName(open), QByteArray(), QByteArray("relative"),
                                    QFile::encodeName(dir.filePath(QStringLiteral("missing")))}) {
        SCOPED_TRACE(value.toStdString());
        ScopedEnv env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(privateRuntimeDir(), own);
        EXPECT_EQ(modeOf(own), static_cast<mode_t>(0700));
    }
}
