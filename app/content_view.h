#pragma once

#include "core/project.h"

#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>

class QStackedWidget;

namespace vantorel::projects {
class ImportScreen;
class ProjectListViewModel;
}  // namespace vantorel::projects

namespace vantorel::app {

class ContentViewModel;
class FoundationModelsStatusBanner;
class LaunchSplashView;
struct LaunchOptions;

// The root view of the main window after onboarding: the import screen or the
// selected project's clip grid, with the launch splash, the captions-only
// overlays, the status banner and the error alert above them.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(const LaunchOptions& options, QWidget* parent = nullptr);
    ~ContentView() override;

    ContentViewModel& model() { return *model_; }
    LaunchSplashView* splash() const { return splash_; }
    FoundationModelsStatusBanner* banner() const { return banner_; }
    QWidget* baseWidget() const;
    QWidget* successOverlay() const { return success_; }
    QWidget* processingOverlay() const { return processing_; }
    QMessageBox* errorAlert() const { return errorAlert_; }
    QMessageBox* needsProjectAlert() const { return needsProjectAlert_; }
    projects::ImportScreen* importScreen() const { return importScreen_; }

    // Opens the import screen's file chooser when that screen is up and free
    // (no launch splash, captions-only overlay or running analysis over it).
    void chooseVideoFile();

signals:
    void openLanguageModelSettingsRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void syncBase();
    // Fades the screen that went (as drawn before it went) out over `coming`,
    // which fades in.
    void crossFadeBase(const QPixmap& before, QWidget* coming);
    void syncOverlays();
    void syncBanner();
    void syncErrorAlert();
    void syncNeedsProjectAlert();
    void layoutOverlays();
    void fade(QWidget* widget, bool in, int durationMs);
    void presentProjectsHub();
    QWidget* makeClipGrid(const core::Project& project);
    QWidget* makeCaptionsOnlyProcessing(const core::Project& project);

    ContentViewModel* model_ = nullptr;
    // The one list of saved projects: the hub shows it, the root view picks
    // replacements from it.
    projects::ProjectListViewModel* projectList_ = nullptr;
    QStackedWidget* base_ = nullptr;
    projects::ImportScreen* importScreen_ = nullptr;
    QPointer<QWidget> grid_;
    QUuid gridProjectId_;
    // The interface-test hooks a grid opens the editor or export sheet with.
    bool openAuditEditor_ = false;
    bool openAuditExport_ = false;
    LaunchSplashView* splash_ = nullptr;
    QPointer<QWidget> processing_;
    QUuid processingProjectId_;
    QPointer<QWidget> success_;
    QString successPath_;
    FoundationModelsStatusBanner* banner_ = nullptr;
    bool bannerShown_ = false;
    QPointer<QMessageBox> errorAlert_;
    QPointer<QMessageBox> needsProjectAlert_;
    bool hubPresented_ = false;
    bool appeared_ = false;
};

}  // namespace vantorel::app
