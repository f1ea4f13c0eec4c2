// A user's road through the main window: import a talk video, watch the
// analysis, find the project in the hub; a second video through the batch
// queue; a broken file and a cancelled run that leave the import screen clean.

#include "app/app_state.h"
#include "app/content_view.h"
#include "app/content_view_model.h"
#include "app/main_window.h"
#include "clips/clip_grid_view.h"
#include "core/database_service.h"
#include "core/notification_center.h"
#include "import/batch_queue_view.h"
#include "import/import_view.h"
#include "pipeline/source_check.h"
#include "platform/language_model.h"
#include "projects/import_screen.h"
#include "projects/processing_view.h"
#include "projects/projects_hub_view.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/test_pictures.h"
#include "testing/widget_lookup.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"
#include "ui/motion.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantorel;

namespace {

using NoModel = vantorel::testing::NoLanguageModel;

constexpr int kRunMs = 360000;

void save(QWidget* widget, const QString& name) {
    vantorel::testing::processPendingEvents();  // pending layouts first
    widget->grab().save(vantorel::testing::picturePath(name));
}

class ShellEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::LanguageModelBackend::setShared(std::make_shared<NoModel>());
        ui::Theme::shared().apply(ui::AppearancePreference::light);
    }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        core::DatabaseService::shared().open(dir_.filePath(QStringLiteral("vantorel.db")));
        window_ = std::make_unique<app::MainWindow>(
            app::LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
        window_->resize(1200, 900);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_NE(window_->content(), nullptr);
        screen_ = qobject_cast<projects::ImportScreen*>(window_->content()->baseWidget());
        ASSERT_NE(screen_, nullptr);
    }

    void TearDown() override {
        ui::AppErrorHandler::shared().acknowledgeError();
        window_.reset();
        core::DatabaseService::shared().close();
    }

    // Imports a file through the screen's model and waits for its card.
    void importFile(const QString& path) {
        QSignalSpy imported(&screen_->importView()->viewModel(),
                            &importer::ImportViewModel::importFinished);
        screen_->importView()->viewModel().importFile(path);
        ASSERT_TRUE(imported.wait(60000));
        ASSERT_TRUE(screen_->importView()->startButton()->isEnabled())
            << screen_->importView()->viewModel().errorMessage().value_or(QString()).toStdString();
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    std::unique_ptr<app::MainWindow> window_;
    projects::ImportScreen* screen_ = nullptr;
};

// Starts the analysis of the imported file: the project and its
// constant-frame-rate master are made off the interface thread first.
bool clickStart(importer::ImportView* view) {
    QSignalSpy requested(view, &importer::ImportView::analysisRequested);
    QTest::mouseClick(view->startButton(), Qt::LeftButton);
    return !requested.isEmpty() || requested.wait(60000);
}

}  // namespace

TEST_F(ShellEndToEnd, ImportAnalyseAndFindTheProjectThenQueueASecondVideo) {
    const QString video = vantorel::testing::makeTalkVideo(path(QStringLiteral("garden talk.mp4")),
                                                           vantorel::testing::gardenTalkText());
    ASSERT_FALSE(video.isEmpty());
    const double seconds = vantorel::testing::probeDuration(video);
    EXPECT_GT(seconds, 35.0);
    EXPECT_LT(seconds, 75.0);
    auto& store = core::DatabaseService::shared();
    auto& root = window_->content()->model();

    importFile(video);
    save(window_.get(), QStringLiteral("screens_import.png"));

    QSignalSpy notices(&core::NotificationCenter::shared(), &core::NotificationCenter::posted);
    ASSERT_TRUE(clickStart(screen_->importView()));
    projects::ProcessingView* processing = screen_->processingView();
    ASSERT_NE(processing, nullptr);
    ASSERT_TRUE(processing->isVisible());
    ASSERT_NE(processing->viewModel(), nullptr);
    EXPECT_TRUE(processing->viewModel()->isRunning());  // started when shown
    const QUuid projectId = processing->viewModel()->project().id;

    // Progress rises while the log fills; a frame of the screen mid-run.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !screen_->processingView() || processing->progressBar()->value() >= 300; },
        kRunMs));
    if (screen_->processingView()) {
        EXPECT_GT(processing->activityLog()->count(), 0);
        save(window_.get(), QStringLiteral("screens_processing.png"));
    }

    // The run completes, the overlay leaves and the root opens the project.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen_->processingView(); }, kRunMs));
    EXPECT_FALSE(ui::AppErrorHandler::shared().isShowingError())
        << ui::AppErrorHandler::shared().alertMessage().toStdString();
    const auto clips = store.fetchClips(projectId);
    EXPECT_FALSE(clips.empty());
    ASSERT_TRUE(root.selectedProject().has_value());
    EXPECT_EQ(root.selectedProject()->id, projectId);
    EXPECT_FALSE(root.showImport());
    EXPECT_FALSE(screen_->importView()->viewModel().videoMetadata().has_value());
    std::optional<QVariantMap> complete;
    int completeNotices = 0;
    bool opened = false;
    for (const auto& notice : notices) {
        const QString name = notice.at(0).toString();
        if (name == core::Notice::analysisCompleteInApp) {
            complete = notice.at(1).toMap();
            ++completeNotices;
        }
        if (name == core::Notice::projectProcessingCompleted) opened = true;
    }
    ASSERT_TRUE(complete.has_value());
    EXPECT_EQ(completeNotices, 1);
    EXPECT_EQ(complete->value(QStringLiteral("clipCount")).toInt(), int(clips.size()));
    EXPECT_TRUE(opened);

    // The hub lists the finished project.
    root.presentProjectsHub();
    auto* hub = vantorel::testing::findVisible<projects::ProjectsHubView>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->list()->count() == 1; }, 5000));
    EXPECT_EQ(hub->list()->item(0)->text(), QStringLiteral("garden talk"));
    save(hub->window(), QStringLiteral("screens_hub.png"));
    hub->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.showProjectsHub(); }, 5000));

    // A second video through the batch queue.
    const QString second = path(QStringLiteral("second talk.mov"));
    ASSERT_TRUE(vantorel::testing::runFFmpeg({QStringLiteral("-v"), QStringLiteral("error"),
                                              QStringLiteral("-i"), video, QStringLiteral("-c"),
                                              QStringLiteral("copy"), second}));
    app::AppState::shared().setShowBatchQueue(true);
    auto* sheet = vantorel::testing::findVisible<importer::BatchQueueView>();
    ASSERT_NE(sheet, nullptr);
    sheet->viewModel().addFiles(
        importer::BatchQueueView::acceptedFiles({second, path(QStringLiteral("notes.txt"))}));
    ASSERT_EQ(sheet->list()->count(), 1);
    EXPECT_EQ(sheet->footerCount()->text(), QStringLiteral("0/1 complete"));
    QSignalSpy batchDone(&sheet->viewModel(), &importer::BatchQueueViewModel::runFinished);
    QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->stopButton()->isVisible());
    EXPECT_TRUE(sheet->progressSection()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet->viewModel().overallProgress() > 0.2 || !batchDone.isEmpty(); },
        kRunMs));
    save(sheet, QStringLiteral("screens_batch.png"));
    ASSERT_TRUE(batchDone.size() > 0 || batchDone.wait(kRunMs));
    EXPECT_EQ(sheet->viewModel().queueItems().front().status,
              importer::BatchQueueViewModel::BatchStatus::ready)
        << sheet->viewModel().queueItems().front().error.value_or(QString()).toStdString();
    EXPECT_EQ(sheet->footerCount()->text(), QStringLiteral("1/1 complete"));
    sheet->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app::AppState::shared().showBatchQueue(); }, 5000));

    root.presentProjectsHub();
    hub = vantorel::testing::findVisible<projects::ProjectsHubView>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->list()->count() == 2; }, 5000));
    QStringList titles{hub->list()->item(0)->text(), hub->list()->item(1)->text()};
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("garden talk"), QStringLiteral("second talk")}));

    // Opening a project from the hub goes through the root.
    for (int i = 0; i < hub->list()->count(); ++i)
        hub->list()->item(i)->setSelected(hub->list()->item(i)->text() ==
                                          QStringLiteral("second talk"));
    hub->openSelected();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.showProjectsHub(); }, 5000));
    ASSERT_TRUE(root.selectedProject().has_value());
    EXPECT_EQ(root.selectedProject()->title, QStringLiteral("second talk"));

    // Captions only for the open project: the root's processing overlay, then
    // the success screen with the subtitle file.
    const std::size_t clipsBefore = store.fetchClips(root.selectedProject()->id).size();
    root.requestCaptionsOnlyExport();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window_->content()->processingOverlay() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.captionsOnlyExportPath().has_value(); }, kRunMs));
    EXPECT_TRUE(root.captionsOnlyExportPath()->endsWith(QStringLiteral(".srt")));
    EXPECT_TRUE(QFile::exists(*root.captionsOnlyExportPath()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window_->content()->processingOverlay() == nullptr; }, 5000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window_->content()->successOverlay() != nullptr; }, 5000));
    EXPECT_EQ(store.fetchClips(root.selectedProject()->id).size(), clipsBefore);
}

TEST_F(ShellEndToEnd, BrokenFileAndCancelledRunLeaveTheImportScreen) {
    // A file that reads fine at import and is broken by the time it runs.
    const QString video = vantorel::testing::makeTalkVideo(
        path(QStringLiteral("short talk.mp4")),
        QStringLiteral("Feed the soil, not the plant. Water matters more than fertilizer."));
    ASSERT_FALSE(video.isEmpty());
    const QString broken = path(QStringLiteral("broken.mp4"));
    ASSERT_TRUE(QFile::copy(video, broken));
    importFile(broken);
    QFile::remove(broken);
    vantorel::testing::makeGarbageFile(broken, 64 * 1024);

    ASSERT_TRUE(clickStart(screen_->importView()));
    ASSERT_NE(screen_->processingView(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen_->processingView(); }, kRunMs));
    auto& errors = ui::AppErrorHandler::shared();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingError(); }, 5000));
    EXPECT_FALSE(errors.alertMessage().isEmpty());
    EXPECT_LE(errors.alertMessage().count(QLatin1Char('\n')), 2)
        << errors.alertMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->content()->errorAlert() != nullptr; }, 5000));
    EXPECT_TRUE(window_->content()->model().showImport());
    window_->content()->errorAlert()->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingError(); }, 5000));

    // A good file, cancelled while it runs: the overlay leaves, nothing is kept.
    importFile(video);
    ASSERT_TRUE(clickStart(screen_->importView()));
    projects::ProcessingView* processing = screen_->processingView();
    ASSERT_NE(processing, nullptr);
    const QUuid projectId = processing->viewModel()->project().id;
    EXPECT_TRUE(core::DatabaseService::shared().fetchProject(projectId).has_value());
    const QPointer<projects::ProcessingView> leaving(processing);
    QTest::mouseClick(processing->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen_->processingView(); }, kRunMs));
    // The overlay fades out over the import screen, taking no input, then goes.
    ASSERT_FALSE(leaving.isNull());
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(ui::isShownAnimated(leaving));
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaving.isNull(); }, 5000));
    EXPECT_FALSE(errors.isShowingError());
    EXPECT_FALSE(core::DatabaseService::shared().fetchProject(projectId).has_value());
    EXPECT_TRUE(screen_->importView()->viewModel().videoMetadata().has_value());  // file kept

    // The same file for captions only: the import screen stays, the switch
    // goes back to the full pipeline and the root shows the subtitle file.
    screen_->importView()->viewModel().setExportMode(core::ExportMode::captionsOnly);
    ASSERT_TRUE(clickStart(screen_->importView()));
    ASSERT_NE(screen_->processingView(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen_->processingView(); }, kRunMs));
    EXPECT_FALSE(errors.isShowingError()) << errors.alertMessage().toStdString();
    auto& root = window_->content()->model();
    EXPECT_TRUE(root.showImport());
    EXPECT_EQ(screen_->importView()->viewModel().exportMode(), core::ExportMode::fullPipeline);
    ASSERT_TRUE(root.captionsOnlyExportPath().has_value());
    EXPECT_TRUE(QFile::exists(*root.captionsOnlyExportPath()));
}

// A source that breaks after it was chosen: the run fails in the user's words,
// the hub shows the project as failed with that sentence, and Retry Analysis
// runs it again over the import screen.
TEST_F(ShellEndToEnd, FailedRunShowsInTheHubAndRetriesFromThere) {
    const QString video =
        vantorel::testing::makeVideo(path(QStringLiteral("clip.mp4")), {.seconds = 2.0});
    const QString broken = path(QStringLiteral("soon broken.mp4"));
    ASSERT_TRUE(QFile::copy(video, broken));
    importFile(broken);
    QFile::remove(broken);
    vantorel::testing::makeGarbageFile(broken, 64 * 1024);

    ASSERT_TRUE(clickStart(screen_->importView()));
    ASSERT_NE(screen_->processingView(), nullptr);
    const QUuid projectId = screen_->processingView()->viewModel()->project().id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen_->processingView(); }, kRunMs));
    auto& errors = ui::AppErrorHandler::shared();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingError(); }, 5000));
    EXPECT_TRUE(errors.alertMessage().contains(pipeline::SourceCheck::unreadableMessage()))
        << errors.alertMessage().toStdString();
    EXPECT_FALSE(errors.alertMessage().contains(QStringLiteral("FFmpeg")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->content()->errorAlert() != nullptr; }, 5000));
    window_->content()->errorAlert()->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isShowingError(); }, 5000));
    EXPECT_EQ(core::DatabaseService::shared().projectAnalysisState(projectId).state,
              core::ProjectAnalysisState::failed);

    auto& root = window_->content()->model();
    root.presentProjectsHub();
    auto* hub = vantorel::testing::findVisible<projects::ProjectsHubView>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->list()->count() == 1; }, 5000));
    EXPECT_TRUE(
        hub->list()->item(0)->toolTip().contains(pipeline::SourceCheck::unreadableMessage()));
    hub->list()->item(0)->setSelected(true);
    ASSERT_TRUE(hub->retryButton()->isEnabled());
    save(hub->window(), QStringLiteral("reliab_hub_failed.png"));
    QTest::mouseClick(hub->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root.showProjectsHub(); }, 5000));
    ASSERT_NE(screen_->processingView(), nullptr);
    EXPECT_EQ(screen_->processingView()->viewModel()->project().id, projectId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen_->processingView(); }, kRunMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingError(); }, 5000));
    // The retried project is the user's: a failed retry keeps it.
    EXPECT_TRUE(core::DatabaseService::shared().fetchProject(projectId).has_value());
}

// A long video's first clips open its clip grid while the run goes on. The
// run announces the early results once, and only after the root has opened
// the grid, so the grid hears them (its long-run banner, the new clips).
TEST_F(ShellEndToEnd, EarlyResultsOfALongRunReachTheGridTheyOpen) {
    const QStringList& talk = vantorel::testing::gardenTalkSentences();
    const QString video = vantorel::testing::makeSceneTalkVideo(
        path(QStringLiteral("long talk.mp4")), {talk[0], talk[1], talk[2], talk[3]}, 1.2, 12.0);
    ASSERT_FALSE(video.isEmpty());
    // A stored length just past one segment sends the run down the long road.
    const auto project = core::Project::create(QStringLiteral("long talk"), video, 1800.5);
    core::DatabaseService::shared().saveProject(project);
    pipeline::ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 2;
    options.targetClipDuration = 15;

    // Each notice with whether the project's grid was up when it came.
    std::vector<std::pair<QString, bool>> heard;
    QObject context;
    QObject::connect(&core::NotificationCenter::shared(), &core::NotificationCenter::posted,
                     &context, [&](const QString& name) {
                         auto* grid =
                             qobject_cast<clips::ClipGridView*>(window_->content()->baseWidget());
                         heard.emplace_back(name, grid && grid->project().id == project.id);
                     });
    screen_->startProcessing(project, options);
    const auto named = [&](const QString& name) {
        std::vector<bool> gridUp;
        for (const auto& [n, up] : heard)
            if (n == name) gridUp.push_back(up);
        return gridUp;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !named(core::Notice::longFormProcessingFinished).empty(); }, kRunMs));
    EXPECT_FALSE(ui::AppErrorHandler::shared().isShowingError())
        << ui::AppErrorHandler::shared().alertMessage().toStdString();
    EXPECT_EQ(named(core::Notice::projectPartialResultsReady), std::vector<bool>{true});
    // The grid was opened by the early results, not by the end of the run.
    const auto first = [&](const QString& name) {
        return std::find_if(heard.begin(), heard.end(),
                            [&](const auto& notice) { return notice.first == name; }) -
               heard.begin();
    };
    EXPECT_LT(first(core::Notice::projectProcessingCompleted),
              first(core::Notice::projectPartialResultsReady));
    EXPECT_FALSE(core::DatabaseService::shared().fetchClips(project.id).empty());
}
