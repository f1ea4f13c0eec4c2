/*
 * Fills the shell's screen slots with factories, so no widget exists until the shell calls one.
 * The hub sheet sends its results back to the root model through callbacks, while the
 * captions-only view reports its end through the function the caller passes in.
 */
#include "projects/projects_screens.h"

#include "app/content_view_model.h"
#include "app/design_tokens.h"
#include "app/root_screens.h"
#include "projects/import_screen.h"
#include "projects/processing_view.h"
#include "projects/project_list_view_model.h"
#include "projects/projects_hub_view.h"
#include "transcription/project_transcription_preferences.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace vantorel::projects {

namespace {

// open() returns at once, so the sheet outlives this call. Closing it deletes it along with its
// children, the model and the hub.
void presentHub(app::ContentViewModel& root, QWidget* parent) {
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("vantorel.projectsHubSheet"));
    sheet->setWindowTitle(QObject::tr("Projects"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->resize(760, 600);
    auto* model = new ProjectListViewModel(nullptr, sheet);
    auto* hub = new ProjectsHubView(*model, sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hub);

    // Guarded pointers turn a late callback into a no-op once the root model or sheet is gone.
    QPointer<app::ContentViewModel> rootModel(&root);
    QPointer<QDialog> self(sheet);
    // The hub closes itself first, then reports.
    hub->onOpenProject = [rootModel, self](const core::Project& project) {
        // Closing emits finished synchronously, so the hub flag is cleared before the project
        // opens. Deletion waits for the event loop, which keeps this running callback alive.
        if (self) self->close();
        if (rootModel) rootModel->openProject(project);
    };
    hub->onNewProject = [rootModel, self] {
        if (self) self->close();
        if (rootModel) rootModel->startNewProject();
    };
    // Unlike the other two callbacks, this one leaves the sheet open.
    hub->onProjectsDeleted = [rootModel](const QSet<QUuid>& ids) {
        if (!rootModel) return;
        rootModel->loadProjects();
        rootModel->handleProjectsDeleted(ids);
    };
    QObject::connect(sheet, &QDialog::finished, &root, [rootModel] {
        if (rootModel) rootModel->setShowProjectsHub(false);
    });
    model->loadProjects();
    sheet->open();
}

QWidget* captionsOnlyProcessing(const core::Project& project, std::function<void()> onEnded,
                                QWidget* parent) {
    pipeline::ProcessingOptions options;
    options.language = transcription::ProjectTranscriptionPreferences::savedLanguage(project.id);
    options.maxClips = 10;
    options.targetClipDuration = 45.0;
    options.exportMode = core::ExportMode::captionsOnly;
    // Both callbacks below share this one callable, since onEnded can be moved from only once. It
    // may be empty, hence their checks.
    auto ended = std::make_shared<std::function<void()>>(std::move(onEnded));
    auto* view = ProcessingView::forProject(
        project, options,
        [ended] {
            if (*ended) (*ended)();
        },
        {}, parent);
    view->onEnded = [ended] {
        if (*ended) (*ended)();
    };
    return view;
}

}  // namespace

void registerScreens(app::RootScreens& screens) {
    screens.makeImportScreen = [](app::ContentViewModel& root, QWidget* parent) -> QWidget* {
        return new ImportScreen(root, parent);
    };
    screens.presentProjectsHub = presentHub;
    screens.makeCaptionsOnlyProcessing = captionsOnlyProcessing;
}

}  // namespace vantorel::projects
