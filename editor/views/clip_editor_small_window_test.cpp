#include "editor/clip_editor_test_support.h"
#include "editor/views/clip_editor_window.h"
#include "editor/views/preview_stage.h"
#include "editor/views/trim_range_bar.h"
#include "testing/analysed_talk.h"
#include "testing/event_loop.h"
#include "ui/motion.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel::editor {
namespace {

// The room the editor's card has over the grid in a maximised window on a
// 1024 × 640 screen: the window's 1010 × 600 less the card's inset of 28.
constexpr QSize kSmallEditor(954, 544);

// In the smallest editor the preview shrinks before anything overlaps it:
// the play row sits under the preview on every tab, and on the Trim tab the
// trim range bar under the play row.
TEST(ClipEditorSmallWindow, ThePlayRowStaysUnderThePreviewOnEveryTab) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    QWidget host;
    host.setFixedSize(kSmallEditor);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* window =
        new ClipEditorWindow(world.clips.front(), world.project, world.servicesWithPlayer(), &host);
    column->addWidget(window);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (EditorTab tab : kAllEditorTabs) {
        SCOPED_TRACE(editorTabTitle(tab).toStdString());
        window->selectTab(tab);
        ui::finishMotions(window);
        vantorel::testing::processPendingEvents();
        PreviewStage* stage = window->previewStage();
        const QRect card = stage->card()->geometry();
        const QRect play = stage->playButton()->geometry();
        EXPECT_LE(stage->geometry().bottom(), window->height() - 1) << "the preview column is cut";
        EXPECT_LT(card.bottom(), play.top()) << "the play row is over the preview";
        if (tab == EditorTab::trim) {
            const QRect range = stage->trimRangeBar()->geometry();
            EXPECT_LT(play.bottom(), range.top()) << "the range bar is over the play row";
            EXPECT_LE(range.bottom(), stage->height() - 1) << "the range bar is cut";
        }
    }
}

}  // namespace
}  // namespace vantorel::editor
