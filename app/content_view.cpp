/*
 * Builds the main window's content and keeps it in step with ContentViewModel and the shared
 * AppErrorHandler. User actions reach the model through callbacks, and the model's changed signal
 * leads back to sync(), which compares the model's state with the widgets on hand and creates,
 * swaps or fades out what differs. A stacked widget holds the import screen and the current clip
 * grid; splash, processing, success and banner are siblings that layoutOverlays() sizes and stacks
 * above it. Errors and banner messages travel separately, through syncErrorAlert() and
 * syncBanner(). The sync functions can run repeatedly, so they check what is already shown before
 * acting.
 */
#include "app/content_view.h"

#include "app/app_state.h"
#include "app/audit_launch_hooks.h"
#include "app/captions_only_success_view.h"
#include "app/chapters_wiring.h"
#include "app/content_view_model.h"
#include "app/customclip_wiring.h"
#include "app/editor_wiring.h"
#include "app/export_wiring.h"
#include "app/foundation_models_status_banner.h"
#include "app/launch_splash_view.h"
#include "app/montage_wiring.h"
#include "app/transcript_wiring.h"
#include "clips/clip_grid_view.h"
#include "editor/views/clip_editor_window.h"
#include "import/import_view.h"
#include "projects/import_screen.h"
#include "projects/processing_view.h"
#include "projects/project_list_view_model.h"
#include "projects/projects_hub_view.h"
#include "transcription/project_transcription_preferences.h"
#include "ui/app_error_handler.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"

#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantorel::app {

namespace {
constexpr int kBannerTop = 12;
constexpr int kBannerSide = 16;
constexpr double kBaseFadeSeconds = 0.2;
// The picture of the screen that goes, above the one that comes.
constexpr const char* kBaseGoingName = "vantorel.main.baseGoing";
}  // namespace

ContentView::ContentView(const LaunchOptions& options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.main"));
    setAccessibleName(QStringLiteral("vantorel.main"));
    // With the menu bar, the title bar and the frame a window manager adds,
    // the window still fits a 1024×640 screen; the screens reflow and scroll
    // below their natural size.
    setMinimumSize(960, 540);
    // Kept as members because the grids they apply to are built later, once for each project
    // opened, in makeClipGrid().
    openAuditEditor_ = options.openAuditEditor;
    openAuditExport_ = options.openAuditExport;
    model_ = new ContentViewModel(options, nullptr, this);
    projectList_ = new projects::ProjectListViewModel(nullptr, this);
    // The same list object is later handed to the hub in presentProjectsHub(), so the model and
    // the hub work on one list.
    model_->useProjectList(projectList_);
    model_->observeNotices();

    base_ = new QStackedWidget(this);
    // The callbacks hold a guarded pointer: if the model is destroyed before a screen calls back,
    // the pointer reads null and the call does nothing.
    QPointer<ContentViewModel> model(model_);
    projects::ImportScreenActions importActions;
    importActions.takeQueuedFile = [] { return AppState::shared().takeQueuedImportFile(); };
    importActions.canStartAnalysis = [] { return AppState::shared().canStartAnalysis(); };
    importActions.onOpenProjects = [model] {
        if (model) model->presentProjectsHub();
    };
    importActions.onLeaveImport = [model] {
        if (model) model->setShowImport(false);
    };
    importScreen_ = new projects::ImportScreen(std::move(importActions), base_);
    base_->addWidget(importScreen_);

    if (model_->showLaunchSplash()) {
        // The splash is a child of this view, not a page of base_, so the import screen is already
        // in place beneath it when it fades. Without a splash the pointer stays null and the
        // overlay code skips it.
        splash_ = new LaunchSplashView([this] { model_->finishLaunchSplash(); }, nullptr, this);
    }

    banner_ = new FoundationModelsStatusBanner(this);
    banner_->hide();
    auto& errors = ui::AppErrorHandler::shared();
    connect(banner_, &FoundationModelsStatusBanner::dismissed, &errors,
            [&errors] { errors.dismissBanner(); });
    connect(banner_, &FoundationModelsStatusBanner::actionTriggered, &errors,
            [&errors] { errors.triggerBannerAction(); });
    connect(&errors, &ui::AppErrorHandler::bannerChanged, this, &ContentView::syncBanner);
    connect(&errors, &ui::AppErrorHandler::errorChanged, this, &ContentView::syncErrorAlert);
    connect(model_, &ContentViewModel::changed, this, &ContentView::sync);
    // "Open & Post" on a reminder: the clip's editor on its Social tab, over
    // the clip's project.
    connect(model_, &ContentViewModel::postingRequested, this, [this](const core::Clip& clip) {
        // Syncing first gives the grid for the selected project a chance to exist before it is
        // looked up. If the grid then belongs to another project, or there is none, the request is
        // dropped rather than opening the clip over the wrong project.
        sync();
        auto* grid = qobject_cast<clips::ClipGridView*>(grid_.data());
        if (!grid || grid->project().id != clip.projectId) return;
        openClipEditor(*grid, clip, editor::EditorTab::social);
    });

    // Signals report only later changes, so the state that exists at construction has to be pulled
    // in once by hand. This must follow the creation of the screens and the banner, which these
    // functions use without null checks.
    sync();
    syncBanner();
    syncErrorAlert();
}

ContentView::~ContentView() = default;

void ContentView::chooseVideoFile() {
    // The file chooser opens only when the import screen is in front, the model accepts input and
    // no processing view occupies the screen. Otherwise the command is silently ignored.
    if (base_->currentWidget() != importScreen_ || !model_->importAcceptsInput()) return;
    if (importScreen_->processingView()) return;
    importScreen_->importView()->chooseFile();
}

QWidget* ContentView::baseWidget() const {
    return base_->currentWidget();
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutOverlays();
    // Show events come again whenever a hidden window is shown again. The overlays are laid out
    // each time, but projects are loaded and the model is told of the appearance only on the
    // first.
    if (appeared_) return;
    appeared_ = true;
    model_->loadProjects();
    model_->appeared();
}

void ContentView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::DS::windowBackground());
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void ContentView::layoutOverlays() {
    // The banner lies over the screens across the window's width, less a
    // margin each side; the screens keep the whole window under it.
    const int width = std::max(0, this->width() - 2 * kBannerSide);
    banner_->setFixedWidth(width);
    // A layout with wrapping text grows taller as it narrows, so the height is asked for at the
    // width just set; the size hint serves layouts without that dependence.
    const int height = banner_->layout()->hasHeightForWidth()
                           ? banner_->layout()->heightForWidth(width)
                           : banner_->sizeHint().height();
    if (height > 0) banner_->setFixedHeight(height);
    banner_->move(kBannerSide, kBannerTop);
    base_->setGeometry(rect());
    if (splash_) splash_->setGeometry(rect());
    if (processing_) processing_->setGeometry(rect());
    if (success_) success_->setGeometry(rect());
    // Drawing order: base, splash, processing, success, banner.
    if (splash_) splash_->raise();
    if (processing_) processing_->raise();
    if (success_) success_->raise();
    banner_->raise();
}

// Fades an overlay in or out and, after fading out, deletes it. A caller must clear its own
// pointer to an outgoing widget first, so that later syncs and layoutOverlays() no longer touch
// it.
void ContentView::fade(QWidget* widget, bool in, int durationMs) {
    const auto apply = [widget](const QVariant& v) { ui::setMotionOpacity(widget, v.toDouble()); };
    // The starting opacity is applied before show(), otherwise a widget fading in could be drawn
    // once at full strength.
    apply(in ? 0.0 : 1.0);
    if (in) widget->show();
    ui::animateValue(widget, "overlayFade", in ? 0.0 : 1.0, in ? 1.0 : 0.0,
                     ui::MotionCurve::easeInOutFor(durationMs / 1000.0), apply, [widget, in] {
                         if (!in) widget->deleteLater();
                     });
}

// Brings the whole view in line with the model, and is run on every changed signal. The base goes
// first, so overlays are created over the right screen, and the layout goes last, so it covers
// whatever the earlier steps made.
void ContentView::sync() {
    syncBase();
    syncOverlays();
    syncNeedsProjectAlert();
    importScreen_->setProjectCount(int(model_->projects().size()));
    if (model_->showProjectsHub() && !hubPresented_) {
        // The flag makes one request open one sheet, although sync() runs many times while the hub
        // is up. It is set before the call so that a sync() triggered during presentation does not
        // open a second, and it is rearmed once the model withdraws the request.
        hubPresented_ = true;
        presentProjectsHub();
    } else if (!model_->showProjectsHub()) {
        hubPresented_ = false;
    }
    // This attribute stops the mouse only, which is why chooseVideoFile() asks
    // importAcceptsInput() for itself.
    importScreen_->setAttribute(Qt::WA_TransparentForMouseEvents, !model_->importAcceptsInput());
    importScreen_->importView()->setLaunchActive(model_->showLaunchSplash());
    layoutOverlays();
}

void ContentView::syncBase() {
    QWidget* before = base_->currentWidget();
    // What the screen showed, to fade out over the screen that comes.
    const auto snapshot = [&] { return before && isVisible() ? before->grab() : QPixmap(); };
    // Either the import screen or a grid is current. In both branches the picture of the old
    // screen is taken before setCurrentWidget(), since afterwards that screen is hidden.
    const bool wantGrid = model_->showsClipGrid();
    if (!wantGrid) {
        if (before != importScreen_) {
            // Back from a project: a new import starts from a new screen, not
            // with the last visit's address, instructions and choices. Files
            // handed to the application are taken once it is shown.
            importScreen_->startAfresh();
            crossFadeBase(snapshot(), importScreen_);
        }
        base_->setCurrentWidget(importScreen_);
        if (grid_) grid_->deleteLater();
        // deleteLater() leaves the old grid alive until the event loop runs, so grid_ may still be
        // set. Clearing the id makes the next visit build a new grid, even for the same project,
        // instead of reusing one that is about to be deleted.
        gridProjectId_ = {};
        return;
    }
    // The dereference relies on showsClipGrid() being true only while a project is selected.
    const core::Project& project = *model_->selectedProject();
    // A repeated sync() for the same project keeps the grid and its state. Going from project A to
    // B finds A's id stored, so A's grid is scheduled for deletion and one for B takes its place.
    if (!grid_ || gridProjectId_ != project.id) {
        const QPixmap shown = snapshot();
        // Each project gets a fresh grid with fresh state.
        if (grid_) grid_->deleteLater();
        grid_ = makeClipGrid(project);
        gridProjectId_ = project.id;
        base_->addWidget(grid_);
        crossFadeBase(shown, grid_);
    } else if (before != grid_) {
        crossFadeBase(snapshot(), grid_);
    }
    base_->setCurrentWidget(grid_);
}

void ContentView::crossFadeBase(const QPixmap& before, QWidget* coming) {
    // The picture is null when the window was not visible, as during construction; the screens
    // then switch without a fade.
    if (before.isNull() || !coming) return;
    // The screen that goes, as it was drawn, fades out above the one that
    // comes. The coming screen itself is drawn as it is, through no effect,
    // so its own motions draw while the picture fades.
    if (QWidget* earlier =
            findChild<QWidget*>(QLatin1String(kBaseGoingName), Qt::FindDirectChildrenOnly))
        earlier->deleteLater();
    auto* going = new QLabel(this);
    going->setObjectName(QLatin1String(kBaseGoingName));
    // Clicks pass through the fading picture to the new screen, which is usable at once.
    going->setAttribute(Qt::WA_TransparentForMouseEvents);
    going->setPixmap(before);
    going->setGeometry(base_->geometry());
    going->show();
    going->raise();
    ui::animateValue(
        going, "baseFade", 1.0, 0.0, ui::MotionCurve::easeInOutFor(kBaseFadeSeconds),
        [going](const QVariant& v) { ui::setMotionOpacity(going, v.toDouble()); },
        [going] { going->deleteLater(); });
    layoutOverlays();  // the overlays stay above it
}

// Matches splash, processing and success views to the model. In each case the member is cleared
// before fade(), so the outgoing view finishes by itself while a replacement can already take its
// place.
void ContentView::syncOverlays() {
    if (splash_ && !model_->showLaunchSplash()) {
        LaunchSplashView* old = splash_;
        splash_ = nullptr;
        fade(old, false, 450);
    }

    const auto& processingProject = model_->captionsOnlyProcessingProject();
    // With no project to process the wanted id is null, so a view running for a real project no
    // longer matches and is faded out. A change from project A to B fades A's view out and B's in
    // during the same call.
    const QUuid wantProcessing = processingProject ? processingProject->id : QUuid();
    if (processing_ && processingProjectId_ != wantProcessing) {
        QWidget* old = processing_;
        processing_ = nullptr;
        fade(old, false, 250);
    }
    if (processingProject && !processing_) {
        processing_ = makeCaptionsOnlyProcessing(*processingProject);
        processingProjectId_ = processingProject->id;
        // fade() shows the widget immediately, before sync() reaches layoutOverlays(), so it needs
        // its full size now.
        processing_->setGeometry(rect());
        fade(processing_, true, 250);
    }

    const auto& path = model_->captionsOnlyExportPath();
    // A success view stays only while the model holds the very path it was made for. A different
    // path replaces it, and no path removes it.
    if (success_ && (!path || *path != successPath_)) {
        QWidget* old = success_;
        success_ = nullptr;
        fade(old, false, 250);
    }
    if (path && !success_) {
        QPointer<ContentViewModel> model(model_);
        success_ = new CaptionsOnlySuccessView(
            *path,
            [model] {
                if (model) model->dismissCaptionsOnlySuccess();
            },
            this);
        successPath_ = *path;
        success_->setGeometry(rect());
        fade(success_, true, 250);
    }
}

void ContentView::presentProjectsHub() {
    // A sheet over the window; the hub closes itself first, then reports.
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("vantorel.projectsHubSheet"));
    sheet->setWindowTitle(tr("Projects"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->resize(760, 600);
    projectList_->clearSelection();
    auto* hub = new projects::ProjectsHubView(*projectList_, sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hub);

    QPointer<ContentViewModel> model(model_);
    QPointer<QDialog> self(sheet);
    hub->onOpenProject = [model, self](const core::Project& project) {
        // Closing comes before the model call, so the finished handler below has already withdrawn
        // the hub request when the project opens. The sheet's deletion is deferred to the event
        // loop, so the hub running this callback survives it.
        if (self) self->close();
        if (model) model->openProject(project);
    };
    hub->onNewProject = [model, self] {
        if (self) self->close();
        if (model) model->startNewProject();
    };
    // A failed or unfinished analysis runs again over the import screen,
    // which shows its progress and then its clips.
    QPointer<projects::ImportScreen> importScreen(importScreen_);
    hub->onRetryProject = [model, self, importScreen](const core::Project& project,
                                                      const pipeline::ProcessingOptions& options) {
        if (self) self->close();
        if (!model || !importScreen) return;
        // The return to the import screen is requested before the run begins, so that the
        // startAfresh() which syncBase() performs on leaving a grid does not fall on a run already
        // started.
        model->startNewProject();
        importScreen->startProcessing(project, options);
    };
    hub->onProjectsDeleted = [model, view = QPointer<ContentView>(this)](const QSet<QUuid>& ids) {
        if (!model) return;
        // An editor over the grid had its clip deleted with the project.
        const bool editing =
            view && view->grid_ && view->grid_->findChild<editor::ClipEditorWindow*>();
        // The editor check above has to precede these calls, because either may lead to a sync()
        // that discards the grid being searched.
        model->loadProjects();
        model->handleProjectsDeleted(ids, editing);
    };
    // Covers every way the sheet can finish, including Escape, and not only the hub's own
    // callbacks. Without it the model would go on asking for the hub and hubPresented_ would never
    // be rearmed.
    connect(sheet, &QDialog::finished, model_, [model] {
        if (model) model->setShowProjectsHub(false);
    });
    projectList_->loadProjects();
    // open() returns at once and blocks input only to the parent window, so what follows from the
    // sheet arrives through the callbacks.
    sheet->open();
}

QWidget* ContentView::makeClipGrid(const core::Project& project) {
    QPointer<ContentViewModel> model(model_);
    clips::ClipGridActions actions;
    actions.onStartNewProject = [model] {
        if (model) model->startNewProject();
    };
    actions.onOpenProjects = [model] {
        if (model) model->presentProjectsHub();
    };
    wireExport(actions);
    wireClipEditor(actions);
    // The toolbar's order: chapters, custom clip, transcript, interview, montage.
    addChaptersCommand(actions);
    addCustomClipTools(actions);
    addTranscriptTools(actions);
    appendMontageCommands(actions);
    // The actions are moved into the grid, so all the wiring above has to be finished by this
    // point.
    auto* grid = new clips::ClipGridView(project, std::move(actions), {}, base_);
    // Only the two audit flags are carried over; the other launch options keep their defaults for
    // the grid.
    LaunchOptions hooks;
    hooks.openAuditEditor = openAuditEditor_;
    hooks.openAuditExport = openAuditExport_;
    installAuditLaunchHooks(*grid, hooks);
    return grid;
}

QWidget* ContentView::makeCaptionsOnlyProcessing(const core::Project& project) {
    pipeline::ProcessingOptions options;
    // The language is the one saved for this project, while the limits and export mode below are
    // fixed for captions-only runs.
    options.language = transcription::ProjectTranscriptionPreferences::savedLanguage(project.id);
    options.maxClips = 10;
    options.targetClipDuration = 45.0;
    options.exportMode = core::ExportMode::captionsOnly;
    // The run reports its end once, whether it finished, failed or was stopped.
    QPointer<ContentViewModel> model(model_);
    const auto ended = [model] {
        if (model) model->captionsOnlyProcessingEnded();
    };
    auto* view = projects::ProcessingView::forProject(project, options, ended, {}, this);
    view->onEnded = ended;
    return view;
}

void ContentView::syncBanner() {
    auto& errors = ui::AppErrorHandler::shared();
    const bool show = errors.isShowingBanner() && errors.bannerMessage().has_value();
    // The content is replaced only while showing, so a banner on its way out keeps its last text.
    // It is set before layoutOverlays() because the text can change the height, which the slide
    // distance depends on.
    if (show) banner_->setContent(*errors.bannerMessage(), errors.bannerActionTitle());
    const bool changed = show != bannerShown_;
    bannerShown_ = show;
    layoutOverlays();
    // A new message in a banner already on screen needs the new layout but no second slide.
    if (!changed) return;
    // In from the top edge with a fade, out the same way. The drop shadow is
    // the banner's own effect: it steps aside while the banner moves.
    banner_->setGraphicsEffect(nullptr);
    const QPoint shown(banner_->x(), kBannerTop);
    const QPoint hidden(banner_->x(), -banner_->height());
    // Position and opacity follow one progress value, 0 for hidden and 1 for shown. With a banner
    // 60 high the top runs from -60 to 12, so at 0.5 it is at -24 and half opaque.
    const auto place = [this, shown, hidden](const QVariant& v) {
        const double p = v.toDouble();
        banner_->move(hidden + (shown - hidden) * p);
        ui::setMotionOpacity(banner_, p);
    };
    const double from = show ? 0.0 : 1.0;
    place(from);
    if (show) banner_->show();
    ui::animateValue(banner_, "bannerSlide", from, 1.0 - from, ui::MotionCurve::easeInOutFor(0.25),
                     place, [this, show] {
                         // The end of a slide acts only if its direction is still the wanted one.
                         // A banner called back while leaving is thus not hidden by the older
                         // slide's end, and one dismissed while arriving gets no shadow.
                         if (!show && !bannerShown_) {
                             banner_->hide();
                             ui::setMotionPose(banner_, {});
                         }
                         if (show && bannerShown_) {
                             // A widget holds one graphics effect at a time, so the shadow is
                             // installed only after the motion is over. Its alpha of 46 out of 255
                             // is about 18 percent black.
                             auto* shadow = new QGraphicsDropShadowEffect(banner_);
                             shadow->setBlurRadius(20);
                             shadow->setOffset(0, 4);
                             shadow->setColor(QColor(0, 0, 0, 46));
                             banner_->setGraphicsEffect(shadow);
                         }
                     });
}

void ContentView::syncErrorAlert() {
    auto& errors = ui::AppErrorHandler::shared();
    if (!errors.isShowingError()) {
        // Closing also emits finished, so acknowledgeError() runs here too, after the handler has
        // already stopped showing the error.
        if (errorAlert_) errorAlert_->close();
        return;
    }
    if (!errorAlert_) {
        errorAlert_ =
            new QMessageBox(QMessageBox::Warning, tr("Error"), QString(), QMessageBox::Ok, this);
        errorAlert_->setTextFormat(Qt::PlainText);  // errors carry titles, paths, tools' words
        errorAlert_->setAttribute(Qt::WA_DeleteOnClose);
        connect(errorAlert_, &QMessageBox::finished, &errors,
                [&errors] { errors.acknowledgeError(); });
        errorAlert_->setText(errors.alertMessage());
        errorAlert_->open();
        return;
    }
    errorAlert_->setText(errors.alertMessage());  // a newer error replaces the text
}

void ContentView::syncNeedsProjectAlert() {
    if (!model_->showCaptionsOnlyNeedsProjectAlert()) {
        if (needsProjectAlert_) needsProjectAlert_->close();
        return;
    }
    // The box already open is kept, as sync() comes through here on each model change.
    if (needsProjectAlert_) return;
    auto* box = new QMessageBox(this);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(tr("No Video Open"));
    box->setText(tr("No Video Open"));
    box->setInformativeText(
        tr("Open a project from your library, or import a video first, then use File → Export "
           "Captions Only… to save a standalone .srt."));
    QPushButton* import = box->addButton(tr("Import Video…"), QMessageBox::AcceptRole);
    QPushButton* projects = box->addButton(tr("Open Projects…"), QMessageBox::ActionRole);
    // The reject role makes this the button that Escape presses.
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ContentViewModel> model(model_);
    connect(box, &QMessageBox::buttonClicked, this, [model, import, projects](QAbstractButton* b) {
        if (!model) return;
        if (b == import) {
            model->chooseImportFromNeedsProjectAlert();
        } else if (b == projects) {
            model->chooseProjectsFromNeedsProjectAlert();
        } else {
            model->dismissNeedsProjectAlert();
        }
    });
    // Closing the window without pressing a button emits rejected but not buttonClicked, so the
    // model is told here. The flag check avoids a second dismissal when Cancel has already
    // reported, or when the box was closed above because the model withdrew the alert.
    connect(box, &QMessageBox::rejected, this, [model] {
        if (model && model->showCaptionsOnlyNeedsProjectAlert()) model->dismissNeedsProjectAlert();
    });
    needsProjectAlert_ = box;
    box->open();
}

}  // namespace vantorel::app
