#pragma once

#include "core/project.h"

#include <QSet>
#include <QUuid>

#include <functional>

class QDialog;
class QWidget;

namespace vantorel::app {

class ContentViewModel;

// The screens the root view composes, registered by their areas when the
// application is assembled. A missing entry leaves that destination to the
// root view's own home screen.
struct RootScreens {
    // The import screen. It takes opened files from AppState's queue when it
    // appears and on "importVideoFile".
    std::function<QWidget*(ContentViewModel& root, QWidget* parent)> makeImportScreen;
    // The clip grid of one project.
    std::function<QWidget*(const core::Project& project, ContentViewModel& root, QWidget* parent)>
        makeClipGrid;
    // Shows the projects hub as a sheet over `parent`; it reports through the
    // root model (openProject, startNewProject, handleProjectsDeleted,
    // setShowProjectsHub(false)).
    std::function<void(ContentViewModel& root, QWidget* parent)> presentProjectsHub;
    // The processing screen of a captions-only run; `onEnded` runs once when
    // the run finishes, fails or is stopped.
    std::function<QWidget*(const core::Project& project, std::function<void()> onEnded,
                           QWidget* parent)>
        makeCaptionsOnlyProcessing;
    // The batch queue sheet (a new model each time it opens).
    std::function<QDialog*(QWidget* parent)> makeBatchQueue;

    static RootScreens& registry();
};

}  // namespace vantorel::app
