#include "app/content_view_model.h"
#include "app/app_state.h"
#include "app/url_router.h"
#include "core/database_service.h"
#include "core/notification_center.h"
#include "core/source_video_access.h"
#include "media/editing_media_service.h"
#include "social/posting_notifications.h"
#include "testing/media_fixtures.h"
#include "ui/app_error_handler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel::app;
using namespace vantorel::ui;
using vantorel::core::Project;

namespace {
Project project(const QString& title) {
    return Project::create(title, QStringLiteral("/videos/") + title + QStringLiteral(".mp4"), 60);
}

std::unique_ptr<ContentViewModel> makeModel(const QStringList& args = {},
                                            ManualTimerSource** clock = nullptr) {
    auto timers = std::make_unique<ManualTimerSource>();
    if (clock) *clock = timers.get();
    auto model = std::make_unique<ContentViewModel>(LaunchOptions::parse(args), std::move(timers));
    model->setProjectLoader([] { return QList<Project>{}; });
    model->setProjectLookup([](const QUuid&) { return std::nullopt; });
    return model;
}
}  // namespace

TEST(ContentViewModel, ScreenRuleAndSelection) {
    auto m = makeModel();
    const Project a = project("a"), b = project("b"), c = project("c");
    m->setProjects({a, b, c});
    EXPECT_FALSE(m->showsClipGrid());  // import screen at start
    m->openProject(b);
    EXPECT_TRUE(m->showsClipGrid());
    EXPECT_EQ(AppState::shared().currentProjectId(), b.id);

    // The import screen forced while a project stays selected; the same id keeps it.
    m->setShowImport(true);
    m->openProject(b);
    EXPECT_TRUE(m->showsClipGrid());  // openProject clears showImport itself

    // Deleting the shown project opens the first project that was not deleted.
    m->setProjects({a, b, c});
    m->handleProjectsDeleted({a.id, b.id});
    EXPECT_EQ(m->selectedProject()->id, c.id);
    // Deleting the last project returns to the import screen.
    m->setProjects({c});
    m->handleProjectsDeleted({c.id});
    m->setProjects({});
    EXPECT_FALSE(m->selectedProject().has_value());
    EXPECT_TRUE(m->showImport());
    EXPECT_FALSE(AppState::shared().currentProjectId().has_value());
}

// Deleting the shown project while one of its clips is open in the editor
// opens no other project: the projects hub stays in front, over the home
// screen. Deleting another project leaves the shown one.
TEST(ContentViewModel, DeletingTheEditedProjectKeepsTheProjectsHub) {
    auto m = makeModel();
    const Project a = project("a"), b = project("b"), c = project("c");
    m->setProjects({a, b, c});
    m->openProject(b);
    m->presentProjectsHub();
    m->handleProjectsDeleted({c.id}, true);
    ASSERT_TRUE(m->selectedProject().has_value());
    EXPECT_EQ(m->selectedProject()->id, b.id);
    m->handleProjectsDeleted({b.id}, true);
    m->setProjects({a});
    EXPECT_FALSE(m->selectedProject().has_value());
    EXPECT_FALSE(m->showsClipGrid());
    EXPECT_TRUE(m->showImport());
    EXPECT_TRUE(m->showProjectsHub());
    EXPECT_FALSE(AppState::shared().currentProjectId().has_value());
}

TEST(ContentViewModel, ListShrinkingElsewhereReconciles) {
    auto m = makeModel();
    const Project a = project("a"), b = project("b");
    m->setProjects({a, b});
    m->openProject(b);
    m->setProjects({a});
    EXPECT_EQ(m->selectedProject()->id, a.id);
    m->setProjects({});
    EXPECT_FALSE(m->selectedProject().has_value());
    EXPECT_TRUE(m->showImport());
}

TEST(ContentViewModel, OpenedFilesWaitForTheImportScreen) {
    auto m = makeModel();
    const Project a = project("a");
    m->setProjects({a});
    m->openProject(a);
    while (AppState::shared().takeQueuedImportFile()) {
    }
    QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                      &vantorel::core::NotificationCenter::posted);

    m->handleVideoFileOpened({});  // no url: nothing
    m->handleVideoFileOpened({{QStringLiteral("url"), QStringLiteral("not a url value")}});
    EXPECT_TRUE(m->showsClipGrid());
    EXPECT_EQ(posted.count(), 0);

    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/videos/talk.mp4"));
    m->handleVideoFileOpened({{QStringLiteral("url"), file}});
    EXPECT_FALSE(m->showsClipGrid());
    EXPECT_EQ(AppState::shared().takeQueuedImportFile(), file);  // kept for the import screen
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.at(0).at(0).toString(), vantorel::core::Notice::importVideoFile);
}

TEST(ContentViewModel, CaptionsOnlyTargets) {
    AppState::shared().setStoreAvailable(true);
    AppState::shared().setShowIntelBlocker(false);
    const Project a = project("a"), b = project("b");
    {  // no project and none remembered: the alert
        auto m = makeModel();
        AppState::shared().setCurrentProjectId(std::nullopt);
        m->requestCaptionsOnlyExport();
        EXPECT_TRUE(m->showCaptionsOnlyNeedsProjectAlert());
        m->chooseImportFromNeedsProjectAlert();
        EXPECT_FALSE(m->showCaptionsOnlyNeedsProjectAlert());
        EXPECT_TRUE(m->showImport());
    }
    {  // the selected project counts while the import screen shows
        auto m = makeModel();
        m->setProjects({a, b});
        m->openProject(b);
        m->setShowImport(true);
        m->requestCaptionsOnlyExport();
        ASSERT_TRUE(m->captionsOnlyProcessingProject().has_value());
        EXPECT_EQ(m->captionsOnlyProcessingProject()->id, b.id);
        EXPECT_FALSE(m->importAcceptsInput());
        // Completion while the hub is up: the hub closes and the success shows.
        m->presentProjectsHub();
        m->handleCaptionsOnlyExportCompleted({{QStringLiteral("path"), QStringLiteral("/x.srt")}});
        EXPECT_FALSE(m->showProjectsHub());
        EXPECT_FALSE(m->captionsOnlyProcessingProject().has_value());
        EXPECT_EQ(m->captionsOnlyExportPath(), QStringLiteral("/x.srt"));
        // A new request replaces the success screen by a new run.
        m->requestCaptionsOnlyExport();
        EXPECT_FALSE(m->captionsOnlyExportPath().has_value());
        EXPECT_TRUE(m->captionsOnlyProcessingProject().has_value());
        // A run that ends without a file (failure) still takes its overlay down.
        m->captionsOnlyProcessingEnded();
        EXPECT_FALSE(m->captionsOnlyProcessingProject().has_value());
        // "Done" returns to the same base screen.
        m->handleCaptionsOnlyExportCompleted({{QStringLiteral("path"), QStringLiteral("/y.srt")}});
        m->dismissCaptionsOnlySuccess();
        EXPECT_EQ(m->selectedProject()->id, b.id);
        // A notice without a text path is ignored.
        m->handleCaptionsOnlyExportCompleted({{QStringLiteral("path"), 42}});
        EXPECT_FALSE(m->captionsOnlyExportPath().has_value());
    }
    {  // remembered current project when nothing is selected
        auto m = makeModel();
        m->setProjects({a, b});
        AppState::shared().setCurrentProjectId(a.id);
        m->requestCaptionsOnlyExport();
        ASSERT_TRUE(m->captionsOnlyProcessingProject().has_value());
        EXPECT_EQ(m->captionsOnlyProcessingProject()->id, a.id);
    }
    {  // without a store no run starts
        auto m = makeModel();
        m->setProjects({a});
        m->openProject(a);
        AppState::shared().setStoreAvailable(false);
        m->requestCaptionsOnlyExport();
        EXPECT_FALSE(m->captionsOnlyProcessingProject().has_value());
        AppState::shared().setStoreAvailable(true);
    }
}

TEST(ContentViewModel, LaunchArgumentsAndAuditWait) {
    EXPECT_TRUE(makeModel()->showLaunchSplash());
    for (const char* arg :
         {"-uitest-skip-onboarding", "-uitest-skip-splash", "-uitest-force-import"})
        EXPECT_FALSE(makeModel({QString::fromLatin1(arg)})->showLaunchSplash()) << arg;

    const Project a = project("a");
    {  // force-import alone forces the import screen
        auto m = makeModel({QStringLiteral("-uitest-force-import")});
        m->setProjects({a});
        m->openProject(a);
        m->appeared();
        EXPECT_FALSE(m->selectedProject().has_value());
    }
    {  // with the audit grid: no forced import; the wait times out after 60 looks
        ManualTimerSource* clock = nullptr;
        auto m = makeModel(
            {QStringLiteral("-uitest-force-import"), QStringLiteral("-uitest-open-audit-grid")},
            &clock);
        int lookups = 0;
        m->setProjectLookup([&](const QUuid&) {
            ++lookups;
            return std::nullopt;
        });
        m->setProjects({a});
        m->openProject(a);
        m->appeared();
        EXPECT_TRUE(m->selectedProject().has_value());
        EXPECT_EQ(m->runningAuditWaits(), 1);
        clock->advance(5950);
        EXPECT_EQ(m->runningAuditWaits(), 1);
        clock->advance(100);
        EXPECT_EQ(m->runningAuditWaits(), 0);
        EXPECT_EQ(lookups, 60);
        EXPECT_EQ(m->selectedProject()->id, a.id);  // unchanged
    }
    {  // the seeded project appears: the grid opens
        ManualTimerSource* clock = nullptr;
        auto m = makeModel({QStringLiteral("-uitest-open-audit-grid")}, &clock);
        Project seeded = project("seeded");
        seeded.id = ContentViewModel::kAuditProjectId;
        int lookups = 0;
        m->setProjectLookup([&](const QUuid& id) -> std::optional<Project> {
            if (++lookups < 3) return std::nullopt;
            EXPECT_EQ(id, ContentViewModel::kAuditProjectId);
            return seeded;
        });
        m->appeared();
        clock->advance(1000);
        EXPECT_TRUE(m->showsClipGrid());
        EXPECT_EQ(m->selectedProject()->id, seeded.id);
    }
}

TEST(ContentViewModel, ProcessingCompletedSelectsTheProject) {
    auto m = makeModel();
    const Project a = project("a");
    m->presentProjectsHub();
    m->handleProjectProcessingCompleted(QVariant(QStringLiteral("not a project")), {});
    EXPECT_FALSE(m->selectedProject().has_value());
    m->handleProjectProcessingCompleted(QVariant::fromValue(a), {});
    EXPECT_TRUE(m->showsClipGrid());
    EXPECT_FALSE(m->showProjectsHub());
    m->handleTriggerVideoImport();
    EXPECT_FALSE(m->showsClipGrid());
    EXPECT_FALSE(m->selectedProject().has_value());
}

// "Open & Post" on a scheduled post's reminder opens that clip's project and
// asks for the clip's posting form; a reminder of a clip that is gone says so.
TEST(ContentViewModel, OpenAndPostOpensTheClipsPostingForm) {
    auto m = makeModel();
    m->observeNotices();
    const Project p = project("garden");
    vantorel::core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = p.id;
    clip.title = QStringLiteral("Spring planting");
    m->setProjectLookup([p](const QUuid& id) -> std::optional<Project> {
        if (id == p.id) return p;
        return std::nullopt;
    });
    m->setClipLookup([clip](const QUuid& id) -> std::optional<vantorel::core::Clip> {
        if (id == clip.id) return clip;
        return std::nullopt;
    });
    std::vector<QUuid> requested;
    QObject::connect(m.get(), &ContentViewModel::postingRequested, m.get(),
                     [&](const vantorel::core::Clip& c) { requested.push_back(c.id); });
    auto& errors = vantorel::ui::AppErrorHandler::shared();
    // An alert left by an earlier case is not this one's.
    QCoreApplication::processEvents();
    while (errors.isShowingError()) errors.acknowledgeError();
    UrlRouter router;
    router.setUrlOpener([](const QUrl&) { return true; });

    vantorel::social::ClipScheduleService::Schedule schedule;
    schedule.clipId = clip.id;
    schedule.projectId = p.id;
    schedule.platform = QStringLiteral("YouTube");
    schedule.scheduledAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    schedule.title = clip.title;
    const auto reminder = vantorel::social::PostingNotifications::reminderFor(schedule, "R1");
    router.handleNotificationResponse(QStringLiteral("OPEN_AND_POST"), reminder.userInfo);
    EXPECT_TRUE(m->showsClipGrid());
    ASSERT_TRUE(m->selectedProject().has_value());
    EXPECT_EQ(m->selectedProject()->id, p.id);
    EXPECT_EQ(requested, std::vector<QUuid>{clip.id});
    QCoreApplication::processEvents();
    EXPECT_FALSE(errors.isShowingError());

    schedule.clipId = QUuid::createUuid();
    const auto gone = vantorel::social::PostingNotifications::reminderFor(schedule, "R2");
    router.handleNotificationResponse(QStringLiteral("OPEN_AND_POST"), gone.userInfo);
    EXPECT_EQ(requested.size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingError(); }, 5000));
    EXPECT_TRUE(errors.alertMessage().contains(QStringLiteral("no longer in Vantorel")))
        << errors.alertMessage().toStdString();
    errors.acknowledgeError();
}

// A project whose master copy was stopped (the window closed) opens on its
// source, and its master is made again beside the grid and recorded on its
// row.
TEST(ContentViewModel, OpeningAProjectMakesAgainAMasterCopyLeftUnfinished) {
    QTemporaryDir dir;
    auto& store = vantorel::core::DatabaseService::shared();
    store.open(dir.filePath("store.db"));
    const QString video = vantorel::testing::makeVideo(dir.filePath("talk.mp4"),
                                                       {.seconds = 1.5, .width = 320, .fps = 30});
    const auto start = vantorel::media::EditingMediaService::startCFRMaster(
        Project::create(QStringLiteral("Talk"), video, 1.5), video);
    ASSERT_TRUE(start.copy.has_value());
    store.saveProject(start.project);  // and the copy never ran to its end

    {
        auto m = makeModel();
        m->setProjects({start.project});
        m->openProject(start.project);
        EXPECT_TRUE(m->showsClipGrid());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return store.fetchProject(start.project.id)->cfrMasterStatus == "ready"; },
            60000));
    }
    const auto row = store.fetchProject(start.project.id);
    ASSERT_TRUE(row && row->cfrMasterURL);
    EXPECT_EQ(vantorel::core::SourceVideoHandle::open(*row).path(), *row->cfrMasterURL);
    store.close();
}
