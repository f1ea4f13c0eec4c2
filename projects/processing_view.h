#pragma once

#include "core/project.h"
#include "pipeline/processing_view_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantorel::projects {

// The processing screen of one analysis run: the steps with their state, the
// weighted overall progress, an estimate of the time left, the activity log,
// the clips saved so far, and a closing card with the clip count. It starts
// the run when it is first shown. The run itself belongs to the application's
// run registry, so leaving the screen never ends or orphans it.
class ProcessingView : public QWidget {
    Q_OBJECT
public:
    // How long the closing card stays before onComplete runs.
    static constexpr int kFinaleMs = 1400;

    // `viewModel` is the run to show (owned by the run registry), made from
    // `options`. `onComplete` runs once after a successful run and its closing
    // card; `onPartialReady` runs once when the run reports early results.
    // The screen follows its own run only; the run itself posts what the rest
    // of the application hears ("analysisCompleteInApp",
    // "captionsOnlyExportCompleted", "projectPartialResultsReady").
    ProcessingView(pipeline::ProcessingViewModel* viewModel,
                   const pipeline::ProcessingOptions& options, std::function<void()> onComplete,
                   std::function<void()> onPartialReady = {}, QWidget* parent = nullptr);
    ~ProcessingView() override;

    // The run of `project` from the application's run registry (the running
    // one when it is still going, else a new one).
    static ProcessingView* forProject(const core::Project& project,
                                      const pipeline::ProcessingOptions& options,
                                      std::function<void()> onComplete,
                                      std::function<void()> onPartialReady = {},
                                      QWidget* parent = nullptr);

    // Runs once when the run ends without completing: it failed (its error has
    // already gone to the error alert) or the user stopped it.
    std::function<void()> onEnded;

    pipeline::ProcessingViewModel* viewModel() const { return viewModel_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progressBar() const { return bar_; }
    QListWidget* activityLog() const { return log_; }
    QListWidget* earlyResults() const { return results_; }
    QLabel* finaleLabel() const { return finaleTitle_; }
    QLabel* timeRemainingLabel() const { return timeLeft_; }
    bool showsFinale() const;

    // Seconds left, from the elapsed time and the overall progress; nothing
    // until the estimate means something (5 % done and 5 s in).
    static std::optional<double> estimateTimeRemaining(double progress, double elapsedSeconds);
    // A log line's key: the message without its trailing numbers, so the
    // running "…40%" updates of one stage share one line.
    static QString logStem(const QString& message);
    // The alert text of a failed run: a message that carries a tool's whole
    // log is cut to its lead and the log's last line.
    static QString alertText(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildSteps(QVBoxLayout* column);
    void sync();
    void syncSteps();
    void syncLog();
    void syncResults();
    void onRunFinished();
    void showFinale(int clipCount);
    QList<pipeline::ProcessingViewModel::ProcessingStep> visibleSteps() const;

    QPointer<pipeline::ProcessingViewModel> viewModel_;
    std::function<void()> onComplete_;
    std::function<void()> onPartialReady_;
    core::Project project_;
    bool captionsOnly_ = false;
    bool partialReported_ = false;
    bool ended_ = false;

    QStackedWidget* pages_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* stepTitle_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* elapsed_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QList<QWidget*> stepRows_;
    QLabel* segments_ = nullptr;
    QListWidget* log_ = nullptr;
    QString lastLogStem_;
    QWidget* resultsCard_ = nullptr;
    QLabel* resultsTitle_ = nullptr;
    QListWidget* results_ = nullptr;
    int shownResults_ = -1;
    QPushButton* cancel_ = nullptr;
    QLabel* finaleTitle_ = nullptr;
    QLabel* finaleDetail_ = nullptr;
};

}  // namespace vantorel::projects
