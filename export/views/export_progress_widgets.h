#pragma once

// The export sheet's progress card pieces: a step row with its status mark and
// the progress track, and which state each step shows for a phase.

#include "export/export_view_model.h"

#include <QWidget>

class QLabel;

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State state_ = State::pending;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QWidget* mark_ = nullptr;
    int spin_ = 0;
    int timer_ = 0;
    void timerEvent(QTimerEvent* event) override;
};

// The progress track with its filled part (at least 8 pixels wide).
class ExportProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ExportProgressBar(QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    int fillWidth() const;
    QSize sizeHint() const override { return {300, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0.0;
};

// Step states of the progress card for a phase, as (state, detail) per step.
struct ExportStepStates {
    ExportStepRow::State state[3];
    QString detail[3];
};
ExportStepStates exportStepStates(ExportViewModel::Phase phase, bool isComplete,
                                  const QString& phaseDetail, double clipProgress);

}  // namespace vantorel::exporting::views
