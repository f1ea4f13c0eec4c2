#include "app/chapters_wiring.h"

#include "chapters/chapter_export_service.h"
#include "chapters/views/chapter_review_sheet.h"
#include "core/database_service.h"
#include "export/model/export_settings.h"
#include "testing/widget_lookup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vantorel;

namespace {

class ChaptersWiringTest : public ::testing::Test {
protected:
    void SetUp() override { core::DatabaseService::shared().open(dir_.filePath("vantorel.db")); }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        core::DatabaseService::shared().close();
    }

    std::unique_ptr<clips::ClipGridView> gridFor(const core::Project& project) {
        clips::ClipGridActions actions;
        app::addChaptersCommand(actions);
        auto grid = std::make_unique<clips::ClipGridView>(project, std::move(actions));
        grid->resize(900, 640);
        grid->show();
        return grid;
    }

    // Chooses an item of the toolbar's "Chapters" menu.
    static void choose(clips::ClipGridView& grid, const char* item) {
        QAction* menu = grid.commandAction(QString::fromLatin1(app::kChaptersCommandName));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->text(), QStringLiteral("Chapters"));
        ASSERT_NE(menu->menu(), nullptr);
        QAction* action = grid.commandAction(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(menu->menu()->actions().contains(action));
        action->trigger();
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(ChaptersWiringTest, TheChaptersMenuReviewsCopiesAndSaves) {
    auto& store = core::DatabaseService::shared();
    auto project = core::Project::create("Workshop: Part 1/2", dir_.filePath("talk.mp4"), 60);
    store.saveProject(project);
    chapters::ChapterExportService::saveCached(
        {chapters::Chapter::make(0, "Intro", chapters::ChapterSource::opener),
         chapters::Chapter::make(20, "Sanding", chapters::ChapterSource::overlay),
         chapters::Chapter::make(40, "Painting", chapters::ChapterSource::speech)},
        project, store);

    auto grid = gridFor(project);  // the grid's copy has no cache: the stored row does
    const QStringList items = [&] {
        QStringList texts;
        for (QAction* a :
             grid->commandAction(QString::fromLatin1(app::kChaptersCommandName))->menu()->actions())
            texts << a->text();
        return texts;
    }();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Review Chapters\u2026"),
                                  QStringLiteral("Copy YouTube Chapters"),
                                  QStringLiteral("Save Chapters File\u2026")}));

    QMessageBox* outcome = nullptr;
    const auto nextOutcome = [&] {
        return QTest::qWaitFor([&] {
            outcome = grid->findChild<QMessageBox*>(QStringLiteral("chapters.outcome"));
            return outcome && outcome->isVisible();
        });
    };
    choose(*grid, app::kCopyChaptersName);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("0:00 Intro\n0:20 Sanding\n0:40 Painting"));
    ASSERT_TRUE(nextOutcome());
    EXPECT_EQ(outcome->text(), QStringLiteral("YouTube chapters copied to clipboard."));
    EXPECT_EQ(outcome->textFormat(), Qt::PlainText);  // outcomes can carry titles and paths
    outcome->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !grid->findChild<QMessageBox*>(QStringLiteral("chapters.outcome")); }));

    // Saving goes straight into the export folder, made if it is missing.
    auto settings = exporting::ExportSettings::load();
    const QString previousFolder = settings.outputFolder;
    settings.outputFolder = dir_.filePath(QStringLiteral("exports/new"));
    settings.save();
    choose(*grid, app::kSaveChaptersName);
    ASSERT_TRUE(nextOutcome());
    const QString saved =
        dir_.filePath(QStringLiteral("exports/new/Workshop- Part 1-2_chapters.txt"));
    EXPECT_EQ(outcome->text(), QStringLiteral("Chapters saved to ") + saved);
    EXPECT_TRUE(QFileInfo::exists(saved));
    outcome->close();
    settings.outputFolder = previousFolder;
    settings.save();

    choose(*grid, app::kReviewChaptersName);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* sheet = grid->findChild<chapters::ChapterReviewSheet*>();
        return sheet && sheet->isVisible() && sheet->viewModel().project().id == project.id;
    }));
}

TEST_F(ChaptersWiringTest, WithoutCurrentChaptersCopyAndSaveOpenTheReview) {
    auto& store = core::DatabaseService::shared();
    for (const char* item : {app::kCopyChaptersName, app::kSaveChaptersName}) {
        SCOPED_TRACE(item);
        auto other = core::Project::create("Other", dir_.filePath("other.mp4"), 60);
        store.saveProject(other);
        auto otherGrid = gridFor(other);
        choose(*otherGrid, item);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* sheet = otherGrid->findChild<chapters::ChapterReviewSheet*>();
            return sheet && sheet->isVisible() && sheet->viewModel().project().id == other.id;
        }));
        EXPECT_EQ(otherGrid->findChild<QMessageBox*>(QStringLiteral("chapters.outcome")), nullptr);
    }
}
