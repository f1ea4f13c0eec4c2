#include "chapters/views/chapter_review_sheet.h"

#include "chapters/chapters_error.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace vantorel;
using namespace vantorel::chapters;
using Content = ChapterReviewViewModel::Content;
using Generate = decltype(ChapterReviewViewModel::Dependencies::generate);

namespace {

std::vector<Chapter> threeChapters() {
    return {Chapter::make(0, "Intro", ChapterSource::opener),
            Chapter::make(14.6, "Step 2: Sanding", ChapterSource::overlay),
            Chapter::make(28.4, "moving on to painting", ChapterSource::speech)};
}

struct Fixture {
    QTemporaryDir dir;
    core::DatabaseService database;
    core::Project project;
    std::atomic<int> generations{0};

    explicit Fixture(bool withTranscript = true, const QString& title = "Workshop") {
        database.open(dir.filePath("store.db"));
        project = core::Project::create(title, dir.filePath("talk.mp4"), 42);
        database.saveProject(project);
        if (withTranscript)
            database.saveTranscriptSegments(project.id,
                                            {core::TranscriptSegment::make(0, 5, "hello there")},
                                            "test", core::TranscriptCacheSource::editorEdit);
    }

    // A generation that returns `result`, or throws `error` when it is set.
    ChapterReviewViewModel::Dependencies deps(std::vector<Chapter> result,
                                              std::optional<QString> error = std::nullopt) {
        ChapterReviewViewModel::Dependencies d;
        d.generation.database = &database;
        d.generate = [this, result, error](const core::Project&, bool, const auto& progress) {
            ++generations;
            progress(ChapterGenerationService::Phase::fusing);
            if (error) throw ChaptersError::noTranscript();
            return result;
        };
        return d;
    }

    std::optional<QString> storedJson() { return database.fetchProject(project.id)->chaptersJSON; }
};

template <typename T>
T* child(QWidget& root, const char* name) {
    return root.findChild<T*>(QString::fromLatin1(name));
}

bool waitForIdle(ChapterReviewViewModel& model) {
    return QTest::qWaitFor([&] { return !model.isGenerating() && !model.isLoading(); }, 5000);
}

}  // namespace

TEST(ChapterReviewSheetTest, GeneratesStoresAndShowsTheList) {
    Fixture f;
    std::optional<core::Project> delivered;
    ChapterReviewSheet sheet(
        f.project, [&](const core::Project& p) { delivered = p; }, f.deps(threeChapters()));
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.generations > 0; }, 5000));
    ASSERT_TRUE(waitForIdle(sheet.viewModel()));
    auto& model = sheet.viewModel();
    EXPECT_EQ(model.content(), Content::list);
    EXPECT_EQ(model.statusMessage(), QStringLiteral("3 chapters ready"));
    ASSERT_TRUE(delivered);
    EXPECT_EQ(ChapterExportService::decodeCached(delivered->chaptersJSON)->chapters,
              model.chapters());
    EXPECT_EQ(f.storedJson(), delivered->chaptersJSON);

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return child<QListWidget>(sheet, "chapters.list")->count() == 3; }));
    EXPECT_EQ(child<QLabel>(sheet, "chapters.footerMessage")->text(),
              QStringLiteral("3 chapters ready"));
    EXPECT_TRUE(child<QPushButton>(sheet, "chapters.copy")->isEnabled());
    sheet.grab().save(vantorel::testing::picturePath("chapter-review-list.png"));

    // Copy puts the description text on the clipboard.
    QTest::mouseClick(child<QPushButton>(sheet, "chapters.copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("0:00 Intro\n0:15 Step 2: Sanding\n0:28 moving on to painting"));
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Copied to clipboard"));

    // Typing in a row retitles its chapter; clearing a title disables the
    // exports while the last message stays; the shortcut copies like the button.
    auto fields = sheet.findChildren<QLineEdit*>(QStringLiteral("chapters.title"));
    ASSERT_EQ(fields.size(), 3);
    QApplication::clipboard()->clear();
    QTest::keyClicks(fields[2], QStringLiteral(" now"));
    EXPECT_EQ(model.chapters()[2].title, QStringLiteral("moving on to painting now"));
    QTest::keyClick(&sheet, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("painting now")));
    fields[1]->selectAll();
    QTest::keyClick(fields[1], Qt::Key_Delete);
    EXPECT_FALSE(child<QPushButton>(sheet, "chapters.copy")->isEnabled());
    EXPECT_EQ(child<QLabel>(sheet, "chapters.footerMessage")->text(),
              QStringLiteral("Copied to clipboard"));
}

TEST(ChapterReviewSheetTest, ACurrentCacheOpensWithoutGeneratingAndNamesABrokenRule) {
    Fixture f;
    auto broken = threeChapters();
    broken[2].timestamp = 20;  // 5.4 s after the second
    f.project = ChapterExportService::saveCached(broken, f.project, f.database);
    ChapterReviewSheet sheet(f.project, {}, f.deps(threeChapters()));
    sheet.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheet.viewModel().content() == Content::list; }, 5000));
    // The cache is taken while opening: no generation was started.
    EXPECT_FALSE(sheet.viewModel().isGenerating());
    EXPECT_EQ(f.generations, 0);
    EXPECT_FALSE(sheet.viewModel().statusMessage());
    EXPECT_EQ(child<QLabel>(sheet, "chapters.footerMessage")->text(),
              QStringLiteral("Chapters must be at least 10s apart (0:15 \u2192 0:20)."));
    EXPECT_FALSE(child<QPushButton>(sheet, "chapters.copy")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(sheet, "chapters.saveFile")->isEnabled());
    sheet.grab().save(vantorel::testing::picturePath("chapter-review-rule.png"));
}

TEST(ChapterReviewSheetTest, WithoutATranscriptTheSheetAsksForOne) {
    Fixture f(false);
    ChapterReviewSheet sheet(f.project, {}, f.deps(threeChapters()));
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.viewModel().isLoading(); }, 5000));
    EXPECT_EQ(sheet.viewModel().content(), Content::empty);
    EXPECT_EQ(child<QLabel>(sheet, "chapters.empty")->text(),
              QStringLiteral("Transcribe this video first, then generate chapters."));
    EXPECT_FALSE(child<QPushButton>(sheet, "chapters.generate")->isVisible());
    EXPECT_EQ(f.generations, 0);
    sheet.grab().save(vantorel::testing::picturePath("chapter-review-empty.png"));
}

TEST(ChapterReviewSheetTest, FailuresAreShownWhetherOrNotChaptersAreListed) {
    // Nothing listed: the error content with "Try Again".
    {
        Fixture f;
        ChapterReviewSheet sheet(f.project, {}, f.deps({}, QStringLiteral("fail")));
        sheet.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.generations > 0; }, 5000));
        ASSERT_TRUE(waitForIdle(sheet.viewModel()));
        EXPECT_EQ(sheet.viewModel().content(), Content::error);
        EXPECT_EQ(child<QLabel>(sheet, "chapters.error")->text(),
                  QStringLiteral("Transcribe the video first, then generate chapters."));
        EXPECT_TRUE(child<QPushButton>(sheet, "chapters.tryAgain")->isVisible());
        sheet.grab().save(vantorel::testing::picturePath("chapter-review-error.png"));
    }
    // Chapters listed: they stay, and the footer says the regeneration failed.
    {
        Fixture f;
        f.project = ChapterExportService::saveCached(threeChapters(), f.project, f.database);
        ChapterReviewSheet sheet(f.project, {}, f.deps({}, QStringLiteral("fail")));
        sheet.show();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sheet.viewModel().content() == Content::list; }, 5000));
        const auto before = sheet.viewModel().chapters();
        QTest::mouseClick(child<QPushButton>(sheet, "chapters.regenerate"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.generations > 0; }, 5000));
        ASSERT_TRUE(waitForIdle(sheet.viewModel()));
        EXPECT_EQ(sheet.viewModel().chapters(), before);
        EXPECT_EQ(sheet.viewModel().content(), Content::list);
        EXPECT_EQ(sheet.viewModel().statusMessage(),
                  QStringLiteral("Could not regenerate chapters: Transcribe the video first, then "
                                 "generate chapters."));
    }
}

TEST(ChapterReviewSheetTest, AStoreThatFailsIsNotReportedAsReady) {
    Fixture f;
    bool deliveredAny = false;
    auto model = std::make_unique<ChapterReviewViewModel>(f.project, f.deps(threeChapters()));
    QObject::connect(model.get(), &ChapterReviewViewModel::cached, [&] { deliveredAny = true; });
    model->loadOnAppear();
    f.database.close();  // the store goes away while the generation runs
    ASSERT_TRUE(waitForIdle(*model));
    EXPECT_EQ(model->chapters().size(), 3u);
    ASSERT_TRUE(model->statusMessage());
    EXPECT_TRUE(model->statusMessage()->startsWith(QStringLiteral("Could not save chapters: ")))
        << model->statusMessage()->toStdString();
    EXPECT_FALSE(deliveredAny);
}

TEST(ChapterReviewSheetTest, EditsAreStoredOnceAfterAPauseAndOnClosing) {
    Fixture f;
    f.project = ChapterExportService::saveCached(threeChapters(), f.project, f.database);
    int stores = 0;
    auto model = std::make_unique<ChapterReviewViewModel>(f.project, f.deps({}));
    QObject::connect(model.get(), &ChapterReviewViewModel::cached, [&] { ++stores; });
    model->loadOnAppear();
    ASSERT_EQ(model->content(), Content::list);
    for (const char* t : {"S", "Sa", "San", "Sand", "Sandi"})
        model->setTitle(1, QString::fromLatin1(t));
    EXPECT_EQ(stores, 0);
    EXPECT_TRUE(model->hasPendingStore());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stores > 0; }, 2000));
    EXPECT_FALSE(model->hasPendingStore());  // no second store is on its way
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(ChapterExportService::decodeCached(f.storedJson())->chapters[1].title,
              QStringLiteral("Sandi"));

    // Reordering changes the stored order, not the text; closing stores at once.
    model->moveChapter(2, 0);
    const QString text = ChapterExportService::descriptionText(model->chapters());
    model.reset();
    EXPECT_EQ(stores, 2);
    const auto stored = ChapterExportService::decodeCached(f.storedJson())->chapters;
    EXPECT_EQ(stored.front().title, QStringLiteral("moving on to painting"));
    EXPECT_EQ(ChapterExportService::descriptionText(stored), text);
}

TEST(ChapterReviewSheetTest, SaveFileWritesIntoTheExportFolderWithoutAsking) {
    const std::vector<std::pair<QString, QString>> names{
        {"Q&A: 2024/25 recap", "Q&A- 2024-25 recap_chapters.txt"},
        {"../../etc/passwd", "etc-passwd_chapters.txt"},
        {"/Talk", "Talk_chapters.txt"},
        {"-rf notes", "rf notes_chapters.txt"},
        {".hidden", "hidden_chapters.txt"},
        {"../", "_chapters.txt"},
        {"", "_chapters.txt"},
        {"tab\there\nline", "tab here line_chapters.txt"},
        {QString(70, 'x'), QString(60, 'x') + "_chapters.txt"},
    };
    for (const auto& [title, name] : names) {
        const QString made = ChapterReviewViewModel::chaptersFileName(title);
        EXPECT_EQ(made, name) << title.toStdString();
        // A leading "-" reads as an option to a shell tool, a leading "." hides the file.
        EXPECT_FALSE(made.startsWith('-') || made.startsWith('.')) << made.toStdString();
    }

    Fixture f(true, "Q&A: 2024/25 recap");
    f.project = ChapterExportService::saveCached(threeChapters(), f.project, f.database);
    const QString folder = f.dir.filePath("exports/new/chapters");
    auto deps = f.deps({});
    deps.exportFolder = [folder] { return folder; };
    ChapterReviewViewModel model(f.project, deps);
    model.loadOnAppear();
    const auto path = model.saveFile();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, QDir(folder).filePath("Q&A- 2024-25 recap_chapters.txt"));
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Saved to Q&A- 2024-25 recap_chapters.txt"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              ChapterExportService::descriptionText(threeChapters()));
    EXPECT_TRUE(model.saveFile());  // a second save replaces the file

    // A link in the folder with the file's name is not written through.
    const QString outside = f.dir.filePath("outside.txt");
    QFile::remove(*path);
    ASSERT_TRUE(QFile::link(outside, *path));
    EXPECT_FALSE(model.saveFile());
    EXPECT_FALSE(QFile::exists(outside));
    QFile::remove(*path);

    // The sheet's button writes there at once: no dialog asks for a place.
    ChapterReviewSheet sheet(f.project, {}, deps);
    sheet.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheet.viewModel().content() == Content::list; }, 5000));
    QTest::mouseClick(child<QPushButton>(sheet, "chapters.saveFile"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(*path));
    EXPECT_EQ(sheet.viewModel().statusMessage(),
              QStringLiteral("Saved to Q&A- 2024-25 recap_chapters.txt"));
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr ||
                QApplication::activeModalWidget() == &sheet);
}

TEST(ChapterReviewSheetTest, WhileGeneratingThePhaseIsShownAndGenerateIsOffered) {
    Fixture f;
    std::atomic<bool> release{false};
    auto deps = f.deps({});
    deps.generate = [&](const core::Project&, bool, const auto& progress) {
        progress(ChapterGenerationService::Phase::analyzingTranscript);
        while (!release) QThread::msleep(5);
        return threeChapters();
    };
    ChapterReviewSheet sheet(f.project, {}, deps);
    sheet.show();
    auto* phase = child<QLabel>(sheet, "chapters.phase");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return phase->isVisible() &&
                   phase->text() == QStringLiteral("Finding topic shifts\u2026");
        },
        5000));
    sheet.grab().save(vantorel::testing::picturePath("chapter-review-generating.png"));
    release = true;
    ASSERT_TRUE(waitForIdle(sheet.viewModel()));
    EXPECT_EQ(sheet.viewModel().content(), Content::list);
}
