#include "export/editor_handoff.h"

namespace vantorel::exporting {

HandoffOutcome writeEditorHandoff(const std::vector<HandoffInput>& inputs, const core::Project&,
                                  const ExportSettings& settings) {
    HandoffOutcome outcome;
    if (inputs.empty() || settings.editorHandoffFormat() == EditorHandoffFormat::off)
        return outcome;
    outcome.error = QStringLiteral("Editor hand-off is not available yet.");
    return outcome;
}

}  // namespace vantorel::exporting
