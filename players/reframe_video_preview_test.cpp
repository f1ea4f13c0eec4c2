/*
 * Checks which part of the picture the reframe previews show, without playing a file. A
 * four-colour image is presented straight to the frame hooks, so the colour at a panel's centre
 * tells which crop is in force. One test steps the single preview through two shots by time; the
 * other gives the dual preview its speaker crops, first from clip data and then directly.
 */
#include "players/reframe_video_preview.h"

#include "players/dual_speaker_live_preview.h"
#include "players/video_frame_hook.h"
#include "treatments/model/timeline_reframe_resolver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

namespace vantorel::players {
namespace {

using core::CropRect;

// A 16:9 picture in four vertical bands: red, green, blue, yellow.
QImage bands() {
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // Each band is 160 of 640 pixels, exactly a quarter, so a crop 0.25 wide starting at a
    // multiple of 0.25 holds one colour.
    for (int i = 0; i < 4; ++i) p.fillRect(i * 160, 0, 160, 360, colours[i]);
    return image;
}

core::ReframeTimelineSegment shot(double start, double end, const CropRect& crop,
                                  core::ReframeTransitionStyle enter) {
    core::ReframeTimelineSegment s;
    s.id = QUuid::createUuid();
    s.startTime = start;
    s.endTime = end;
    s.crop = crop;
    s.autoCrop = crop;
    s.enterTransition = enter;
    return s;
}

// Writes nothing unless the environment variable names a folder.
void saveShot(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES");
    if (!folder.isEmpty()) image.save(QDir(folder).filePath(name));
}

const CropRect kFirstBand{0.0, 0.0, 0.25, 1.0};  // a 9:16-ish band over red
const CropRect kThirdBand{0.5, 0.0, 0.25, 1.0};  // over blue

TEST(ReframeVideoPreviewTest, SceneFramingFollowsTheShotsLikeTheRender) {
    ReframeVideoPreview preview;
    preview.resize(90, 160);
    preview.frameHook().present(bands());
    core::ClipReframeData data;
    // The primary crop is blue while the first shot is red, so a preview that ignored the shots
    // would fail at 10.5.
    data.primaryCrop = kThirdBand;
    data.sceneAwareEnabled = true;
    data.easeDuration = 0.3;
    data.timelineSegments = {shot(10, 12, kFirstBand, core::ReframeTransitionStyle::hard),
                             shot(12, 15, kThirdBand, core::ReframeTransitionStyle::ease)};
    // No player is attached, so this starts at the first shot's start time, 10; the test then sets
    // the time itself.
    preview.setReframeData(data);
    const struct {
        double t;
        // 13.0 lies past the ease, which runs from 12 to 12.3. 16.0 lies past the last shot's end,
        // where blue is both the last shot's crop and the primary one.
        QColor centre;
    } cases[] = {{10.5, Qt::red}, {11.9, Qt::red}, {13.0, Qt::blue}, {16.0, Qt::blue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        preview.showTime(c.t);
        EXPECT_EQ(preview.cropRect(), treatments::TimelineReframeResolver::cropAt(
                                          data.timelineSegments, c.t, 0.3, kThirdBand));
        const QImage shot = preview.grab().toImage();
        saveShot(shot, QStringLiteral("preview_%1.png").arg(c.t));
        // (45, 80) is the middle of the 90×160 view.
        EXPECT_EQ(shot.pixelColor(45, 80), c.centre);
    }
    // Mid-ease: the blend the render's windows use.
    preview.showTime(12.15);
    const CropRect half = treatments::TimelineReframeResolver::blend(kFirstBand, kThirdBand, 0.5);
    EXPECT_NEAR(preview.cropRect().x, half.x, 1e-9);
    EXPECT_NEAR(preview.cropRect().width, half.width, 1e-9);

    // Without scene framing the primary crop holds whatever the time.
    data.sceneAwareEnabled = false;
    // This drops the stored scene data, so the showTime() after it returns without touching the
    // crop; with scene framing, 10.5 would give red.
    preview.setReframeData(data);
    preview.showTime(10.5);
    EXPECT_EQ(preview.cropRect(), kThirdBand);
    EXPECT_EQ(preview.grab().toImage().pixelColor(45, 80), QColor(Qt::blue));
}

TEST(ReframeVideoPreviewTest, DualPreviewTakesTheClipsSpeakerFraming) {
    DualSpeakerLivePreview preview;
    preview.resize(180, 160);
    core::ClipReframeData data;
    data.layoutMode = core::ReframeLayoutMode::sideBySide;
    // A starts on the red band and B on the yellow one, so swapped panels would show.
    data.speakerA = {0.0, 0.0, 0.25, 1.0};
    data.speakerB = {0.75, 0.0, 0.25, 1.0};
    data.speakerBZoom = 2.0;
    data.speakerAName = QStringLiteral("Maya");
    preview.setReframeData(data);
    EXPECT_EQ(preview.layoutMode(), core::ReframeLayoutMode::sideBySide);
    EXPECT_EQ(preview.speakerA(), data.speakerA);
    // The zoom is applied as the render applies it.
    EXPECT_EQ(preview.speakerB(), data.speakerB.zoomed(2.0));
    preview.show();
    // Panel B borrows the primary picture until its follower shows a frame.
    auto* hook = preview.findChild<VideoFrameHook*>();
    // Proves there is at least one hook, so the loop below cannot pass over an empty list
    // unnoticed.
    ASSERT_NE(hook, nullptr);
    // Every hook gets the picture, so the check does not depend on which one feeds which panel.
    for (auto* h : preview.findChildren<VideoFrameHook*>()) h->present(bands());
    const QImage shot = preview.grab().toImage();
    saveShot(shot, QStringLiteral("dual_preview.png"));
    // Side by side, the 180-pixel view splits into panels 90 wide, with centres at x 45 and 135.
    EXPECT_EQ(shot.pixelColor(45, 120), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(135, 120), QColor(Qt::yellow));

    treatments::SpeakerCrops crops;
    crops.speakerA = {0.25, 0.0, 0.25, 1.0};
    crops.speakerB = {0.5, 0.0, 0.25, 1.0};
    // The new crops start at 0.25 × 640 = 160, green, and 0.5 × 640 = 320, blue. No new frame is
    // presented, so the change must show on the picture already held.
    preview.setSpeakerCrops(crops);
    const QImage found = preview.grab().toImage();
    EXPECT_EQ(found.pixelColor(45, 120), QColor(Qt::green));
    EXPECT_EQ(found.pixelColor(135, 120), QColor(Qt::blue));
}

}  // namespace
}  // namespace vantorel::players
