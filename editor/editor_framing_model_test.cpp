#include "editor/editor_framing_model.h"
#include "editor/clip_editor_test_support.h"
#include "editor/reframe_outcome_text.h"
#include "render/reframe_render_plan.h"
#include "treatments/reframe_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace vantorel::editor {
namespace {

using testsupport::EditorWorld;
using testsupport::FakePlayer;
using testsupport::servicesFor;
using testsupport::VideoWorld;
using testsupport::waitForAutosave;

// Moving a speaker panel's crop places it inside the frame without counting
// as an edit (the pan that moves it marks one when it ends); a nudge is an
// edit of its own. Neither changes the crop's size.
TEST(EditorFramingModel, SpeakerCropMovesStayInsideAndOnlyNudgesAreEdits) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    core::ClipReframeData framing;
    framing.layoutMode = core::ReframeLayoutMode::sideBySide;
    clip.cropRectJSON = framing.toJsonText();
    ClipEditorViewModel model(clip, world.project, world.services(60000));
    EditorFramingModel& f = model.framing();
    f.setSelectedSpeakerLayer(SpeakerLayer::b);
    const core::CropRect start = f.speakerCropRect(SpeakerLayer::b);
    const struct {
        const char* name;
        double x, y;
        double wantX, wantY;
    } moves[] = {
        {"inside", 0.2, 0.0, 0.2, 0.0},
        {"past the right edge", 5.0, 0.0, 1.0 - start.width, 0.0},
        {"past the left edge", -1.0, -1.0, 0.0, 0.0},
        {"not a number", std::nan(""), 0.0, 0.0, 0.0},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        f.moveSelectedSpeakerCrop(m.x, m.y);
        const core::CropRect& now = f.speakerCropRect(SpeakerLayer::b);
        EXPECT_NEAR(now.x, m.wantX, 1e-9);
        EXPECT_NEAR(now.y, m.wantY, 1e-9);
        EXPECT_DOUBLE_EQ(now.width, start.width);
        EXPECT_DOUBLE_EQ(now.height, start.height);
        EXPECT_FALSE(model.hasUnsavedChanges());
        EXPECT_FALSE(model.isAutoSavePending());
    }
    f.nudgeSelectedSpeakerCrop(0.01, 0.0);
    EXPECT_NEAR(f.speakerCropRect(SpeakerLayer::b).x, 0.01, 1e-9);
    EXPECT_TRUE(model.hasUnsavedChanges());
}

// A clip framed per shot: a left shot from 10 to 13 s and a right one to 20 s.
core::Clip twoShotClip(core::Clip clip) {
    clip.startTime = 10;
    clip.endTime = 20;
    const core::CropRect left{0.05, 0, 0.421875, 1};
    const core::CropRect right{0.5, 0, 0.421875, 1};
    core::ClipReframeData framing;
    framing.primaryCrop = left;
    framing.sceneAwareEnabled = true;
    framing.timelineSegments = {
        {QUuid::createUuid(), 10, 13, left, left, false, core::ReframeSegmentTrigger::clipStart,
         core::ReframeTransitionStyle::hard},
        {QUuid::createUuid(), 13, 20, right, right, false, core::ReframeSegmentTrigger::hardCut,
         core::ReframeTransitionStyle::hard}};
    clip.cropRectJSON = framing.toJsonText();
    return clip;
}

// With per-shot framing the crop follows the shot under the playhead without
// counting as an edit; locking a shot does.
TEST(EditorFramingModel, ShotFramingFollowsThePlayhead) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = twoShotClip(world.clips.front());
    const core::CropRect left{0.05, 0, 0.421875, 1};
    const core::CropRect right{0.5, 0, 0.421875, 1};
    auto services = world.services(60000);
    services.player = std::make_shared<FakePlayer>();
    ClipEditorViewModel model(clip, world.project, services);
    model.playback().seek(11);
    EXPECT_EQ(model.framing().cropRect(), left);
    model.playback().seek(15);
    EXPECT_EQ(model.framing().cropRect(), right);
    EXPECT_FALSE(model.hasUnsavedChanges());
    model.framing().toggleCurrentShotLock();
    EXPECT_TRUE(model.framing().timelineSegments().back().isLocked);
    EXPECT_FALSE(model.framing().timelineSegments().front().isLocked);
    EXPECT_TRUE(model.hasUnsavedChanges());
    model.framing().setSceneAwareFraming(false);
    EXPECT_EQ(model.framing().cropRect(), left);
    EXPECT_FALSE(
        core::ClipReframeData::fromJSON(model.buildEditedClip().cropRectJSON).sceneAwareEnabled);
}

// A drag of the crop window moves the crop as it goes but records nothing,
// and the playhead does not take the window from under the pointer; its end
// stores the crop once, in the shot under the playhead.
TEST(EditorFramingModel, ACropDragIsOneEditAtItsEnd) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = twoShotClip(world.clips.front());
    const core::CropRect left{0.05, 0, 0.421875, 1};
    const core::CropRect dragged{0.3, 0, 0.421875, 1};
    auto services = world.services(60000);
    services.player = std::make_shared<FakePlayer>();
    ClipEditorViewModel model(clip, world.project, services);
    model.playback().seek(11);
    QSignalSpy saveStates(&model, &ClipEditorViewModel::saveStateChanged);

    model.framing().beginCropEditing();
    EXPECT_TRUE(model.framing().isUserEditingCrop());
    for (const double x : {0.1, 0.2, 0.3}) model.framing().setCropRect({x, 0, 0.421875, 1});
    model.playback().seek(12);  // still the first shot: the playhead leaves the window alone
    EXPECT_EQ(model.framing().cropRect(), dragged);
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_EQ(saveStates.count(), 0);
    EXPECT_EQ(model.framing().timelineSegments().front().crop, left) << "not stored mid-drag";

    model.framing().finishCropEditing();
    EXPECT_FALSE(model.framing().isUserEditingCrop());
    EXPECT_TRUE(model.hasUnsavedChanges());
    EXPECT_EQ(saveStates.count(), 1);
    EXPECT_EQ(model.framing().timelineSegments().front().crop, dragged);
    model.playback().seek(15);
    model.playback().seek(11);
    EXPECT_EQ(model.framing().cropRect(), dragged);

    // The clip's own window, used where no shot applies, stays as it was;
    // without per-shot framing a drag moves it.
    model.framing().setSceneAwareFraming(false);
    EXPECT_EQ(model.framing().cropRect(), left);
    const core::CropRect moved{0.4, 0, 0.421875, 1};
    model.framing().beginCropEditing();
    model.framing().setCropRect(moved);
    model.framing().finishCropEditing();
    const auto saved = core::ClipReframeData::fromJSON(model.buildEditedClip().cropRectJSON);
    EXPECT_EQ(saved.primaryCrop, moved);
    EXPECT_EQ(saved.timelineSegments.front().crop, dragged);
}

// With per-shot framing, a zoom or a moved window belongs to the shot under
// the playhead: it is still shown when the playhead comes back to that shot,
// it is what the saved clip and so the export frame there, and it does not
// lock the shot.
TEST(EditorFramingModel, ShotFramingEditsSurviveSeeksAndReachTheSavedClip) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = twoShotClip(world.clips.front());
    const core::CropRect right{0.5, 0, 0.421875, 1};
    const struct {
        const char* name;
        std::function<void(ClipEditorViewModel&)> edit;
        core::CropRect shown;
    } cases[] = {
        {"zoom 1.5",
         [](ClipEditorViewModel& m) { m.framing().setZoomLevel(1.5); },
         {0.1203125, 1.0 / 6.0, 0.28125, 2.0 / 3.0}},
        {"zoom 2 twice",
         [](ClipEditorViewModel& m) {
             m.framing().setZoomLevel(2);
             m.framing().setZoomLevel(2);
         },
         {0.15546875, 0.25, 0.2109375, 0.5}},
        {"window moved",
         [](ClipEditorViewModel& m) {
             m.framing().setCropRect({0.2, 0, 0.421875, 1});
         },
         {0.2, 0, 0.421875, 1}},
        {"window moved, then zoom 1.5",
         [](ClipEditorViewModel& m) {
             m.framing().setCropRect({0.2, 0, 0.421875, 1});
             m.framing().setZoomLevel(1.5);
         },
         {0.2703125, 1.0 / 6.0, 0.28125, 2.0 / 3.0}},
    };
    const auto near = [](const core::CropRect& a, const core::CropRect& b) {
        return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 &&
               std::abs(a.width - b.width) < 1e-9 && std::abs(a.height - b.height) < 1e-9;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto services = world.services(60000);
        services.player = std::make_shared<FakePlayer>();
        ClipEditorViewModel model(clip, world.project, services);
        model.playback().seek(11);
        c.edit(model);
        EXPECT_TRUE(near(model.framing().cropRect(), c.shown)) << model.framing().cropRect().width;
        model.playback().seek(15);
        EXPECT_TRUE(near(model.framing().cropRect(), right));
        model.playback().seek(11);
        EXPECT_TRUE(near(model.framing().cropRect(), c.shown)) << model.framing().cropRect().width;
        EXPECT_FALSE(model.framing().timelineSegments().front().isLocked);

        const auto saved = core::ClipReframeData::fromJSON(model.buildEditedClip().cropRectJSON);
        ASSERT_EQ(saved.timelineSegments.size(), 2u);
        EXPECT_TRUE(near(saved.timelineSegments.front().crop, c.shown));
        EXPECT_TRUE(near(saved.timelineSegments.back().crop, right));
        EXPECT_TRUE(near(saved.primaryCrop, c.shown));
        const auto windows = render::reframeWindows(saved, 10, 20);
        ASSERT_TRUE(windows.has_value());
        EXPECT_TRUE(near(windows->front().crop, c.shown));
    }
}

// Auto-Reframe with per-shot framing finds the shots again, keeping a
// locked shot's window; the clip's own window becomes the first shot's. Run
// again on what it just found, it changes nothing and says so.
TEST(EditorFramingModel, AutoReframeWithShotsAnalysesThemAgain) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    const core::CropRect locked{0.0, 0, 0.421875, 1};
    core::ClipReframeData framing;
    framing.primaryCrop = {0.3, 0, 0.421875, 1};
    framing.sceneAwareEnabled = true;
    framing.timelineSegments = {{QUuid::createUuid(), clip.startTime, clip.endTime, locked, locked,
                                 true, core::ReframeSegmentTrigger::clipStart,
                                 core::ReframeTransitionStyle::hard}};
    clip.cropRectJSON = framing.toJsonText();
    auto services = world.services(60000);
    services.player = std::make_shared<FakePlayer>();
    ClipEditorViewModel model(clip, world.project, services);
    ASSERT_FALSE(model.hasUnsavedChanges());

    model.framing().autoReframe();
    EXPECT_TRUE(model.framing().isReframing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isReframing(); }, 60000));
    EXPECT_TRUE(model.framing().isSceneAwareFraming());
    const auto shots = model.framing().timelineSegments();
    ASSERT_FALSE(shots.empty());
    const bool keptLock = std::any_of(
        shots.begin(), shots.end(), [&](const auto& s) { return s.isLocked && s.crop == locked; });
    EXPECT_TRUE(keptLock);
    EXPECT_EQ(model.framing().reframeMessage(), shotsFoundText(static_cast<int>(shots.size())));
    EXPECT_TRUE(model.hasUnsavedChanges());
    const auto saved = core::ClipReframeData::fromJSON(model.buildEditedClip().cropRectJSON);
    EXPECT_EQ(saved.timelineSegments, shots);
    model.framing().setSceneAwareFraming(false);
    EXPECT_EQ(model.framing().cropRect(), shots.front().crop);
    model.framing().setSceneAwareFraming(true);

    model.framing().autoReframe();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isReframing(); }, 60000));
    EXPECT_EQ(model.framing().timelineSegments(), shots);
    EXPECT_EQ(model.framing().reframeMessage(), EditorFramingModel::kFramingUnchangedMessage);
}

// Choosing a two-speaker layout finds the speakers, and so does moving to the
// other split layout (its panels have another shape); choosing the active
// layout again does not; a panel the user moves meanwhile stays where the
// user put it.
TEST(EditorFramingModel, TwoSpeakerLayoutFindsTheSpeakers) {
    VideoWorld world;
    ASSERT_TRUE(world.open(treatments::testscenes::twoFacesVideo(world.dir.path()), 0.0, 3.0));
    ClipEditorViewModel model(
        world.clip, world.project,
        servicesFor(core::DatabaseService::shared(), world.dir.filePath("work")));
    model.framing().setReframeLayoutMode(core::ReframeLayoutMode::sideBySide);
    EXPECT_TRUE(model.framing().isDetectingSpeakers());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isDetectingSpeakers(); }, 30000));
    const auto centre = [](const core::CropRect& c) { return c.x + c.width / 2; };
    EXPECT_NEAR(centre(model.framing().speakerCropRect(SpeakerLayer::a)), 0.25, 0.06);
    EXPECT_NEAR(centre(model.framing().speakerCropRect(SpeakerLayer::b)), 0.75, 0.06);
    EXPECT_TRUE(model.hasUnsavedChanges());

    model.framing().setReframeLayoutMode(core::ReframeLayoutMode::sideBySide);
    EXPECT_FALSE(model.framing().isDetectingSpeakers()) << "the same layout again";
    model.framing().setReframeLayoutMode(core::ReframeLayoutMode::stackedInterview);
    EXPECT_TRUE(model.framing().isDetectingSpeakers()) << "the other split layout";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isDetectingSpeakers(); }, 30000));
    const core::CropRect stacked = model.framing().speakerCropRect(SpeakerLayer::a);
    EXPECT_LE(stacked.x, 0.25);
    EXPECT_GE(stacked.x + stacked.width, 0.25);

    ClipEditorViewModel other(
        world.clip, world.project,
        servicesFor(core::DatabaseService::shared(), world.dir.filePath("work")));
    other.framing().setReframeLayoutMode(core::ReframeLayoutMode::sideBySide);
    other.framing().setSelectedSpeakerLayer(SpeakerLayer::a);
    other.framing().nudgeSelectedSpeakerCrop(-1.0, 0.0);  // to the left edge
    const core::CropRect placed = other.framing().speakerCropRect(SpeakerLayer::a);
    const core::CropRect untouched = other.framing().speakerCropRect(SpeakerLayer::b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.framing().isDetectingSpeakers(); }, 30000));
    EXPECT_EQ(other.framing().speakerCropRect(SpeakerLayer::a), placed);
    EXPECT_EQ(other.framing().speakerCropRect(SpeakerLayer::b), untouched);
}

}  // namespace
}  // namespace vantorel::editor
