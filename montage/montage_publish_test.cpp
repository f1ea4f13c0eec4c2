// Where a rendered montage master goes: made under a temporary name, saved
// without replacing anything, and nothing under a final name when the disk
// fills or the render fails.
#include "media/ffmpeg_error.h"
#include "montage/montage_render.h"
#include "testing/media_fixtures.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

// Failures print texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace vantorel;
using namespace vantorel::montage;
namespace fx = vantorel::testing;

namespace {

QStringList namesIn(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QStringLiteral(".ballast"));
    return names;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MontagePublishTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        source_ = fx::makeVideo(dir_.filePath("source.mp4"), {.seconds = 4.0});
        ASSERT_FALSE(source_.isEmpty());
    }

    MontageRenderRequest request(const QString& output) const {
        MontageRenderRequest r;
        r.source = source_;
        r.output = output;
        r.burnCaptions = false;
        r.settings.maxOutputShortEdge = 240;
        r.plan.id = QUuid::createUuid();
        r.plan.title = QStringLiteral("Launch");
        r.plan.segments = {{QUuid::createUuid(), 0.5, 3.5, Transition::hardCut, Transition::hardCut,
                            std::nullopt, 0.5}};
        return r;
    }

    QTemporaryDir dir_;
    QString source_;
};

TEST_F(MontagePublishTest, AUsersFileOfTheSameNameIsNeverReplaced) {
    const QString folder = dir_.filePath(QStringLiteral("Exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString mine = QDir(folder).filePath(QStringLiteral("Launch_master.mp4"));
    {
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own video");
    }
    const MontageRenderResult result = exportMontage(request(mine));
    EXPECT_EQ(result.outputPath, QDir(folder).filePath(QStringLiteral("Launch_master 2.mp4")));
    EXPECT_EQ(contents(mine), QByteArray("the user's own video"));
    EXPECT_NEAR(fx::probeDuration(result.outputPath), 3.0, 0.15);
    EXPECT_EQ(namesIn(folder), (QStringList{QStringLiteral("Launch_master 2.mp4"),
                                            QStringLiteral("Launch_master.mp4")}));
}

TEST_F(MontagePublishTest, AFullDiskEndsWithTheSentenceAndNoMaster) {
    fx::SmallDisk disk(48 * 1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    const QString output = disk.filePath(QStringLiteral("Launch_master.mp4"));
    try {
        exportMontage(request(output));
        FAIL() << "the montage reported success: " << namesIn(disk.path()).join(", ").toStdString();
    } catch (const media::FFmpegError& error) {
        EXPECT_EQ(error.kind(), media::FFmpegError::Kind::exportDiskFull);
        EXPECT_EQ(error.userMessage(),
                  "Not enough disk space to finish the export. Free some space on the drive that "
                  "holds the export folder and try again.");
    }
    EXPECT_TRUE(namesIn(disk.path()).isEmpty()) << namesIn(disk.path()).join(", ").toStdString();
}

// A source cut off halfway (its index intact) makes ffmpeg end early with
// exit code 0: the short master is not saved as if whole.
TEST_F(MontagePublishTest, AMasterThatCameOutShortIsNotSaved) {
    const QString whole = fx::makeVideo(dir_.filePath(QStringLiteral("indexed.mp4")),
                                        {.seconds = 4.0, .fastStart = true});
    ASSERT_FALSE(whole.isEmpty());
    const QString folder = dir_.filePath(QStringLiteral("Exports"));
    MontageRenderRequest r = request(QDir(folder).filePath(QStringLiteral("Launch_master.mp4")));
    r.source = fx::truncatedCopy(whole, dir_.filePath(QStringLiteral("cut.mp4")), 0.5);
    ASSERT_FALSE(r.source.isEmpty());
    try {
        exportMontage(r);
        FAIL() << "a short master was saved: " << namesIn(folder).join(", ").toStdString();
    } catch (const media::FFmpegError& error) {
        EXPECT_EQ(error.kind(), media::FFmpegError::Kind::exportIncomplete);
    }
    EXPECT_TRUE(namesIn(folder).isEmpty()) << namesIn(folder).join(", ").toStdString();
}

}  // namespace
