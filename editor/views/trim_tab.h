#pragma once

#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QFrame;

namespace vantorel::editor {

class ClipEditorViewModel;

// The custom length as typed: a plain positive number of seconds ("22.5"),
// nothing around it; nothing for anything else ("0", "-5", "22,5", "1,000", " 22.5").
std::optional<double> parseCustomDuration(const QString& text);

// Sets the clip's length and exact in and out points by number: duration
// presets centred on the current range, a custom length, nudges of half a
// second, typed times and a reset to the range the analysis chose. Every
// change is one named step on the trim undo stack.
class TrimTab : public QWidget {
    Q_OBJECT
public:
    explicit TrimTab(ClipEditorViewModel& model, QWidget* parent = nullptr);

    QLineEdit* inField() const { return inField_; }
    QLineEdit* outField() const { return outField_; }
    QPushButton* presetButton(int seconds) const;
    QPushButton* customButton() const { return custom_; }
    QLineEdit* customDurationField() const { return customField_; }
    QFrame* customDurationPopover() const { return customPopup_; }
    QToolButton* nudgeButton(bool inPoint, bool later) const;
    QPushButton* resetButton() const { return reset_; }

    // A Return in a field; public for the window's shortcuts and tests.
    void commitInPointField();
    void commitOutPointField();
    void applyCustomDuration();

private:
    void refreshFields();
    QWidget* pointRow(bool inPoint);

    ClipEditorViewModel& model_;
    QLineEdit* inField_ = nullptr;
    QLineEdit* outField_ = nullptr;
    QToolButton* nudges_[4] = {};
    QPushButton* custom_ = nullptr;
    QFrame* customPopup_ = nullptr;
    QLineEdit* customField_ = nullptr;
    QPushButton* reset_ = nullptr;
};

}  // namespace vantorel::editor
