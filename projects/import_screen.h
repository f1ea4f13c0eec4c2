#pragma once

#include "core/project.h"
#include "pipeline/processing_view_model.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantorel::importer {
class ImportView;
}

namespace vantorel::projects {

class ProcessingView;

// What the import screen asks of the application around it.
struct ImportScreenActions {
    // The next file handed to the application (opened from the desktop or a
    // second launch), or nothing when none waits.
    std::function<std::optional<QUrl>()> takeQueuedFile;
    // False when analyses are off (the project store could not be opened).
    std::function<bool()> canStartAnalysis;
    // "Open Projects" on the import view.
    std::function<void()> onOpenProjects;
    // A run has results to show: the application leaves the import screen.
    std::function<void()> onLeaveImport;
};

// The import screen as the main window shows it: the import view with, while
// an analysis it started runs, the processing screen laid over it. Reports
// the end of a run ("projectProcessingCompleted", then the clip grid) and
// asks the application to leave the import screen. Takes files handed to the
// application when it appears and on "importVideoFile".
class ImportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImportScreen(ImportScreenActions actions, QWidget* parent = nullptr);
    ~ImportScreen() override;

    importer::ImportView* importView() const { return import_; }
    ProcessingView* processingView() const { return processing_; }
    const std::optional<core::Project>& processingProject() const { return processingProject_; }

    // How many projects the library holds; the import view offers them when
    // there are any.
    void setProjectCount(int count);

    // The import view as on a screen just built, for a new project. Changes
    // nothing and returns false while the run it started is still over it or
    // work begun on it is under way: the user comes back to that work.
    bool startAfresh();

    // Lays the processing screen of this run over the import view.
    void startProcessing(const core::Project& project, const pipeline::ProcessingOptions& options);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takeQueuedFiles();
    void clearOverlay();
    void runCompleted(const core::Project& project);
    void earlyResultsReady(const core::Project& project);
    void leaveImport();

    ImportScreenActions actions_;
    importer::ImportView* import_ = nullptr;
    QPointer<ProcessingView> processing_;
    std::optional<core::Project> processingProject_;
};

}  // namespace vantorel::projects
