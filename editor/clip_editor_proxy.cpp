#include "editor/clip_editor_view_model.h"

namespace vantorel::editor {

void ClipEditorViewModel::startProxyGeneration() {}

}  // namespace vantorel::editor
