#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QMessageBox;
class QPushButton;
class QToolButton;
class QTimer;

namespace vantorel::treatments {
class SliderRow;
}

namespace vantorel::editor {

class ClipEditorViewModel;

// Grades the light and colour of the clip: fourteen sliders over the model's
// colour settings, a reset to neutral and a copy of the grade to every other
// clip of the project after a confirmation.
class ColourTab : public QWidget {
    Q_OBJECT
public:
    explicit ColourTab(ClipEditorViewModel& model, QWidget* parent = nullptr);

    // The row titled `title` ("Exposure", ..., "Mix").
    treatments::SliderRow* row(const QString& title) const;
    QPushButton* applyToAllButton() const { return applyAll_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* gradeButton() const { return grade_; }
    // The Light (true) or Color section's own grade button.
    QToolButton* scopedGradeButton(bool light) const { return light ? gradeLight_ : gradeColour_; }
    QLabel* gradeErrorLabel() const { return gradeError_; }
    // The confirmation while it is shown.
    QMessageBox* applyToAllAlert() const { return alert_; }
    bool showsAppliedState() const { return applied_; }
    // What the last copy missed; hidden while every clip was written.
    QLabel* applyToAllShortfallLabel() const { return shortfall_; }
    // How long "Applied to All" stays (2 s).
    void setAppliedBadgeMs(int ms);

private:
    void askApplyToAll();
    void refresh();
    void setApplied(bool applied);
    void syncGrading();

    ClipEditorViewModel& model_;
    std::vector<treatments::SliderRow*> rows_;
    QPushButton* applyAll_ = nullptr;
    QPushButton* reset_ = nullptr;
    QMessageBox* alert_ = nullptr;
    QPushButton* grade_ = nullptr;
    QToolButton* gradeLight_ = nullptr;
    QToolButton* gradeColour_ = nullptr;
    QLabel* gradeError_ = nullptr;
    QLabel* shortfall_ = nullptr;
    QTimer* appliedTimer_ = nullptr;
    bool applied_ = false;
};

}  // namespace vantorel::editor
