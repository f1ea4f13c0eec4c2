#include "app/editor_wiring.h"

#include "app/export_wiring.h"
#include "app/transcript_wiring.h"

#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "core/database_service.h"
#include "editor/views/clip_editor_window.h"
#include "export/views/export_sheet.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "testing/widget_lookup.h"
#include "transcript/word_trim_transcript_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel::app {
namespace {

// The grid's Edit opens the editor on that clip; a saved edit shows in the
// grid once the editor has closed.
TEST(EditorWiring, EditOpensTheEditorAndClosingReloadsTheGrid) {
    QTemporaryDir dir;
    const QString video = vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")));
    ASSERT_FALSE(video.isEmpty());
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath(QStringLiteral("vantorel.db")));
    const core::Project project = core::Project::create(QStringLiteral("Wiring"), video, 3.0);
    store.saveProject(project);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("First Take");
    clip.viralityScore = 42;
    clip.startTime = 0.0;
    clip.endTime = 2.5;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    store.saveClip(clip);

    clips::ClipGridActions actions;
    wireClipEditor(actions);
    wireExport(actions);
    addTranscriptTools(actions);
    ASSERT_TRUE(actions.onEditClip);
    const auto edit = actions.onEditClip;
    clips::ClipGridView grid(project, std::move(actions), {});
    grid.show();
    grid.viewModel().reloadClips();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.viewModel().clips().empty(); }));

    edit(grid, grid.viewModel().clips().front());
    QPointer<editor::ClipEditorWindow> editor =
        vantorel::testing::findVisible<editor::ClipEditorWindow>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().clip().id, clip.id);
    EXPECT_NE(qobject_cast<transcript::WordTrimTranscriptView*>(editor->wordTrimColumn()), nullptr);
    editor->selectTab(editor::EditorTab::trim);
    editor->resize(1280, 760);
    vantorel::testing::processPendingEvents();
    editor->grab().save(QDir::temp().filePath(QStringLiteral("editor-with-words.png")));

    // Export stores the edit, then opens the export sheet over the editor for it.
    editor->model().setTitle(QStringLiteral("Exported Take"));
    editor->exportButton()->click();
    exporting::views::ExportSheet* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = editor->findChild<exporting::views::ExportSheet*>()) != nullptr; }));
    EXPECT_EQ(sheet->header()->text(), exporting::views::ExportSheet::headerText(1));
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Exported Take"));
    EXPECT_EQ(store.fetchClip(clip.id)->title, QStringLiteral("Exported Take"));
    sheet->close();

    editor->model().setTitle(QStringLiteral("Second Take"));
    editor->requestClose();
    ASSERT_NE(editor->unsavedChangesDialog(), nullptr);
    editor->unsavedChangesDialog()->findChild<QAbstractButton*>(QStringLiteral("save"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& shown = grid.viewModel().clips();
        return !shown.empty() && shown.front().title == QStringLiteral("Second Take");
    }));
    store.close();
}

}  // namespace
}  // namespace vantorel::app
