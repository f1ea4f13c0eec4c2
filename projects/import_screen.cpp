#include "projects/import_screen.h"

#include "core/database_service.h"
#include "core/error.h"
#include "core/notification_center.h"
#include "import/import_view.h"
#include "projects/processing_view.h"
#include "projects/projects_logging.h"
#include "ui/app_error.h"
#include "ui/app_error_handler.h"
#include "ui/motion.h"

#include <QEvent>
#include <QShowEvent>

namespace vantorel::projects {

namespace {
constexpr double kOverlayFadeSeconds = 0.25;

// Deletes the widget it watches once that widget is hidden.
class DeleteWhenHidden : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) watched->deleteLater();
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

ImportScreen::ImportScreen(ImportScreenActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), import_(new importer::ImportView(this)) {
    setObjectName(QStringLiteral("vantorel.importScreen"));
    connect(import_, &importer::ImportView::analysisRequested, this,
            [this](const core::Project& project, const pipeline::ProcessingOptions& options) {
                startProcessing(project, options);
            });
    core::NotificationCenter::shared().observe(
        core::Notice::importVideoFile, this,
        [this](const QVariantMap&, const QVariant&) { takeQueuedFiles(); });
    setProjectCount(0);
}

ImportScreen::~ImportScreen() = default;

void ImportScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    import_->setGeometry(rect());
    if (processing_) processing_->setGeometry(rect());
}

void ImportScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    import_->setGeometry(rect());
    // Coming back to the screen (New Project) starts at its top, logo first.
    if (!event->spontaneous()) import_->scrollToTop();
    takeQueuedFiles();
}

void ImportScreen::takeQueuedFiles() {
    // Items wait in the shared queue; the last one handed over wins, as each
    // import supersedes the one before it. The import judges each item: one
    // that is not a file on this computer is refused with its message.
    if (!actions_.takeQueuedFile) return;
    while (const auto url = actions_.takeQueuedFile()) import_->viewModel().importFile(*url);
}

void ImportScreen::setProjectCount(int count) {
    import_->setOpenProjects(count, actions_.onOpenProjects);
}

bool ImportScreen::startAfresh() {
    if (processing_) return false;
    return import_->startAfresh();
}

void ImportScreen::leaveImport() {
    if (actions_.onLeaveImport) actions_.onLeaveImport();
}

void ImportScreen::startProcessing(const core::Project& project,
                                   const pipeline::ProcessingOptions& options) {
    if (processing_) return;  // one run at a time from this screen
    if (actions_.canStartAnalysis && !actions_.canStartAnalysis()) {
        ui::AppErrorHandler::shared().showError(ui::AppError::generic(
            tr("Analyses are off because the project store could not be opened.")));
        return;
    }
    processingProject_ = project;
    QPointer<ImportScreen> self(this);
    processing_ = ProcessingView::forProject(
        project, options,
        [self, project] {
            if (self) self->runCompleted(project);
        },
        [self, project] {
            if (self) self->earlyResultsReady(project);
        },
        this);
    processing_->onEnded = [self] {
        if (self) self->clearOverlay();
    };
    processing_->setGeometry(rect());
    processing_->hide();
    processing_->raise();
    ui::setVisibleAnimated(processing_, true, ui::Transition::fade(kOverlayFadeSeconds));
}

void ImportScreen::clearOverlay() {
    processingProject_.reset();
    if (!processing_) return;
    // It fades out over the import view, taking no more input, and then goes.
    QWidget* old = processing_;
    processing_ = nullptr;
    old->setAttribute(Qt::WA_TransparentForMouseEvents);
    old->installEventFilter(new DeleteWhenHidden(old));
    ui::setVisibleAnimated(old, false, ui::Transition::fade(kOverlayFadeSeconds));
}

void ImportScreen::runCompleted(const core::Project& project) {
    const core::ExportMode mode = import_->viewModel().exportMode();
    clearOverlay();
    if (mode == core::ExportMode::captionsOnly) {
        import_->viewModel().setExportMode(core::ExportMode::fullPipeline);
        return;
    }
    // The file has become a project: the next visit starts from a clean screen.
    import_->viewModel().clearSelection();
    leaveImport();
    std::optional<core::Project> stored;
    try {
        stored = core::DatabaseService::shared().fetchProject(project.id);
    } catch (const std::exception& e) {
        // The notice then carries the project as the run left it.
        qCWarning(lcProjects).noquote()
            << "[Projects] finished project could not be re-read:" << core::userMessage(e);
    }
    core::NotificationCenter::shared().post(core::Notice::projectProcessingCompleted, {},
                                            QVariant::fromValue(stored.value_or(project)));
}

// The root opens the project's clip grid at once; the run's own
// "projectPartialResultsReady" reaches that grid right after this.
void ImportScreen::earlyResultsReady(const core::Project& project) {
    if (import_->viewModel().exportMode() == core::ExportMode::captionsOnly) return;
    leaveImport();
    core::NotificationCenter::shared().post(core::Notice::projectProcessingCompleted, {},
                                            QVariant::fromValue(project));
}

}  // namespace vantorel::projects
