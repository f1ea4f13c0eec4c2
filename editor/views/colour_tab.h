#pragma once

#include <QWidget>

#include <vector>

class QMessageBox;
class QPushButton;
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
    // The confirmation while it is shown.
    QMessageBox* applyToAllAlert() const { return alert_; }
    bool showsAppliedState() const { return applied_; }
    // How long "Applied to All" stays (2 s).
    void setAppliedBadgeMs(int ms);

private:
    void askApplyToAll();
    void refresh();
    void setApplied(bool applied);

    ClipEditorViewModel& model_;
    std::vector<treatments::SliderRow*> rows_;
    QPushButton* applyAll_ = nullptr;
    QPushButton* reset_ = nullptr;
    QMessageBox* alert_ = nullptr;
    QTimer* appliedTimer_ = nullptr;
    bool applied_ = false;
};

}  // namespace vantorel::editor
