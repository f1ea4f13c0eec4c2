// The whole road in the real main window: import a talk video, watch the
// analysis, land on the clip grid, mark a favourite, ask why a clip was
// chosen, and find the project in the hub from the grid's toolbar.

#include "app/app_state.h"
#include "app/content_view.h"
#include "app/content_view_model.h"
#include "app/main_window.h"
#include "app/menu_commands.h"
#include "app/shell_test_support.h"
#include "clips/clip_card.h"
#include "clips/clip_grid_test_support.h"
#include "clips/clip_grid_view.h"
#include "clips/virality_heatmap_view.h"
#include "clips/why_this_clip_card.h"
#include "core/database_service.h"
#include "import/batch_queue_view.h"
#include "import/import_view.h"
#include "projects/import_screen.h"
#include "projects/processing_view.h"
#include "projects/projects_hub_view.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "testing/widget_lookup.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantorel;

namespace {

// Six minutes, given afresh to each wait that uses it, not to the test as a whole. The wait for
// mid-run progress and the wait for the overlay to leave can therefore take up to twelve minutes
// together, though each ends as soon as its condition holds.
constexpr int kRunMs = 360000;

// The window with any sheet over it, as the user sees it.
QImage frame(QWidget* window) {
    // Grabbing a widget renders it and its children but no other top-level window, so an open
    // dialog would be missing without the loop below.
    QImage image = window->grab().toImage();
    QPainter p(&image);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only visible dialogs other than the window itself are painted in; menus, tooltips and
        // hidden sheets are passed over.
        if (w == window || !w->isVisible() || !qobject_cast<QDialog*>(w)) continue;
        const QPixmap sheet = w->grab();
        // Centred across, at a fixed 40 from the top: a sheet 700 wide over an image 1100 wide
        // starts at x = 200.
        p.drawPixmap((image.width() - sheet.width()) / 2, 40, sheet);
    }
    return image;
}

// The whole window, at the size it has now and at a larger desktop size.
void save(QWidget* window, const QString& stage) {
    vantorel::testing::processPendingEvents();  // pending layouts first
    frame(window).save(vantorel::testing::picturePath(QStringLiteral("e2e_%1.png").arg(stage)));
    // The size is put back at the end, so checks after a picture meet the window as it was before.
    // The window really does pass through the larger size, with events processed, so its contents
    // are laid out again on the way.
    const QSize before = window->size();
    window->resize(1440, 900);
    vantorel::testing::processPendingEvents();
    frame(window).save(
        vantorel::testing::picturePath(QStringLiteral("e2e_%1_1440.png").arg(stage)));
    window->resize(before);
    vantorel::testing::processPendingEvents();
}

// Sends the enter event straight to the widget without moving the real pointer. Delivery is
// synchronous, so the widget's handler has run on return. No leave event follows.
void hover(QWidget* widget) {
    const QPointF at(10, 10);
    QEnterEvent enter(at, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &enter);
}

// Runs the event loop until `done` holds or `ms` pass; false on time-out.
template <typename F>
bool eventually(F done, int ms = 5000) {
    // The condition is polled while events are processed, so it may run many times. Callers use
    // this to assign a pointer inside the condition and go on using it once the wait succeeds.
    return QTest::qWaitFor(done, ms);
}

// Looks the button up by object name at any depth under the card; null if there is none of that
// name.
QAbstractButton* cardButton(clips::ClipCard* card, const char* name) {
    return card->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

QPushButton* buttonWithText(QWidget* inside, const QString& text) {
    // The text must match exactly and hidden buttons are skipped. The first match wins; null means
    // none, so callers check before clicking.
    for (auto* b : inside->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Starts the analysis of the imported file: the project and its
// constant-frame-rate master are made off the interface thread first.
bool clickStart(importer::ImportView* view) {
    // The spy must exist before the click, as the signal may come during it. Its count is read
    // first because wait() answers only to a further emission, and would run out its 60 seconds
    // after one already recorded.
    QSignalSpy requested(view, &importer::ImportView::analysisRequested);
    QTest::mouseClick(view->startButton(), Qt::LeftButton);
    return !requested.isEmpty() || requested.wait(60000);
}

}  // namespace

TEST(ShellToGridEndToEnd, ImportAnalyseThenWorkOnTheGridAndFindTheProject) {
    // Declared before the window, hence destroyed after it: the window is gone before the store
    // closes and its folder is removed.
    app::testsupport::ShellWorld dir;
    ASSERT_TRUE(dir.isValid());
    auto& store = dir.store();

    auto window = std::make_unique<app::MainWindow>(
        app::LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    window->resize(1100, 820);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_NE(window->content(), nullptr);
    auto& root = window->content()->model();
    // Kept for the whole test; the last check compares the base widget with this same pointer.
    auto* screen = qobject_cast<projects::ImportScreen*>(window->content()->baseWidget());
    ASSERT_NE(screen, nullptr);

    // Import.
    const QString video = vantorel::testing::makeTalkVideo(
        dir.filePath(QStringLiteral("garden talk.mp4")), vantorel::testing::gardenTalkText());
    ASSERT_FALSE(video.isEmpty());
    QSignalSpy imported(&screen->importView()->viewModel(),
                        &importer::ImportViewModel::importFinished);
    screen->importView()->viewModel().importFile(video);
    ASSERT_TRUE(imported.wait(60000));
    ASSERT_TRUE(screen->importView()->startButton()->isEnabled());
    save(window.get(), QStringLiteral("import"));

    // Analysis, with a frame of the processing screen mid-run.
    ASSERT_TRUE(clickStart(screen->importView()));
    projects::ProcessingView* processing = screen->processingView();
    ASSERT_NE(processing, nullptr);
    ASSERT_NE(processing->viewModel(), nullptr);
    // Taken while the processing view is up, since the store and root checks below need the id
    // after the view has left.
    const QUuid projectId = processing->viewModel()->project().id;
    // The order of the two tests matters: once the screen has no processing view, the progress bar
    // is no longer touched. A run that ends before reaching 300 passes too, without a picture.
    ASSERT_TRUE(eventually(
        [&] { return !screen->processingView() || processing->progressBar()->value() >= 300; },
        kRunMs));
    if (screen->processingView()) save(window.get(), QStringLiteral("processing"));
    ASSERT_TRUE(eventually([&] { return !screen->processingView(); }, kRunMs));
    // A failed run also takes the overlay away, so its leaving alone does not prove success.
    ASSERT_FALSE(ui::AppErrorHandler::shared().isShowingError())
        << ui::AppErrorHandler::shared().alertMessage().toStdString();

    // The grid of the new project: one card per stored clip and the heat map.
    ASSERT_TRUE(root.showsClipGrid());
    ASSERT_EQ(root.selectedProject()->id, projectId);
    clips::ClipGridView* grid = nullptr;
    ASSERT_TRUE(eventually(
        [&] {
            return (grid = qobject_cast<clips::ClipGridView*>(window->content()->baseWidget()));
        },
        5000));
    ASSERT_TRUE(grid->isVisible());
    const auto clips = store.fetchClips(projectId);
    ASSERT_FALSE(clips.empty());
    // With equal counts, finding every stored id among the cards rules out duplicates: three clips
    // on three cards, one shown twice, would leave an id missing.
    ASSERT_TRUE(eventually([&] { return grid->cards().size() == qsizetype(clips.size()); }));
    QSet<QUuid> shown;
    for (auto* card : grid->cards()) shown.insert(card->clip().id);
    for (const auto& clip : clips) EXPECT_TRUE(shown.contains(clip.id)) << clip.title.toStdString();
    EXPECT_TRUE(grid->isShowingHeatmap());
    ASSERT_NE(grid->heatmap(), nullptr);
    EXPECT_TRUE(grid->heatmap()->isVisible());
    save(window.get(), QStringLiteral("grid"));
    QTest::mouseClick(grid->listButton(), Qt::LeftButton);
    // The list is the same cards in one column.
    ASSERT_TRUE(eventually([&] {
        // Collects the distinct left edges: cards at x 16, 380 and 744 give three entries, cards
        // all at 16 give one. The count is checked too, so a half-filled list does not pass.
        QSet<int> columns;
        for (auto* card : grid->cards()) columns.insert(card->x());
        return grid->cards().size() == qsizetype(clips.size()) && columns.size() == 1;
    }));
    save(window.get(), QStringLiteral("list"));
    QTest::mouseClick(grid->gridButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return grid->cards().size() == qsizetype(clips.size()); }));

    // A card's favourite button writes the row.
    clips::ClipCard* card = grid->cards().front();
    // The id and old flag are copied before the click, so the wait depends neither on the card's
    // later state nor on whether the clip began as a favourite.
    const QUuid starred = card->clip().id;
    const bool wasFavourite = card->clip().isFavorite;
    hover(card);
    auto* star = cardButton(card, "clipCard.star");
    ASSERT_NE(star, nullptr);
    ASSERT_TRUE(star->isVisible());
    QTest::mouseClick(star, Qt::LeftButton);
    ASSERT_TRUE(eventually(
        [&] {
            // Reads the store rather than the card, so only a written change counts. The presence
            // test guards the dereference after it.
            return store.fetchClip(starred).has_value() &&
                   store.fetchClip(starred)->isFavorite != wasFavourite;
        },
        5000));

    // "Why this clip" opens over the grid.
    card = grid->cards().front();
    // The front card was fetched anew, as the grid may have changed its cards after the favourite
    // was written, and it needs an enter event of its own.
    hover(card);
    auto* why = cardButton(card, "clipCard.why");
    ASSERT_NE(why, nullptr);
    QTest::mouseClick(why, Qt::LeftButton);
    clips::WhyThisClipCard* explanation = nullptr;
    ASSERT_TRUE(eventually(
        [&] {
            return (explanation = grid->findChild<clips::WhyThisClipCard*>()) &&
                   explanation->isVisible();
        },
        5000));
    EXPECT_FALSE(explanation->reasonText().isEmpty());
    save(window.get(), QStringLiteral("why"));
    window->resize(1440, 900);  // the card follows a larger window
    // One pixel is allowed for integer rounding. In a grid 1440 wide, a card 500 wide at x 470
    // spans 470 to 969, so its centre is 719 against 720.
    ASSERT_TRUE(eventually(
        [&] { return std::abs(explanation->geometry().center().x() - grid->width() / 2) <= 1; }));
    window->resize(1100, 820);

    // "All Projects" opens the hub, which lists the project.
    auto* allProjects = buttonWithText(grid, QStringLiteral("All Projects"));
    ASSERT_NE(allProjects, nullptr);
    QTest::mouseClick(allProjects, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return root.showProjectsHub(); }));
    projects::ProjectsHubView* hub = nullptr;
    ASSERT_TRUE(eventually(
        [&] { return (hub = vantorel::testing::findVisible<projects::ProjectsHubView>()); }));
    ASSERT_TRUE(eventually([&] { return hub->list()->count() == 1; }));
    EXPECT_EQ(hub->list()->item(0)->text(), QStringLiteral("garden talk"));
    save(window.get(), QStringLiteral("grid_hub"));
    hub->window()->close();
    // The flag must fall before the menu is tried, or the next wait for it would be met by the hub
    // just closed.
    ASSERT_TRUE(eventually([&] { return !root.showProjectsHub(); }));

    // The File menu reaches the hub, the batch queue and the import screen.
    auto* menus = window->menus();
    // Triggers the action directly, without opening the menu. A disabled action would do nothing
    // and the wait would time out.
    menus->action(QStringLiteral("Open Projects…"))->trigger();
    ASSERT_TRUE(eventually([&] { return root.showProjectsHub(); }));
    ASSERT_TRUE(eventually(
        [&] { return (hub = vantorel::testing::findVisible<projects::ProjectsHubView>()); }));
    hub->window()->close();
    ASSERT_TRUE(eventually([&] { return !root.showProjectsHub(); }));

    menus->action(QStringLiteral("Batch Queue…"))->trigger();
    importer::BatchQueueView* queue = nullptr;
    ASSERT_TRUE(eventually(
        [&] { return (queue = vantorel::testing::findVisible<importer::BatchQueueView>()); }));
    save(window.get(), QStringLiteral("batch"));
    queue->reject();
    // The batch queue's flag lives in the shared AppState, unlike the hub's and the import
    // screen's, which are read from the root model.
    ASSERT_TRUE(eventually([&] { return !app::AppState::shared().showBatchQueue(); }));

    menus->action(QStringLiteral("Import Video…"))->trigger();
    ASSERT_TRUE(eventually([&] { return root.showImport(); }));
    // Pointer equality shows that the original import screen comes back, not a new one of the same
    // type.
    ASSERT_TRUE(eventually(
        [&] { return window->content()->baseWidget() == static_cast<QWidget*>(screen); }));
}
