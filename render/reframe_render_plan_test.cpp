/*
 * Checks how stored framing becomes a render, first on plain values and then on real exports. The
 * plan tests compare windows, split crops and folded windows with exact results. The render tests
 * make a video with drawn faces, let the analysis services choose the crops, pass them through
 * applyReframing and exportClip, and then look for the faces in frames of the output. They find a
 * face by its skin colour, so no face detector takes part in judging the result.
 */
#include "render/reframe_render_plan.h"

#include "platform/vision_service.h"
#include "render/clip_render_graph.h"
#include "render/clip_render_service.h"
#include "testing/media_fixtures.h"
#include "treatments/reframe_test_support.h"
#include "treatments/reframing_service.h"
#include "treatments/timeline_reframe_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace vantorel::render {
namespace {

namespace fx = vantorel::testing;
using core::CropRect;
using core::ReframeLayoutMode;
using treatments::ExportWindows;

const CropRect kLeft{0.05, 0, 0.31640625, 1};
const CropRect kRight{0.6, 0, 0.31640625, 1};

// The automatic crop equals the crop in use, so the shot looks like one nobody has adjusted by
// hand.
core::ReframeTimelineSegment shot(double start, double end, const CropRect& crop) {
    core::ReframeTimelineSegment s;
    s.id = QUuid::createUuid();
    s.startTime = start;
    s.endTime = end;
    s.crop = crop;
    s.autoCrop = crop;
    return s;
}

// The base case for windows: both conditions and the single layout hold. The shots leave a gap
// from 12 to 13 so that a test can see which of them covers it.
core::ClipReframeData sceneFramed() {
    core::ClipReframeData data;
    data.primaryCrop = kLeft;
    data.sceneAwareEnabled = true;
    data.timelineSegments = {shot(10, 12, kLeft), shot(13, 20, kRight)};
    return data;
}

// Each case changes one condition of a fresh scene-framed clip. Losing any one of them must remove
// the windows, while the primary crop is set in every case.
TEST(ReframeRenderPlan, WindowsOnlyForSceneFramingInTheSingleLayout) {
    const struct {
        const char* name;
        std::function<void(core::ClipReframeData&)> change;
        bool windows;
    } cases[] = {
        {"scene framed", [](auto&) {}, true},
        {"scene framing off", [](auto& d) { d.sceneAwareEnabled = false; }, false},
        {"no shots", [](auto& d) { d.timelineSegments.clear(); }, false},
        {"two speakers", [](auto& d) { d.layoutMode = ReframeLayoutMode::sideBySide; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::ClipReframeData data = sceneFramed();
        c.change(data);
        ClipRenderRequest request;
        // The times go in before applyReframing, which reads them to place the windows.
        request.startTime = 10;
        request.endTime = 20;
        applyReframing(request, data);
        EXPECT_EQ(request.crop, kLeft);
        EXPECT_EQ(request.timelineWindows.has_value(), c.windows);
        EXPECT_EQ(request.splitLayout.has_value(), data.layoutMode != ReframeLayoutMode::single);
    }
    // The gap between the shots belongs to the first, as in the preview.
    const auto windows = reframeWindows(sceneFramed(), 10, 20);
    ASSERT_TRUE(windows.has_value());
    // The clip starts at 10, so the second shot's start at 13 becomes 3, and the first window runs
    // on through the gap up to there.
    EXPECT_EQ(*windows, (ExportWindows{{0, 3, kLeft}, {3, 10, kRight}}));
}

// Speaker A's zoom stays at its default, which must leave the crop as stored. Speaker B's zoom of
// 2 halves the crop around its centre (0.75, 0.5): 0.5 by 1 becomes 0.25 by 0.5, with its corner
// at (0.625, 0.25).
TEST(ReframeRenderPlan, SpeakersAreDrawnWithTheirZoom) {
    core::ClipReframeData data;
    data.layoutMode = ReframeLayoutMode::stackedInterview;
    data.speakerA = {0.0, 0.0, 0.5, 1.0};
    data.speakerB = {0.5, 0.0, 0.5, 1.0};
    data.speakerBZoom = 2.0;
    const auto split = splitLayout(data);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->layoutMode, ReframeLayoutMode::stackedInterview);
    EXPECT_EQ(split->speakerA, data.speakerA);
    EXPECT_EQ(split->speakerB, (CropRect{0.625, 0.25, 0.25, 0.5}));
    // Default framing has the single layout, so it gives no split.
    EXPECT_FALSE(splitLayout(core::ClipReframeData{}).has_value());
}

// Exact comparison works here because folding copies starts and ends and never computes new ones.
// The "only short" case lies right on the 0.02 limit, which still counts as short.
TEST(ReframeRenderPlan, ShortWindowsJoinANeighbour) {
    const struct {
        const char* name;
        ExportWindows given;
        ExportWindows expected;
    } cases[] = {
        {"short in the middle",
         {{0, 1, kLeft}, {1, 1.01, kRight}, {1.01, 2, kRight}},
         {{0, 1.01, kLeft}, {1.01, 2, kRight}}},
        {"short at the start", {{0, 0.01, kLeft}, {0.01, 2, kRight}}, {{0, 2, kRight}}},
        {"only short", {{0, 0.02, kLeft}}, {}},
        {"nothing short", {{0, 1, kLeft}, {1, 2, kRight}}, {{0, 1, kLeft}, {1, 2, kRight}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foldShortWindows(c.given), c.expected);
    }
}

// The drawn face's skin: its share of the picture and its centre (fractions
// of the picture), found by colour.
struct Skin {
    double share = 0.0;
    double x = 0.0;
    double y = 0.0;
};

// Averages the positions of all pixels near the skin colour. Dividing by the picture's size makes
// the results independent of resolution, so one set of limits serves whole frames and single
// panels.
Skin skinOf(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    Skin skin;
    double count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by up to 29, since lossy video encoding shifts the drawn
            // colour a little.
            if (std::abs(c.red() - 225) < 30 && std::abs(c.green() - 180) < 30 &&
                std::abs(c.blue() - 150) < 30) {
                ++count;
                skin.x += x;
                skin.y += y;
            }
        }
    }
    // Without a match everything stays 0, which avoids dividing by zero and fails the callers'
    // checks on the share.
    if (count == 0) return skin;
    skin.share = count / (double(image.width()) * image.height());
    skin.x /= count * image.width();
    skin.y /= count * image.height();
    return skin;
}

// Keeps frames for viewing by eye, only when the environment variable names a folder. The outcome
// of saving does not affect the test.
void saveShot(const QImage& image, const QString& name) {
    if (!qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES")) return;
    image.save(QDir(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES")).filePath(name));
}

// The main road of reframing: the scene analysis frames a face gliding slowly
// across a wide picture in one shot, centred where the face spends the clip,
// and the 9:16 render shows it there.
TEST(ReframeRender, VerticalRenderFramesAGlidingFace) {
    // Holds the source and the render, and deletes both when the test ends.
    QTemporaryDir dir;
    const QString source = treatments::testscenes::movingFaceVideo(dir.path(), 6.0);
    ASSERT_FALSE(source.isEmpty());
    treatments::TimelineReframeService::AnalysisRequest analysis;
    analysis.videoPath = source;
    analysis.startTime = 0.5;
    analysis.endTime = 5.5;
    analysis.targetWidth = 9;
    analysis.targetHeight = 16;
    // The 16.0 matters: in whole numbers 16 / 9 would be 1.
    analysis.sourceAspect = 16.0 / 9;
    core::ClipReframeData framing;
    framing.sceneAwareEnabled = true;
    framing.timelineSegments = treatments::TimelineReframeService::shared().analyze(analysis);
    // Stops the test on an empty result, because front() below needs a segment.
    ASSERT_GE(framing.timelineSegments.size(), 1u);
    framing.primaryCrop = framing.timelineSegments.front().crop;

    ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.5;
    request.endTime = 5.5;
    request.outputPath = dir.filePath("vertical.mp4");
    // A small output keeps the export quick; 360 on the short edge gives 360 by 640 at 9:16.
    request.settings.maxOutputShortEdge = 360;
    applyReframing(request, framing);
    exportClip(request);
    // The clip runs from 0.5 to 5.5, so 5 seconds; the tolerance leaves room for whole frames and
    // sound packets at the ends.
    EXPECT_NEAR(fx::probeDuration(request.outputPath), 5.0, 0.15);
    EXPECT_EQ(fx::probeVideoSize(request.outputPath), (std::pair<int, int>{360, 640}));

    // Around the middle of the clip the face passes through the crop.
    std::vector<Skin> seen;
    // Times in the output count from the clip's start, so 2.0 here is 2.5 in the source.
    for (double t : {2.0, 2.5, 3.0}) {
        SCOPED_TRACE(t);
        const QImage frame = fx::grabFrame(request.outputPath, t);
        ASSERT_FALSE(frame.isNull());
        saveShot(frame, QStringLiteral("reframe_%1.png").arg(t));
        seen.push_back(skinOf(frame));
        EXPECT_GT(seen.back().x, 0.2);
        EXPECT_LT(seen.back().x, 0.8);
    }
    // The shares are judged against the largest one, not a fixed size. A face partly outside the
    // crop in one frame would fall below half of it and fail.
    double most = 0;
    for (const Skin& s : seen) most = std::max(most, s.share);
    EXPECT_GT(most, 0.1);
    for (const Skin& s : seen) EXPECT_GT(s.share, 0.5 * most);
}

// Runs the whole path once for each two-speaker layout: detect the crops, plan, export, then check
// both halves of one frame.
TEST(ReframeRender, TwoSpeakerRenderShowsBothPanels) {
    QTemporaryDir dir;
    const QString source = treatments::testscenes::twoFacesVideo(dir.path(), 3.0);
    ASSERT_FALSE(source.isEmpty());
    for (const auto mode : {ReframeLayoutMode::sideBySide, ReframeLayoutMode::stackedInterview}) {
        const bool sideBySide = mode == ReframeLayoutMode::sideBySide;
        // Failure messages show 1 for side by side and 0 for stacked.
        SCOPED_TRACE(sideBySide);
        // Panels of 9 by 16 side by side, 9 by 8 stacked.
        const auto crops = treatments::ReframingService::shared().detectSpeakerCrops(
            source, 0, 3, 9, sideBySide ? 16 : 8);
        core::ClipReframeData framing;
        framing.layoutMode = mode;
        framing.speakerA = crops.speakerA;
        framing.speakerB = crops.speakerB;
        ClipRenderRequest request;
        request.sourcePath = source;
        request.startTime = 0;
        request.endTime = 3;
        // Separate names keep the second export from meeting the first one's file.
        request.outputPath = dir.filePath(sideBySide ? "side.mp4" : "stacked.mp4");
        request.settings.maxOutputShortEdge = 360;
        applyReframing(request, framing);
        exportClip(request);
        const QImage frame = fx::grabFrame(request.outputPath, 1.5);
        ASSERT_FALSE(frame.isNull());
        saveShot(frame, sideBySide ? "two_speakers_side.png" : "two_speakers_stacked.png");
        // The panels are the two halves of the frame, cut by width or by height to match the
        // layout.
        const QRect first = sideBySide ? QRect(0, 0, frame.width() / 2, frame.height())
                                       : QRect(0, 0, frame.width(), frame.height() / 2);
        const QRect second = sideBySide
                                 ? QRect(frame.width() / 2, 0, frame.width() / 2, frame.height())
                                 : QRect(0, frame.height() / 2, frame.width(), frame.height() / 2);
        // Each panel shows its speaker's face near its middle (the stacked
        // panels' wide crops meet the frame's edges, so their faces sit a
        // little towards the outside).
        for (const QRect& panel : {first, second}) {
            // One offset of each panel is 0, so the sum is 0 for the first panel and positive for
            // the second, which tells them apart in a failure.
            SCOPED_TRACE(panel.x() + panel.y());
            // Only the panel is measured, so 0.5 means the middle of the panel and not of the
            // frame.
            const Skin skin = skinOf(frame.copy(panel));
            EXPECT_GT(skin.share, sideBySide ? 0.15 : 0.03);
            EXPECT_NEAR(skin.x, 0.5, sideBySide ? 0.1 : 0.15);
            EXPECT_NEAR(skin.y, 0.5, 0.15);
        }
    }
}

}  // namespace
}  // namespace vantorel::render
