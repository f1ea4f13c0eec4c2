#include "editor/editor_trim_model.h"
#include "editor/clip_editor_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>

namespace vantorel::editor {
namespace {

using testsupport::EditorWorld;
using testsupport::FakePlayer;

// Trim steps go to the window's stack while it lives, else to the model's
// own; clamps keep half a second of clip inside the source.
TEST(EditorTrimModel, TrimStepsAndClamps) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.startTime = 10;
    clip.endTime = 20;
    auto player = std::make_shared<FakePlayer>();
    auto services = world.services(60000);
    services.player = player;
    ClipEditorViewModel model(clip, world.project, services);
    const double source = world.project.duration;
    ASSERT_GT(source, 30);
    {
        QUndoStack window;
        model.setWindowUndoStack(&window);
        model.trim().setTrimDuration(30);
        EXPECT_EQ((TrimRange{model.startTime(), model.endTime()}), (TrimRange{0, 30}));
        EXPECT_DOUBLE_EQ(player->position(), 0.0) << "Set Duration puts the playhead at the start";
        EXPECT_EQ(window.undoText(), QStringLiteral("Set Duration"));
        model.trim().setTrimDuration(0);
        EXPECT_EQ(window.count(), 1);
        window.undo();
        EXPECT_EQ((TrimRange{model.startTime(), model.endTime()}), (TrimRange{10, 20}));
    }
    model.trim().setInPoint(25);
    EXPECT_DOUBLE_EQ(model.startTime(), 19.5);
    model.trim().setOutPoint(source + 100);
    EXPECT_DOUBLE_EQ(model.endTime(), source);
    model.trim().nudgeOutPoint(-1000);
    EXPECT_DOUBLE_EQ(model.endTime(), 20.0);
    model.trim().setInPoint(std::nan(""));
    EXPECT_DOUBLE_EQ(model.startTime(), 19.5);
    QUndoStack* own = model.undoStack();
    EXPECT_EQ(own->count(), 3);
    EXPECT_EQ(own->undoText(), QStringLiteral("Nudge Out Point"));

    model.trim().resetTrim();
    EXPECT_EQ((TrimRange{model.startTime(), model.endTime()}), (TrimRange{10, 20}));
    model.trim().setWordTrimMode(WordTrimMode::setEnd);
    const TrimWordItem inside{QUuid::createUuid(), "inside", 15, 15.4, {}};
    model.trim().selectTrimWord(inside);
    EXPECT_DOUBLE_EQ(model.endTime(), 15.4);
    const TrimWordItem later{QUuid::createUuid(), "later", 22, 22.3, {}};
    model.trim().selectTrimWord(later);
    EXPECT_DOUBLE_EQ(model.endTime(), 22.3);
    EXPECT_DOUBLE_EQ(player->position(), 22.0) << "the playhead lands on the tapped word";
    EXPECT_EQ(own->undoText(), QStringLiteral("Expand Trim"));
    EXPECT_TRUE(model.hasUnsavedChanges());
}

// A drag on the trim bar moves the range live and ends as one "Trim Range"
// step on the editor's one stack (the window's while it lives): one undo
// puts the range back, one redo brings the drag's range again, and a drag
// that ends where it began leaves no step.
TEST(EditorTrimModel, LiveTrimIsOneStepOnTheOneStack) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.startTime = 10;
    clip.endTime = 20;
    const struct {
        const char* name;
        bool windowStack;
        TrimRange drag;
        bool moves;
    } cases[] = {
        {"out handle, own stack", false, {10, 23}, true},
        {"band, window stack", true, {12, 22}, true},
        {"back where it began", false, {10, 20}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipEditorViewModel model(clip, world.project, world.services(60000));
        QUndoStack window;
        if (c.windowStack) model.setWindowUndoStack(&window);
        QUndoStack* stack = model.undoStack();
        if (c.windowStack) {
            ASSERT_EQ(stack, &window);
        }
        model.trim().setTrimRangeLive(c.drag.start - 1, c.drag.end + 1);
        model.trim().setTrimRangeLive(c.drag.start, c.drag.end);
        EXPECT_EQ(stack->count(), 0) << "the drag is not a step until it ends";
        model.trim().finishTrimRangeLive({10, 20});
        EXPECT_EQ((TrimRange{model.startTime(), model.endTime()}), c.drag);
        if (!c.moves) {
            EXPECT_EQ(stack->count(), 0);
            continue;
        }
        ASSERT_EQ(stack->count(), 1);
        EXPECT_EQ(stack->undoText(), QStringLiteral("Trim Range"));
        stack->undo();
        EXPECT_EQ((TrimRange{model.startTime(), model.endTime()}), (TrimRange{10, 20}));
        EXPECT_FALSE(stack->canUndo());
        stack->redo();
        EXPECT_EQ((TrimRange{model.startTime(), model.endTime()}), c.drag);
    }
}

// Without an editor: the trim model keeps the range inside the source it is
// told of, pushes its steps on the stack it is given, and moves the preview
// to a tapped word; each finished change is told once, with where the
// playhead goes.
TEST(EditorTrimModel, TrimsARangeGivenAsPlainValues) {
    QUndoStack stack;
    double source = 30.0;
    std::vector<double> seeks;
    TrimDraft d;
    d.undoStack = [&] { return &stack; };
    d.sourceDuration = [&] { return source; };
    d.seek = [&](double time) { seeks.push_back(time); };
    EditorTrimModel trim(d);
    trim.load({10, 20});
    QSignalSpy finished(&trim, &EditorTrimModel::rangeFinished);

    trim.setOutPoint(100);
    EXPECT_EQ(trim.range(), (TrimRange{10, 30}));
    source = 25.0;  // read when used
    trim.nudgeOutPoint(10);
    EXPECT_EQ(trim.range(), (TrimRange{10, 25}));
    EXPECT_EQ(stack.count(), 2);
    stack.undo();
    EXPECT_EQ(trim.range(), (TrimRange{10, 30}));

    trim.expandTrimToWord({QUuid::createUuid(), "early", 5.0, 5.4, {}});
    EXPECT_EQ(trim.range(), (TrimRange{5.0, 25})) << "inside the source as it is now";
    EXPECT_EQ(seeks, std::vector<double>{5.0});
    EXPECT_EQ(stack.undoText(), QStringLiteral("Expand Trim"));
    EXPECT_EQ(trim.originalRange(), (TrimRange{10, 20}));
    EXPECT_EQ(finished.count(), 4);
}

}  // namespace
}  // namespace vantorel::editor
