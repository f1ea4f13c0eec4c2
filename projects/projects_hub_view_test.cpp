#include "projects/projects_hub_view.h"

#include "core/database_service.h"
#include "core/sqlite_connection.h"
#include "ui/app_error_handler.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "testing/event_loop.h"
#include "testing/stock_icon_style.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

using vantorel::core::Project;
using vantorel::projects::ProjectListViewModel;
using vantorel::projects::ProjectsHubView;

namespace {

// Saves projects of these titles, each a second newer than the one before, so
// the list's newest-first order is known without waiting for the clock.
void saveInOrder(vantorel::core::DatabaseService& store, const QTemporaryDir& dir,
                 std::initializer_list<const char*> titles) {
    const QDateTime first = QDateTime::currentDateTimeUtc();
    int index = 0;
    for (const char* title : titles) {
        Project project =
            Project::create(QString::fromUtf8(title), dir.filePath(QStringLiteral("v.mp4")), 60);
        project.createdAt = project.updatedAt = first.addSecs(index++);
        store.saveProject(project);
    }
}

// Loads the model's list as the hub does when it opens.
::testing::AssertionResult loadList(ProjectListViewModel& model) {
    QSignalSpy loaded(&model, &ProjectListViewModel::loaded);
    model.loadProjects();
    if (loaded.wait(5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the project list never loaded";
}

}  // namespace

TEST(ProjectsHubViewTest, RenamesInPlaceAndDeletesOnlyAfterConfirmation) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    saveInOrder(store, dir, {"Keynote", "Podcast 12", "Garden talk"});
    ProjectListViewModel model(&store);
    ASSERT_TRUE(loadList(model));
    ProjectsHubView view(model);
    view.resize(520, 360);
    view.show();
    ASSERT_EQ(view.list()->count(), 3);
    EXPECT_EQ(view.list()->item(0)->text(), QStringLiteral("Garden talk"));

    view.list()->item(1)->setText(QStringLiteral("Podcast 13"));  // what the inline editor commits
    EXPECT_EQ(model.projects()[1].title, QStringLiteral("Podcast 13"));

    view.list()->item(0)->setSelected(true);
    view.list()->item(2)->setSelected(true);
    EXPECT_EQ(model.selectedIds().size(), 2);
    view.grab().save(vantorel::testing::picturePath("projects_hub.png"));

    int asked = 0;
    view.confirmDelete = [&asked](int count) {
        asked = count;
        return false;
    };
    view.deleteSelected();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store.fetchAllProjects().size(), 3u);
    QSet<QUuid> reported;
    view.onProjectsDeleted = [&reported](const QSet<QUuid>& ids) { reported = ids; };
    view.confirmDelete = [](int) { return true; };
    view.deleteSelected();
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(store.fetchAllProjects().size(), 1u);
    EXPECT_EQ(view.list()->count(), 1);
}

// The delete question's buttons say "Cancel" and "Delete" in words only, even
// under a desktop theme that puts its stock pictures (a green mark, a red
// cross) on standard buttons; Delete is the destructive answer and Return
// gives Cancel. Only Delete deletes.
TEST(ProjectsHubViewTest, TheDeleteQuestionsButtonsAreWordsAndReturnKeeps) {
    const vantorel::testing::ScopedStockIconStyle desktop;
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    saveInOrder(store, dir, {"Keynote", "Podcast 12", "Garden talk"});
    ProjectListViewModel model(&store);
    ASSERT_TRUE(loadList(model));
    ProjectsHubView view(model);
    view.resize(620, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const struct {
        const char* answer;  // "Return", or the text of the button clicked
        size_t left;         // projects left afterwards
    } cases[] = {{"Return", 3}, {"Cancel", 3}, {"Delete", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        view.list()->clearSelection();
        view.list()->item(0)->setSelected(true);
        ASSERT_EQ(model.selectedIds().size(), 1);
        QStringList buttons;
        QString byReturn;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            answer.stop();
            for (QAbstractButton* button : box->buttons()) {
                buttons << QStringLiteral("%1 icon=%2 role=%3 standard=%4")
                               .arg(button->text())
                               .arg(!button->icon().isNull())
                               .arg(int(box->buttonRole(button)))
                               .arg(int(box->standardButton(button)));
            }
            byReturn = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (QString::fromLatin1(c.answer) == QLatin1String("Return")) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Return);
            } else {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QLatin1String(c.answer)) button->click();
            }
            if (box->isVisible()) box->reject();
        });
        answer.start();
        view.deleteSelected();
        buttons.sort();
        EXPECT_EQ(buttons.join(QLatin1String(" | ")).toStdString(),
                  QStringLiteral("Cancel icon=0 role=%1 standard=0 | Delete icon=0 role=%2 "
                                 "standard=0")
                      .arg(int(QMessageBox::RejectRole))
                      .arg(int(QMessageBox::DestructiveRole))
                      .toStdString());
        EXPECT_EQ(byReturn, QStringLiteral("Cancel"));
        EXPECT_EQ(store.fetchAllProjects().size(), c.left);
    }
}

// A failed project says why in its row and offers Retry Analysis, which hands
// the project on with options that keep it when the retry is stopped.
TEST(ProjectsHubViewTest, FailedProjectOffersARetry) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    const Project done = Project::create("Keynote", dir.filePath("k.mp4"), 60);
    store.saveProject(done);
    Project failed = Project::create("Full disk talk", dir.filePath("f.mp4"), 60);
    failed.createdAt = failed.updatedAt = done.updatedAt.addSecs(1);
    store.saveProject(failed);
    store.setProjectAnalysisState(
        failed.id, vantorel::core::ProjectAnalysisState::failed,
        "Not enough disk space to save the library. Free some space and try again.");
    ProjectListViewModel model(&store);
    ASSERT_TRUE(loadList(model));
    ProjectsHubView view(model);
    view.resize(760, 360);
    view.show();
    ASSERT_EQ(view.list()->count(), 2);
    ASSERT_EQ(view.list()->item(0)->text(), QStringLiteral("Full disk talk"));
    EXPECT_TRUE(view.list()->item(0)->toolTip().contains("Not enough disk space"));

    std::optional<Project> retried;
    bool madeForRun = true;
    view.onRetryProject = [&](const Project& p, const vantorel::pipeline::ProcessingOptions& o) {
        retried = p;
        madeForRun = o.projectMadeForThisRun;
    };
    view.list()->item(1)->setSelected(true);
    EXPECT_FALSE(view.retryButton()->isEnabled());  // a finished project has nothing to retry
    view.list()->item(1)->setSelected(false);
    view.list()->item(0)->setSelected(true);
    ASSERT_TRUE(view.retryButton()->isEnabled());
    view.grab().save(vantorel::testing::picturePath("hub_failed.png"));
    QTest::mouseClick(view.retryButton(), Qt::LeftButton);
    ASSERT_TRUE(retried.has_value());
    EXPECT_EQ(retried->id, failed.id);
    EXPECT_FALSE(madeForRun);
}

// In the sheet (a dialog whose first button is "New Project"), Enter and a
// double click open the selected project; F2 renames it.
TEST(ProjectsHubViewTest, EnterAndDoubleClickOpenTheSelection) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    saveInOrder(store, dir, {"Keynote", "Podcast 12"});
    ProjectListViewModel model(&store);
    ASSERT_TRUE(loadList(model));
    QDialog sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* view = new ProjectsHubView(model, &sheet);
    layout->addWidget(view);
    sheet.resize(620, 420);
    sheet.show();
    sheet.activateWindow();
    ASSERT_EQ(view->list()->count(), 2);
    QStringList opened;
    int newProjects = 0;
    view->onOpenProject = [&](const Project& project) { opened << project.title; };
    view->onNewProject = [&] { ++newProjects; };

    view->list()->setFocus();
    view->list()->setCurrentRow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->list()->hasFocus(); }));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(view->list(), key);
    EXPECT_EQ(opened, QStringList({QStringLiteral("Keynote"), QStringLiteral("Keynote")}));
    EXPECT_EQ(newProjects, 0);
    EXPECT_TRUE(sheet.isVisible());

    opened.clear();
    QWidget* viewport = view->list()->viewport();
    const QPoint row0 = view->list()->visualItemRect(view->list()->item(0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, row0);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, row0);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row0);
    EXPECT_EQ(opened, QStringList({QStringLiteral("Podcast 12")}));
    EXPECT_EQ(view->list()->findChild<QLineEdit*>(), nullptr) << "a double click must not rename";

    QTest::keyClick(view->list(), Qt::Key_F2);
    auto* field = view->list()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr) << "F2 renames";
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(newProjects, 0);

    // Return in the rename field commits the name and opens nothing.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Podcast 13"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return store.fetchAllProjects().size() == 2 &&
               model.project(model.projects()[0].id)->title == QStringLiteral("Podcast 13");
    }));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(newProjects, 0);
    EXPECT_TRUE(sheet.isVisible());
    // The renamed row is still the selection, and its actions stay on.
    vantorel::testing::processPendingEvents();
    const auto selected = view->list()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front()->text(), QStringLiteral("Podcast 13"));
    EXPECT_EQ(model.selectedIds().size(), 1);
    for (QPushButton* button : {view->openButton(), view->deleteButton(), view->revealButton()})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
}

// A row renamed with F2 moves to the top as the newest; the Return that ends
// the rename opens nothing, the row stays the selection, and Show in Files,
// Delete and Open stay on for it.
TEST(ProjectsHubViewTest, ARowRenamedWithF2KeepsItsSelectionAndActions) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    int age = 300;  // made a while ago, so the renamed one becomes the newest
    for (const char* title : {"Keynote", "Podcast 12", "Lecture"}) {
        Project project =
            Project::create(QString::fromUtf8(title), dir.filePath(QStringLiteral("v.mp4")), 60);
        project.createdAt = project.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-age);
        age -= 60;
        store.saveProject(project);
    }
    ProjectListViewModel model(&store);
    ASSERT_TRUE(loadList(model));
    ProjectsHubView view(model);
    view.resize(620, 420);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_EQ(view.list()->count(), 3);
    int opened = 0;
    view.onOpenProject = [&opened](const Project&) { ++opened; };
    QListWidgetItem* last = view.list()->item(2);
    ASSERT_EQ(last->text(), QStringLiteral("Keynote"));
    const QPoint row = view.list()->visualItemRect(last).center();
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, row);
    ASSERT_EQ(model.selectedIds().size(), 1);
    const QUuid renamed = *model.selectedIds().begin();

    view.list()->setFocus();
    QTest::keyClick(view.list(), Qt::Key_F2);
    auto* field = view.list()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Keynote 2027"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.list()->item(0)->text() == QStringLiteral("Keynote 2027"); }));
    vantorel::testing::processPendingEvents();
    EXPECT_EQ(model.selectedIds(), QSet<QUuid>{renamed});
    const auto selected = view.list()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front()->text(), QStringLiteral("Keynote 2027"));
    for (QPushButton* button : {view.openButton(), view.deleteButton(), view.revealButton()})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    EXPECT_EQ(opened, 0) << "the Return that ends a rename opens nothing";
}

// A store that refuses a rename or a delete (here another connection holds
// it locked) says so in the hub's own window; the list stays as it was.
TEST(ProjectsHubViewTest, ARefusedRenameOrDeleteIsSaidAndChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.db"));
    vantorel::core::DatabaseService store;
    store.open(path);
    saveInOrder(store, dir, {"Keynote", "Podcast 12"});
    ProjectListViewModel model(&store);
    ASSERT_TRUE(loadList(model));
    ProjectsHubView view(model);
    view.resize(520, 360);
    view.show();
    ASSERT_EQ(view.list()->count(), 2);
    view.confirmDelete = [](int) { return true; };

    auto holder = vantorel::core::SqlConnection::open(path);
    holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    const QString busy =
        QStringLiteral("The library is busy in another Vantorel window; try again.");
    auto shownAlert = [&view]() -> QMessageBox* {
        for (auto* box : view.findChildren<QMessageBox*>())
            if (box->isVisible()) return box;
        return nullptr;
    };

    view.list()->item(1)->setText(QStringLiteral("Keynote 2"));  // what the editor commits
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->text(), busy);
    EXPECT_EQ(shownAlert()->textFormat(), Qt::PlainText);
    EXPECT_EQ(model.projects()[1].title, QStringLiteral("Keynote"));
    EXPECT_EQ(view.list()->item(1)->text(), QStringLiteral("Keynote"));
    shownAlert()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert() == nullptr; }));

    view.list()->item(0)->setSelected(true);
    view.deleteSelected();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->text(), busy);
    EXPECT_EQ(view.list()->count(), 2);
    EXPECT_EQ(model.projects().size(), 2u);
    holder->rollbackQuietly();
    EXPECT_EQ(store.fetchAllProjects().size(), 2u);
    for (const Project& project : store.fetchAllProjects())
        EXPECT_NE(project.title, QStringLiteral("Keynote 2"));
}

namespace {

// The label showing this text, when one is on show in the view.
bool showsText(QWidget& view, const QString& text) {
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&view) && label->text().contains(text)) return true;
    }
    return false;
}

}  // namespace

// A store that cannot be read must never look like an empty library: the hub
// says why instead of "No projects yet", the error alert shows the same
// sentence, and projects already listed stay listed.
TEST(ProjectsHubViewTest, AStoreThatCannotBeReadIsNeverShownAsAnEmptyLibrary) {
    const QString emptyNote = QStringLiteral("No projects yet");
    struct Case {
        const char* name;
        bool damagedAtStart;  // else the projects' table breaks after a first load
    };
    const Case cases[] = {{"a damaged store file", true}, {"a store that breaks later", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& errors = vantorel::ui::AppErrorHandler::shared();
        errors.acknowledgeError();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        vantorel::core::DatabaseService store;
        int listedBefore = 0;
        if (c.damagedAtStart) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
            file.close();
            EXPECT_ANY_THROW(store.setUp(path));
        } else {
            store.open(path);
            store.saveProject(Project::create("Keynote", dir.filePath("k.mp4"), 60));
            listedBefore = 1;
        }
        ProjectListViewModel model(&store);
        ProjectsHubView view(model);
        view.resize(620, 420);
        view.show();
        QSignalSpy loaded(&model, &ProjectListViewModel::loaded);
        if (!c.damagedAtStart) {
            model.loadProjects();
            ASSERT_TRUE(loaded.wait(5000));
            ASSERT_EQ(view.list()->count(), 1);
            store.write([](vantorel::core::SqlConnection& connection) {
                connection.execute(QStringLiteral("ALTER TABLE project RENAME TO project_gone"));
            });
        }
        model.loadProjects();
        ASSERT_TRUE(loaded.wait(5000));

        ASSERT_TRUE(model.errorMessage().has_value());
        const QString message = *model.errorMessage();
        EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(showsText(view, emptyNote)) << "never an empty library";
        EXPECT_TRUE(showsText(view, message)) << message.toStdString();
        EXPECT_EQ(view.list()->count(), listedBefore) << "what was listed stays listed";
        if (c.damagedAtStart) {
            // The store's set-up already raised its own alert; the list adds none.
            QCoreApplication::processEvents();
            EXPECT_FALSE(errors.isShowingError());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingError(); }));
            EXPECT_TRUE(errors.alertMessage().contains(message))
                << errors.alertMessage().toStdString();
            errors.acknowledgeError();
        }
    }
}

// The keyboard alone runs the hub: the sheet opens with the list focused and
// no row chosen, the first Down or Up selects the first row, the arrows move
// along the rows from there and Return opens the row reached.
TEST(ProjectsHubViewTest, ArrowsMoveAlongTheListAndReturnOpensTheRowReached) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    for (const char* title : {"Keynote", "Podcast 12", "Garden talk"}) {
        store.saveProject(
            Project::create(QString::fromUtf8(title), dir.filePath(QStringLiteral("v.mp4")), 60));
        // Each project gets a creation time of its own, so the list's order is fixed.
        const qint64 made = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > made + 1; }));
    }
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        const char* opened;
    };
    const Case cases[] = {
        {"Return at once: nothing is chosen", {}, ""},
        {"one down", {Qt::Key_Down}, "Garden talk"},
        {"two down", {Qt::Key_Down, Qt::Key_Down}, "Podcast 12"},
        {"three down", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "Keynote"},
        {"down, down, up", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, "Garden talk"},
        {"past the end", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "Keynote"},
        {"up at the top", {Qt::Key_Up}, "Garden talk"},
        {"up, down", {Qt::Key_Up, Qt::Key_Down}, "Podcast 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectListViewModel model(&store);
        ASSERT_TRUE(loadList(model));
        QDialog sheet;
        auto* layout = new QVBoxLayout(&sheet);
        auto* view = new ProjectsHubView(model, &sheet);
        layout->addWidget(view);
        sheet.resize(620, 420);
        QStringList opened;
        view->onOpenProject = [&](const Project& project) { opened << project.title; };
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->list()->hasFocus(); }))
            << "the sheet opens on its list";
        ASSERT_EQ(view->list()->count(), 3);

        for (Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
        const QString reached =
            view->list()->currentItem() ? view->list()->currentItem()->text() : QString();
        EXPECT_EQ(reached.toStdString(), c.opened);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(opened.join(QLatin1Char('|')).toStdString(), c.opened);
    }
}

// The row holding the keyboard focus looks different from the others, also
// where it is not selected (Ctrl with an arrow moves without selecting), and
// stops looking so when focus leaves.
TEST(ProjectsHubViewTest, TheFocusedRowIsDrawnAsFocused) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    store.saveProject(Project::create("Keynote", dir.filePath("k.mp4"), 60));
    ProjectListViewModel model(&store);
    ASSERT_TRUE(loadList(model));
    QDialog sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* view = new ProjectsHubView(model, &sheet);
    layout->addWidget(view);
    sheet.resize(620, 420);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->list()->hasFocus(); }));
    QTest::keyClick(view->list(), Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(view->list()->currentRow(), 0);
    ASSERT_TRUE(model.selectedIds().isEmpty());
    const QRect row = view->list()->visualItemRect(view->list()->item(0));
    const QImage focused = view->list()->viewport()->grab(row).toImage();
    view->grab().save(vantorel::testing::picturePath("hub_focused.png"));

    view->list()->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->list()->hasFocus(); }));
    const QImage unfocused = view->list()->viewport()->grab(row).toImage();
    EXPECT_NE(focused, unfocused) << "focus must be visible";
}

// The ring and the selection's actions agree. The sheet opens with the list
// focused and, with nothing selected, no row ringed and Open, Delete and Show
// in Files off; the first Down rings and selects the first row and turns them
// on. A row selected before the keyboard arrives is the one ringed.
TEST(ProjectsHubViewTest, TheRingAndTheSelectionsActionsAgree) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    saveInOrder(store, dir, {"Keynote", "Podcast 12", "Garden talk"});
    for (const int selectedFirst : {-1, 1}) {
        SCOPED_TRACE(selectedFirst);
        ProjectListViewModel model(&store);
        ASSERT_TRUE(loadList(model));
        QDialog sheet;
        auto* layout = new QVBoxLayout(&sheet);
        auto* view = new ProjectsHubView(model, &sheet);
        layout->addWidget(view);
        sheet.resize(620, 420);
        QListWidget* list = view->list();
        ASSERT_EQ(list->count(), 3);
        if (selectedFirst >= 0) list->item(selectedFirst)->setSelected(true);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));

        // The rows drawn with a ring: those that change when the focus leaves.
        const auto ringedRows = [&] {
            std::vector<QImage> focused;
            for (int row = 0; row < list->count(); ++row)
                focused.push_back(
                    list->viewport()->grab(list->visualItemRect(list->item(row))).toImage());
            list->clearFocus();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !list->hasFocus(); }));
            QList<int> ringed;
            for (int row = 0; row < list->count(); ++row)
                if (list->viewport()->grab(list->visualItemRect(list->item(row))).toImage() !=
                    focused[size_t(row)])
                    ringed << row;
            list->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
            return ringed;
        };
        const auto actionsOn = [&] {
            return QList<bool>{view->openButton()->isEnabled(), view->deleteButton()->isEnabled(),
                               view->revealButton()->isEnabled()};
        };
        const bool chosen = selectedFirst >= 0;
        EXPECT_EQ(ringedRows(), chosen ? QList<int>{selectedFirst} : QList<int>{});
        EXPECT_EQ(list->currentRow(), selectedFirst);
        EXPECT_EQ(actionsOn(), QList<bool>(3, chosen));
        if (chosen) continue;

        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(model.selectedIds(), QSet<QUuid>{model.projects()[0].id});
        EXPECT_EQ(ringedRows(), QList<int>{0});
        EXPECT_EQ(actionsOn(), QList<bool>(3, true));
    }
}
