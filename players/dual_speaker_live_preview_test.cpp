/*
 * Drives the preview with synthetic input and with real players, then checks the reported
 * callbacks, the follower's setup and the painted pixels. The input test needs no video, because
 * panel geometry and crops alone decide the reported values. The last test generates a clip and
 * waits on the event loop until both halves show a picture.
 */
#include "players/dual_speaker_live_preview.h"

#include "players/dual_player_sync.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel::players {
namespace {

TEST(DualSpeakerLivePreviewTest, PanelsReportSelectPanAndZoom) {
    DualSpeakerLivePreview preview;
    preview.resize(400, 300);
    // The crops differ in size, so a pan scaled by the wrong speaker's crop would give the wrong
    // sum.
    preview.setSpeakerA({0.0, 0.0, 0.5, 1.0});
    preview.setSpeakerB({0.5, 0.0, 0.4, 0.8});
    std::vector<bool> selected;
    std::vector<std::tuple<bool, double, double>> pans;
    std::vector<std::pair<bool, double>> zooms;
    preview.onSelect = [&](bool a) { selected.push_back(a); };
    preview.onPan = [&](bool a, double dx, double dy) { pans.emplace_back(a, dx, dy); };
    preview.onZoom = [&](bool a, double m) { zooms.emplace_back(a, m); };
    preview.show();

    // Side by side: B is the right half. Drag it 50 px right and 30 px down.
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(300, 100));
    QTest::mouseMove(&preview, QPoint(350, 130));
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(350, 130));
    ASSERT_EQ(selected, std::vector<bool>{false});
    ASSERT_FALSE(pans.empty());
    double dx = 0, dy = 0;
    // Only the sum is checked, so the result holds however the movement is split into events.
    for (const auto& [a, x, y] : pans) {
        EXPECT_FALSE(a);
        dx += x;
        dy += y;
    }
    // The picture follows the pointer: 50 of 200 px is a quarter of the 0.4-wide crop, leftwards.
    EXPECT_NEAR(dx, -0.1, 1e-9);
    // 30 of 300 px is a tenth of the 0.8-high crop, so the crop moves up by 0.08.
    EXPECT_NEAR(dy, -30.0 / 300.0 * 0.8, 1e-9);

    // The point lies in the left half, and 120 units is one notch, so A should report exactly one
    // zoom of 1.1.
    QWheelEvent wheel(QPointF(100, 100), preview.mapToGlobal(QPointF(100, 100)), {}, {0, 120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&preview, &wheel);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_TRUE(zooms[0].first);
    EXPECT_NEAR(zooms[0].second, 1.1, 1e-9);

    // Stacked: A is the top half.
    preview.setLayoutMode(core::ReframeLayoutMode::stackedInterview);
    EXPECT_EQ(preview.panelRect(true), QRectF(0, 0, 400, 150));
    // In the stacked layout y 250 is below the split at 150, so B is selected even though x 200
    // was the boundary before.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(200, 250));
    EXPECT_EQ(selected.back(), false);
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(200, 40));
    EXPECT_EQ(selected.back(), true);
}

TEST(DualSpeakerLivePreviewTest, OwnsAFollowerKeptOnThePrimarysSource) {
    QMediaPlayer primary;
    // The file need not exist, since only the source URLs are compared. Setting it before the
    // preview is connected checks that a source already in place is picked up.
    primary.setSource(QUrl::fromLocalFile(QStringLiteral("/tmp/none.mp4")));
    DualSpeakerLivePreview preview;
    preview.setPrimaryPlayer(&primary);
    ASSERT_NE(preview.followerPlayer(), nullptr);
    EXPECT_NE(preview.followerPlayer(), &primary);
    EXPECT_EQ(preview.playerSync().primary(), &primary);
    EXPECT_EQ(preview.followerPlayer()->source(), primary.source());
    EXPECT_EQ(preview.followerPlayer()->audioOutput(), nullptr);
}

TEST(DualSpeakerLivePreviewTest, BothPanelsShowTheVideoScreenshot) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture fixture;
    fixture.seconds = 3.0;
    fixture.width = 320;
    fixture.height = 180;
    fixture.withAudio = false;
    const QString video = vantorel::testing::makeVideo(dir.filePath("duo.mp4"), fixture);
    ASSERT_FALSE(video.isEmpty());
    QMediaPlayer primary;
    DualSpeakerLivePreview preview;
    preview.setPrimaryPlayer(&primary);
    preview.setLayoutMode(core::ReframeLayoutMode::stackedInterview);
    preview.setSpeakerA({0.05, 0.0, 0.45, 0.8});
    preview.setSpeakerB({0.55, 0.2, 0.45, 0.8});
    preview.setSpeakerNames("Maya", "Jonas");
    preview.setSpeakerColors("#0A84FF", "#FF9F0A");
    // Stacked, this leaves each speaker a panel of 180 by 160.
    preview.resize(180, 320);
    preview.show();
    primary.setSource(QUrl::fromLocalFile(video));
    primary.play();
    // The follower starts behind the primary, so it gets the lower mark.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return primary.position() > 800 && preview.followerPlayer()->position() > 500; },
        15000));
    primary.pause();
    // Both speakers' halves draw a picture once the paused frames are in.
    QImage shot;
    // The grab is repeated inside the wait because frames arrive through the event loop. The two
    // sampled points are the centres of the panels, clear of the name tags, the outline and the
    // divider.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        shot = preview.grab().toImage();
        return shot.pixelColor(90, 80) != QColor(Qt::black) &&
               shot.pixelColor(90, 240) != QColor(Qt::black);
    }));
    shot.save(vantorel::testing::picturePath("vantorel-dual-speaker.png"));
}

}  // namespace
}  // namespace vantorel::players
