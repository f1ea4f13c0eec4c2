#pragma once

namespace vantorel::clips {
struct ClipGridActions;
}

namespace vantorel::app {

// The grid's Edit action opens the clip editor in its own window on that
// clip; when the editor closes the grid reloads its clips.
void wireClipEditor(clips::ClipGridActions& actions);

}  // namespace vantorel::app
