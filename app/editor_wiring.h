#pragma once

#include "editor/views/editor_tab.h"

#include <optional>

namespace vantorel::core {
struct Clip;
}
namespace vantorel::clips {
struct ClipGridActions;
class ClipGridView;
}  // namespace vantorel::clips
namespace vantorel::editor {
class ClipEditorWindow;
}

namespace vantorel::app {

// The grid's Edit action opens the clip editor in its own window on that
// clip; when the editor closes the grid reloads its clips.
void wireClipEditor(clips::ClipGridActions& actions);

// Opens the clip editor over `grid` on `clip`, on `tab` when given.
editor::ClipEditorWindow* openClipEditor(clips::ClipGridView& grid, const core::Clip& clip,
                                         std::optional<editor::EditorTab> tab = std::nullopt);

}  // namespace vantorel::app
