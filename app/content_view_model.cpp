/*
 * Turns application notices, hub actions and launch flags into a small set of fields that decide
 * the screen, and emits changed() so that a view can read them again. Project lists come in
 * through loadProjects() or a followed list and end in setProjects(), which may move the selection
 * through reconcileSelection(). Selection changes go through setSelectedProject(), which also
 * writes the id to the shared AppState. Because that method emits before it returns, callers set
 * the flags that belong to the same change first, or emit changed() again afterwards. Notices
 * arrive after observeNotices() has been called; the constructor does not call it.
 */
#include "app/content_view_model.h"

#include "app/app_state.h"
#include "core/database_service.h"
#include "core/error.h"
#include "core/logging.h"
#include "core/notification_center.h"
#include "media/editing_media_service.h"
#include "projects/project_list_view_model.h"
#include "ui/app_error_handler.h"

#include <QPointer>

namespace vantorel::app {

namespace {
// Two empty values count as the same, and two projects are compared by id alone, so a fresh copy
// of the selected project with other fields changed is not reported as a new selection.
bool sameId(const std::optional<core::Project>& a, const std::optional<core::Project>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->id == b->id;
}
}  // namespace

// The store-backed defaults are set here and can be replaced through the setters. The loader lets
// exceptions through, because loadProjects() catches them and shows an error; the two lookups
// catch their own and return nothing, so their callers treat a failed read like a missing row.
ContentViewModel::ContentViewModel(const LaunchOptions& options,
                                   std::unique_ptr<ui::TimerSource> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {
    if (!timers_) timers_ = std::make_unique<ui::QtTimerSource>();
    argForceImport_ = options.forceImport;
    argOpenAuditGrid_ = options.openAuditGrid;
    // One of the three flags is enough to start without the splash, which also means
    // importAcceptsInput() does not have to wait for finishLaunchSplash().
    showLaunchSplash_ = !(options.skipOnboarding || options.skipSplash || argForceImport_);
    loader_ = [] {
        QList<core::Project> list;
        for (core::Project& p : core::DatabaseService::shared().fetchAllProjects())
            list.append(std::move(p));
        return list;
    };
    lookup_ = [](const QUuid& id) -> std::optional<core::Project> {
        try {
            return core::DatabaseService::shared().fetchProject(id);
        } catch (const std::exception& e) {
            qCWarning(lcApp).noquote()
                << "[Vantorel] project lookup failed, shown as not found:" << core::userMessage(e);
            return std::nullopt;
        }
    };
    clipLookup_ = [](const QUuid& id) -> std::optional<core::Clip> {
        try {
            return core::DatabaseService::shared().fetchClip(id);
        } catch (const std::exception& e) {
            qCWarning(lcApp).noquote()
                << "[Vantorel] clip lookup failed, shown as not found:" << core::userMessage(e);
            return std::nullopt;
        }
    };
}

ContentViewModel::~ContentViewModel() = default;

void ContentViewModel::observeNotices() {
    auto& center = core::NotificationCenter::shared();
    center.observe(core::Notice::triggerVideoImport, this,
                   [this](const QVariantMap&, const QVariant&) { handleTriggerVideoImport(); });
    center.observe(core::Notice::openProjectsHub, this,
                   [this](const QVariantMap&, const QVariant&) { presentProjectsHub(); });
    center.observe(core::Notice::exportCaptionsOnlyRequested, this,
                   [this](const QVariantMap&, const QVariant&) { requestCaptionsOnlyExport(); });
    center.observe(
        core::Notice::videoFileOpened, this,
        [this](const QVariantMap& info, const QVariant&) { handleVideoFileOpened(info); });
    center.observe(core::Notice::projectProcessingCompleted, this,
                   [this](const QVariantMap& info, const QVariant& object) {
                       handleProjectProcessingCompleted(object, info);
                   });
    center.observe(core::Notice::captionsOnlyExportCompleted, this,
                   [this](const QVariantMap& info, const QVariant&) {
                       handleCaptionsOnlyExportCompleted(info);
                   });
    center.observe(
        core::Notice::scheduledPostTriggered, this,
        [this](const QVariantMap& info, const QVariant&) { handleScheduledPostTriggered(info); });
    // This notice and the next share a handler, and with the audit flag set each arrival starts a
    // wait of its own. Several waits can therefore overlap, which is why auditWaits_ is a counter
    // and not a flag.
    center.observe(core::Notice::databaseInitialized, this,
                   [this](const QVariantMap&, const QVariant&) { handleDatabaseInitialized(); });
    center.observe(core::Notice::auditFixturesReady, this,
                   [this](const QVariantMap&, const QVariant&) { handleDatabaseInitialized(); });
}

bool ContentViewModel::importAcceptsInput() const {
    return !showLaunchSplash_ && !captionsOnlyExportPath_ && !captionsOnlyProcessingProject_;
}

// Lets go of the followed list as well, since loadProjects() prefers a list over the loader and
// would otherwise never reach the new one.
void ContentViewModel::setProjectLoader(ProjectLoader loader) {
    if (projectList_) disconnect(projectList_, nullptr, this, nullptr);
    projectList_ = nullptr;
    loader_ = std::move(loader);
}

// The old list is disconnected first so that two lists cannot both feed setProjects(). Passing
// null goes back to loader_, which is kept while a list is followed.
void ContentViewModel::useProjectList(projects::ProjectListViewModel* list) {
    if (projectList_) disconnect(projectList_, nullptr, this, nullptr);
    projectList_ = list;
    if (!list) return;
    connect(list, &projects::ProjectListViewModel::changed, this, [this] {
        // Changes reported during a load are skipped: a list that is briefly shorter would reach
        // reconcileSelection() and could move the user to another project.
        if (!projectList_ || projectList_->isLoading()) return;
        QList<core::Project> mirrored;
        for (const core::Project& p : projectList_->projects()) mirrored.append(p);
        setProjects(std::move(mirrored));
    });
}

// With a followed list, projects_ is updated when that list reports its change, through the
// connection made in useProjectList(). With the loader it is updated before this returns, and if
// the loader throws, the previous projects and selection stay.
void ContentViewModel::loadProjects() {
    if (projectList_) {
        projectList_->loadProjects();
        return;
    }
    if (!loader_) return;
    try {
        setProjects(loader_());
    } catch (const std::exception& e) {
        ui::AppErrorHandler::shared().showError(e);
    }
}

void ContentViewModel::setProjects(QList<core::Project> projects) {
    const bool countChanged = projects.size() != projects_.size();
    projects_ = std::move(projects);
    // The selection is checked when the size differs. Going from {a, b} to {a} with b selected
    // moves to a, while a reordered list of the same size leaves the selection alone.
    if (countChanged) reconcileSelection();
    emit changed();
}

// The one place that assigns selectedProject_. AppState and showImport_ are updated before the
// signals, so slots see a consistent state. Clearing the selection does not touch showImport_, so
// callers that want the import screen set it themselves. Selecting the same id again leaves a
// forced import screen up; callers that want the grid clear the flag afterwards.
void ContentViewModel::setSelectedProject(std::optional<core::Project> project) {
    const std::optional<core::Project> old = selectedProject_;
    selectedProject_ = std::move(project);
    // selectedProjectChanged: keep the shared current project in step; a
    // different project leaves the import screen.
    AppState::shared().setCurrentProjectId(
        selectedProject_ ? std::optional<QUuid>(selectedProject_->id) : std::nullopt);
    if (selectedProject_ && (!old || old->id != selectedProject_->id)) showImport_ = false;
    if (!sameId(old, selectedProject_)) emit selectedProjectIdChanged();
    emit changed();
}

void ContentViewModel::presentProjectsHub() {
    setShowProjectsHub(true);
}

void ContentViewModel::setShowProjectsHub(bool shown) {
    if (showProjectsHub_ == shown) return;
    showProjectsHub_ = shown;
    emit changed();
}

void ContentViewModel::startNewProject() {
    // Set before the selection is cleared, so the changed() sent from setSelectedProject() already
    // carries both values.
    showImport_ = true;
    captionsOnlyExportPath_.reset();
    setSelectedProject(std::nullopt);
}

void ContentViewModel::openProject(const core::Project& project) {
    captionsOnlyExportPath_.reset();
    setSelectedProject(project);
    // Needed when this project was already selected under a forced import screen:
    // setSelectedProject() clears the flag only for a different id.
    showImport_ = false;
    emit changed();
    // A master copy stopped with the window or killed with the run is made
    // again now, beside the grid; it is recorded on the project's row.
    if (media::EditingMediaService::masterCopyUnfinished(project)) {
        // The work holds its own copy of the project and does not touch the model. The result
        // callback is empty because nothing here uses the returned project.
        masterResumes_.run(
            [project](const core::CancellationToken& token) {
                return media::EditingMediaService::resumeCFRMaster(
                    project, core::DatabaseService::shared(), token);
            },
            [](const core::Project&) {});
    }
}

void ContentViewModel::setShowImport(bool value) {
    if (showImport_ == value) return;
    showImport_ = value;
    emit changed();
}

// May run while projects_ still holds the deleted rows, so the replacement is searched for among
// ids that were not deleted: with {a, b, c}, b shown and {a, b} deleted, c opens. If nothing is
// left, the import screen comes up. Deleting a project that is not shown keeps the selection,
// whatever editorOpen says.
void ContentViewModel::handleProjectsDeleted(const QSet<QUuid>& ids, bool editorOpen) {
    if (selectedProject_ && ids.contains(selectedProject_->id) && editorOpen) {
        // The user was inside that project: rather than another project's
        // grid opening behind their back, the projects hub stays in front for
        // them to choose where to go, over the home screen.
        showImport_ = true;
        showProjectsHub_ = true;
        setSelectedProject(std::nullopt);
    } else if (selectedProject_ && ids.contains(selectedProject_->id)) {
        std::optional<core::Project> next;
        for (const core::Project& p : projects_)
            if (!ids.contains(p.id)) {
                next = p;
                break;
            }
        if (!next) showImport_ = true;
        setSelectedProject(next);
    } else if (projects_.isEmpty()) {
        showImport_ = true;
        setSelectedProject(std::nullopt);
    }
    // Does nothing after the editor branch, because the selection is empty by then; that is what
    // keeps another project from opening behind the hub.
    reconcileSelection();
}

// Keeps a selection that is still in the list, otherwise falls back to the first project, or to
// the import screen when the list is empty. An empty selection stays empty, so a list that grows
// does not open a project by itself.
void ContentViewModel::reconcileSelection() {
    if (!selectedProject_) return;
    for (const core::Project& p : projects_)
        if (p.id == selectedProject_->id) return;
    if (projects_.isEmpty()) {
        showImport_ = true;
        setSelectedProject(std::nullopt);
        return;
    }
    setSelectedProject(projects_.first());
}

void ContentViewModel::finishLaunchSplash() {
    if (!showLaunchSplash_) return;
    showLaunchSplash_ = false;
    emit changed();
}

void ContentViewModel::appeared() {
    // Written even if nothing was selected yet: the constructor does not touch AppState, so an id
    // left there from before would otherwise outlive this model's empty selection.
    AppState::shared().setCurrentProjectId(
        selectedProject_ ? std::optional<QUuid>(selectedProject_->id) : std::nullopt);
    // The audit grid flag wins over the forced import, since clearing the selection here would
    // work against the grid that is about to be opened.
    if (argForceImport_ && !argOpenAuditGrid_) {
        showImport_ = true;
        setSelectedProject(std::nullopt);
    }
    openAuditGridIfRequested();
}

// The target is the selected project, even while the import screen covers it, and then the project
// AppState remembers, provided it is in projects_. Without a target the alert is raised before the
// check on analyses, so that error appears only when there is something to export.
void ContentViewModel::requestCaptionsOnlyExport() {
    std::optional<core::Project> target = selectedProject_;
    if (!target) {
        if (const auto current = AppState::shared().currentProjectId()) {
            for (const core::Project& p : projects_)
                if (p.id == *current) {
                    target = p;
                    break;
                }
        }
    }
    if (!target) {
        showNeedsProjectAlert_ = true;
        emit changed();
        return;
    }
    if (!AppState::shared().canStartAnalysis()) {
        ui::AppErrorHandler::shared().showError(ui::AppError::generic(
            tr("Analyses are off because the project store could not be opened.")));
        return;
    }
    // Removes the success overlay of an earlier export, so that the finished and the running state
    // are not set together.
    captionsOnlyExportPath_.reset();
    captionsOnlyProcessingProject_ = target;
    emit changed();
}

void ContentViewModel::chooseImportFromNeedsProjectAlert() {
    showNeedsProjectAlert_ = false;
    showImport_ = true;
    setSelectedProject(std::nullopt);
}

void ContentViewModel::chooseProjectsFromNeedsProjectAlert() {
    showNeedsProjectAlert_ = false;
    showProjectsHub_ = true;
    emit changed();
}

void ContentViewModel::dismissNeedsProjectAlert() {
    showNeedsProjectAlert_ = false;
    emit changed();
}

void ContentViewModel::captionsOnlyProcessingEnded() {
    // handleCaptionsOnlyExportCompleted() may already have cleared the project; a later end report
    // then causes no extra changed().
    if (!captionsOnlyProcessingProject_) return;
    captionsOnlyProcessingProject_.reset();
    emit changed();
}

void ContentViewModel::dismissCaptionsOnlySuccess() {
    captionsOnlyExportPath_.reset();
    emit changed();
}

void ContentViewModel::handleTriggerVideoImport() {
    showImport_ = true;
    // Both captions-only values are dropped because either one alone makes importAcceptsInput()
    // false, leaving an import screen that takes no input.
    captionsOnlyExportPath_.reset();
    captionsOnlyProcessingProject_.reset();
    setSelectedProject(std::nullopt);
}

void ContentViewModel::handleVideoFileOpened(const QVariantMap& userInfo) {
    const QVariant value = userInfo.value(QStringLiteral("url"));
    // The type is checked before converting, so a text value under "url" is ignored and the
    // current screen stays.
    if (value.typeId() != QMetaType::QUrl) return;
    const QUrl url = value.toUrl();
    if (!url.isValid() || url.isEmpty()) return;
    showImport_ = true;
    setSelectedProject(std::nullopt);
    // The file waits in the shared queue until the import screen takes it, so
    // it is not lost when that screen is only now coming on screen.
    AppState::shared().queueImportFile(url);
    core::NotificationCenter::shared().post(core::Notice::importVideoFile,
                                            {{QStringLiteral("url"), url}});
}

// Accepts the clip id as a QUuid or as text; text that does not parse gives a null id and is
// ignored without a message. A clip whose project cannot be found is handled like a missing clip.
void ContentViewModel::handleScheduledPostTriggered(const QVariantMap& userInfo) {
    const QVariant value = userInfo.value(QStringLiteral("clipId"));
    const QUuid clipId =
        value.typeId() == QMetaType::QUuid ? value.toUuid() : QUuid::fromString(value.toString());
    if (clipId.isNull()) return;
    const std::optional<core::Clip> clip = clipLookup_ ? clipLookup_(clipId) : std::nullopt;
    const std::optional<core::Project> project =
        clip && lookup_ ? lookup_(clip->projectId) : std::nullopt;
    if (!clip || !project) {
        qCInfo(lcApp).noquote() << "[Vantorel] Reminder for a clip that is gone:"
                                << clipId.toString(QUuid::WithoutBraces);
        ui::AppErrorHandler::shared().showError(ui::AppError::generic(QStringLiteral(
            "The clip of this reminder is no longer in Vantorel, so there is nothing to post.")));
        return;
    }
    showProjectsHub_ = false;
    captionsOnlyExportPath_.reset();
    openProject(*project);
    // Sent after openProject(), so a slot that opens the posting form finds the clip's project
    // already selected and its grid showing.
    emit postingRequested(*clip);
}

// A project carried by the notice is used as it is; otherwise its id is looked up. If neither
// gives a project, nothing changes, and the hub stays open.
void ContentViewModel::handleProjectProcessingCompleted(const QVariant& object,
                                                        const QVariantMap& userInfo) {
    std::optional<core::Project> project;
    if (object.metaType() == QMetaType::fromType<core::Project>()) {
        project = object.value<core::Project>();
    } else if (userInfo.value(QStringLiteral("projectId")).typeId() == QMetaType::QUuid &&
               lookup_) {
        project = lookup_(userInfo.value(QStringLiteral("projectId")).toUuid());
    }
    if (!project) return;
    // Loading comes before selecting, because a changed count can make reconcileSelection() pick
    // another project; the selection below then has the last word.
    loadProjects();
    showProjectsHub_ = false;
    captionsOnlyExportPath_.reset();
    setSelectedProject(project);
    showImport_ = false;
    emit changed();
}

void ContentViewModel::handleCaptionsOnlyExportCompleted(const QVariantMap& userInfo) {
    const QVariant path = userInfo.value(QStringLiteral("path"));
    // Requires a real string and does not convert: a path of 42 is ignored, although QVariant
    // could turn it into text.
    if (path.typeId() != QMetaType::QString) return;
    captionsOnlyProcessingProject_.reset();
    showProjectsHub_ = false;
    captionsOnlyExportPath_ = path.toString();
    emit changed();
}

void ContentViewModel::handleDatabaseInitialized() {
    loadProjects();
    openAuditGridIfRequested();
}

void ContentViewModel::openAuditGridIfRequested() {
    if (!argOpenAuditGrid_) return;
    // Balanced by one decrement per wait, in auditAttempt(), either when the project is found or
    // when the tries run out.
    ++auditWaits_;
    auditAttempt(1);
}

// Looks at once and then after each 100 ms step. Attempt 1 runs at 0 ms and attempt 60 at 5900 ms;
// the timer started by attempt 60 fires at 6000 ms and gives up without another look, leaving the
// selection as it was.
void ContentViewModel::auditAttempt(int attempt) {
    if (const auto project = lookup_ ? lookup_(kAuditProjectId) : std::nullopt) {
        --auditWaits_;
        applyFoundAuditProject(*project);
        return;
    }
    QPointer<ContentViewModel> self(this);
    timers_->start(kAuditWaitStepMs, [self, attempt] {
        // The callback holds a QPointer, so it does nothing if the model has been destroyed.
        if (!self) return;
        if (attempt < kAuditWaitTries) {
            self->auditAttempt(attempt + 1);
            return;
        }
        --self->auditWaits_;
        qCInfo(lcApp).noquote() << "[AuditFixture] Timed out waiting for seeded project"
                                << kAuditProjectId.toString(QUuid::WithoutBraces).toUpper();
    });
}

// Shows the grid as openProject() does and also closes the hub, but does not resume an unfinished
// master copy.
void ContentViewModel::applyFoundAuditProject(const core::Project& project) {
    showProjectsHub_ = false;
    captionsOnlyExportPath_.reset();
    setSelectedProject(project);
    showImport_ = false;
    emit changed();
}

}  // namespace vantorel::app
