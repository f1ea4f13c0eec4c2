#include "players/video_frame_hook.h"

#include "players/live_adjustments.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

namespace vantorel::players {
namespace {

// A decoded frame of one colour, as a player's renderer hands it to the sink.
QVideoFrame solidFrame(const QColor& colour, QSize size = {64, 36}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QVideoFrame frame(QVideoFrameFormat(
        size, QVideoFrameFormat::pixelFormatFromImageFormat(QImage::Format_ARGB32)));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y),
                    size_t(image.bytesPerLine()));
    frame.unmap();
    return frame;
}

QColor colourOf(int i) {
    return QColor::fromHsv((i * 37) % 360, 200, 220);
}

bool sameColour(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// The sink gets frames faster than the GUI thread takes them (nothing is
// processed while they come): one is converted, the newest waits, the rest
// are dropped, and the newest is the picture shown in the end.
TEST(VideoFrameHookTest, FramesComingFasterThanShownAreDroppedAndTheNewestIsShown) {
    const struct {
        const char* name;
        int frames;
    } cases[] = {{"one", 1}, {"two", 2}, {"a burst", 40}, {"a long burst", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFrameHook hook;
        for (int i = 0; i < c.frames; ++i) hook.sink()->setVideoFrame(solidFrame(colourOf(i)));
        const auto arrived = hook.frameCounts();
        EXPECT_EQ(arrived.delivered, c.frames);
        EXPECT_EQ(arrived.maxInFlight, 1);
        EXPECT_EQ(arrived.dropped, std::max(0, c.frames - 2));
        // Nothing was converted on this (the GUI) thread.
        EXPECT_FALSE(hook.hasFrame());

        const int expectedShown = std::min(c.frames, 2);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto now = hook.frameCounts();
            return now.shown == expectedShown && now.inFlight == 0;
        }));
        const auto settled = hook.frameCounts();
        EXPECT_EQ(settled.converted, expectedShown);
        EXPECT_EQ(settled.maxInFlight, 1);
        ASSERT_TRUE(hook.hasFrame());
        EXPECT_TRUE(sameColour(hook.currentFrame().pixelColor(10, 10), colourOf(c.frames - 1)))
            << hook.currentFrame().pixelColor(10, 10).name().toStdString();
    }
}

// A grade changed while a frame was being converted with the old one: the
// picture shown carries the new grade.
TEST(VideoFrameHookTest, AGradeChangedDuringAConversionIsTheOneShown) {
    VideoFrameHook hook;
    treatments::VideoAdjustments warm;
    warm.shadowsWarmth = 60;
    warm.contrast = 40;
    hook.sink()->setVideoFrame(solidFrame(QColor(90, 110, 130)));
    hook.setAdjustments(warm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.frameCounts().shown == 1; }));
    QImage raw(64, 36, QImage::Format_ARGB32);
    raw.fill(QColor(90, 110, 130));
    const QImage expected = applyLiveAdjustments(raw, LiveAdjustmentParameters::from(warm));
    EXPECT_TRUE(sameColour(hook.currentFrame().pixelColor(5, 5), expected.pixelColor(5, 5)))
        << hook.currentFrame().pixelColor(5, 5).name().toStdString() << " vs "
        << expected.pixelColor(5, 5).name().toStdString();
}

// A hook destroyed with a conversion in flight and a frame waiting goes
// quietly: nothing is delivered to it afterwards.
TEST(VideoFrameHookTest, GoesWhileAFrameIsInFlight) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto hook = std::make_unique<VideoFrameHook>();
        hook->sink()->setVideoFrame(solidFrame(colourOf(round), {640, 360}));
        hook->sink()->setVideoFrame(solidFrame(colourOf(round + 1), {640, 360}));
        hook.reset();
        QCoreApplication::processEvents();
    }
}

// The colours at the centres of a picture's four quarters, clockwise from
// the top left.
QStringList cornerColours(const QImage& picture) {
    QStringList names;
    for (const QPointF& at :
         {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.75, 0.75), QPointF(0.25, 0.75)})
        names << testing::quadrantColourName(
            picture.pixelColor(int(at.x() * picture.width()), int(at.y() * picture.height())));
    return names;
}

// A phone recording stores its picture lying down and tags the turn that
// shows it upright. A player's frames reach the surfaces turned as ffmpeg
// turns them for a thumbnail or an export, for every quarter turn; a file
// with no turn is shown as stored.
TEST(VideoFrameHookTest, APlayersPictureIsUprightWhateverTurnItsFileIsTaggedWith) {
    QTemporaryDir dir;
    const QString stored = testing::makeQuadrantVideo(dir.filePath("stored.mp4"));
    ASSERT_FALSE(stored.isEmpty());
    for (const int degrees : {0, 90, 180, 270}) {
        SCOPED_TRACE(degrees);
        const QString tagged =
            degrees == 0
                ? stored
                : testing::rotatedCopy(
                      stored, dir.filePath(QStringLiteral("turned%1.mp4").arg(degrees)), degrees);
        ASSERT_FALSE(tagged.isEmpty());
        const QImage upright = testing::grabFrame(tagged, 0.5);
        ASSERT_FALSE(upright.isNull());
        ASSERT_EQ(upright.size(), degrees % 180 ? QSize(180, 320) : QSize(320, 180));

        QMediaPlayer player;  // no sound output: the picture is what is looked at
        VideoFrameHook hook;
        hook.attach(&player);
        player.setSource(QUrl::fromLocalFile(tagged));
        player.play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hook.hasFrame(); }, 15000))
            << player.errorString().toStdString();
        const QImage shown = hook.currentFrame();
        EXPECT_EQ(shown.size(), upright.size());
        EXPECT_EQ(cornerColours(shown).join(' ').toStdString(),
                  cornerColours(upright).join(' ').toStdString());
        player.stop();
    }
}

}  // namespace
}  // namespace vantorel::players
