/*
 * Builds real main windows and drives them through their menus, the shared application state and
 * the shared completion notices, then checks which screen, sheet or banner results. Settings,
 * application state and the error banner are shared by the whole process, so the tests set what
 * they depend on first and undo flags that would leak into the next window. Effects that pass
 * through the event loop or the window manager are waited for with a time limit. The last test
 * needs no window: it feeds update replies straight to the evaluator.
 */
#include "app/main_window.h"
#include "app/about_view.h"
#include "app/app_state.h"
#include "app/content_view.h"
#include "app/intel_blocker_view.h"
#include "app/menu_commands.h"
#include "app/onboarding_view.h"
#include "app/settings_view.h"
#include "app/update_checker.h"
#include "core/notification_center.h"
#include "import/batch_queue_view.h"
#include "import/import_view.h"
#include "pipeline/analysis_completion_notice.h"
#include "projects/import_screen.h"
#include "projects/processing_view.h"
#include "testing/event_loop.h"
#include "testing/test_pictures.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"
#include "ui/window_room.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

using namespace vantorel::app;
using namespace vantorel::ui;

TEST(MainWindow, StartsIntoOnboardingThenTheRootView) {
    // The constructor reads this key to choose between onboarding and the content, so it has to be
    // gone before the window is built.
    QSettings().remove(QStringLiteral("hasCompletedOnboarding"));
    Theme::shared().apply(AppearancePreference::light);
    MainWindow window(LaunchOptions::parse({QStringLiteral("-uitest-skip-splash")}));
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vantorel"));
    ASSERT_TRUE(window.onboarding());
    EXPECT_FALSE(window.content());
    window.onboarding()->setCurrentPage(2);
    QTest::mouseClick(window.onboarding()->getStartedButton(), Qt::LeftButton);
    ASSERT_TRUE(window.content());
    EXPECT_TRUE(window.content()->isVisible());
    // Must be stored by now, or the next window would start with onboarding again.
    EXPECT_TRUE(QSettings().value(QStringLiteral("hasCompletedOnboarding")).toBool());
}

// With the key removed, the argument alone makes the constructor take the content branch. The
// window is never shown here, as the content is built during construction.
TEST(MainWindow, SkipOnboardingArgumentShowsTheRootAtOnce) {
    QSettings().remove(QStringLiteral("hasCompletedOnboarding"));
    MainWindow window(LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    EXPECT_FALSE(window.onboarding());
    EXPECT_TRUE(window.content());
}

TEST(MainWindow, MenuCommandsPostOneNoticeEach) {
    MainWindow window(LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    struct Case {
        const char* title;
        QString notice;
    };
    // Several titles share a notice on purpose: three lead to the import screen and two to the
    // projects hub.
    const Case cases[] = {
        {"Import Video…", vantorel::core::Notice::triggerVideoImport},
        {"New Project", vantorel::core::Notice::triggerVideoImport},
        {"Import Home", vantorel::core::Notice::triggerVideoImport},
        {"Open Projects…", vantorel::core::Notice::openProjectsHub},
        {"Projects", vantorel::core::Notice::openProjectsHub},
        {"Export Captions Only…", vantorel::core::Notice::exportCaptionsOnlyRequested},
    };
    for (const Case& c : cases) {
        QAction* action = window.menus()->action(QString::fromUtf8(c.title));
        ASSERT_TRUE(action) << c.title;
        // A new spy for each title starts its count at zero, so an action connected twice shows up
        // as 2.
        QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                          &vantorel::core::NotificationCenter::posted);
        action->trigger();
        ASSERT_EQ(posted.count(), 1) << c.title;
        // First index: the emission; second index: its first argument, the notice's name.
        EXPECT_EQ(posted.at(0).at(0).toString(), c.notice) << c.title;
        vantorel::testing::processPendingEvents();  // what the notice set going, before the next
    }
    EXPECT_EQ(window.menus()->action(QStringLiteral("Import Video…"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(window.menus()->action(QStringLiteral("Open Projects…"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));

    // Lowered first, so that the raised flag checked below is the menu's doing.
    AppState::shared().setShowBatchQueue(false);
    window.menus()->action(QStringLiteral("Batch Queue…"))->trigger();
    // The menu opens the batch queue sheet; closing the sheet lowers the flag.
    vantorel::importer::BatchQueueView* sheet = nullptr;
    // The lookup runs again on each poll, because the window creates a new sheet each time the
    // flag goes up.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = window.findChild<vantorel::importer::BatchQueueView*>();
        return sheet && sheet->isVisible();
    }));
    EXPECT_TRUE(AppState::shared().showBatchQueue());
    // Ends the dialog, whose finished signal makes the window lower the flag. The sheet deletes
    // itself on close, so the pointer is not used after this.
    sheet->reject();
    ASSERT_TRUE(QTest::qWaitFor([] { return !AppState::shared().showBatchQueue(); }));
}

// "Import Video…", "New Project" and "Import Home" all bring the import
// screen forward; the file is chosen there.
TEST(MainWindow, ImportCommandsBringTheImportScreenForward) {
    MainWindow window(LaunchOptions::parse(
        {QStringLiteral("-uitest-skip-onboarding"), QStringLiteral("-uitest-skip-splash")}));
    window.resize(1100, 760);
    window.show();
    ASSERT_TRUE(window.content());
    vantorel::importer::ImportView* import = window.content()->importScreen()->importView();
    for (const char* title : {"New Project", "Import Home", "Import Video…"}) {
        SCOPED_TRACE(title);
        window.menus()->action(QString::fromUtf8(title))->trigger();
        // Checked after each title, so a command that moved the window to another screen would
        // fail under its own name.
        EXPECT_EQ(window.content()->baseWidget(), window.content()->importScreen());
        EXPECT_FALSE(import->fileChooser());
    }
    // The update check sits after About, where the application's own items are.
    QStringList helpItems;
    // The menu is matched by its text with the mnemonic mark included. If it were not found, the
    // list would stay empty and the comparison below would fail.
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu() && menu->text() == QStringLiteral("&Help"))
            for (QAction* item : menu->menu()->actions()) helpItems << item->text();
    EXPECT_EQ(helpItems, (QStringList{"About Vantorel", "Check for Updates…"}));
}

// A 1024×640 window (a 1024-wide screen, or a 1366×768 laptop with panels)
// holds the import screen and Settings; what does not fit scrolls.
// A finished analysis the desktop could not announce shows in the window's
// banner, short count and all. Like a desktop notice it leaves on its own a
// few seconds after it is seen, so it never stays over the grid's toolbar:
// at once in a window in front; behind another window, it waits until the
// window is in front again.
TEST(MainWindow, ShowsTheCompletionNoticeTheDesktopCouldNot) {
    MainWindow window(LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    window.show();
    window.activateWindow();
    // The window passes its lack of focus to the banner as the wish to persist. Without real
    // activation here the banner would wait, and the timed part of the test would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto& errors = AppErrorHandler::shared();
    // The banner is shared, so one left by an earlier test has to be gone before its return can
    // mean anything.
    errors.dismissBanner();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingBanner(); }, 5000));
    auto& notices = vantorel::pipeline::InWindowCompletionNotices::shared();
    const QString body = QStringLiteral("Found 1 of 5 clips \"Talk\"");
    notices.announce(QUuid::createUuid(), QStringLiteral("✅ Clip Analysis Complete"), body, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingBanner(); }, 5000));
    ASSERT_TRUE(errors.bannerMessage().has_value());
    // The window joins title and body with a dash, so the two ends are checked rather than the
    // whole text.
    EXPECT_TRUE(errors.bannerMessage()->startsWith(QStringLiteral("✅ Clip Analysis Complete")));
    EXPECT_TRUE(errors.bannerMessage()->endsWith(body));
    EXPECT_FALSE(errors.bannerPersistsUntilDismissed());
    // Three times the banner's own timeout leaves room for a slow machine while still proving that
    // nobody had to dismiss it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingBanner(); },
                                3 * AppErrorHandler::kBannerTimeoutMs));

    // A second top-level window takes the focus away, which puts the main window in the unseen
    // case.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window.isActiveWindow());
    notices.announce(QUuid::createUuid(), QStringLiteral("✅ Clip Analysis Complete"), body, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingBanner(); }, 5000));
    EXPECT_TRUE(errors.bannerPersistsUntilDismissed()) << "unseen, it waits";
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Activation reaches the window's changeEvent, which shows the same text again without
    // persistence. Only from then on does the timeout run, so the switch is checked before the
    // banner's departure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.bannerPersistsUntilDismissed(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingBanner(); },
                                3 * AppErrorHandler::kBannerTimeoutMs));
}

// The banner of a finished run stays with the screen it finished over: it
// goes when a project is opened, and a run of the batch sheet (which lists
// its outcomes) leaves none behind it.
TEST(MainWindow, ACompletionBannerStaysWithItsOwnOpening) {
    MainWindow window(LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    window.show();
    auto& errors = AppErrorHandler::shared();
    errors.dismissBanner();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingBanner(); }, 5000));
    auto& notices = vantorel::pipeline::InWindowCompletionNotices::shared();
    const QString title = QStringLiteral("✅ Clip Analysis Complete");

    notices.announce(QUuid::createUuid(), title, QStringLiteral("Found 3 of 10 \"Talk\""), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingBanner(); }, 5000));
    // Any change of project will do, so a random id is enough. The window's handler removes the
    // banner only while its text is still the one the finished run put there.
    AppState::shared().setCurrentProjectId(QUuid::createUuid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingBanner(); }, 5000));
    // The project id is shared, so it is cleared again for the tests that follow.
    AppState::shared().setCurrentProjectId(std::nullopt);

    // Raising the flag also opens the sheet. The flag is what makes the window drop the notice
    // announced next.
    AppState::shared().setShowBatchQueue(true);
    notices.announce(QUuid::createUuid(), title, QStringLiteral("Found 0 of 10 \"Batch\""), 0);
    // Gives a banner that was merely queued the chance to appear, so its absence below counts.
    vantorel::testing::processPendingEvents();
    EXPECT_FALSE(errors.isShowingBanner());
    AppState::shared().setShowBatchQueue(false);
    // Lowering the flag does not close the sheet, since the window acts only when the flag goes
    // up. The dialogs are therefore closed by hand.
    for (QDialog* open : window.findChildren<QDialog*>()) open->close();
    vantorel::testing::processPendingEvents();
    // Checked again after closing, because a notice held back until the sheet is gone would be
    // wrong too.
    EXPECT_FALSE(errors.isShowingBanner());
}

// The window opens no larger than the screen gives it room, whatever size it
// takes on a roomy screen; on a real desktop its frame is wholly on the screen.
TEST(MainWindow, OpensWithinTheScreen) {
    MainWindow window(LaunchOptions::parse(
        {QStringLiteral("-uitest-skip-onboarding"), QStringLiteral("-uitest-skip-splash")}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize room = windowRoom(&window);
    ASSERT_TRUE(room.isValid());
    // Only its least size (which a 1024×640 screen has room for) holds it larger.
    const QSize least = window.minimumSizeHint();
    // The limit is the larger of the two: with 1000 pixels of room and a least width of 900 the
    // window may be 1000 wide, and with 800 of room it may still be 900.
    EXPECT_LE(window.width(), std::max(room.width(), least.width()));
    EXPECT_LE(window.height(), std::max(room.height(), least.height()));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The frame includes the window manager's title bar and borders, so this asks for more
        // than the size checks above, and also tests the position.
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(window.screen()->availableGeometry().contains(frame))
            << frame.width() << "x" << frame.height();
    }
}

// Covers a small screen in three steps: the window accepts the size, the start button can be
// scrolled into it, and Settings can be made 600 high.
TEST(MainWindow, FitsA1024By640Screen) {
    Theme::shared().apply(AppearancePreference::light);
    MainWindow window(LaunchOptions::parse(
        {QStringLiteral("-uitest-skip-onboarding"), QStringLiteral("-uitest-skip-splash")}));
    window.resize(1024, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Layout requests are posted events; delivering them settles the geometry before it is
    // measured.
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(window.minimumSizeHint().width(), 1024);
    EXPECT_LE(window.minimumSizeHint().height(), 640);
    // A layout that needed more room would hold the window larger than asked, so the exact size is
    // compared.
    EXPECT_EQ(window.size(), QSize(1024, 640));

    vantorel::importer::ImportView* import = window.content()->importScreen()->importView();
    auto* scroll = import->findChild<QScrollArea*>(QStringLiteral("vantorel.import.scroll"));
    ASSERT_TRUE(scroll);
    EXPECT_LE(import->height(), window.height());
    // The start button is reachable by scrolling, inside the window.
    scroll->ensureWidgetVisible(import->startButton());
    QCoreApplication::sendPostedEvents();
    // The button's corner is translated into window coordinates, as its own position is relative
    // to its parent inside the scroll area.
    const QRect button(import->startButton()->mapTo(&window, QPoint(0, 0)),
                       import->startButton()->size());
    EXPECT_TRUE(window.rect().contains(button)) << button.y() << " " << button.height();
    window.grab().save(vantorel::testing::picturePath("import-1024x640.png"));

    SettingsView* settings = window.showSettings();
    ASSERT_TRUE(settings);
    settings->resize(settings->width(), 600);
    // resize() cannot go below the minimum height, so this fails if the settings content demands
    // more than 600.
    EXPECT_LE(settings->height(), 600);
    QCoreApplication::sendPostedEvents();
    settings->grab().save(vantorel::testing::picturePath("settings-600.png"));
    settings->close();
}

// About names every third-party program and library with its licence.
TEST(MainWindow, AboutListsThirdPartySoftwareAndLicences) {
    // Opens About through its menu item and checks both the text a user reads and the component
    // table behind it.
    MainWindow window(LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    window.show();
    window.menus()->action(QStringLiteral("About Vantorel"))->trigger();
    AboutView* about = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        about = window.findChild<AboutView*>();
        return about && about->isVisible();
    }));
    const QString text = about->creditsText()->toPlainText();
    struct Case {
        const char* name;
        const char* licence;
    };
    const Case cases[] = {
        {"FFmpeg", "GPL-2.0-or-later"}, {"PocketSphinx", "BSD-2-Clause"},
        {"OpenCV", "Apache-2.0"},       {"Qt 6", "LGPL-3.0-only or GPL-2.0-only"},
        {"SQLite", "Public domain"},    {"libass", "ISC"},
        {"yt-dlp", "Unlicense"},        {"Tesseract", "Apache-2.0"},
        {"aubio", "GPL-3.0-or-later"},  {"FFTW", "GPL-2.0-or-later"},
        {"QtKeychain", "BSD-2-Clause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.name)));
        const auto& all = AboutView::thirdPartyComponents();
        // The name needs to match only at its start, so an entry may carry more after it, while
        // the licence below has to match exactly.
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& component) {
            return component.name.startsWith(QString::fromUtf8(c.name));
        });
        // Stops here when nothing matched, because the next line reads through the iterator.
        ASSERT_NE(found, all.end());
        EXPECT_EQ(found->licence, QString::fromUtf8(c.licence));
    }
    // A second request raises the open window instead of stacking another.
    window.menus()->action(QStringLiteral("About Vantorel"))->trigger();
    // The window looks for an existing About child before creating one, so the count stays at 1.
    EXPECT_EQ(window.findChildren<AboutView*>().size(), 1);
    about->grab().save(vantorel::testing::picturePath("about.png"));
    about->close();
}

TEST(MainWindow, UpdateItemFollowsTheFeedSetting) {
    // Removed before construction, because the menu takes the item's first enabled state from the
    // checker while it is being built.
    QSettings().remove(QString::fromLatin1(UpdateChecker::kFeedKey));
    MainWindow window(LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    QAction* check = window.menus()->action(QStringLiteral("Check for Updates…"));
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isEnabled());
    QSettings().setValue(QString::fromLatin1(UpdateChecker::kFeedKey),
                         QStringLiteral("https://updates.example.org/vantorel.json"));
    // The menu item is wired to the checker's change signal, so refresh() is what carries the new
    // setting to it.
    window.updates()->refresh();
    EXPECT_TRUE(check->isEnabled());
    // Tests the way back to disabled and also leaves no feed address in the shared settings.
    QSettings().remove(QString::fromLatin1(UpdateChecker::kFeedKey));
    window.updates()->refresh();
    EXPECT_FALSE(check->isEnabled());
}

TEST(MainWindow, UnsupportedHardwareGetsTheBlockingScreen) {
    Theme::shared().apply(AppearancePreference::light);
    // Onboarding is skipped because the window puts up the blocker only once the content exists.
    MainWindow window(LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    window.resize(1100, 820);
    window.show();
    AppState::shared().setShowIntelBlocker(true);
    // Asserted without waiting: the flag's change signal calls the window directly, and the
    // blocker exists when the setter returns.
    ASSERT_TRUE(window.blocker());
    EXPECT_TRUE(window.blocker()->isVisible());
    vantorel::testing::processPendingEvents();
    window.blocker()->grab().save(vantorel::testing::picturePath("vantorel-unsupported.png"));
    // The window checks this shared flag whenever it shows its content, so leaving it raised would
    // block windows built by later tests.
    AppState::shared().setShowIntelBlocker(false);
}

TEST(UpdateChecker, VersionComparisonTable) {
    struct Case {
        const char* feed;
        UpdateChecker::Result::Kind kind;
        const char* url;
    };
    using K = UpdateChecker::Result::Kind;
    // All rows are judged against 0.1.0. An equal or older version is up to date, and 1.0 is newer
    // although it has fewer parts. Its plain http address is dropped while the update is still
    // reported. A reply without a version, or one that is not JSON, is a failure.
    const Case cases[] = {
        {R"({"version":"0.2.0","url":"https://example.org/v.deb"})", K::updateAvailable,
         "https://example.org/v.deb"},
        {R"({"version":"0.1.0"})", K::upToDate, ""},
        {R"({"version":"0.0.9"})", K::upToDate, ""},
        {R"({"version":"1.0","url":"http://example.org/plain"})", K::updateAvailable, ""},
        {R"({"url":"https://x"})", K::failed, ""},
        {"not json", K::failed, ""},
    };
    for (const Case& c : cases) {
        const auto r = UpdateChecker::evaluate(c.feed, QStringLiteral("0.1.0"));
        EXPECT_EQ(r.kind, c.kind) << c.feed;
        // An empty expected address means none may be passed on; the window then offers no
        // Download button.
        EXPECT_EQ(r.downloadUrl.toString(), QString::fromLatin1(c.url)) << c.feed;
        // Needed for each outcome, since the window shows this message whatever the kind.
        EXPECT_FALSE(r.message.isEmpty());
    }
}
