#include "clips/virality_heatmap_view.h"

#include "clips/card_format.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace vantorel::clips {
namespace {

core::Clip clipAt(double start, double end, qint64 score) {
    core::Clip c;
    c.id = QUuid::createUuid();
    c.title = QStringLiteral("Clip %1").arg(score);
    c.startTime = start;
    c.endTime = end;
    c.viralityScore = score;
    return c;
}

TEST(ViralityHeatmapViewTest, ClickMapsPointerToTime) {
    std::optional<double> seek;
    ViralityHeatmapView view({clipAt(10, 40, 72), clipAt(150, 190, 91)}, 200.0, {}, "/v.mp4",
                             [&](double t) { seek = t; });
    view.resize(416, 84);  // graph 400 px wide from x = 8
    view.show();
    const QRectF g = view.graphRect();
    ASSERT_DOUBLE_EQ(g.width(), 400.0);

    const struct {
        double x;
        double seconds;
    } cases[] = {{8, 0}, {108, 50}, {208, 100}, {408, 200}, {2, 0}, {414, 200}};
    for (const auto& c : cases) {
        seek.reset();
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(static_cast<int>(c.x), 50));
        ASSERT_TRUE(seek.has_value()) << c.x;
        EXPECT_NEAR(*seek, c.seconds, 0.01) << c.x;
    }
}

TEST(ViralityHeatmapViewTest, ScoreUnderTimeAndTooltip) {
    ViralityHeatmapView view({clipAt(10, 40, 72), clipAt(30, 60, 91)}, 100.0, {}, "/v.mp4");
    EXPECT_EQ(view.scoreAt(20), 72);
    EXPECT_EQ(view.scoreAt(35), 91);  // the better of two overlapping clips
    EXPECT_EQ(view.scoreAt(80), std::nullopt);
    EXPECT_EQ(view.hoverText(35), "0:35 · Score 91");
    EXPECT_EQ(view.hoverText(80), "1:20");

    // Sampled scores fill the gaps; fractions read as percentages.
    view.setHeatmapScores({0.0, 0.5, 1.0});
    EXPECT_EQ(view.scoreAt(75), 75);
    EXPECT_EQ(view.scoreAt(35), 91);
}

TEST(ViralityHeatmapViewTest, BadDurationAndNoClipsStillDraw) {
    ViralityHeatmapView view({}, 0.0, {}, QString());
    EXPECT_DOUBLE_EQ(view.videoDuration(), 1.0);
    view.resize(300, 84);
    EXPECT_FALSE(view.grab().isNull());
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 40));  // no action: nothing happens
}

TEST(ViralityHeatmapViewTest, Screenshot) {
    std::vector<core::Clip> clips{clipAt(12, 48, 88),   clipAt(70, 95, 64),   clipAt(130, 160, 45),
                                  clipAt(210, 260, 93), clipAt(300, 330, 31), clipAt(335, 372, 76)};
    ViralityHeatmapView view(clips, 420.0, {}, "/v.mp4", [](double) {});
    view.resize(720, 84);
    view.show();
    QTest::mouseMove(&view, QPoint(300, 50));
    const QImage shot = view.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(vantorel::testing::picturePath("vantorel-heatmap.png"));
}

// Hovering shows the video's frame under the pointer (taken 2 s after that
// moment) over the graph; leaving takes it away.
TEST(ViralityHeatmapViewTest, HoverShowsTheFrameUnderThePointer) {
    QTemporaryDir dir;
    // Red for the first 4 s, blue after: a hover at 1 s shows the frame of 3 s,
    // one at 5 s the frame of 7 s.
    const QString video = vantorel::testing::makeSceneVideo(dir.filePath("scenes.mp4"),
                                                            {"red", "blue"}, 4.0, 160, 90);
    ASSERT_FALSE(video.isEmpty());
    ViralityHeatmapView view({clipAt(0, 8, 70)}, 8.0, {}, video);
    view.resize(416, 84);  // graph 400 px wide from x = 8: 50 px a second
    view.show();
    EXPECT_TRUE(view.hoverFrame().isNull());

    // The colour in the middle of the hover frame; invalid while none is shown.
    const auto frameColour = [&]() -> QColor {
        const QRectF area = view.hoverFrameRect();
        if (area.isEmpty()) return {};
        return view.grab().toImage().pixelColor(area.center().toPoint());
    };
    const struct {
        int x;
        bool red;
    } hovers[] = {{58, true}, {258, false}};
    for (const auto& h : hovers) {
        SCOPED_TRACE(h.x);
        QTest::mouseMove(&view, QPoint(h.x, 50));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QColor c = frameColour();
                return c.isValid() &&
                       (h.red ? c.red() > 180 && c.blue() < 80 : c.blue() > 180 && c.red() < 80);
            },
            20000));
        const QRectF area = view.hoverFrameRect();
        EXPECT_LE(area.left(), h.x);
        EXPECT_GE(area.right(), h.x);
        EXPECT_TRUE(view.graphRect().contains(area));
    }
    view.grab().save(vantorel::testing::picturePath("vantorel-heatmap-hover.png"));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_TRUE(view.hoverFrame().isNull());
    EXPECT_TRUE(view.hoverFrameRect().isEmpty());
}

TEST(ViralityHeatmapViewTest, AKeyAndTheTooltipExplainTheColours) {
    ViralityHeatmapView view({clipAt(12, 48, 88), clipAt(70, 95, 31)}, 120.0, {}, "/v.mp4",
                             [](double) {});
    view.resize(720, 84);
    view.show();
    // Before any hover the tooltip is the key; while hovering it follows the time.
    EXPECT_EQ(view.toolTip(), ViralityHeatmapView::legendText());
    for (const char* word : {"80", "60", "40", "Green", "red"})
        EXPECT_TRUE(view.toolTip().contains(QLatin1String(word))) << word;
    QTest::mouseMove(&view, QPoint(view.width() / 2, 50));
    EXPECT_TRUE(view.toolTip().startsWith(view.hoverText(view.timeAtX(view.width() / 2))));
    EXPECT_TRUE(view.toolTip().endsWith(ViralityHeatmapView::legendText()));

    // The key draws a swatch of every score band in the header row.
    const QImage shot = view.grab().toImage();
    const QRect key = view.legendRect().toAlignedRect().intersected(shot.rect());
    ASSERT_FALSE(key.isEmpty());
    EXPECT_LT(key.bottom(), view.graphRect().top());
    for (qint64 score : {95, 70, 50, 10}) {
        SCOPED_TRACE(score);
        const QColor want = scoreColor(score);
        bool found = false;
        for (int y = key.top(); y <= key.bottom() && !found; ++y)
            for (int x = key.left(); x <= key.right() && !found; ++x) {
                const QColor got = shot.pixelColor(x, y);
                found = std::abs(got.red() - want.red()) < 8 &&
                        std::abs(got.green() - want.green()) < 8 &&
                        std::abs(got.blue() - want.blue()) < 8;
            }
        EXPECT_TRUE(found);
    }
}

}  // namespace
}  // namespace vantorel::clips
