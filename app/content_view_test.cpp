/*
 * Takes the root view through whole user journeys and checks which screen, banner, alert or window
 * comes up. Tests push the view through its model, a router, the shared error handler or real
 * mouse and key events, then mostly wait with qWaitFor, because much of the response arrives
 * through the event loop. The theme, AppState, the error handler, the database service and
 * QSettings are shared by the whole process, so what one test leaves in them is there for the
 * next. Tests that use stored projects open a database in a temporary directory before they build
 * the view, and the others give the model a loader that returns an empty list.
 */
#include "app/content_view.h"
#include "app/app_state.h"
#include "app/content_view_model.h"
#include "app/foundation_models_status_banner.h"
#include "app/url_router.h"
#include "brandkit/brand_kit_library.h"
#include "brandkit/brand_kit_store.h"
#include "brandkit/brand_kit_test_support.h"
#include "core/database_service.h"
#include "editor/views/clip_editor_window.h"
#include "import/import_view.h"
#include "projects/import_screen.h"
#include "projects/processing_view.h"
#include "projects/project_list_view_model.h"
#include "projects/projects_hub_view.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "testing/widget_lookup.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"
#include "ui/motion.h"
#include "ui/toggle_switch.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel::app;
using namespace vantorel::ui;

namespace {
// A view built with this starts on its screens, with no splash taking away input. The splash test
// passes default LaunchOptions instead.
const LaunchOptions kNoSplash = LaunchOptions::parse({QStringLiteral("-uitest-skip-splash")});

// The banner slides and fades in or out; its animations go once they end.
// A clip of the first 2.5 s of `project`, saved.
vantorel::core::Clip saveClip(vantorel::core::DatabaseService& store,
                              const vantorel::core::Project& project, const QString& title) {
    vantorel::core::Clip clip;
    // The returned clip keeps the id it was stored under, so a caller can name it in a reminder's
    // payload and later find it in the editor.
    clip.id = QUuid::createUuid();
    // Ties the clip to its project by id; both callers save the project first.
    clip.projectId = project.id;
    clip.title = title;
    clip.startTime = 0.0;
    // Lies within the 3.0 s that both callers give their projects.
    clip.endTime = 2.5;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    store.saveClip(clip);
    return clip;
}

// A banner is already visible while it slides in, and one that has not begun to slide also counts
// as settled. Callers therefore test visibility and this together.
bool bannerSettled(const ContentView& view) {
    return !isMoving(view.banner(), "bannerSlide");
}
}  // namespace

TEST(ContentView, RootViewInBothAppearances) {
    for (auto pref : {AppearancePreference::light, AppearancePreference::dark}) {
        // Applied before the view is built, so that construction already runs under the appearance
        // being pictured.
        Theme::shared().apply(pref);
        ContentView view(kNoSplash);
        // With no projects the view has nothing to open, whatever the shared store holds, so it
        // stays on the home screen and both pictures show the same thing.
        view.model().setProjectLoader([] { return QList<vantorel::core::Project>{}; });
        view.resize(1100, 820);
        view.show();
        vantorel::testing::processPendingEvents();
        EXPECT_EQ(view.objectName(), QStringLiteral("vantorel.main"));
        EXPECT_FALSE(view.model().showsClipGrid());
        // The appearance is part of the file name, which keeps the second pass from overwriting
        // the first picture.
        view.grab().save(vantorel::testing::picturePath(
            QStringLiteral("vantorel-root-%1.png").arg(rawValue(pref))));
    }
    // The last pass leaves the shared theme dark, so it is set back for the tests that follow.
    Theme::shared().apply(AppearancePreference::light);
}

TEST(ContentView, BannerFollowsTheHandler) {
    Theme::shared().apply(AppearancePreference::light);
    ContentView view(kNoSplash);
    view.model().setProjectLoader([] { return QList<vantorel::core::Project>{}; });
    view.resize(1100, 820);
    view.show();
    auto& errors = AppErrorHandler::shared();
    errors.showBanner(AppErrorHandler::notEnabledMessage(), QStringLiteral("Open Settings"), false);
    // Waits for both conditions, because the geometry read below would be a point on the way if
    // the slide were still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.banner()->isVisible() && bannerSettled(view); }));
    EXPECT_EQ(view.banner()->message(), AppErrorHandler::notEnabledMessage());
    EXPECT_TRUE(view.banner()->actionButton()->isVisible());
    // The banner lies over the screens, across the window less 16 each side
    // and 12 from the top; the screens keep the whole window under it.
    EXPECT_EQ(view.banner()->geometry().left(), 16);
    EXPECT_EQ(view.banner()->geometry().top(), 12);
    // 16 on each side makes 32, so a window 1100 wide gives a banner 1068 wide.
    EXPECT_EQ(view.banner()->width(), view.width() - 32);
    // Only direct children are compared, since their geometry is in the view's own coordinates;
    // widgets nested deeper are placed relative to their parents.
    for (QWidget* child : view.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != view.banner() && child->isVisible()) {
            EXPECT_EQ(child->geometry(), view.rect()) << child->metaObject()->className();
        }
    // Geometry alone does not tell which widget is in front. childAt gives the deepest child at
    // the point, which may be a label inside the banner, hence the ancestor check.
    QWidget* top = view.childAt(view.banner()->geometry().center());
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top == view.banner() || view.banner()->isAncestorOf(top));
    view.grab().save(vantorel::testing::picturePath(QStringLiteral("vantorel-root-banner.png")));

    // The spy has to exist before the click, as it counts only signals sent after it was made.
    QSignalSpy open(&errors, &AppErrorHandler::openLanguageModelSettingsRequested);
    QTest::mouseClick(view.banner()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(open.count(), 1);
    EXPECT_TRUE(errors.isShowingBanner());  // the action does not dismiss
    // Dismissing goes through the button, so this also covers the way back from the banner to the
    // shared handler.
    QTest::mouseClick(view.banner()->dismissButton(), Qt::LeftButton);
    // The banner slides out before it hides, so the end is reached when it is hidden and no slide
    // is left.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view.banner()->isVisible() && bannerSettled(view); }));
    EXPECT_FALSE(errors.isShowingBanner());
    EXPECT_FALSE(view.banner()->isVisible());
    // With the banner hidden, the visible children are the screens, and none may have been left
    // shifted down.
    for (QWidget* child : view.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible()) {
            EXPECT_EQ(child->geometry().top(), 0);
        }
}

TEST(ContentView, ErrorAlertShowsAndAcknowledges) {
    ContentView view(kNoSplash);
    view.model().setProjectLoader([] { return QList<vantorel::core::Project>{}; });
    view.show();
    auto& errors = AppErrorHandler::shared();
    errors.showError(AppError::exportFailed(QStringLiteral("disk full")));
    // The alert is not looked for right after showError but waited for, as it may need a turn of
    // the event loop to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.errorAlert() != nullptr; }));
    EXPECT_EQ(view.errorAlert()->windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(view.errorAlert()->text(), QStringLiteral("Export failed: disk full"));
    // Pressing OK has to travel back to the handler. The handler is shared, so an error still
    // marked as showing would carry over into the next view.
    view.errorAlert()->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingError(); }));

    // An error that carries outside text (a title, a tool's words) shows it
    // as written, never as markup.
    const QString hostile = QStringLiteral("<img src=\"x\"><b>Talk</b> could not be read");
    // The first alert has to be gone first; otherwise the wait after the next showError could be
    // met at once by the old box, with the old text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.errorAlert() == nullptr; }));
    errors.showError(AppError::exportFailed(hostile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.errorAlert() != nullptr; }));
    // This is the object name Qt gives the text label inside a QMessageBox. Looking at the label
    // itself checks what is drawn, not just what the box was given.
    auto* label = view.errorAlert()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // Under Qt's automatic format a string with tags like these would be taken as rich text: the
    // bold tag would style the word and the image tag would vanish from view.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->text().contains(hostile)) << label->text().toStdString();
    view.errorAlert()->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingError(); }));
}

TEST(ContentView, CaptionsOnlySuccessAndNeedsProjectAlert) {
    Theme::shared().apply(AppearancePreference::light);
    // The current project lives in shared state, so it is cleared here; with one left over from
    // another test the request would have a project to work on and no reason to ask.
    AppState::shared().setCurrentProjectId(std::nullopt);
    ContentView view(kNoSplash);
    view.model().setProjectLoader([] { return QList<vantorel::core::Project>{}; });
    view.resize(1100, 820);
    view.show();
    view.model().requestCaptionsOnlyExport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.needsProjectAlert() != nullptr; }));
    const auto buttons = view.needsProjectAlert()->buttons();
    // Buttons are compared by their text and in no set order, since platforms arrange dialog
    // buttons differently.
    QStringList titles;
    for (auto* b : buttons) titles << b->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Import Video…")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Open Projects…")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Cancel")));
    // Closes the alert the way Escape would. The model's flag has to fall with it, or the alert
    // would still be wanted after the user has turned it down.
    view.needsProjectAlert()->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.model().showCaptionsOnlyNeedsProjectAlert(); }));

    // Stands in for a finished export: the payload carries the file under "path", and the overlay
    // follows from it without a real export having run.
    view.model().handleCaptionsOnlyExportCompleted(
        {{QStringLiteral("path"), QStringLiteral("/home/user/Videos/Keynote 2026.srt")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.successOverlay() != nullptr; }));
    vantorel::testing::processPendingEvents();
    EXPECT_EQ(view.successOverlay()->objectName(), QStringLiteral("vantorel.captionsOnlySuccess"));
    view.grab().save(vantorel::testing::picturePath("vantorel-captions-success.png"));
    auto* done = view.successOverlay()->findChild<QPushButton*>();
    // Checks only that the overlay offers a button; the dismissal below goes through the model.
    ASSERT_TRUE(done);
    view.model().dismissCaptionsOnlySuccess();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !view.model().captionsOnlyExportPath().has_value(); }));
}

// A web address handed over by the desktop or a second launch reaches the
// import screen, which refuses it in its banner (it downloads only from the
// URL field); its query never shows.
TEST(ContentView, AnOpenedWebAddressIsRefusedOnTheImportScreen) {
    // Empties the shared queue of files left by earlier tests, which would otherwise upset the
    // count of zero expected further down.
    while (AppState::shared().takeQueuedImportFile()) {
    }
    ContentView view(kNoSplash);
    view.model().setProjectLoader([] { return QList<vantorel::core::Project>{}; });
    view.resize(1100, 820);
    view.show();
    auto* importView = view.importScreen()->importView();
    UrlRouter router;
    for (const char* address :
         {"https://example.com/talk.mp4?sig=secret", "https://www.youtube.com/watch?v=abc"}) {
        // Clears the message from the previous address, so that the wait below can be met only by
        // a new one.
        importView->viewModel().setErrorMessage(std::nullopt);
        router.handleOpenedURLs({QUrl(QString::fromLatin1(address))});
        // Waits for the model's message and for the visible label, because the text is then read
        // from the label and it may follow the model later.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return importView->viewModel().errorMessage().has_value() &&
                   importView->errorBannerLabel()->isVisible();
        })) << address;
        const QString shown = importView->errorBannerLabel()->text();
        // Only the first address holds this word, in its query, so this is where the check bites.
        EXPECT_FALSE(shown.contains(QStringLiteral("secret"))) << shown.toStdString();
        EXPECT_FALSE(importView->viewModel().videoMetadata().has_value());
        // A refused address must not stay queued either, where it could be picked up again later.
        EXPECT_EQ(AppState::shared().queuedImportFileCount(), 0);
        if (QString::fromLatin1(address).contains(QStringLiteral("talk.mp4"))) {
            // The expected text is built from the address without its query: "talk.mp4?sig=secret"
            // has to be reported as "talk.mp4".
            EXPECT_EQ(shown, vantorel::importer::ImportViewModel::notAFileMessage(
                                 QUrl(QStringLiteral("https://example.com/talk.mp4"))));
        } else {
            // The second address is a video page whose path ends in no media file name, and it
            // gets the general message on formats instead.
            EXPECT_EQ(shown, vantorel::importer::ImportViewModel::unsupportedFormatMessage());
        }
    }
}

TEST(ContentView, SplashCoversTheImportScreenUntilItEnds) {
    // Default options leave the splash on, unlike the options shared by the other tests.
    ContentView view(LaunchOptions{});
    view.model().setProjectLoader([] { return QList<vantorel::core::Project>{}; });
    view.show();
    ASSERT_TRUE(view.splash());
    EXPECT_FALSE(view.model().importAcceptsInput());
    // With this attribute mouse events pass by the base widget and its children, so a click during
    // the splash cannot reach a control hidden beneath it.
    EXPECT_TRUE(view.baseWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The import screen's own logo and column stay hidden under the splash
    // and fade in once it ends.
    auto* importView = view.baseWidget()->findChild<vantorel::importer::ImportView*>();
    ASSERT_TRUE(importView);
    EXPECT_EQ(importView->launchOpacity(), 0.0);
    // Ends the splash directly, so the test does not depend on how long it runs.
    view.model().finishLaunchSplash();
    EXPECT_TRUE(view.model().importAcceptsInput());
    EXPECT_FALSE(view.baseWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Input is back as soon as the splash finishes, but the opacity climbs over time and so has to
    // be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return importView->launchOpacity() >= 1.0; }));
}

// "Open & Post" on a scheduled post's reminder brings up the clip's project
// and its editor on the Social tab, where the post is made.
TEST(ContentView, OpenAndPostOpensTheClipOnItsSocialTab) {
    using namespace vantorel;
    // Declared first and so destroyed last: the video and the database stay on disk for as long as
    // the view exists.
    QTemporaryDir dir;
    const QString video = vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")));
    // An empty path means that the video could not be made; without it the editor would have no
    // media to open.
    ASSERT_FALSE(video.isEmpty());
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath(QStringLiteral("vantorel.db")));
    const core::Project project = core::Project::create(QStringLiteral("Reminder"), video, 3.0);
    store.saveProject(project);
    const core::Clip clip = saveClip(store, project, QStringLiteral("Planned Post"));

    ContentView view(kNoSplash);
    // The lambda holds its own copy of the project, so the model may call it at any time.
    view.model().setProjectLoader([project] { return QList<core::Project>{project}; });
    view.resize(1100, 820);
    view.show();
    UrlRouter router;
    router.handleNotificationResponse(
        QStringLiteral("OPEN_AND_POST"),
        {{QStringLiteral("clipId"), clip.id.toString(QUuid::WithoutBraces).toUpper()}});
    // Turns null when the window is destroyed, which is how the wait after requestClose sees that
    // the editor has really gone.
    QPointer<editor::ClipEditorWindow> editor;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        editor = vantorel::testing::findVisible<editor::ClipEditorWindow>();
        return !editor.isNull();
    }));
    EXPECT_EQ(editor->model().clip().id, clip.id);
    EXPECT_EQ(editor->activeTab(), editor::EditorTab::social);
    // Behind the editor, the main window has to have moved to the clip's own project too.
    EXPECT_TRUE(view.model().showsClipGrid());
    EXPECT_EQ(view.model().selectedProject()->id, project.id);
    editor->requestClose();
    // The editor has to be gone before the store it was opened from is closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    store.close();
}

// The hub and the root view go by one list: deleting the project on screen
// opens the next one in the order the hub shows, not the newest one.
TEST(ContentView, DeletingTheShownProjectOpensTheNextOneInTheHubsOrder) {
    using namespace vantorel;
    using projects::ProjectListViewModel;
    QTemporaryDir dir;
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath(QStringLiteral("vantorel.db")));
    auto add = [&](const QString& title, int minutesAgo) {
        core::Project p =
            core::Project::create(title, dir.filePath(title + QStringLiteral(".mp4")), 10.0);
        // Creation and update times are set alike, so sorting by either gives the same order. 30
        // minutes is 1800 s back, which makes "old" the oldest and "fresh" the newest.
        p.createdAt = p.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        store.saveProject(p);
        return p;
    };
    const core::Project old = add(QStringLiteral("old"), 30);
    const core::Project mid = add(QStringLiteral("mid"), 20);
    const core::Project fresh = add(QStringLiteral("fresh"), 10);
    const auto idText = [](const core::Project& p) { return p.id.toString(QUuid::WithoutBraces); };
    // Written before the view is built, so the order is in place when the projects are first
    // loaded.
    QSettings().setValue(ProjectListViewModel::sortOrderKey(), QStringLiteral("userOrder"));
    QSettings().setValue(ProjectListViewModel::orderKey(),
                         QStringList{idText(mid), idText(old), idText(fresh)});

    {
        // The inner scope destroys the view before the settings are removed and the store is
        // closed.
        ContentView view(kNoSplash);
        view.resize(1100, 820);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 3; }));
        // Makes "mid" the project on screen, since the rule under test applies to deleting the one
        // that is shown.
        view.model().openProject(mid);
        view.model().presentProjectsHub();
        QPointer<projects::ProjectsHubView> hub;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            hub = view.findChild<projects::ProjectsHubView*>();
            return hub && hub->list()->count() == 3;
        }));
        hub->list()->item(0)->setSelected(true);  // "mid", first in the user's order
        // Answers the confirmation with yes in place of a dialog, which would hold up the test
        // waiting for a click.
        hub->confirmDelete = [](int) { return true; };
        hub->deleteSelected();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 2; }));
        ASSERT_TRUE(view.model().selectedProject().has_value());
        EXPECT_EQ(view.model().selectedProject()->title, QStringLiteral("old"));
        EXPECT_TRUE(view.model().showsClipGrid());
    }
    // Settings outlast the test, and a hub in a later test would otherwise sort by this leftover
    // order.
    QSettings().remove(ProjectListViewModel::sortOrderKey());
    QSettings().remove(ProjectListViewModel::orderKey());
    store.close();
}

// Deleting, in the hub, the project whose clip is open in the editor closes
// the editor and opens no other project's grid: the hub stays in front, over
// the home screen.
TEST(ContentView, DeletingTheEditedProjectLeavesTheHubInFront) {
    using namespace vantorel;
    QTemporaryDir dir;
    const QString video = vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")));
    ASSERT_FALSE(video.isEmpty());
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath(QStringLiteral("vantorel.db")));
    // A second project has to remain after the deletion; without one, an empty selection at the
    // end would prove nothing.
    const core::Project other = core::Project::create(QStringLiteral("Other"), video, 3.0);
    store.saveProject(other);
    const core::Project edited = core::Project::create(QStringLiteral("Edited"), video, 3.0);
    store.saveProject(edited);
    const core::Clip clip = saveClip(store, edited, QStringLiteral("Being Edited"));
    {
        ContentView view(kNoSplash);
        view.resize(1100, 820);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 2; }));
        view.model().openProject(edited);
        // Calls the model directly with the payload a reminder carries, which opens the editor
        // without going through the router.
        view.model().handleScheduledPostTriggered(
            {{QStringLiteral("clipId"), clip.id.toString(QUuid::WithoutBraces).toUpper()}});
        QPointer<editor::ClipEditorWindow> editor;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            editor = vantorel::testing::findVisible<editor::ClipEditorWindow>();
            return !editor.isNull();
        }));
        view.model().presentProjectsHub();
        QPointer<projects::ProjectsHubView> hub;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            hub = view.findChild<projects::ProjectsHubView*>();
            return hub && hub->isVisible() && hub->list()->count() == 2;
        }));
        // Finds the row by its title, as this test sets no sort order. Setting each row's state
        // also clears whatever the hub had selected on opening.
        for (int row = 0; row < hub->list()->count(); ++row)
            hub->list()->item(row)->setSelected(hub->list()->item(row)->text() ==
                                                QStringLiteral("Edited"));
        hub->confirmDelete = [](int) { return true; };
        hub->deleteSelected();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 1; }));
        // "Other" is still stored, so no selection here means that it was deliberately not opened.
        EXPECT_FALSE(view.model().selectedProject().has_value());
        EXPECT_FALSE(view.model().showsClipGrid());
        EXPECT_TRUE(view.model().showProjectsHub());
        // The pointer was taken before the deletion, so a live one shows that this same hub has
        // stayed and was not closed and built again.
        ASSERT_FALSE(hub.isNull());
        EXPECT_TRUE(hub->isVisible());
        EXPECT_EQ(view.baseWidget()->objectName(), QStringLiteral("vantorel.importScreen"));
        // Closes the hub's own window while the view that presented it still exists.
        hub->window()->close();
    }
    store.close();
}

// A row renamed with F2 in the hub sheet stays the selection, with its
// actions on, as the shell reloads its projects around the rename.
TEST(ContentView, AProjectRenamedInTheHubKeepsItsSelectionAndActions) {
    using namespace vantorel;
    QTemporaryDir dir;
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath(QStringLiteral("vantorel.db")));
    for (int minutesAgo : {30, 20, 10}) {
        const QString title = QStringLiteral("talk %1").arg(minutesAgo);
        core::Project p =
            core::Project::create(title, dir.filePath(title + QStringLiteral(".mp4")), 10.0);
        // Three different ages, 10 minutes apart, give the rows a definite order.
        p.createdAt = p.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        store.saveProject(p);
    }
    {
        ContentView view(kNoSplash);
        view.resize(1100, 820);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 3; }));
        view.model().presentProjectsHub();
        QPointer<projects::ProjectsHubView> hub;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            hub = view.findChild<projects::ProjectsHubView*>();
            return hub && hub->isVisible() && hub->list()->count() == 3;
        }));
        // Key focus needs an active window; without this step the rename field might never report
        // that it has focus.
        hub->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(hub->window()));
        QListWidget* list = hub->list();
        // Takes the bottom row of three. The wait after the rename looks for it at row 0, so the
        // row has to move, and its selection has to move with it.
        QListWidgetItem* last = list->item(2);
        // A list receives its mouse events on the viewport, and visualItemRect is in viewport
        // coordinates, so the click has to be sent there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(last).center());
        ASSERT_EQ(list->selectedItems().size(), 1);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F2);
        // F2 opens the in-place editor, which is a line edit created as a child of the list.
        auto* field = list->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
        // Selects the old title so that the typed text replaces it and is not added to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("renamed talk"));
        QTest::keyClick(field, Qt::Key_Return);
        // The Return that ends the rename opens nothing: the sheet stays.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // The hub is tested first because the list belongs to it: had the sheet closed, the
            // plain list pointer would be dangling, and the failure message guards against the
            // same case.
            return hub && list->item(0) && list->item(0)->text() == QStringLiteral("renamed talk");
        })) << (hub ? list->item(0)->text().toStdString() + " / " +
                          list->item(2)->text().toStdString()
                    : std::string("the sheet closed"));
        EXPECT_FALSE(view.model().showsClipGrid());
        // Lets queued reloads run before the selection is read, as a late one could still drop it.
        vantorel::testing::processPendingEvents();
        const auto selected = list->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front()->text(), QStringLiteral("renamed talk"));
        // Checked apart from the selection, because buttons switched off during the reload would
        // not come back just because the row looks selected.
        for (QPushButton* button : {hub->openButton(), hub->deleteButton(), hub->revealButton()})
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        hub->window()->close();
    }
    store.close();
}

// New Project opens the home screen at its top, with the logo in view, even
// when it was left scrolled down (a chosen file brings Start Analysis into
// view on a small window).
TEST(ContentView, NewProjectOpensTheHomeScreenAtItsTop) {
    using namespace vantorel;
    QTemporaryDir dir;
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath(QStringLiteral("vantorel.db")));
    // The video file is never created; this test needs the project's record and not its media.
    const core::Project project =
        core::Project::create(QStringLiteral("Talk"), dir.filePath(QStringLiteral("t.mp4")), 10.0);
    store.saveProject(project);
    {
        ContentView view(kNoSplash);
        // Smaller than in the other tests, so that the home screen does not fit and has something
        // to scroll.
        view.resize(1024, 640);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 1; }));
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("vantorel.import.scroll"));
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        // A maximum of 0 would mean that everything fits, and the later check for 0 would then
        // pass without any scrolling.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }))
            << "the home screen scrolls at 1024×640";
        // The second round scrolls down a screen that has been reset once already, so a reset that
        // works only the first time fails here.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            bar->setValue(bar->maximum());
            view.model().openProject(project);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return view.baseWidget()->objectName() == QStringLiteral("vantorel.clipGrid");
            }));
            view.model().startNewProject();
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return view.baseWidget()->objectName() == QStringLiteral("vantorel.importScreen");
            }));
            // Layout work queued by the change of screen could still move the bar, so it is run
            // before the position is read.
            vantorel::testing::processPendingEvents();
            EXPECT_EQ(bar->value(), 0);
        }
        // Once the grid's last picture has faded out.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !view.findChild<QLabel*>(QStringLiteral("vantorel.main.baseGoing")); }));
        view.grab().save(vantorel::testing::picturePath("vantorel-new-project-home.png"));
    }
    store.close();
}

// The import screen and a project's grid cross-fade: a picture of the screen
// that goes fades out over the one that comes, which is drawn as it is, with
// no effect on it, so the motions inside it draw; a change on the way ends on
// the last screen, and nothing keeps an effect once the fade is over.
TEST(ContentView, TheImportScreenAndTheGridCrossFade) {
    using namespace vantorel;
    QTemporaryDir dir;
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath(QStringLiteral("vantorel.db")));
    core::Project project =
        core::Project::create(QStringLiteral("talk"), dir.filePath(QStringLiteral("talk.mp4")), 10);
    store.saveProject(project);
    {
        ContentView view(kNoSplash);
        view.resize(1100, 820);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 1; }));
        // Looks the picture up by name on each call, since the label goes away when the fade ends
        // and a stored pointer would dangle.
        auto going = [&] {
            return view.findChild<QLabel*>(QStringLiteral("vantorel.main.baseGoing"));
        };
        // Collects the visible widgets that are still displaced or faded. One function serves both
        // the wait and the failure message, so a failure names the classes that did not settle.
        const auto withEffects = [&] {
            QStringList names;
            for (QWidget* w : view.findChildren<QWidget*>())
                if (w->isVisible() && (isAwayFromRest(w) ||
                                       qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())))
                    names << w->metaObject()->className();
            return names;
        };
        view.model().openProject(project);
        // Read straight after openProject with no wait between: the base changes at once and only
        // the picture on top takes time.
        QWidget* grid = view.baseWidget();
        ASSERT_NE(grid, view.importScreen());
        ASSERT_NE(going(), nullptr);
        EXPECT_TRUE(isMoving(going(), "baseFade"));
        EXPECT_EQ(grid->graphicsEffect(), nullptr);
        // Normally stops partway, below 0.6 opacity. On a slow machine the fade may end between
        // two looks, so a label already gone is accepted as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !going() || motionPose(going()).opacity < 0.6; }));
        EXPECT_EQ(grid->graphicsEffect(), nullptr);
        view.grab().save(
            vantorel::testing::picturePath(QStringLiteral("vantorel-root-crossfade.png")));
        // Back to the import screen on the way: it ends there, whole.
        view.model().startNewProject();
        EXPECT_EQ(view.baseWidget(), view.importScreen());
        EXPECT_EQ(view.importScreen()->graphicsEffect(), nullptr);
        // Brings the running motions to their end without waiting out their time; the label may
        // still need the event loop to be removed, hence the wait that follows.
        finishMotions(&view);
        EXPECT_TRUE(QTest::qWaitFor([&] { return going() == nullptr; }));
        EXPECT_EQ(view.baseWidget(), view.importScreen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return withEffects().isEmpty(); }))
            << withEffects().join(QLatin1Char(' ')).toStdString();
    }
    store.close();
}

namespace {

// The root view over a private brand kit library and project store.
class ContentViewNewImport : public vantorel::brandkit::testing::BrandScreenTest {
protected:
    void SetUp() override {
        // The base class goes first here and last in TearDown, so its brand kit setup is in place
        // for as long as the store is open.
        BrandScreenTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        store().open(dir_.filePath(QStringLiteral("vantorel.db")));
        project_ = vantorel::core::Project::create(QStringLiteral("Talk"),
                                                   dir_.filePath(QStringLiteral("t.mp4")), 10.0);
        store().saveProject(project_);
    }
    void TearDown() override {
        store().close();
        BrandScreenTest::TearDown();
    }
    static vantorel::core::DatabaseService& store() {
        return vantorel::core::DatabaseService::shared();
    }
    // To the project's grid and back with New Project.
    static void visitTheProject(ContentView& view, const vantorel::core::Project& project) {
        // Returns void because gtest's ASSERT macros require it. A failed one ends this helper
        // only, and the calling test goes on.
        view.model().openProject(project);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view.baseWidget()->objectName() == QStringLiteral("vantorel.clipGrid");
        }));
        view.model().startNewProject();
        // Compares the widget itself and not its name: New Project returns to the same import
        // screen, which is why the tests may keep pointers into it across the visit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.baseWidget() == view.importScreen(); }));
        vantorel::testing::processPendingEvents();
    }
    static QPushButton* choice(QWidget* screen, const QString& label) {
        // The label alone could also match an ordinary button; the choices are the checkable ones.
        // The result is null if none has this text, so callers check it where the label is first
        // used.
        for (auto* button : screen->findChildren<QPushButton*>())
            if (button->isCheckable() && button->text() == label) return button;
        return nullptr;
    }

    // gtest builds a new fixture object for each test, so each one gets its own directory and an
    // empty database.
    QTemporaryDir dir_;
    vantorel::core::Project project_;
};

}  // namespace

// New Project shows the import screen as a new one: what the last visit left
// there (a web address with its error, instructions, choices, a chosen file)
// is gone, and the brand template is the library's active kit.
TEST_F(ContentViewNewImport, NewProjectShowsTheImportScreenAsANewOne) {
    using namespace vantorel;
    while (AppState::shared().takeQueuedImportFile()) {
    }
    // Has to be a real video, as the import further down reads its metadata.
    const QString video =
        vantorel::testing::makeVideo(dir_.filePath(QStringLiteral("next.mp4")), {.seconds = 2.0});
    brandkit::BrandKitLibrary library = brandkit::BrandKitLibrary::makeDefault();
    brandkit::BrandKit studio = brandkit::BrandKit::makeDefault();
    // A fresh id sets this kit apart from the default one it was made from; the menu's choice is
    // later compared by id.
    studio.id = QUuid::createUuid();
    studio.name = QStringLiteral("Studio");
    // The kit is added without being made active, so choosing it in the menu moves away from the
    // active kit and the later reset can be seen.
    library.kits.push_back(studio);
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveLibrary(library));
    // Delivers what saving may have posted, so that it does not arrive in the middle of the visit.
    QCoreApplication::sendPostedEvents();

    ContentView view(kNoSplash);
    view.resize(1100, 820);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 1; }));
    importer::ImportView* screen = view.importScreen()->importView();
    // What one visit leaves behind.
    QTest::keyClicks(screen->urlField(), QStringLiteral("example"));
    // "example" is no usable address, so Return leaves an error. The assertions in this part make
    // sure that each field really has changed; otherwise the checks after the visit could pass on
    // a screen nobody had touched.
    QTest::keyClick(screen->urlField(), Qt::Key_Return);
    ASSERT_FALSE(screen->viewModel().urlError().isEmpty());
    QTest::keyClicks(screen->instructionsField(), QStringLiteral("funny bits"));
    ASSERT_NE(choice(screen, QStringLiteral("10")), nullptr);
    QTest::mouseClick(choice(screen, QStringLiteral("10")), Qt::LeftButton);
    QTest::mouseClick(choice(screen, QStringLiteral("60s")), Qt::LeftButton);
    ASSERT_EQ(screen->clipCount(), importer::ClipCount::ten);
    ASSERT_EQ(screen->clipLength(), importer::ClipLength::long_);
    // The menu starts on its first entry, so a single Down moves it away from automatic detection.
    screen->languageMenu()->setFocus();
    QTest::keyClick(screen->languageMenu(), Qt::Key_Down);
    ASSERT_NE(screen->viewModel().selectedLanguage(),
              transcription::TranscriptionLanguage::autoDetect);
    // Made before the import starts, so that an early finish is not missed.
    QSignalSpy imported(&screen->viewModel(), &importer::ImportViewModel::importFinished);
    screen->viewModel().importFile(video);
    ASSERT_TRUE(imported.wait(30000));
    ASSERT_TRUE(screen->viewModel().videoMetadata().has_value());
    QTest::mouseClick(screen->captionsOnlySwitch(), Qt::LeftButton);
    ASSERT_EQ(screen->viewModel().exportMode(), core::ExportMode::captionsOnly);
    screen->brandTemplateMenu()->setFocus();
    // One step down from the active kit is "Studio", the second of the two in the library.
    QTest::keyClick(screen->brandTemplateMenu(), Qt::Key_Down);
    ASSERT_EQ(screen->selectedBrandKitID(), studio.id);

    visitTheProject(view, project_);
    // Read from the store after the visit, so the screen is compared with what is saved and not
    // with the copy this test built.
    const brandkit::BrandKitLibrary stored = brandkit::BrandKitStore::shared().load();
    // The conditions are worked out once, as the array is filled, so it has to stand after the
    // visit. Several rows ask both the model and the widget, since either could be reset without
    // the other.
    const struct {
        const char* field;
        bool initial;
    } fields[] = {
        {"web address", screen->urlField()->text().isEmpty()},
        {"its error row",
         screen->viewModel().urlError().isEmpty() && screen->urlErrorRow()->isHidden()},
        {"custom instructions", screen->instructionsField()->toPlainText().isEmpty() &&
                                    screen->viewModel().customPrompt().isEmpty()},
        {"clip count", screen->clipCount() == importer::ClipCount::five &&
                           choice(screen, QStringLiteral("5"))->isChecked()},
        {"clip length", screen->clipLength() == importer::ClipLength::auto_ &&
                            choice(screen, QStringLiteral("Auto"))->isChecked()},
        {"language", screen->viewModel().selectedLanguage() ==
                             transcription::TranscriptionLanguage::autoDetect &&
                         screen->languageMenu()->currentIndex() == 0},
        {"captions only", !screen->captionsOnlySwitch()->isChecked() &&
                              screen->viewModel().exportMode() == core::ExportMode::fullPipeline},
        {"brand template", screen->selectedBrandKitID() == stored.activeKit().id &&
                               screen->brandKits() == stored.kits},
        {"chosen file", !screen->viewModel().videoMetadata() &&
                            screen->selectedFileCard()->isHidden() &&
                            !screen->startButton()->isEnabled()},
        {"error banner", !screen->viewModel().errorMessage().has_value()},
    };
    for (const auto& f : fields) {
        // Puts the field's name into a failure. EXPECT and not ASSERT, so one run reports all the
        // fields that kept their old value.
        SCOPED_TRACE(f.field);
        EXPECT_TRUE(f.initial);
    }
    // A hidden row may still be displaced or faded from its closing motion, and would look wrong
    // when next shown.
    EXPECT_FALSE(ui::isAwayFromRest(screen->urlErrorRow())) << "no row left on its way out";
}

// Work under way when the user leaves (here a download) is what they come
// back to: New Project keeps the address it fetches and the choices it was
// started with.
TEST_F(ContentViewNewImport, NewProjectDuringADownloadComesBackToIt) {
    using namespace vantorel;
    const QString tool = dir_.filePath(QStringLiteral("yt-dlp"));
    {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Plays a download that stays under way: it prints nothing and sleeps for 60 s. With exec
        // the shell becomes the sleep itself, so stopping the process leaves no child behind.
        script.write("#!/bin/sh\nexec sleep 60\n");
        script.close();
        // setPermissions replaces the whole set, so read and write are named beside the execute
        // bit that is needed to start the script.
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ContentView view(kNoSplash);
    view.resize(1100, 820);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 1; }));
    importer::ImportView* screen = view.importScreen()->importView();
    screen->viewModel().setDownloaderSettings({.executable = tool, .outputFolder = dir_.path()});
    const QString address = QStringLiteral("https://videos.example.org/watch?v=1");
    QTest::keyClicks(screen->urlField(), address);
    QTest::keyClick(screen->urlField(), Qt::Key_Return);
    // Checked without a wait, because Return starts the download at once. It must be running
    // before the visit, or there would be nothing to come back to.
    ASSERT_TRUE(screen->viewModel().isDownloadingURL());
    QTest::keyClicks(screen->instructionsField(), QStringLiteral("funny bits"));
    QTest::mouseClick(choice(screen, QStringLiteral("10")), Qt::LeftButton);

    visitTheProject(view, project_);
    EXPECT_TRUE(screen->viewModel().isDownloadingURL());
    // The address, the button's text, the instructions and the clip count all have to stay: a
    // partial reset would show a download beside choices it was not started with.
    EXPECT_EQ(screen->urlField()->text(), address);
    EXPECT_EQ(screen->urlImportButton()->text(), QStringLiteral("Importing…"));
    EXPECT_EQ(screen->instructionsField()->toPlainText(), QStringLiteral("funny bits"));
    EXPECT_EQ(screen->clipCount(), importer::ClipCount::ten);

    // Stops the script and waits for it to end, so that no process is left running when the view
    // and the temporary directory go.
    screen->viewModel().cancelDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->viewModel().isDownloadingURL(); }, 20000));
}

// A run laid over the import screen is what New Project comes back to, with
// the choices it was started with; once it has gone, the screen starts afresh.
TEST_F(ContentViewNewImport, NewProjectDuringARunComesBackToIt) {
    using namespace vantorel;
    ContentView view(kNoSplash);
    view.resize(1100, 820);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().projects().size() == 1; }));
    importer::ImportView* screen = view.importScreen()->importView();
    QTest::keyClicks(screen->instructionsField(), QStringLiteral("funny bits"));
    // Starts the run directly on the import screen, with no file chosen and no Start button
    // pressed.
    view.importScreen()->startProcessing(project_, pipeline::ProcessingOptions{});
    ASSERT_NE(view.importScreen()->processingView(), nullptr);
    // Away to the project and back before the run has had a turn.
    view.model().openProject(project_);
    // The visit is made by hand because visitTheProject turns the event loop, which would let the
    // run go on and perhaps end before New Project is asked for.
    ASSERT_NE(view.baseWidget(), view.importScreen());
    view.model().startNewProject();
    ASSERT_EQ(view.baseWidget(), view.importScreen());
    // The run's view still lies over the screen, and this is what holds back the reset checked in
    // the next line.
    ASSERT_NE(view.importScreen()->processingView(), nullptr);
    EXPECT_EQ(screen->instructionsField()->toPlainText(), QStringLiteral("funny bits"));

    QTest::mouseClick(view.importScreen()->processingView()->cancelButton(), Qt::LeftButton);
    // Cancelling is not immediate: the view stays until the run has wound down, and a generous 60
    // s is allowed for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.importScreen()->processingView(); }, 60000));
    // The result tells whether the screen was reset. With the run gone nothing holds it back, so
    // the instructions are cleared now.
    EXPECT_TRUE(view.importScreen()->startAfresh());
    EXPECT_TRUE(screen->instructionsField()->toPlainText().isEmpty());
    // A run that the user cancels is not a failure, so no error alert may follow from it.
    EXPECT_FALSE(ui::AppErrorHandler::shared().isShowingError());
}
