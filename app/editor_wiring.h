#pragma once

#include "editor/views/editor_tab.h"
#include "export/export_editor_snapshot.h"

#include <optional>

namespace vantorel::core {
struct Clip;
}
namespace vantorel::clips {
struct ClipGridActions;
class ClipGridView;
}  // namespace vantorel::clips

namespace vantorel::editor {
class ClipEditorViewModel;
class ClipEditorWindow;
}  // namespace vantorel::editor

namespace vantorel::app {

// The grid's Edit action opens the clip editor on that clip over the grid,
// which is dimmed behind it (a click there asks the editor to close); when
// the editor closes the grid reloads its clips. The editor's Export opens the
// export sheet on the editor's own state.
void wireClipEditor(clips::ClipGridActions& actions);

// Opens the clip editor over `grid` on `clip`, on `tab` when given; a card
// of the grid playing inline stops first.
editor::ClipEditorWindow* openClipEditor(clips::ClipGridView& grid, const core::Clip& clip,
                                         std::optional<editor::EditorTab> tab = std::nullopt);

// The editor's Export: the export sheet opens over the editor for the grid's
// project, starting from the editor's state (unsaved edits included) and
// asking for it again when its Export is pressed.
void wireEditorExport(editor::ClipEditorWindow& window, clips::ClipGridView& grid);

// What the editor shows, as the export renders it: the edited clip (range,
// framing, cuts, grade, mix, voice-over), the shown caption lines (edited,
// cut, translated, or the voice-over's), their style, whether captions are
// on, the title and the hook card. The hook's stand-in lines, shown only while
// the clip has no speech, are not captions and are left out.
exporting::ExportEditorSnapshot editorExportSnapshot(const editor::ClipEditorViewModel& model);

}  // namespace vantorel::app
