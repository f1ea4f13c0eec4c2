#pragma once

#include "core/background_work.h"
#include "core/job.h"
#include "pipeline/analysis_run.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace vantorel::pipeline {

// The processing screen's side of one AnalysisRun: starts the run on a
// worker thread, brings what it reports back to the GUI thread and publishes
// it as properties (steps, progress, status, live transcript, long-form
// segments), and cleans up after a cancelled run. Holds no stage of its own.
class ProcessingViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ProcessingStep currentStep READ currentStep NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(double stepFraction READ stepFraction NOTIFY changed)
    Q_PROPERTY(QString pipelineStatusMessage READ pipelineStatusMessage NOTIFY changed)
    Q_PROPERTY(QString liveTranscriptText READ liveTranscriptText NOTIFY changed)
    Q_PROPERTY(int elapsedSeconds READ elapsedSeconds NOTIFY changed)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY changed)
    Q_PROPERTY(bool isCancelled READ isCancelled NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString captionsOnlyOutputPath READ captionsOnlyOutputPath NOTIFY changed)
    Q_PROPERTY(bool partialResultsAvailable READ partialResultsAvailable NOTIFY changed)
    Q_PROPERTY(int unlockedClipCount READ unlockedClipCount NOTIFY changed)

public:
    enum class ProcessingStep {
        extractingAudio,
        scanningHeuristics,
        understandingVisuals,
        transcribing,
        scoringWithAI,
        generatingThumbnails,
        formattingCaptions,
        complete,
    };
    Q_ENUM(ProcessingStep)

    // "Extracting audio", ..., "Complete".
    static QString title(ProcessingStep step);
    static std::optional<ProcessingStep> stepFromTitle(const QString& title);

    ProcessingViewModel(const core::Project& project, ProcessingOptions options,
                        ProcessingServices services = {}, QObject* parent = nullptr);
    ~ProcessingViewModel() override;

    // Starts the run (once).
    void startProcessing();
    // Stops the work; once it has stopped, removes what the run made. A run
    // that is saving its clips (or has ended) is not stopped: nothing happens.
    void cancelProcessing();

    // Progress bookkeeping (GUI thread).
    void reportProgress(ProcessingStep step, const std::optional<QString>& message, bool advance,
                        double fraction);
    void recomputeOverallProgress();

    ProcessingStep currentStep() const { return currentStep_; }
    double progress() const { return progress_; }
    double stepFraction() const { return stepFraction_; }
    double stepProgress(ProcessingStep step) const;
    // What a step shows now. Stages overlap (transcription runs beside the
    // scans), so several steps can be running at once: the current one until
    // it finishes, and any later one that has reported part of its work.
    enum class StepState { pending, running, done };
    StepState stepState(ProcessingStep step) const;
    // The steps running now, in order; empty once the run is complete.
    std::vector<ProcessingStep> runningSteps() const;
    QString pipelineStatusMessage() const { return pipelineStatusMessage_; }
    QString liveTranscriptText() const { return liveTranscriptText_; }
    int elapsedSeconds() const { return elapsedSeconds_; }
    bool isComplete() const { return isComplete_; }
    bool isCancelled() const { return isCancelled_; }
    // Whether Cancel would still stop the run: false once it is saving its
    // clips, once cancelled, and once it has ended.
    bool canCancel() const { return !isCancelled_ && !completing_ && !(started_ && !running_); }
    bool isRunning() const { return running_; }
    QString errorMessage() const { return errorMessage_; }
    QString captionsOnlyOutputPath() const { return captionsOnlyOutputPath_; }
    bool partialResultsAvailable() const { return partialResultsAvailable_; }
    int unlockedClipCount() const { return unlockedClipCount_; }
    const core::TranscriptSegments& transcriptSegments() const { return transcriptSegments_; }
    const std::vector<LongFormSegmentStatus>& longFormSegments() const { return longFormSegments_; }
    const core::Project& project() const { return project_; }
    // The run as a job (label, progress, token, log); its cancel is
    // cancelProcessing.
    core::Job& job() { return *job_; }
    const core::Job& job() const { return *job_; }
    // Clips saved by this run, in saving order.
    std::vector<core::Clip> savedClips() const;

    // ---- The run's own stages, for tests.
    std::vector<core::Clip> saveClips(const std::vector<ClipResult>& results);
    void generateClipThumbnails(const std::vector<core::Clip>& clips,
                                const core::ProgressCallback& progress);
    QString thumbnailPath(const QUuid& clipId) const;

    // Stage timings of the last run ("Audio master" → seconds).
    std::vector<std::pair<QString, double>> stageTimings() const;

signals:
    void changed();
    // The run ended (complete, failed or cancelled and cleaned up).
    void finished();

private:
    class Adapter;

    void post(std::function<void()> work);
    void onProgress(const core::Progress& progress);
    void onCompleted(const QString& message, const QString& captionsPath);
    void startElapsedTimer();
    void stopElapsedTimer();
    void finishRun(const RunOutcome& outcome);
    void removeRunArtifacts();
    core::DatabaseService& store() const;

    core::Project project_;
    ProcessingOptions options_;
    ProcessingServices services_;

    ProcessingStep currentStep_ = ProcessingStep::extractingAudio;
    double progress_ = 0.0;
    double stepFraction_ = 0.0;
    double stepProgress_[7] = {0, 0, 0, 0, 0, 0, 0};
    QString pipelineStatusMessage_;
    QString liveTranscriptText_;
    int elapsedSeconds_ = 0;
    bool isComplete_ = false;
    bool isCancelled_ = false;
    bool running_ = false;
    bool started_ = false;
    bool completing_ = false;
    QString errorMessage_;
    QString captionsOnlyOutputPath_;
    bool partialResultsAvailable_ = false;
    int unlockedClipCount_ = 0;
    core::TranscriptSegments transcriptSegments_;
    std::vector<LongFormSegmentStatus> longFormSegments_;

    QTimer elapsedTimer_;
    std::optional<QDateTime> analysisStartTime_;

    bool projectHadClips_ = false;
    std::unique_ptr<Adapter> adapter_;
    std::unique_ptr<AnalysisRun> run_;
    std::unique_ptr<core::Job> job_;
    // Last: the run's worker ends before the run and this model go.
    core::BackgroundRequests runs_{this};
};

}  // namespace vantorel::pipeline
