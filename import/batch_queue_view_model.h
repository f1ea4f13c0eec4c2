#pragma once

#include "core/background_work.h"
#include "core/cancellation.h"
#include "pipeline/processing_view_model.h"
#include "platform/power_inhibitor.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace vantorel::importer {

// The batch queue: several videos run one after another through the analysis
// pipeline with fixed settings. Rows are addressed by id, so the sheet may
// remove rows at any time. While a run lasts, idle sleep is inhibited.
// Lives on the GUI thread; probing, frame-rate masters and the pipeline run
// off it.
class BatchQueueViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY changed)
    Q_PROPERTY(double overallProgress READ overallProgress NOTIFY changed)
    Q_PROPERTY(QString currentStepLabel READ currentStepLabel NOTIFY changed)

public:
    enum class BatchStatus { pending, transcribing, analyzing, ready, error };

    struct BatchItem {
        QUuid id;
        QString fileURL;  // a plain path
        QString filename;
        double duration = 0.0;
        BatchStatus status = BatchStatus::pending;
        double progress = 0.0;
        std::optional<QString> error;
        std::optional<QUuid> projectId;
    };

    // "Pending", "Transcribing", "Analyzing", "Ready", "Error".
    static QString rawValue(BatchStatus status);
    static std::optional<BatchStatus> statusFromRawValue(const QString& text);
    // "Extracting audio", "Scanning visuals & audio", ..., "Finishing up".
    static QString stepLabel(pipeline::ProcessingViewModel::ProcessingStep step);
    // "✂️ talk.mov — 7 clips ready in Vantorel.ai".
    static QString completionNoticeBody(const QString& filename, int clipCount);

    // `services` go to every run's ProcessingViewModel (tests use their own store).
    explicit BatchQueueViewModel(pipeline::ProcessingServices services = {},
                                 QObject* parent = nullptr);
    ~BatchQueueViewModel() override;

    const std::vector<BatchItem>& queueItems() const { return queueItems_; }
    bool isProcessing() const { return isProcessing_; }
    std::optional<QUuid> currentItemId() const { return currentItemId_; }
    double overallProgress() const { return overallProgress_; }
    QString currentStepLabel() const { return currentStepLabel_; }
    std::optional<double> estimatedTimeRemaining() const { return estimatedTimeRemaining_; }
    bool holdsSleepInhibit() const { return inhibitor_.isHeld(); }

    void addFiles(const QStringList& paths);
    // Removes a row; the row being processed cannot be removed (false).
    bool removeItem(const QUuid& id);
    void retryItem(const QUuid& id);
    void startProcessing();
    // Cancels the running pipeline, waits for it to wind down, then ends the
    // run with "Batch stopped". The remaining rows stay pending.
    void stopProcessing();
    bool isStopping() const { return stopRequested_; }

signals:
    void changed();
    // A run has ended (completed or stopped); the inhibit is released.
    void runFinished();
    // A video finished without error (for the desktop notice).
    void videoCompleted(const QString& filename, int clipCount);

private:
    struct Prepared;
    BatchItem* item(const QUuid& id);
    void processNext();
    void startPipeline(const QUuid& itemId, const core::Project& project);
    void onPipelineChanged();
    void onPipelineFinished();
    void failCurrent(const QString& message);
    void completeCurrent();
    void updateProgressAndEstimate();
    void finishRun(const QString& label);
    QString prefix() const;

    pipeline::ProcessingServices services_;
    std::vector<BatchItem> queueItems_;
    bool isProcessing_ = false;
    std::optional<QUuid> currentItemId_;
    double overallProgress_ = 0.0;
    QString currentStepLabel_;
    std::optional<double> estimatedTimeRemaining_;
    platform::PowerInhibitor inhibitor_;

    // The current run.
    std::vector<QUuid> runIds_;
    int position_ = 0;
    int completedInBatch_ = 0;
    QDateTime batchStartedAt_;
    bool stopRequested_ = false;
    core::CancellationToken preparationToken_;
    std::unique_ptr<pipeline::ProcessingViewModel> pipeline_;
    // Last: a video's preparation uses the store and reports here.
    core::BackgroundRequests preparations_{this};
    // Masters copied beside the analyses; closing stops them.
    core::BackgroundRequests masterCopies_{this, core::BackgroundRequests::Keep::every};
};

}  // namespace vantorel::importer
