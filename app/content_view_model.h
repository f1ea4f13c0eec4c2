#pragma once

#include "app/launch_options.h"
#include "core/background_work.h"
#include "core/clip.h"
#include "core/project.h"
#include "ui/timer_source.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace vantorel::projects {
class ProjectListViewModel;
}

namespace vantorel::app {

// The root view's state: which screen fills the window (the import screen or
// the selected project's clip grid), the launch splash, the projects hub, the
// captions-only road, and the hooks of the interface tests. Widget-free so
// the rules can be tested on their own.
class ContentViewModel : public QObject {
    Q_OBJECT
public:
    static inline const QUuid kAuditProjectId =
        QUuid::fromString(QStringLiteral("A0D17F01-0000-4000-8000-000000000001"));
    static constexpr int kAuditWaitTries = 60;
    static constexpr int kAuditWaitStepMs = 100;

    using ProjectLoader = std::function<QList<core::Project>()>;
    using ProjectLookup = std::function<std::optional<core::Project>(const QUuid&)>;
    using ClipLookup = std::function<std::optional<core::Clip>(const QUuid&)>;

    explicit ContentViewModel(const LaunchOptions& options,
                              std::unique_ptr<ui::TimerSource> timers = nullptr,
                              QObject* parent = nullptr);
    ~ContentViewModel() override;

    // Where projects come from (the store by default).
    // A loader of its own stands in for the shared project list.
    void setProjectLoader(ProjectLoader loader);
    // Follows the list the projects hub shows, in its order, so the project
    // that replaces a deleted one is the next one the user sees there.
    void useProjectList(projects::ProjectListViewModel* list);
    void setProjectLookup(ProjectLookup lookup) { lookup_ = std::move(lookup); }
    void setClipLookup(ClipLookup lookup) { clipLookup_ = std::move(lookup); }
    // Observes the application notices (menus, router, launch, pipeline).
    void observeNotices();

    // ---- State -------------------------------------------------------------
    const QList<core::Project>& projects() const { return projects_; }
    const std::optional<core::Project>& selectedProject() const { return selectedProject_; }
    bool showImport() const { return showImport_; }
    bool showLaunchSplash() const { return showLaunchSplash_; }
    bool showProjectsHub() const { return showProjectsHub_; }
    const std::optional<QString>& captionsOnlyExportPath() const { return captionsOnlyExportPath_; }
    const std::optional<core::Project>& captionsOnlyProcessingProject() const {
        return captionsOnlyProcessingProject_;
    }
    bool showCaptionsOnlyNeedsProjectAlert() const { return showNeedsProjectAlert_; }
    // The screen rule: the grid shows exactly when a project is selected and
    // the import screen is not forced.
    bool showsClipGrid() const { return selectedProject_.has_value() && !showImport_; }
    // The import screen takes input only with no splash and no captions-only overlay.
    bool importAcceptsInput() const;

    // ---- Operations ----------------------------------------------------------
    void loadProjects();
    void setProjects(QList<core::Project> projects);
    void presentProjectsHub();
    void setShowProjectsHub(bool shown);
    void startNewProject();
    void openProject(const core::Project& project);
    // The hub deleted `ids`. `editorOpen`: the editor was open over the shown
    // project's grid (it closes when its clip goes).
    void handleProjectsDeleted(const QSet<QUuid>& ids, bool editorOpen = false);
    void reconcileSelection();
    void setShowImport(bool value);
    void finishLaunchSplash();
    // The main content came on screen.
    void appeared();

    // Captions-only road.
    void requestCaptionsOnlyExport();
    void chooseImportFromNeedsProjectAlert();
    void chooseProjectsFromNeedsProjectAlert();
    void dismissNeedsProjectAlert();
    // The processing screen ended (finished, failed or was stopped).
    void captionsOnlyProcessingEnded();
    void dismissCaptionsOnlySuccess();

    // Notice handlers.
    void handleTriggerVideoImport();
    void handleVideoFileOpened(const QVariantMap& userInfo);
    void handleProjectProcessingCompleted(const QVariant& object, const QVariantMap& userInfo);
    void handleCaptionsOnlyExportCompleted(const QVariantMap& userInfo);
    void handleDatabaseInitialized();
    // A scheduled post's reminder was answered with "Open & Post": its
    // clip's project opens and postingRequested asks for the clip's posting form.
    void handleScheduledPostTriggered(const QVariantMap& userInfo);

    int runningAuditWaits() const { return auditWaits_; }

signals:
    void changed();
    void selectedProjectIdChanged();
    // Open the posting form of `clip` (its project's grid is shown).
    void postingRequested(const vantorel::core::Clip& clip);

private:
    void setSelectedProject(std::optional<core::Project> project);
    void openAuditGridIfRequested();
    void auditAttempt(int attempt);
    void applyFoundAuditProject(const core::Project& project);

    bool argForceImport_ = false;
    bool argOpenAuditGrid_ = false;
    std::unique_ptr<ui::TimerSource> timers_;
    ProjectLoader loader_;
    QPointer<projects::ProjectListViewModel> projectList_;
    ProjectLookup lookup_;
    ClipLookup clipLookup_;

    QList<core::Project> projects_;
    std::optional<core::Project> selectedProject_;
    bool showImport_ = true;
    bool showLaunchSplash_ = true;
    bool showProjectsHub_ = false;
    std::optional<QString> captionsOnlyExportPath_;
    std::optional<core::Project> captionsOnlyProcessingProject_;
    bool showNeedsProjectAlert_ = false;
    int auditWaits_ = 0;
    // Masters whose copy an earlier run left unfinished, made again as
    // their project opens. Last: its work ends before the rest goes.
    core::BackgroundRequests masterResumes_{this, core::BackgroundRequests::Keep::every};
};

}  // namespace vantorel::app
