// The free-space check before an import: measured on the drive that holds
// the data folder (where the master, proxies and audio go), never on the home
// folder's, and its refusal shows figures that are true.

#include "core/disk_space.h"
#include "media/ffmpeg_error.h"
#include "media/media_transcodes.h"
#include "testing/scoped_env.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <string>

using namespace vantorel;
using namespace vantorel::media;
namespace vt = vantorel::testing;

namespace {

constexpr qint64 kMB = 1024 * 1024;
constexpr qint64 kGiB = 1073741824;

constexpr const char* kLetThrough = "(let through)";

// The refusal's text, or kLetThrough when the check lets the import go on.
std::string refusal(qint64 requiredBytes) {
    try {
        availableDiskSpaceBytes(requiredBytes);
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::diskSpaceInsufficient);
        return error.userMessage().toStdString();
    }
    return kLetThrough;
}

dev_t deviceOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(0);
}

}  // namespace

// A nearly full data drive refuses an import the home drive has room for;
// a full home drive does not refuse a small import to an empty data drive.
TEST(FreeSpace, IsMeasuredOnTheDataFoldersDrive) {
    QTemporaryDir roomy;  // on the drive the tests run on
    ASSERT_TRUE(roomy.isValid());
    vt::SmallDisk full(4 * kMB);
    if (!full.isMounted()) GTEST_SKIP() << full.whyNot().toStdString();
    full.fill();
    struct Case {
        const char* name;
        QString dataHome;
        QString home;
        qint64 required;
        std::string refused;
    };
    const Case cases[] = {
        {"data folder on the full drive", full.filePath("data"), roomy.path(), 42 * kMB,
         "Insufficient disk space. Need 0.1 GB, only 0.0 GB available."},
        {"home on the full drive", roomy.filePath("data"), full.path(), 42 * kMB, kLetThrough},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome.toUtf8());
        vt::ScopedEnv home("HOME", c.home.toUtf8());
        ASSERT_EQ(QDir::homePath(), c.home);
        EXPECT_EQ(refusal(c.required), c.refused);
    }
}

// The same without mounting anything (a user without root): two drives that
// are there anyway, the shared-memory one and the tests' own, with the need
// between their free room.
TEST(FreeSpace, FollowsTheDataFolderBetweenTwoDrives) {
    QTemporaryDir local;
    QTemporaryDir shared(QStringLiteral("/dev/shm/vantorel-free-space-XXXXXX"));
    if (!local.isValid() || !shared.isValid())
        GTEST_SKIP() << "no folder on /dev/shm and one beside the tests";
    if (deviceOf(local.path()) == deviceOf(shared.path()))
        GTEST_SKIP() << "/dev/shm is on the tests' own drive here";
    QString smaller = shared.path();
    QString larger = local.path();
    if (core::DiskSpace::availableBytes(smaller) > core::DiskSpace::availableBytes(larger))
        std::swap(smaller, larger);
    const qint64 small = core::DiskSpace::availableBytes(smaller);
    const qint64 large = core::DiskSpace::availableBytes(larger);
    // Room for other tests writing meanwhile.
    if (large - small < 64 * kMB) GTEST_SKIP() << "the two drives have about as much room";
    const qint64 between = small + (large - small) / 2;
    {
        SCOPED_TRACE("data folder on the drive with less room");
        vt::ScopedEnv dataHome("XDG_DATA_HOME", QDir(smaller).filePath("data").toUtf8());
        vt::ScopedEnv home("HOME", larger.toUtf8());
        EXPECT_NE(refusal(between), kLetThrough);
    }
    {
        SCOPED_TRACE("data folder on the drive with more room");
        vt::ScopedEnv dataHome("XDG_DATA_HOME", QDir(larger).filePath("data").toUtf8());
        vt::ScopedEnv home("HOME", smaller.toUtf8());
        EXPECT_EQ(refusal(between), kLetThrough);
    }
}

// One decimal of a gigabyte, as nearest; where that shows the need no larger
// than the room, the need is rounded up and the room down.
TEST(FreeSpace, ARefusalShowsTheNeedAboveTheRoom) {
    const struct {
        qint64 required;
        qint64 available;
        const char* text;
    } cases[] = {
        {5 * kGiB, kGiB, "Insufficient disk space. Need 5.0 GB, only 1.0 GB available."},
        {3 * kGiB, kGiB + 1, "Insufficient disk space. Need 3.0 GB, only 1.0 GB available."},
        {42 * kMB, 10 * kMB, "Insufficient disk space. Need 0.1 GB, only 0.0 GB available."},
        {42 * kMB, 0, "Insufficient disk space. Need 0.1 GB, only 0.0 GB available."},
        {kGiB + 40 * kMB, kGiB + 10 * kMB,
         "Insufficient disk space. Need 1.1 GB, only 1.0 GB available."},
        {2 * kGiB, 1900 * kMB, "Insufficient disk space. Need 2.0 GB, only 1.9 GB available."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            checkDiskSpace(c.required, c.available);
            ADD_FAILURE() << "not refused";
        } catch (const FFmpegError& error) {
            EXPECT_EQ(error.userMessage(), c.text);
        }
    }
    // Whatever the amounts, a refusal never reads as if the room sufficed.
    const QRegularExpression figures(QStringLiteral("Need ([0-9.]+) GB, only ([0-9.]+) GB"));
    for (qint64 room = 0; room < 3 * kGiB; room += 37 * kMB) {
        for (const qint64 extra : {qint64(1), kMB, 60 * kMB, 200 * kMB}) {
            const auto match = figures.match(core::DiskSpace::shortageSentence(room + extra, room));
            ASSERT_TRUE(match.hasMatch());
            EXPECT_GT(match.captured(1).toDouble(), match.captured(2).toDouble())
                << room << " + " << extra;
        }
    }
    EXPECT_NO_THROW(checkDiskSpace(1000, 1000));
}
