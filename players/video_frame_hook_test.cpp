#include "players/video_frame_hook.h"

#include "players/live_adjustments.h"

#include <gtest/gtest.h>

#include <QImage>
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

}  // namespace
}  // namespace vantorel::players
