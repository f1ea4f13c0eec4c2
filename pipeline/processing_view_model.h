#pragma once

#include "core/cancellation.h"
#include "core/clip.h"
#include "core/project.h"
#include "core/scoring_types.h"
#include "core/transcript_segment.h"
#include "pipeline/clip_generation_service.h"
#include "pipeline/scan_mode.h"
#include "pipeline/source_segment_planner.h"
#include "transcription/transcription_types.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
}
namespace vantorel::transcription {
class CoreTranscriptionService;
}

namespace vantorel::pipeline {

struct ProcessingRunContext;
struct ScanOutputs;
struct PeakRouting;

// What the user chose for one run.
struct ProcessingOptions {
    transcription::TranscriptionLanguage language =
        transcription::TranscriptionLanguage::autoDetect;
    std::optional<QString> customPrompt;
    int maxClips = 10;
    double targetClipDuration = 45.0;
    bool isMaxRequest = false;
    bool forceFreshTranscription = false;
    std::vector<ExcludeRange> excludeRanges;
    core::ExportMode exportMode = core::ExportMode::fullPipeline;
    // True when the caller made the project just for this run (a fresh
    // import): a cancelled run then takes the project away with it. A run over
    // a project the user already has never removes it.
    bool projectMadeForThisRun = false;
};

// The services a run talks to; null members mean the shared instances.
struct ProcessingServices {
    core::DatabaseService* store = nullptr;
    const language::LLMService* llm = nullptr;
    transcription::CoreTranscriptionService* transcription = nullptr;
    bool prepareEditingProxy = true;   // start the editing proxy when a run completes
    bool sendCompletionNotice = true;  // desktop notification at the end
    QString thumbnailFolder;           // empty: the application's thumbnails folder
    QString exportsFolder;             // empty: the application's exports folder (SRT files)
    // The machine the scan mode is chosen for; empty: measured when the fast
    // modes are switched on.
    std::optional<HardwareProfile> hardware;
    // Stands in for the scene scan of the overlapped mode (path, duration,
    // most segments, token); empty: the shared scene segmenter.
    std::function<std::vector<core::ActivitySegment>(const QString&, double, int,
                                                     const core::CancellationToken&)>
        sceneScan;
};

// The state of one long-form segment as the processing screen shows it.
struct LongFormSegmentStatus {
    enum class Phase { pending, running, completed, failed };
    int index = 0;
    double start = 0.0;
    double end = 0.0;
    Phase phase = Phase::pending;
    int clipCount = 0;
    bool operator==(const LongFormSegmentStatus&) const = default;
};

// Carries one project from its source video to saved clips (or, in
// captions-only mode, an SRT file) and publishes the run's state for the
// processing screen. Lives on the GUI thread; the work runs on a worker thread
// and every published change comes back to the GUI thread.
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
    // Stops the work; once it has stopped, removes what the run made.
    void cancelProcessing();

    // Progress bookkeeping (GUI thread).
    void reportProgress(ProcessingStep step, const std::optional<QString>& message, bool advance,
                        double fraction);
    void recomputeOverallProgress();

    ProcessingStep currentStep() const { return currentStep_; }
    double progress() const { return progress_; }
    double stepFraction() const { return stepFraction_; }
    double stepProgress(ProcessingStep step) const;
    QString pipelineStatusMessage() const { return pipelineStatusMessage_; }
    QString liveTranscriptText() const { return liveTranscriptText_; }
    int elapsedSeconds() const { return elapsedSeconds_; }
    bool isComplete() const { return isComplete_; }
    bool isCancelled() const { return isCancelled_; }
    bool isRunning() const { return running_; }
    QString errorMessage() const { return errorMessage_; }
    QString captionsOnlyOutputPath() const { return captionsOnlyOutputPath_; }
    bool partialResultsAvailable() const { return partialResultsAvailable_; }
    int unlockedClipCount() const { return unlockedClipCount_; }
    const core::TranscriptSegments& transcriptSegments() const { return transcriptSegments_; }
    const std::vector<LongFormSegmentStatus>& longFormSegments() const { return longFormSegments_; }
    const core::Project& project() const { return project_; }
    // Clips saved by this run, in saving order.
    std::vector<core::Clip> savedClips() const;

    // ---- Pieces of the road, public for the bench and tests.
    // Offline titles and hooks, duplicate check against stored clips, one
    // transaction. Returns the stored rows.
    std::vector<core::Clip> saveClips(const std::vector<ClipResult>& results);
    // Writes a JPEG preview per clip (frame at start + 2 s); failures skipped.
    void generateClipThumbnails(const std::vector<core::Clip>& clips,
                                const FractionCallback& progress);
    QString thumbnailPath(const QUuid& clipId) const;

    // Stage timings of the last run ("Extracting audio" → seconds), for the bench.
    std::vector<std::pair<QString, double>> stageTimings() const;

signals:
    void changed();
    // The run ended (complete, failed or cancelled and cleaned up).
    void finished();

private:
    using RunContext = struct ProcessingRunContext;
    void cleanUpRunFiles(RunContext& run);
    enum class Outcome { completed, failed, cancelled };

    // Worker side.
    void runAnalysisPipeline();
    void runFullRoad(RunContext& run);
    void runCaptionsOnlyExport(RunContext& run);
    QString writeCaptionsFile(const QString& srt, const QString& sourcePath);
    void runLongFormPipeline(RunContext& run,
                             const std::vector<SourceSegmentPlanner::Segment>& plan);
    core::TranscriptSegments transcribe(RunContext& run, const QString& audioPath,
                                        const std::vector<core::ScoredTimeRange>& ranges,
                                        bool retry, const core::CancellationToken& token);
    // Heuristic, scene and audio-feature scans side by side on `pool`; the
    // first failing scan cancels `stage` and is thrown once all have stopped.
    ScanOutputs overlappedScans(RunContext& run, const QString& key, QThreadPool& pool,
                                const core::CancellationToken& stage);
    ScanOutputs unifiedVisualScan(RunContext& run);
    // No features (logged) when the analysis fails.
    std::optional<AudioFeatures> audioFeaturesFor(RunContext& run,
                                                  const core::CancellationToken& token);
    PeakRouting quietContentPeaks(RunContext& run, const core::TranscriptSegments& transcript,
                                  double density, const ScanOutputs& scans);
    PeakRouting facelessVoiceOverPeaks(RunContext& run, const core::TranscriptSegments& transcript,
                                       ScanOutputs& scans);
    std::optional<language::TopicSummary> topicSummaryFor(
        RunContext& run, const core::TranscriptSegments& transcript);
    void saveAnalysisDuration(double seconds);
    // `beforeNotice` runs once the run is marked complete, before the notice.
    void finishCompletedRun(RunContext& run, int clipCount,
                            const std::function<void()>& beforeNotice = {});
    // "clipMetadataDidUpdate" for the project's clip grid.
    static void postClipMetadataDidUpdate(const QUuid& projectId);
    void sendAnalysisCompleteNotification(const QString& projectTitle, int clipCount,
                                          int requestedCount, std::optional<int> messagingTarget);
    void timeStage(const QString& name, double seconds);

    // GUI side.
    void post(std::function<void()> work);
    void report(ProcessingStep step, const std::optional<QString>& message, bool advance,
                double fraction);
    void startElapsedTimer();
    void stopElapsedTimer();
    void finishRun(Outcome outcome, const QString& error);
    void removeRunArtifacts();

    core::DatabaseService& store() const;
    const language::LLMService& llm() const;

    core::Project project_;
    ProcessingOptions options_;
    ProcessingServices services_;
    core::CancellationToken token_;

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
    QString errorMessage_;
    QString captionsOnlyOutputPath_;
    bool partialResultsAvailable_ = false;
    int unlockedClipCount_ = 0;
    core::TranscriptSegments transcriptSegments_;
    std::vector<LongFormSegmentStatus> longFormSegments_;

    QTimer elapsedTimer_;
    std::optional<QDateTime> analysisStartTime_;

    // What the run made, so a cancelled run can take it away again.
    mutable std::mutex artifactsMutex_;
    std::vector<core::Clip> savedClips_;
    QStringList runFiles_;
    QStringList runFolders_;
    bool projectHadClips_ = false;
    std::vector<std::pair<QString, double>> stageTimings_;
    std::shared_ptr<std::atomic<bool>> alive_;
};

QString rawValue(LongFormSegmentStatus::Phase phase);

// The completion notice body: the clip count against the target, and the
// project's title in double quotes.
QString analysisCompleteBody(const QString& projectTitle, int clipCount, int target);

// The SubRip text of caption lines (index, "HH:MM:SS,mmm --> ...", text).
struct SubtitleCue {
    double start = 0.0;
    double end = 0.0;
    QString text;
};
QString srtText(const std::vector<SubtitleCue>& cues);
// Caption cues from word timings: at most `maxChars` characters (two rows of
// 42) and `maxSeconds` seconds a cue; a segment without words is one cue.
std::vector<SubtitleCue> captionCues(const core::TranscriptSegments& transcript, int maxChars = 84,
                                     double maxSeconds = 6.5);
// Share of the duration covered by transcript segments; 0 for no duration.
double speechDensity(const core::TranscriptSegments& transcript, double duration);

}  // namespace vantorel::pipeline
