#pragma once

#include "core/project.h"
#include "editor/clip_editor_view_model.h"

#include <functional>

namespace vantorel::editor {

// The editor's services as the application runs them: the shared store, a Qt
// player, the shared voice-over recorder and language model, the on-device
// recogniser in the project's language (read at each run), and the active
// brand kit's border. `showError` is how failures reach the user.
ClipEditorServices applicationEditorServices(const core::Project& project,
                                             std::function<void(const QString&)> showError);

}  // namespace vantorel::editor
