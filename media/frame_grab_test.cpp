#include "media/frame_grab.h"

#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/thumbnail_cache.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

namespace {

// Four seconds of red that turns blue at 2 s, with a single keyframe at the
// start: a frame after the turn can only be had by decoding on from there.
QString redThenBlue(const QString& path, int width, int height, const QString& sar = "1") {
    if (QFileInfo::exists(path)) return path;
    const QString picture =
        QStringLiteral(
            "color=c=red:s=%1x%2:r=25:d=4,"
            "drawbox=x=0:y=0:w=iw:h=ih:color=blue:t=fill:enable='gte(t,2)',setsar=%3")
            .arg(width)
            .arg(height)
            .arg(sar);
    QString error;
    if (!fx::runFFmpeg(
            {"-y", "-v", "error", "-f", "lavfi", "-i", picture, "-c:v", "libx264", "-preset",
             "ultrafast", "-g", "1000", "-sc_threshold", "0", "-pix_fmt", "yuv420p", path},
            &error)) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return path;
}

QColor centre(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace

// A clip preview is the frame of the moment asked for, however far the
// keyframe before it lies, made no taller than asked with square pixels.
TEST(FrameGrab, PreviewIsTheFrameOfTheMomentAtMostTheHeightAsked) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int width;
        int height;
        QString sar;
        int maxHeight;
        double seconds;
        QSize size;
        bool blue;
    };
    const std::vector<Case> cases = {
        {"landscape, before the turn", 640, 360, "1", 180, 1.5, {320, 180}, false},
        {"landscape, after the turn", 640, 360, "1", 180, 2.5, {320, 180}, true},
        {"portrait", 360, 640, "1", 180, 3.0, {100, 180}, true},
        {"smaller than asked: kept", 160, 90, "1", 180, 0.5, {160, 90}, false},
        {"wide pixels made square", 720, 576, "16/15", kClipThumbnailHeight, 3.5, {768, 576}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString video =
            redThenBlue(dir.filePath(QStringLiteral("%1x%2.mp4").arg(c.width).arg(c.height)),
                        c.width, c.height, c.sar);
        ASSERT_FALSE(video.isEmpty());
        const QImage image = extractPreviewFrame(video, c.seconds, c.maxHeight);
        EXPECT_EQ(image.size(), c.size);
        const QColor colour = centre(image);
        EXPECT_EQ(colour.blue() > 200 && colour.red() < 60, c.blue) << colour.name().toStdString();
        EXPECT_EQ(colour.red() > 200 && colour.blue() < 60, !c.blue) << colour.name().toStdString();
    }
    // The scratch pictures are gone.
    EXPECT_TRUE(QDir(tempDirectory()).entryList({"preview_*"}, QDir::Files).isEmpty());
}

TEST(FrameGrab, PreviewOfWhatCannotBeDecodedThrowsAndLeavesNothing) {
    QTemporaryDir dir;
    const QString garbage = fx::makeGarbageFile(dir.filePath("broken.mp4"));
    EXPECT_THROW(extractPreviewFrame(garbage, 1.0, kClipThumbnailHeight), FFmpegError);
    EXPECT_TRUE(QDir(tempDirectory()).entryList({"preview_*"}, QDir::Files).isEmpty());
}

// One frame over a longer sound (a song with its cover): a thumbnail or a
// preview anywhere in it is its one picture, in MP4 as in Matroska, where a
// seek past the frame found none.
TEST(FrameGrab, AStillGivesItsPictureAtAnyTime) {
    QTemporaryDir dir;
    for (const char* suffix : {"mp4", "mkv"}) {
        SCOPED_TRACE(suffix);
        const QString still = fx::makeVideoWithShortSound(
            dir.filePath(QStringLiteral("still.%1").arg(suffix)), 0.04, 6.0);
        ASSERT_FALSE(still.isEmpty());
        const QImage first = extractPreviewFrame(still, 0.0, 120);
        ASSERT_FALSE(first.isNull());
        for (const double at : {2.0, 5.5}) {
            SCOPED_TRACE(at);
            EXPECT_EQ(extractPreviewFrame(still, at, 120), first);
            EXPECT_EQ(extractThumbnailFrame(still, at).size(), QSize(320, 240));
        }
    }
}

// A lecture's slides as ffmpeg's concat joins them: two slides of a minute
// and a last one that is one short frame at the picture's end, under half a
// minute more of talk. A thumbnail or a preview anywhere inside a slide is
// that slide, up to the last moment before the next one; past the picture's
// end, the last slide.
TEST(FrameGrab, AGrabInsideALongHeldSlideIsThatSlide) {
    QTemporaryDir dir;
    const QString slides = fx::makeConcatSlideshow(dir.filePath("slides.mp4"),
                                                   {"#d02020", "#2020d0", "#20a020"}, 60.0, 150.0);
    ASSERT_FALSE(slides.isEmpty());
    const QColor red(0xd0, 0x20, 0x20);
    const QColor blue(0x20, 0x20, 0xd0);
    const QColor green(0x20, 0xa0, 0x20);
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    };
    const struct {
        double seconds;
        QColor shown;
    } cases[] = {{0.5, red},   {30.0, red},   {59.9, red},    {60.1, blue},
                 {90.0, blue}, {119.9, blue}, {120.5, green}, {145.0, green}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QColor thumbnail = centre(extractThumbnailFrame(slides, c.seconds));
        EXPECT_TRUE(near(thumbnail, c.shown)) << thumbnail.name().toStdString();
        const QImage preview = extractPreviewFrame(slides, c.seconds, 90);
        EXPECT_EQ(preview.size(), QSize(160, 90));
        EXPECT_TRUE(near(centre(preview), c.shown)) << centre(preview).name().toStdString();
    }
}
