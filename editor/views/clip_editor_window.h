#pragma once

#include "editor/clip_editor_view_model.h"
#include "editor/views/editor_tab.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantorel::editor {

class ColourTab;
class PreviewStage;
class ReframeTab;
class TrimTab;

// Panels that screens further along the application provide (captions look,
// social posting, audio mix, the word-trim transcript). The application fills
// these once at start; a factory that returns null leaves the editor's own
// simple panel.
struct ClipEditorExtensions {
    std::function<QWidget*(EditorTab tab, ClipEditorViewModel& model, QWidget* parent)> makePanel;
    std::function<QWidget*(ClipEditorViewModel& model, QWidget* parent)> makeWordTrimColumn;
    static ClipEditorExtensions& shared();
};

// The window that edits one clip: header with Done, title, save state, score
// and Export; the tab rail; the preview with its transport and scrubber; and
// the side panel of the chosen tab. Closing with unsaved edits asks to save
// or discard them first.
class ClipEditorWindow : public QWidget {
    Q_OBJECT
public:
    ClipEditorWindow(const core::Clip& clip, const core::Project& project,
                     ClipEditorServices services, QWidget* parent = nullptr);
    ~ClipEditorWindow() override;

    ClipEditorViewModel& model() const { return *model_; }

    // Called once when the editor has closed; without it the window closes itself.
    std::function<void()> onDismiss;
    // Opens the export sheet for the edited clip (the preview is paused first).
    std::function<void(ClipEditorWindow& editor)> onExport;

    EditorTab activeTab() const { return activeTab_; }
    void selectTab(EditorTab tab);
    qint64 panelScrollToken() const { return panelScrollToken_; }

    // Done, Escape, the window's close button and the host all come here.
    void requestClose();
    bool isClosing() const { return isClosing_; }
    // The "Save before closing?" question while it is shown.
    QMessageBox* unsavedChangesDialog() const { return unsavedDialog_; }

    PreviewStage* previewStage() const { return preview_; }
    TrimTab* trimTab() const;
    ColourTab* colourTab() const;
    ReframeTab* reframeTab() const;
    QWidget* panel(EditorTab tab) const;
    QAbstractButton* tabButton(EditorTab tab) const;
    QLineEdit* titleField() const { return titleField_; }
    QLabel* saveStateLabel() const { return saveState_; }
    // The save line's previous text while it fades out.
    QLabel* leavingSaveStateLabel() const { return saveLeaving_; }
    // The last failed save's sentence, under the header until a save succeeds.
    QLabel* saveFailureLabel() const { return saveFailure_; }
    QLabel* scoreLabel() const { return score_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* exportButton() const { return export_; }
    QLabel* panelTitle() const { return panelTitle_; }
    QScrollArea* panelScrollArea() const { return panelScroll_; }
    QWidget* wordTrimColumn() const { return wordTrimColumn_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTabRail();
    QWidget* ensurePanel(EditorTab tab);
    QWidget* makeOwnPanel(EditorTab tab);
    void syncSaveState();
    void syncTabRail();
    void closeEditor();
    void openExport();
    void refreshBrandKit();
    // Shows or hides the word-trim column: springing in and out from the
    // leading edge with a fade, or at once.
    void showWordTrimColumn(bool show, bool animated);

    std::unique_ptr<ClipEditorViewModel> model_;
    EditorTab activeTab_ = EditorTab::captions;
    qint64 panelScrollToken_ = 0;
    bool isClosing_ = false;
    bool dismissed_ = false;
    QMessageBox* unsavedDialog_ = nullptr;

    QPushButton* done_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QLabel* saveState_ = nullptr;
    QLabel* saveLeaving_ = nullptr;
    QLabel* saveFailure_ = nullptr;
    QLabel* score_ = nullptr;
    QPushButton* export_ = nullptr;
    std::map<EditorTab, QAbstractButton*> tabButtons_;
    QWidget* wordTrimColumn_ = nullptr;
    QWidget* wordTrimDivider_ = nullptr;
    double wordTrimProgress_ = 0;  // 0 gone, 1 in full
    static constexpr const char* kWordTrimMotion = "wordTrimColumn";
    PreviewStage* preview_ = nullptr;
    QLabel* panelTitle_ = nullptr;
    QScrollArea* panelScroll_ = nullptr;
    QVBoxLayout* panelLayout_ = nullptr;
    std::map<EditorTab, QWidget*> panels_;
};

}  // namespace vantorel::editor
