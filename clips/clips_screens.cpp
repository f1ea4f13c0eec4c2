/*
 * Fills in makeClipGrid with a factory that builds the clip grid and routes its two navigation
 * actions to the content view model.
 */
#include "clips/clips_screens.h"

#include "app/content_view_model.h"
#include "app/root_screens.h"
#include "clips/clip_grid_view.h"

#include <QPointer>

namespace vantorel::clips {

void registerScreens(app::RootScreens& screens) {
    screens.makeClipGrid = [](const core::Project& project, app::ContentViewModel& root,
                              QWidget* parent) -> QWidget* {
        // The callbacks may outlive the model; the pointer is then null and they do nothing.
        QPointer<app::ContentViewModel> model(&root);
        ClipGridActions actions;
        actions.onStartNewProject = [model] {
            if (model) model->startNewProject();
        };
        actions.onOpenProjects = [model] {
            if (model) model->presentProjectsHub();
        };
        return new ClipGridView(project, std::move(actions), {}, parent);
    };
}

}  // namespace vantorel::clips
