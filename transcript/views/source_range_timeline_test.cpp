#include "transcript/views/source_range_timeline.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace vantorel::transcript {
namespace {

using namespace TimelineMath;

TEST(SourceRangeTimeline, VisibleWindowAndZoomSteps) {
    struct Case {
        double in, out, duration, zoom, start, end;
    };
    const Case cases[] = {
        {100, 110, 600, 1, 92, 118}, {100, 115, 600, 1, 0, 600}, {3, 10, 600, 1, 0, 18},
        {0, 60, 600, 3, 0, 130},     {0, 0.5, 0.5, 1, 0, 0.5},
    };
    for (const auto& c : cases) {
        const auto [s, e] = visibleWindow(c.in, c.out, c.duration, c.zoom);
        EXPECT_NEAR(s, c.start, 1e-9) << c.in << "-" << c.out << " ×" << c.zoom;
        EXPECT_NEAR(e, c.end, 1e-9) << c.in << "-" << c.out << " ×" << c.zoom;
    }
    double zoom = 1.0;
    for (int i = 0; i < 7; ++i) zoom = zoomedIn(zoom);
    EXPECT_NEAR(zoom, std::pow(1.5, 7), 1e-9);
    EXPECT_EQ(zoomedIn(zoom), 20.0);
    EXPECT_EQ(zoomedIn(20.0), 20.0);
    EXPECT_EQ(zoomedOut(1.2), 1.0);
}

TEST(SourceRangeTimeline, ClampsAndWaveformIndices) {
    // Joined endpoints keep 1 s apart; independent ones only stay in the video.
    EXPECT_DOUBLE_EQ(clampIn(50, 40, 100, false), 39);
    EXPECT_DOUBLE_EQ(clampIn(50, 40, 100, true), 50);
    EXPECT_DOUBLE_EQ(clampIn(-5, 40, 100, false), 0);
    EXPECT_DOUBLE_EQ(clampOut(10, 20, 100, false), 21);
    EXPECT_DOUBLE_EQ(clampOut(150, 20, 100, true), 100);
    // A source shorter than a second never gets an inverted or outside range.
    for (const double duration : {0.0, 0.3, 0.9}) {
        const double in = clampIn(0.2, duration, duration, false);
        const double out = clampOut(0.8, in, duration, false);
        EXPECT_GE(out, in) << duration;
        EXPECT_LE(out, duration) << duration;
        EXPECT_GE(in, 0.0) << duration;
    }
    EXPECT_DOUBLE_EQ(slideIn(90, 30, 100), 70);
    EXPECT_DOUBLE_EQ(slideIn(-3, 30, 100), 0);

    const std::pair<double, double> whole{0.0, 600.0};
    const std::pair<int, int> bars[] = {{1, 8}, {35, 295}, {71, 599}, {0, 0}};
    for (const auto& [bar, index] : bars) EXPECT_EQ(waveformIndex(bar, whole, 600, 600), index);
    EXPECT_FALSE(waveformIndex(3, whole, 600, 0));
    EXPECT_EQ(waveformIndex(71, whole, 600, 1), 0);
}

class TimelineWidget : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(600, 180);
        view.setTotalDuration(100.0);
        view.setRange(20.0, 50.0);
        std::vector<float> levels(200);
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] = float(0.5 + 0.45 * std::sin(double(i) / 5.0));
        view.setWaveform(levels);
        view.setPlayheadTime(10.0);  // off the band: the playhead grabs first
        view.onRangeChanged = [this](double a, double b) {
            log << QStringLiteral("range %1 %2").arg(a).arg(b);
        };
        view.onSeek = [this](double) { ++seeks; };
        view.onPointsWritten = [this](double in, double out) { written.emplace_back(in, out); };
        view.onSeekEnded = [this] { log << QStringLiteral("seekEnded"); };
        view.onInHandleReleased = [this] { log << QStringLiteral("in"); };
        view.onOutHandleReleased = [this] { log << QStringLiteral("out"); };
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    SourceRangeTimelineView view;
    QStringList log;
    int seeks = 0;
    std::vector<std::pair<double, double>> written;
};

TEST_F(TimelineWidget, BandSlidesKeepingItsLengthAndStopsAtTheEnd) {
    const int y = SourceRangeTimelineView::kRulerH + 20;
    const QPoint band(int(view.xAt(35.0)), y);
    QTest::mousePress(&view, Qt::LeftButton, {}, band);
    QTest::mouseMove(&view, band + QPoint(3, 0));  // below the threshold: a scrub
    EXPECT_DOUBLE_EQ(view.inPoint(), 20.0);
    QTest::mouseMove(&view, band + QPoint(8, 0));  // the slide starts without a jump
    EXPECT_NEAR(view.inPoint(), 20.0, 1e-9);
    QTest::mouseMove(&view, band + QPoint(500, 0));
    EXPECT_NEAR(view.inPoint(), 70.0, 1e-9);
    EXPECT_NEAR(view.outPoint(), 100.0, 1e-9);
    view.grab().save(vantorel::testing::picturePath("timeline-slid.png"));
    ASSERT_FALSE(written.empty());
    EXPECT_NEAR(written.back().first, 70.0, 1e-9);
    EXPECT_NEAR(written.back().second, 100.0, 1e-9);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, band + QPoint(500, 0));
    EXPECT_EQ(log, QStringList{QStringLiteral("range 20 50")});
    EXPECT_GE(seeks, 2);  // the press and the first small move scrubbed
}

TEST_F(TimelineWidget, HandlesSetInOutAndZoom) {
    const int y = SourceRangeTimelineView::kRulerH + 20;
    // Drag the in handle far past the out point: it stops 1 s before it.
    const QPoint inHandle(int(view.xAt(20.0)), y);
    QTest::mousePress(&view, Qt::LeftButton, {}, inHandle);
    QTest::mouseMove(&view, inHandle + QPoint(400, 0));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, inHandle + QPoint(400, 0));
    EXPECT_DOUBLE_EQ(view.inPoint(), 49.0);
    EXPECT_EQ(log, (QStringList{QStringLiteral("range 20 50"), QStringLiteral("in")}));
    log.clear();

    // A ruler click seeks twice and ends the seek.
    seeks = 0;
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(seeks, 2);
    EXPECT_EQ(log, QStringList{QStringLiteral("seekEnded")});
    log.clear();

    // Set In with the playhead past out lands 1 s before out.
    view.setRange(20.0, 50.0);
    view.setPlayheadTime(70.0);
    view.setInButton()->click();
    EXPECT_DOUBLE_EQ(view.inPoint(), 49.0);
    view.setOutButton()->click();
    EXPECT_DOUBLE_EQ(view.outPoint(), 70.0);
    EXPECT_EQ(log.size(), 4);

    view.setRange(100.0 - 40.0, 100.0);
    const auto before = view.window();
    EXPECT_FALSE(view.zoomOutButton()->isEnabled());
    view.zoomInButton()->click();
    view.zoomInButton()->click();
    EXPECT_NEAR(view.zoomFactor(), 2.25, 1e-9);
    EXPECT_LT(view.window().second - view.window().first, before.second - before.first);
    EXPECT_TRUE(view.zoomOutButton()->isEnabled());
    view.grab().save(vantorel::testing::picturePath("timeline-zoomed.png"));
    view.resetZoom();
    EXPECT_EQ(view.zoomFactor(), 1.0);

    // Labels never show 60 seconds.
    view.setRange(45.0, 51.96);
    EXPECT_EQ(view.startLabel()->text(), QStringLiteral("0:37.0"));
    EXPECT_EQ(view.endLabel()->text(), QStringLiteral("1:00.0"));  // 59.96 s
}

// The playhead lies on top of everything: a press on it seeks even over a
// handle. Hovering tells what a press would do.
TEST_F(TimelineWidget, PlayheadGrabsFirstAndTheCursorSaysWhatAPressDoes) {
    const int trackY = SourceRangeTimelineView::kRulerH + 20;
    view.setPlayheadTime(20.0);  // right on the in handle
    const QPoint inHandle(int(view.xAt(20.0)), trackY);
    seeks = 0;
    QTest::mousePress(&view, Qt::LeftButton, {}, inHandle);
    QTest::mouseMove(&view, inHandle + QPoint(60, 0));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, inHandle + QPoint(60, 0));
    EXPECT_DOUBLE_EQ(view.inPoint(), 20.0);
    EXPECT_GE(seeks, 2);
    EXPECT_EQ(log, QStringList{QStringLiteral("seekEnded")});
    view.setPlayheadTime(10.0);

    const struct {
        const char* where;
        QPoint at;
        Qt::CursorShape cursor;
    } hovers[] = {
        {"ruler", {int(view.xAt(70.0)), 5}, Qt::SizeHorCursor},
        {"playhead", {int(view.xAt(10.0)), trackY}, Qt::SizeHorCursor},
        {"in handle", {int(view.xAt(20.0)), trackY}, Qt::SizeHorCursor},
        {"out handle", {int(view.xAt(50.0)), trackY}, Qt::SizeHorCursor},
        {"band", {int(view.xAt(35.0)), trackY}, Qt::OpenHandCursor},
        {"dimmed", {int(view.xAt(80.0)), trackY}, Qt::ArrowCursor},
        {"labels", {int(view.xAt(80.0)), SourceRangeTimelineView::kRulerH + 60}, Qt::ArrowCursor},
    };
    for (const auto& h : hovers) {
        SCOPED_TRACE(h.where);
        QTest::mouseMove(&view, h.at);
        EXPECT_EQ(view.cursor().shape(), h.cursor);
    }

    // Independent endpoints: the band only seeks, with the arrow.
    SourceRangeTimelineView free(true);
    free.resize(600, 180);
    free.setTotalDuration(100.0);
    free.setRange(20.0, 50.0);
    free.show();
    QTest::mouseMove(&free, QPoint(int(free.xAt(35.0)), trackY));
    EXPECT_EQ(free.cursor().shape(), Qt::ArrowCursor);
}

// Zoomed to a short selection, a playhead outside the shown stretch is drawn
// beyond the track's edge, not on it.
TEST_F(TimelineWidget, PlayheadOutsideTheWindowLiesOffTheTrack) {
    view.setRange(40.0, 45.0);  // shows 32 s to 53 s
    const struct {
        double playhead;
        bool before;
        bool after;
    } cases[] = {{10.0, true, false}, {80.0, false, true}, {42.5, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playhead);
        view.setPlayheadTime(c.playhead);
        EXPECT_EQ(view.playheadX() < 0, c.before);
        EXPECT_EQ(view.playheadX() > view.width(), c.after);
    }
    view.setPlayheadTime(42.5);
    view.grab().save(vantorel::testing::picturePath("timeline-playhead-inside.png"));
}

}  // namespace
}  // namespace vantorel::transcript
