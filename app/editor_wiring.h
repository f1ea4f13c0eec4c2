#pragma once

#include "export/export_editor_snapshot.h"

namespace vantorel::clips {
struct ClipGridActions;
}  // namespace vantorel::clips

namespace vantorel::clips {
class ClipGridView;
}

namespace vantorel::editor {
class ClipEditorViewModel;
class ClipEditorWindow;
}  // namespace vantorel::editor

namespace vantorel::app {

// The grid's Edit action opens the clip editor in its own window on that
// clip; when the editor closes the grid reloads its clips. The editor's
// Export opens the export sheet on the editor's own state.
void wireClipEditor(clips::ClipGridActions& actions);

// The editor's Export: the edits are saved, then the export sheet opens over
// the editor for the grid's project, starting from the editor's state and
// asking for it again when its Export is pressed.
void wireEditorExport(editor::ClipEditorWindow& window, clips::ClipGridView& grid);

// What the editor shows, as the export renders it: the edited clip (range,
// framing, cuts, grade, mix, voice-over), the shown caption lines (edited,
// cut, translated, or the voice-over's), their style, whether captions are
// on, the title and the hook card. The hook's stand-in lines, shown only while
// the clip has no speech, are not captions and are left out.
exporting::ExportEditorSnapshot editorExportSnapshot(const editor::ClipEditorViewModel& model);

}  // namespace vantorel::app
