#pragma once

#include "core/project.h"
#include "pipeline/processing_view_model.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace vantorel::app {
class ContentViewModel;
}
namespace vantorel::import {
class ImportView;
}

namespace vantorel::projects {

class ProcessingView;

// The import screen as the main window shows it: the import view with, while
// an analysis it started runs, the processing screen laid over it. Reports
// the end of a run to the root model ("projectProcessingCompleted", then the
// clip grid). Takes files handed to the application when it appears and on
// "importVideoFile".
class ImportScreen : public QWidget {
    Q_OBJECT
public:
    ImportScreen(app::ContentViewModel& root, QWidget* parent = nullptr);
    ~ImportScreen() override;

    import::ImportView* importView() const { return import_;
} ProcessingView* processingView() const {
    return processing_;
}
const std::optional<core::Project>& processingProject() const {
    return processingProject_;
}

// Lays the processing screen of this run over the import view.
void startProcessing(const core::Project& project, const pipeline::ProcessingOptions& options);

protected:
void resizeEvent(QResizeEvent* event) override;
void showEvent(QShowEvent* event) override;

private:
void takeQueuedFiles();
void syncProjectsButton();
void clearOverlay();
void runCompleted(const core::Project& project);
void earlyResultsReady(const core::Project& project);

QPointer<app::ContentViewModel> root_;
import::ImportView* import_ = nullptr;
QPointer<ProcessingView> processing_;
std::optional<core::Project> processingProject_;
};  // namespace vantorel::projects

}  // namespace vantorel::projects
