/*
 * Checks the plain player view and the aspect-fill drawing under it, plus one run of the reframe
 * preview. Two tests play a generated clip through a real player and wait on the event loop for
 * converted frames; the others paint or present a two-colour image, so the expected pixels can be
 * worked out by hand. Views are read back with grab(), which renders them on request.
 */
#include "players/player_layer_view.h"

#include "players/reframe_video_preview.h"
#include "players/video_frame_hook.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>
#include <QMediaPlayer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel::players {
namespace {

// The clip is written into the caller's folder, so `dir` must outlive the player; declared before
// it, it is destroyed after it.
QString smallVideo(const QTemporaryDir& dir) {
    vantorel::testing::VideoFixture fixture;
    fixture.seconds = 3.0;
    fixture.width = 320;
    fixture.height = 180;
    fixture.withAudio = false;
    return vantorel::testing::makeVideo(dir.filePath("layer.mp4"), fixture);
}

// Neighbouring channels may differ by 3, which absorbs rounding: (100, 103, 106) counts as grey,
// (100, 104, 104) does not.
bool isGrey(QRgb c) {
    return std::abs(qRed(c) - qGreen(c)) <= 3 && std::abs(qGreen(c) - qBlue(c)) <= 3;
}

// Samples every fourth pixel both ways: a 320×180 frame gives 80×45 = 3600 samples, so a threshold
// of 50 asks for under 2% of them.
int colourfulPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (!isGrey(image.pixel(x, y))) ++count;
    return count;
}

TEST(PlayerLayerViewTest, ShowsPlayerFramesGradedLiveAndReattachesOnRevision) {
    QTemporaryDir dir;
    const QString video = smallVideo(dir);
    ASSERT_FALSE(video.isEmpty());
    QMediaPlayer player;
    PlayerLayerView view;
    view.resize(180, 320);
    view.setPlayer(&player);
    view.show();
    player.setSource(QUrl::fromLocalFile(video));
    player.play();
    // The converted picture reaches the hook as a queued call on this thread, so the wait has to
    // run the event loop; a plain sleep would not deliver it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.frameHook().hasFrame(); }, 15000));
    player.pause();
    EXPECT_TRUE(QTest::qWaitFor([&] { return colourfulPixels(view.grab().toImage()) > 50; }));

    treatments::VideoAdjustments grey;
    grey.saturation = -100;
    view.setColorAdjustments(grey);
    // Changing the grade regrades the held raw picture within the call, so the result can be
    // checked at once though the player is paused.
    EXPECT_EQ(colourfulPixels(view.frameHook().currentFrame()), 0);
    // Colour can return because grading starts from the raw picture, not from the grey one.
    view.setColorAdjustments({});
    EXPECT_GT(colourfulPixels(view.frameHook().currentFrame()), 50);

    // Another view takes the player's picture; a new revision takes it back.
    PlayerLayerView other;
    other.setPlayer(&player);
    // A player has one video sink, so the second view's attach displaces the first.
    EXPECT_EQ(player.videoSink(), other.frameHook().sink());
    view.setItemRevision(QUuid::createUuid());
    EXPECT_EQ(player.videoSink(), view.frameHook().sink());
}

TEST(PlayerLayerViewTest, AspectFillCoversAndCrops) {
    // A 200×100 frame: left half red, right half blue.
    QImage frame(200, 100, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // The temporary painter ends with this statement, before the image is read.
    QPainter(&frame).fillRect(100, 0, 100, 100, Qt::blue);

    QImage out(50, 100, QImage::Format_RGB32);
    out.fill(Qt::green);
    {
        QPainter p(&out);
        // The target's aspect is 0.5, so a strip 100 × 0.5 = 50 pixels wide is kept, x 75 to 125,
        // and the colours meet at target x 25.
        drawAspectFill(p, QRectF(0, 0, 50, 100), frame);  // tall target: centre strip, both halves
    }
    EXPECT_EQ(out.pixelColor(5, 50), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(45, 50), QColor(Qt::blue));
    {
        QPainter p(&out);
        // The source part is x 100 to 200, trimmed about its centre to 125 to 175, which is blue
        // throughout.
        drawAspectFill(p, QRectF(0, 0, 50, 100), frame, QRectF(0.5, 0, 0.5, 1));  // right half only
    }
    EXPECT_EQ(out.pixelColor(5, 50), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(45, 50), QColor(Qt::blue));
}

TEST(PlayerLayerViewTest, FitsCoverOrContainTheView) {
    // A 200×100 frame: left half red, right half blue, in a tall 50×100 view.
    QImage frame(200, 100, QImage::Format_RGB32);
    frame.fill(Qt::red);
    QPainter(&frame).fillRect(100, 0, 100, 100, Qt::blue);
    PlayerLayerView view;
    view.resize(50, 100);
    EXPECT_EQ(view.fit(), PlayerLayerView::Fit::cover);
    EXPECT_EQ(view.grab().toImage().pixelColor(25, 50), QColor(Qt::black));  // no frame yet
    view.frameHook().present(frame);

    // Cover shows source x 75 to 125 over the whole view. Contain puts the band at y 37.5 to 62.5,
    // so y 5 and 95 are black and y 50 is picture.
    const struct {
        PlayerLayerView::Fit fit;
        QPoint at;
        QColor colour;
    } cases[] = {
        {PlayerLayerView::Fit::cover, {2, 2}, Qt::red},  // covers: the corners are picture
        {PlayerLayerView::Fit::cover, {48, 97}, Qt::blue},
        {PlayerLayerView::Fit::contain, {25, 5}, Qt::black},  // 50×25 band in the middle
        {PlayerLayerView::Fit::contain, {25, 95}, Qt::black},
        {PlayerLayerView::Fit::contain, {5, 50}, Qt::red},
        {PlayerLayerView::Fit::contain, {45, 50}, Qt::blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.fit) << " " << c.at.x() << "," << c.at.y());
        view.setFit(c.fit);
        const QColor got = view.grab().toImage().pixelColor(c.at);
        // Smooth scaling can mix neighbouring pixels, hence a tolerance per channel instead of
        // equality.
        EXPECT_LT(std::abs(got.red() - c.colour.red()), 40);
        EXPECT_LT(std::abs(got.green() - c.colour.green()), 40);
        EXPECT_LT(std::abs(got.blue() - c.colour.blue()), 40);
    }
}

TEST(ReframeVideoPreviewTest, ShowsTheCropRegionAndScreenshot) {
    QTemporaryDir dir;
    const QString video = smallVideo(dir);
    ASSERT_FALSE(video.isEmpty());
    QMediaPlayer player;
    ReframeVideoPreview preview;
    preview.setSourceAspectRatio(16.0 / 9.0);
    preview.setCropRect({0.34, 0.0, 0.316, 1.0});
    EXPECT_NEAR(preview.cropAspectRatio(), 16.0 / 9.0 * 0.316, 1e-9);
    // The crop's aspect is about 0.5618, and 180 / 0.5618 rounds to 320.
    EXPECT_EQ(preview.heightForWidth(180), 320);
    preview.resize(180, 320);
    preview.setPlayer(&player);
    treatments::VideoAdjustments warm;
    warm.midtonesWarmth = 40;
    warm.contrast = 15;
    preview.setColorAdjustments(warm);
    preview.show();
    player.setSource(QUrl::fromLocalFile(video));
    player.setPosition(1000);
    player.play();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return preview.frameHook().hasFrame() && player.position() > 1200; }, 15000));
    player.pause();
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        shot = preview.grab().toImage();
        return colourfulPixels(shot) > 50;
    }));
    shot.save(vantorel::testing::picturePath("vantorel-reframe-preview.png"));
}

}  // namespace
}  // namespace vantorel::players
