// Where a rendered montage master goes: made under a temporary name, saved
// without replacing anything, and nothing under a final name when the disk
// fills or the render fails.
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "montage/montage_render.h"
#include "testing/file_bytes.h"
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
    EXPECT_EQ(vantorel::testing::fileBytes(mine), QByteArray("the user's own video"));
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

QString probeVideoField(const QString& path, const QString& field) {
    media::ToolRun run;
    run.purpose = {QStringLiteral("Reading the test's render"), {}};
    run.arguments = {"-v",
                     "error",
                     "-select_streams",
                     "v:0",
                     "-show_entries",
                     "stream=" + field,
                     "-of",
                     "default=noprint_wrappers=1:nokey=1",
                     path};
    return QString::fromUtf8(media::runTool(media::MediaTool::ffprobe, run).standardOutput)
        .trimmed();
}

// Blends of sources in full-range or 10-bit pictures come out in the plain
// 4:2:0 that players and platforms take, and a rate in the settings keeps
// every segment its length.
TEST_F(MontagePublishTest, BlendedMastersArePlain420AtTheAskedRate) {
    const struct {
        const char* pixelFormat;
        int rate;
        int settingsRate;
    } cases[] = {{"yuvj420p", 30, 0}, {"yuv422p10le", 30, 0}, {"yuv420p", 25, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelFormat);
        const QString source = dir_.filePath(QStringLiteral("%1.mp4").arg(c.pixelFormat));
        ASSERT_TRUE(fx::runFFmpeg(
            {"-y", "-f", "lavfi", "-i",
             QStringLiteral("testsrc2=size=320x240:rate=%1:duration=8").arg(c.rate), "-f", "lavfi",
             "-i", "sine=frequency=440:duration=8", "-c:v", "libx264", "-preset", "ultrafast",
             "-pix_fmt", c.pixelFormat, "-c:a", "aac", "-shortest", source}));
        MontageRenderRequest r =
            request(dir_.filePath(QStringLiteral("out/%1.mp4").arg(c.pixelFormat)));
        r.source = source;
        r.settings.frameRate = c.settingsRate;
        r.plan.segments = {
            {QUuid::createUuid(), 0.5, 3.5, Transition::hardCut, Transition::crossFade, {}, 0.5},
            {QUuid::createUuid(), 4.0, 6.0, Transition::crossFade, Transition::hardCut, {}, 0.5},
            {QUuid::createUuid(), 6.5, 7.5, Transition::hardCut, Transition::hardCut, {}, 0.5}};
        const MontageRenderResult result = exportMontage(r);
        EXPECT_EQ(probeVideoField(result.outputPath, "pix_fmt"), "yuv420p");
        EXPECT_EQ(probeVideoField(result.outputPath, "r_frame_rate"),
                  QStringLiteral("%1/1").arg(c.settingsRate ? c.settingsRate : c.rate));
        EXPECT_NEAR(fx::probeDuration(result.outputPath), 5.7, 1.0 / c.rate + 1e-3);
    }
}

}  // namespace
