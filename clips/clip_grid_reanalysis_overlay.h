#pragma once

#include "pipeline/processing_view_model.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantorel::clips {

// Covers the grid while a re-analysis runs: the run's step, progress and
// status, and a Stop button. Starts the run when shown; calls `onComplete`
// once when it completed and `onEnded` with the error text (empty when
// stopped) when it failed or was stopped.
class ClipGridReAnalysisOverlay : public QWidget {
    Q_OBJECT
public:
    ClipGridReAnalysisOverlay(std::unique_ptr<pipeline::ProcessingViewModel> run,
                              std::function<void()> onComplete,
                              std::function<void(const QString& error)> onEnded,
                              QWidget* parent = nullptr);
    ~ClipGridReAnalysisOverlay() override;

    pipeline::ProcessingViewModel& run() const { return *run_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void runFinished();

    std::unique_ptr<pipeline::ProcessingViewModel> run_;
    std::function<void()> onComplete_;
    std::function<void(const QString&)> onEnded_;
    QLabel* step_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* stop_ = nullptr;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace vantorel::clips
