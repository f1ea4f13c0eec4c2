#pragma once

// The export sheet's progress card pieces: a step row with its status mark and
// the progress track, and which state each step shows for a phase.

#include "export/export_view_model.h"

#include <QWidget>

class QLabel;

namespace vantorel::ui {
class TurningIndicator;
}

namespace vantorel::exporting::views {

// One step of the progress card: a status mark, a title and a detail line.
class ExportStepRow : public QWidget {
    Q_OBJECT
public:
    enum class State { pending, active, done };
    ExportStepRow(const QString& title, QWidget* parent = nullptr);
    void setState(State state, const QString& detail);
    State state() const { return state_; }
    QString detail() const;
    // Turns while the step is active.
    const ui::TurningIndicator* turningIndicator() const { return turning_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State state_ = State::pending;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QWidget* mark_ = nullptr;
    ui::TurningIndicator* turning_ = nullptr;
};

// The progress track with its filled part (at least 8 pixels wide). The
// fill springs towards each new fraction.
class ExportProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ExportProgressBar(QWidget* parent = nullptr);
    void setFraction(double fraction);
    // The fraction last set, and the one the fill shows on its way there.
    double fraction() const { return fraction_; }
    double shownFraction() const { return shown_; }
    int fillWidth() const;
    QSize sizeHint() const override { return {300, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0.0;
    double shown_ = 0.0;
};

// Step states of the progress card for a phase, as (state, detail) per step.
struct ExportStepStates {
    ExportStepRow::State state[3];
    QString detail[3];
};
ExportStepStates exportStepStates(ExportViewModel::Phase phase, bool isComplete,
                                  const QString& phaseDetail, double clipProgress);

}  // namespace vantorel::exporting::views
