/*
 * Tests whole-file writes on a full disk and in a plain temporary folder, along with the wording
 * check that tells a full disk from other errors. The first test fills a small mounted disk before
 * each write, then looks at both the outcome and what is left in the folder. It is skipped where
 * such a disk cannot be mounted.
 */
#include "core/atomic_file.h"
#include "core/disk_space.h"
#include "testing/file_bytes.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantorel;

namespace {

// Everything in the folder but the ballast that filled it.
QStringList namesIn(const QString& folder) {
    // Hidden brings in dot files, so a leftover temporary file is listed whatever its name; it
    // also brings in .ballast, which is taken out again.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".ballast"));
    return names;
}

}  // namespace

TEST(AtomicFile, AFullDiskNeverLeavesAnEmptyOrShortFileUnderTheName) {
    const struct {
        const char* name;
        qint64 freeBytes;  // left on the disk before the write
        int bytes;         // written
        bool oldFile;      // a file of the same name is there before
    } cases[] = {
        {"a short sidecar that sits in Qt's buffer", 0, 120, false},
        {"a short sidecar over an earlier one", 0, 120, true},
        {"a file larger than the room left", 8192, 40000, false},
        {"a file larger than Qt's buffer", 0, 200000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vantorel::testing::SmallDisk disk(256 * 1024);
        // GTEST_SKIP returns from the whole test, so the remaining cases are not tried either.
        if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
        const QString path = disk.filePath(QStringLiteral("Talk.srt"));
        if (c.oldFile) {
            // The inner scope closes the file, which flushes its bytes before they are read back
            // as `before` and before the disk is filled.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("1\n00:00:00,000 --> 00:00:01,000\nearlier\n");
        }
        const QByteArray before = vantorel::testing::fileBytes(path);
        disk.fill(c.freeBytes);

        const auto outcome = core::AtomicFile::write(path, QByteArray(c.bytes, 'x'));

        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(outcome.diskFull) << outcome.reason.toStdString();
        EXPECT_FALSE(outcome.reason.isEmpty());
        if (c.oldFile) {
            EXPECT_EQ(vantorel::testing::fileBytes(path), before);
            // A single name in the folder means that the temporary file is gone too.
            EXPECT_EQ(namesIn(disk.path()), QStringList{QStringLiteral("Talk.srt")});
        } else {
            EXPECT_TRUE(namesIn(disk.path()).isEmpty())
                << namesIn(disk.path()).join(", ").toStdString();
        }
    }
}

TEST(AtomicFile, WritesEveryPartInOrderWithThePermissionsAsked) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    // The parts must come out joined with nothing between them: 5 bytes and 2 bytes make the 7
    // compared below.
    const auto outcome =
        core::AtomicFile::write(path, {QByteArrayView("{\"a\":"), QByteArrayView("1}")},
                                QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(outcome.written) << outcome.reason.toStdString();
    EXPECT_FALSE(outcome.diskFull);
    EXPECT_EQ(vantorel::testing::fileBytes(path), QByteArray("{\"a\":1}"));
    // A session address or a token stays the user's own.
    EXPECT_FALSE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST(AtomicFile, AFolderThatIsNotThereIsNotADiskFull) {
    QTemporaryDir dir;
    // Opening fails because the folder is missing, before any byte is written, so the outcome must
    // carry a reason but not blame the room left.
    const auto outcome =
        core::AtomicFile::write(dir.filePath(QStringLiteral("gone/state.json")), "{}");
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.diskFull);
    EXPECT_FALSE(outcome.reason.isEmpty());
}

TEST(DiskSpace, NamesTheFullDiskInEachToolsWords) {
    // Lack of room, an exceeded quota and SQLite's wording all count as full; a refused permission
    // or bad input must not.
    const struct {
        const char* text;
        bool full;
    } cases[] = {
        {"Error writing trailer of /mnt/x/a.mp4: No space left on device", true},
        {"av_interleaved_write_frame(): Disk quota exceeded", true},
        {"database or disk is full", true},
        {"Permission denied", false},
        {"Invalid data found when processing input", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::DiskSpace::saysDiskFull(QString::fromUtf8(c.text)), c.full);
    }
}
