#pragma once

#include <QWidget>

namespace vantorel::language {
class SEOTitleSuggestionsView;
}

namespace vantorel::editor {

class ClipEditorViewModel;
class HookFrameEditor;

// The editor's Title tab: the clip's title for discovery, picked from
// suggestions or typed, and the opening hook frame with its hook text. It keeps
// nothing of its own: the style, the scored suggestions, the selection and the
// title are the editor model's, and every change goes to the model.
class TitlePanel : public QWidget {
    Q_OBJECT
public:
    explicit TitlePanel(ClipEditorViewModel& model, QWidget* parent = nullptr);

    language::SEOTitleSuggestionsView* suggestions() const { return suggestions_; }
    HookFrameEditor* hookEditor() const { return hook_; }

private:
    void applyLook();
    void syncSuggestions();
    void syncTitle();

    ClipEditorViewModel& model_;
    language::SEOTitleSuggestionsView* suggestions_;
    HookFrameEditor* hook_;
};

}  // namespace vantorel::editor
