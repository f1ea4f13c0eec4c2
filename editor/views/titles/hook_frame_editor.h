#pragma once

#include <QFrame>
#include <QList>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QVariantAnimation;
class QVBoxLayout;

namespace vantorel::ui {
class ToggleSwitch;
}

namespace vantorel::editor {

class ClipEditorViewModel;

// The Title tab's hook card: whether the clip opens with the hook frame, for
// how long, the hook text, and hook lines generated from the clip's words to
// pick from. Switching the frame off hides the rows below the switch and
// keeps their values.
class HookFrameEditor : public QFrame {
    Q_OBJECT
public:
    explicit HookFrameEditor(ClipEditorViewModel& model, QWidget* parent = nullptr);

    // "1.5s".
    static QString durationText(double seconds);

    ui::ToggleSwitch* frameSwitch() const { return switch_; }
    QPushButton* generateButton() const { return generate_; }
    QSlider* durationSlider() const { return duration_; }
    QLabel* durationLabel() const { return durationValue_; }
    QPlainTextEdit* hookField() const { return field_; }
    QWidget* progressBlock() const { return progress_; }
    QLabel* craftingWand() const { return wand_; }
    QLabel* optionsCaption() const { return optionsCaption_; }
    const QList<QAbstractButton*>& optionRows() const { return rows_; }
    // The option marked chosen; −1 when none.
    int selectedIndex() const { return selected_; }
    void pickOption(int index);

    void sync();

private:
    void rebuildOptions();
    void styleCard();

    ClipEditorViewModel& model_;
    ui::ToggleSwitch* switch_;
    QPushButton* generate_;
    QWidget* details_;
    QSlider* duration_;
    QLabel* durationValue_;
    QPlainTextEdit* field_;
    QWidget* progress_;
    QLabel* wand_ = nullptr;
    QVariantAnimation* sweep_;
    QLabel* optionsCaption_;
    QWidget* optionsBox_;
    QVBoxLayout* optionsLayout_;
    QList<QAbstractButton*> rows_;
    QStringList shownOptions_;
    int selected_ = -1;
};

}  // namespace vantorel::editor
