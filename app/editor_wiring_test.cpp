/*
 * Drives the editor wiring end to end, with a real grid, a real editor window and a database file
 * on disk. Each test builds a one-clip project in the shared store, opens the editor through the
 * grid's edit handler or openClipEditor, acts on it as a user would, then checks the grid, the
 * store or the error banner. The store and the error handler are shared by all the tests, so each
 * one closes the store at its end and banner checks allow for what was there before. Much of the
 * work finishes on later turns of the event loop, so results are waited for with qWaitFor before
 * they are read.
 */
#include "app/editor_wiring.h"

#include "app/export_wiring.h"
#include "app/grid_overlay.h"
#include "app/transcript_wiring.h"

#include "clips/clip_card.h"
#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "core/database_service.h"
#include "editor/views/clip_editor_window.h"
#include "export/views/export_sheet.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "testing/widget_lookup.h"
#include "transcript/word_trim_transcript_view.h"
#include "ui/app_error_handler.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel::app {
namespace {

// A project over a short generated video in the shared store, with one clip
// of its first 2.5 seconds.
struct OneClipProject {
    // Holds both the video and the database file, and deletes them when the struct is destroyed.
    // The tests close the shared store before that happens.
    QTemporaryDir dir;
    core::Project project;
    core::Clip clip;

    // The store has to be open before the saves, and the project is saved before the clip that
    // refers to it by projectId.
    OneClipProject(const QString& projectTitle, const QString& clipTitle) {
        const QString video =
            vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")));
        // A constructor can't use the ASSERT_ macros, which return from the function, so a failed
        // video is recorded here and the set-up carries on.
        EXPECT_FALSE(video.isEmpty());
        core::DatabaseService::shared().open(dir.filePath(QStringLiteral("vantorel.db")));
        project = core::Project::create(projectTitle, video, 3.0);
        core::DatabaseService::shared().saveProject(project);
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = clipTitle;
        clip.viralityScore = 42;
        clip.startTime = 0.0;
        clip.endTime = 2.5;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        // The stored clip and the member share one id, which lets a test fetch the stored clip by
        // it or compare it with the editor's.
        core::DatabaseService::shared().saveClip(clip);
    }
};

// The grid's Edit opens the editor on that clip; a saved edit shows in the
// grid once the editor has closed.
TEST(EditorWiring, EditOpensTheEditorAndClosingReloadsTheGrid) {
    OneClipProject world(QStringLiteral("Wiring"), QStringLiteral("First Take"));
    auto& store = core::DatabaseService::shared();
    const core::Project& project = world.project;
    const core::Clip& clip = world.clip;

    clips::ClipGridActions actions;
    wireClipEditor(actions);
    wireExport(actions);
    addTranscriptTools(actions);
    ASSERT_TRUE(actions.onEditClip);
    // Copied out before actions is moved into the grid, since a moved-from handler can't be relied
    // on to be callable.
    const auto edit = actions.onEditClip;
    clips::ClipGridView grid(project, std::move(actions), {});
    grid.show();
    grid.viewModel().reloadClips();
    // Calling front() on an empty list is undefined, so the clips must have arrived first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.viewModel().clips().empty(); }));

    edit(grid, grid.viewModel().clips().front());
    // QPointer turns null when the window is deleted, which is how the test later sees that the
    // editor has closed.
    QPointer<editor::ClipEditorWindow> editor =
        vantorel::testing::findVisible<editor::ClipEditorWindow>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().clip().id, clip.id);
    EXPECT_NE(qobject_cast<transcript::WordTrimTranscriptView*>(editor->wordTrimColumn()), nullptr);
    editor->selectTab(editor::EditorTab::trim);
    editor->resize(1280, 760);
    vantorel::testing::processPendingEvents();
    editor->grab().save(vantorel::testing::picturePath(QStringLiteral("editor-with-words.png")));

    // Export opens the export sheet over the editor on the next turn, on the
    // editor's state; the edit is not stored by it.
    editor->model().setTitle(QStringLiteral("Exported Take"));
    editor->exportButton()->click();
    // Checked straight after the click, before the event loop runs again: the sheet must not exist
    // yet. The wait below then lets it open and leaves it in `sheet`.
    EXPECT_EQ(editor->findChild<exporting::views::ExportSheet*>(), nullptr);
    exporting::views::ExportSheet* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = editor->findChild<exporting::views::ExportSheet*>()) != nullptr; }));
    EXPECT_EQ(sheet->header()->text(), exporting::views::ExportSheet::headerText(1));
    // The sheet's title comes from the model through editorExportSnapshot, so it reads "Exported
    // Take" while the store still has "First Take".
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Exported Take"));
    EXPECT_EQ(store.fetchClip(clip.id)->title, QStringLiteral("First Take"));
    EXPECT_TRUE(editor->model().hasUnsavedChanges());
    sheet->close();

    editor->model().setTitle(QStringLiteral("Second Take"));
    editor->requestClose();
    // With an edit pending, requestClose() puts up this dialog instead of closing. Its buttons are
    // found by object name, not by their text.
    ASSERT_NE(editor->unsavedChangesDialog(), nullptr);
    editor->unsavedChangesDialog()->findChild<QAbstractButton*>(QStringLiteral("save"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    // Waited for separately from the window's deletion, and the clips are read afresh on each try
    // because the reload replaces them.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& shown = grid.viewModel().clips();
        return !shown.empty() && shown.front().title == QStringLiteral("Second Take");
    }));
    store.close();
}

// Every road into the editor ("Open & Post" on a reminder among them) stops
// a card playing inline first: the editor plays the clip itself.
TEST(EditorWiring, OpeningTheEditorStopsACardPlayingInline) {
    OneClipProject world(QStringLiteral("Reminder"), QStringLiteral("Planned Post"));
    // No edit handler is needed here, as the test calls openClipEditor directly.
    clips::ClipGridView grid(world.project, clips::ClipGridActions{}, {});
    grid.resize(1000, 700);
    grid.show();
    grid.viewModel().reloadClips();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.cards().isEmpty(); }));
    clips::ClipCard* card = grid.cards().front();
    grid.beginInlinePlayback(world.clip.id);
    // Proves the card really is playing; without this the checks after opening would pass even if
    // nothing had been stopped.
    ASSERT_EQ(grid.playingClipID(), world.clip.id);
    ASSERT_TRUE(card->isInlinePlaying());

    QPointer<editor::ClipEditorWindow> editor =
        openClipEditor(grid, world.clip, editor::EditorTab::social);
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(editor->activeTab(), editor::EditorTab::social);
    EXPECT_FALSE(grid.playingClipID().has_value());
    EXPECT_FALSE(card->isInlinePlaying());
    editor->requestClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    core::DatabaseService::shared().close();
}

// A save that fails is said in the open editor, beside its "Unsaved
// changes", not on the window behind it. A clip whose project is deleted
// while its editor is open closes the editor without saving or asking, and
// the window behind says why.
TEST(EditorWiring, FailedSavesShowInTheEditorAndADeletedClipClosesIt) {
    OneClipProject world(QStringLiteral("Doomed"), QStringLiteral("Short Take"));
    auto& store = core::DatabaseService::shared();
    const core::Project& project = world.project;
    const core::Clip& clip = world.clip;

    clips::ClipGridActions actions;
    wireClipEditor(actions);
    const auto edit = actions.onEditClip;
    clips::ClipGridView grid(project, std::move(actions), {});
    grid.show();
    grid.viewModel().reloadClips();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.viewModel().clips().empty(); }));
    edit(grid, grid.viewModel().clips().front());
    QPointer<editor::ClipEditorWindow> editor =
        vantorel::testing::findVisible<editor::ClipEditorWindow>();
    ASSERT_NE(editor, nullptr);
    auto& errors = ui::AppErrorHandler::shared();
    // Kept for comparison, because an earlier test may have left a banner in the shared handler.
    const std::optional<QString> bannerBefore = errors.bannerMessage();

    editor->model().setTitle(QStringLiteral("Kept Take"));
    // With the store closed the save has nowhere to go, which forces the failure.
    store.close();
    EXPECT_FALSE(editor->model().saveNow());
    ASSERT_TRUE(editor->model().saveFailure());
    EXPECT_TRUE(editor->saveFailureLabel()->isVisible());
    EXPECT_EQ(editor->saveFailureLabel()->text(), *editor->model().saveFailure());
    EXPECT_TRUE(editor->saveFailureLabel()->text().startsWith(
        QStringLiteral("Couldn’t save your changes to “Kept Take”")));
    EXPECT_EQ(editor->saveStateLabel()->text(), QStringLiteral("Unsaved changes"));
    vantorel::testing::processPendingEvents();  // a banner is shown on the next turn
    // The handler given to the editor's services drops a message equal to the model's
    // saveFailure() while the editor is open and not closing, so the banner must be as it was.
    EXPECT_EQ(errors.bannerMessage(), bannerBefore);
    editor->grab().save(vantorel::testing::picturePath(QStringLiteral("editor-save-failed.png")));
    // Opening the same file again brings the stored clip back, so the retry succeeds and the
    // failure label goes away.
    store.open(world.dir.filePath(QStringLiteral("vantorel.db")));
    EXPECT_TRUE(editor->model().saveNow());
    EXPECT_FALSE(editor->saveFailureLabel()->isVisible());

    // Leaves an edit pending, so that closing without a question is a real test. The banner must
    // quote this title although it was never saved.
    editor->model().setTitle(QStringLiteral("Never Stored"));
    ASSERT_TRUE(store.deleteProject(project.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    EXPECT_EQ(errors.bannerMessage(),
              QStringLiteral("The clip “Never Stored” was deleted, so its editor closed without "
                             "saving."));
    EXPECT_EQ(vantorel::testing::findVisible<QMessageBox>(), nullptr);
    EXPECT_FALSE(store.fetchClip(clip.id));
    store.close();
}

// The editor opens over the grid, which is dimmed behind it and takes no
// input meanwhile. A click on the dimmed grid only asks the editor to close:
// with unsaved edits it asks first and stays; without, it closes.
TEST(EditorWiring, TheEditorOpensOverTheDimmedGridAndAClickThereAsksItToClose) {
    OneClipProject world(QStringLiteral("Layered"), QStringLiteral("Top Take"));
    clips::ClipGridActions actions;
    wireClipEditor(actions);
    const auto edit = actions.onEditClip;
    clips::ClipGridView grid(world.project, std::move(actions), {});
    grid.resize(1180, 760);
    grid.show();
    grid.viewModel().reloadClips();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.viewModel().clips().empty(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.activateWindow();
    // Keyboard focus is given only in an active window, so this comes before the setFocus() calls
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    // Eight pixels in from the left and bottom edges, outside the editor's card, so the same spot
    // can be compared bare and dimmed.
    const QPoint dimmed(8, grid.height() - 8);
    const QColor before = grid.grab().toImage().pixelColor(dimmed);

    struct Case {
        const char* name;
        bool edited;
        bool stays;  // the editor is still open after the click
    };
    // The edited pass ends in a discard, so the second pass opens a clip with no pending edits.
    for (const Case& c : {Case{"unsaved edits", true, true}, Case{"no edits", false, false}}) {
        SCOPED_TRACE(c.name);
        // Gives the focus a known place to return to: opening the editor takes it away, and the
        // end of the pass expects it back here.
        grid.searchField()->setFocus();
        edit(grid, grid.viewModel().clips().front());
        auto* overlay = grid.findChild<GridOverlay*>(QStringLiteral("clipEditorOverlay"));
        ASSERT_NE(overlay, nullptr);
        QPointer<editor::ClipEditorWindow> editor =
            qobject_cast<editor::ClipEditorWindow*>(overlay->content());
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->isWindow());
        EXPECT_EQ(editor->window(), grid.window());
        // The brightness is measured below only once the overlay is fully shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->shown() >= 1.0; }));
        EXPECT_EQ(overlay->cardGeometry(),
                  grid.rect().adjusted(GridOverlay::kInset, GridOverlay::kInset,
                                       -GridOverlay::kInset, -GridOverlay::kInset));
        EXPECT_FALSE(grid.searchField()->isEnabled()) << "the grid takes no input under it";
        const QImage shot = grid.grab().toImage();
        // For example, a bare lightness of 240 must fall below 144.
        EXPECT_LT(shot.pixelColor(dimmed).lightness(), before.lightness() * 0.6);
        if (c.edited)
            shot.save(vantorel::testing::picturePath(QStringLiteral("editor-over-grid.png")));

        // The layer follows the grid's size.
        grid.resize(1100, 720);
        // The inset is taken from both sides, 28 + 28 = 56, so the card becomes 1044 by 664.
        EXPECT_EQ(overlay->cardGeometry().size(), QSize(1100 - 56, 720 - 56));

        if (c.edited) editor->model().setTitle(QStringLiteral("Changed Take"));
        // The point (8, 8) lies in the 28-pixel margin around the card, so the click lands on the
        // dimmed area and not on the editor.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(8, 8));
        if (c.stays) {
            ASSERT_NE(editor, nullptr);
            ASSERT_NE(editor->unsavedChangesDialog(), nullptr);
            // The overlay is dismissed from the editor's onDismiss, which must not have run while
            // the question is open.
            EXPECT_FALSE(overlay->isDismissing());
            editor->unsavedChangesDialog()
                ->findChild<QAbstractButton*>(QStringLiteral("discard"))
                ->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
        // The next pass looks the overlay up by the same object name, so the old one must be gone
        // first.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return grid.findChild<GridOverlay*>(QStringLiteral("clipEditorOverlay")) == nullptr;
        }));
        EXPECT_TRUE(grid.searchField()->isEnabled());
        EXPECT_EQ(grid.window()->focusWidget(), grid.searchField()) << "the keyboard is back";
        // Back to the starting size, since `dimmed` and `before` were taken at it; at a height of
        // 720 the point at y = 752 would fall outside the picture.
        grid.resize(1180, 760);
    }
    core::DatabaseService::shared().close();
}

}  // namespace
}  // namespace vantorel::app
