#include "editor/editor_colour_model.h"
#include "editor/clip_editor_test_support.h"
#include "testing/media_fixtures.h"
#include "treatments/auto_grade_service.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel::editor {
namespace {

using testsupport::EditorWorld;

// A colour change is an edit the preview hears of; reset goes back to none.
TEST(EditorColourModel, AdjustmentsAreEditsAndResetClearsThem) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.servicesWithPlayer());
    QSignalSpy changed(&model, &ClipEditorViewModel::adjustmentsChanged);
    treatments::VideoAdjustments warm;
    warm.midtonesWarmth = 30;
    model.colour().setColorAdjustments(warm);
    EXPECT_EQ(model.colorAdjustments(), warm);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.hasUnsavedChanges());
    ASSERT_TRUE(model.saveNow());
    EXPECT_EQ(treatments::VideoAdjustments::fromJSON(
                  world.stored(world.clips.front().id).colorAdjustmentsJSON),
              warm);
    model.colour().resetColorAdjustments();
    EXPECT_TRUE(model.colorAdjustments().isDefault());
    EXPECT_TRUE(model.hasUnsavedChanges());
}

// The automatic grade runs beside the GUI thread, one at a time, and ends in
// the service's own grade of the clip (an edit) or in a reason it gave none:
// too short a range, or a source with no frames to sample.
TEST(EditorColourModel, AutoGradeGradesTheClipOrSaysWhyNot) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    using Scope = treatments::AutoGradeService::Scope;
    const core::Clip clip = world.clips.front();
    core::Clip blink = clip;
    blink.endTime = blink.startTime + 0.04;
    core::Project unreadable = world.project;
    unreadable.sourceVideoURL = world.dir.filePath("missing.mp4");
    unreadable.cfrMasterURL.reset();
    const struct {
        const char* name;
        const core::Clip& clip;
        const core::Project& project;
        Scope scope;
        std::optional<QString> error;
    } cases[] = {
        {"the whole grade", clip, world.project, Scope::all, std::nullopt},
        {"light only", clip, world.project, Scope::light, std::nullopt},
        {"too short a range", blink, world.project, Scope::all,
         QStringLiteral("Clip range is too short to analyze.")},
        {"no frames to sample", clip, unreadable, Scope::all,
         QStringLiteral("Couldn’t sample frames from this clip.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipEditorViewModel model(c.clip, c.project, world.servicesWithPlayer());
        EditorColourModel& colour = model.colour();
        QSignalSpy analysis(&model, &ClipEditorViewModel::analysisChanged);
        colour.autoGrade(c.scope);
        EXPECT_TRUE(colour.isAutoGrading());
        colour.autoGrade(c.scope);  // refused while the first runs
        EXPECT_EQ(analysis.count(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !colour.isAutoGrading(); }, 30000));
        EXPECT_EQ(analysis.count(), 2);
        EXPECT_EQ(colour.autoGradeError(), c.error);
        if (c.error) {
            EXPECT_TRUE(model.colorAdjustments().isDefault());
            EXPECT_FALSE(model.hasUnsavedChanges());
            continue;
        }
        const auto graded = treatments::AutoGradeService::autoGrade(
            c.project.playbackSourcePath(), c.scope, {}, c.clip.startTime, c.clip.endTime, {});
        EXPECT_EQ(model.colorAdjustments(), graded);
        EXPECT_TRUE(model.hasUnsavedChanges());
    }
}

// Without an editor: the colour model grades the media and range it is given,
// and asks for the edit and the copy to the other clips; a range too short to
// sample is refused with its reason.
TEST(EditorColourModel, GradesAClipGivenAsPlainValues) {
    QTemporaryDir dir;
    const QString video = vantorel::testing::makeVideo(dir.filePath("clip.mp4"));
    ASSERT_FALSE(video.isEmpty());
    TrimRange range{0.5, 2.5};
    int edits = 0;
    std::vector<std::optional<QString>> copies;
    ColourDraft d;
    d.mediaPath = [&] { return video; };
    d.range = [&] { return range; };
    d.backgroundToken = [] { return core::CancellationToken(); };
    d.markEdited = [&] { ++edits; };
    d.copyToOtherClips = [&](const std::optional<QString>& text) {
        copies.push_back(text);
        return ApplyToAllResult{3, 0, {}};
    };
    EditorColourModel colour(d);
    QSignalSpy changed(&colour, &EditorColourModel::adjustmentsChanged);
    using Scope = treatments::AutoGradeService::Scope;

    colour.autoGrade(Scope::all);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !colour.isAutoGrading(); }, 30000));
    EXPECT_FALSE(colour.autoGradeError());
    EXPECT_EQ(colour.colorAdjustments(), treatments::AutoGradeService::autoGrade(
                                             video, Scope::all, {}, range.start, range.end, {}));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(changed.count(), 1);

    EXPECT_EQ(colour.applyColorAdjustmentsToAllClips().written, 3);
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_EQ(copies.front(), colour.colorAdjustments().toJSONText());

    range.end = range.start + 0.04;
    colour.resetColorAdjustments();
    colour.autoGrade(Scope::all);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !colour.isAutoGrading(); }, 30000));
    EXPECT_EQ(colour.autoGradeError(), QStringLiteral("Clip range is too short to analyze."));
    EXPECT_TRUE(colour.colorAdjustments().isDefault());
    EXPECT_EQ(edits, 2) << "the reset only";
}

}  // namespace
}  // namespace vantorel::editor
