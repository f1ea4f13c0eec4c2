#pragma once

#include "analysis/audio_event_scanner.h"
#include "analysis/content_scan_service.h"
#include "analysis/faceless_voice_over_profile.h"
#include "analysis/moment_scoring_engine.h"
#include "analysis/visual_action_scanner.h"
#include "captions/caption_line.h"
#include "core/cancellation.h"
#include "core/clip.h"
#include "core/progress.h"
#include "core/project.h"
#include "core/scored_moment.h"
#include "core/scored_time_range.h"
#include "core/scoring_types.h"
#include "core/transcript_segment.h"
#include "pipeline/clip_generation_service.h"
#include "pipeline/run_settings.h"
#include "pipeline/scan_mode.h"
#include "pipeline/source_segment_planner.h"
#include "pipeline/stage_runner.h"
#include "transcription/transcription_types.h"
#include "transcription/windowed_transcription.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QThreadPool;

namespace vantorel::core {
class DatabaseService;
}
namespace vantorel::language {
class LanguageModelWatch;
}
namespace vantorel::transcription {
class CoreTranscriptionService;
}

namespace vantorel::pipeline {

template <class T>
class ChildTask;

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
    // The user's clip lengths, segmentation and scan choices; empty: read from the settings
    // once, when the run is made.
    std::optional<RunSettings> settings;
};

// The services a run talks to; null members mean the shared instances.
struct ProcessingServices {
    core::DatabaseService* store = nullptr;
    const language::LLMService* llm = nullptr;
    transcription::CoreTranscriptionService* transcription = nullptr;
    // Asked for a check before the run scores with the language model, so the
    // user hears when AI scoring is off (and a model that came up since is noticed).
    language::LanguageModelWatch* languageModelWatch = nullptr;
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

QString rawValue(LongFormSegmentStatus::Phase phase);

// The phases a run reports progress in (core::Progress::phase), in the order
// the processing screen shows them.
namespace RunPhase {
inline const QString extractingAudio = QStringLiteral("extractingAudio");
inline const QString scanningHeuristics = QStringLiteral("scanningHeuristics");
inline const QString understandingVisuals = QStringLiteral("understandingVisuals");
inline const QString transcribing = QStringLiteral("transcribing");
inline const QString scoringWithAI = QStringLiteral("scoringWithAI");
inline const QString generatingThumbnails = QStringLiteral("generatingThumbnails");
inline const QString formattingCaptions = QStringLiteral("formattingCaptions");
inline const QString generatingMore = QStringLiteral("generatingMore");
}  // namespace RunPhase

// What a run tells the one who watches it, beyond its progress. Called from
// the run's worker threads: a GUI receiver queues what it shows itself.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void progress(const core::Progress&) {}
    // The whole run is at least this far (roads without weighted phases).
    virtual void overallProgress(double) {}
    virtual void statusMessage(const QString&) {}
    virtual void liveTranscript(const QString&) {}
    virtual void transcript(const core::TranscriptSegments&) {}
    virtual void longFormPlanned(const std::vector<LongFormSegmentStatus>&) {}
    virtual void longFormSegmentChanged(int /*index*/, LongFormSegmentStatus::Phase,
                                        int /*clipCount*/) {}
    // Clips ready so far on the long-form road.
    virtual void clipsUnlocked(int /*total*/) {}
    // The road passed its last cancellation checkpoint: it goes on to save what
    // it found and complete, and a cancel no longer stops it.
    virtual void completing() {}
    // The road reached its end: `message` is the last line, `captionsPath` the
    // SRT file of a captions-only run.
    virtual void completed(const QString& /*message*/, const QString& /*captionsPath*/) {}
};

// How a run ended.
struct RunOutcome {
    enum class Kind { completed, failed, cancelled };
    Kind kind = Kind::completed;
    QString error;  // the user's text of a failure
};

// What a Generate More run ended with.
struct GenerateMoreOutcome {
    enum class Kind { added, noGaps, noneFound, failed, cancelled };
    Kind kind = Kind::noneFound;
    int added = 0;
    // The first error the user should see (a failed scan, a refused save).
    std::optional<QString> error;
    bool reachedSaving = false;  // the project's clips may have changed
    // The video was written over since its analysis: `error` says what to do,
    // and Re-Analyze would be refused in the same words.
    bool sourceChanged = false;
};

// One analysis of one project, free of any screen: the roads (full,
// long-form, captions-only and Generate More) as ordered lists of named
// stages, each stage a function from its inputs to its outputs, all run,
// timed and reported by one StageRunner under one cancellation token.
// Blocking: call run() or generateMore() on a worker thread; cancel() and
// the accessors are safe from any thread.
class AnalysisRun {
public:
    AnalysisRun(core::Project project, ProcessingOptions options, ProcessingServices services = {},
                RunObserver* observer = nullptr);
    ~AnalysisRun();
    AnalysisRun(const AnalysisRun&) = delete;
    AnalysisRun& operator=(const AnalysisRun&) = delete;

    // Takes the road the options ask for (captions-only, long-form for a
    // source longer than one segment, else the full road). Never throws.
    RunOutcome run();
    // Looks for new clips in the stretches `existing` leaves uncovered and
    // saves them. Never throws; a cancelled run saves nothing.
    GenerateMoreOutcome generateMore(const std::vector<core::Clip>& existing);

    // Stops the run at its next checkpoint. A run past its last checkpoint
    // (saving its clips, or later) is not stopped: returns false then.
    bool cancel();
    // Stops the run wherever it is, also while it saves (its owner is going away).
    void abandon() { token_.cancel(); }
    bool isCancelled() const { return token_.isCancelled(); }
    // Whether the run has passed its last checkpoint.
    bool isCompleting() const;
    const core::CancellationToken& token() const { return token_; }

    // Removes what a cancelled run made: its clips, thumbnails and files, the
    // editing proxy, and the project when `removeProject`.
    void removeArtifacts(bool removeProject);
    // Clips saved by this run, in saving order.
    std::vector<core::Clip> savedClips() const;
    // Stage timings of the run ("Audio master" → wall and processor seconds),
    // in order.
    std::vector<StageTiming> stageTimings() const;

    // ---- Stages also used on their own (the bench and tests).
    // Offline titles and hooks, duplicate check against stored clips, one
    // transaction. Returns the stored rows.
    std::vector<core::Clip> saveClips(const std::vector<ClipResult>& results);
    // Writes a JPEG preview per clip (frame at start + 2 s); failures skipped.
    void generateClipThumbnails(const std::vector<core::Clip>& clips,
                                const core::ProgressCallback& progress);
    QString thumbnailPath(const QUuid& clipId) const;

    // Where a stage's inputs come from: the opened source of the run.
    struct Source {
        core::Project project;
        QString path;
        QString windowFolder;
        double duration = 0.0;
    };
    // The mono 16 kHz master of the full road.
    struct AudioMaster {
        QString path;
        double duration = 0.0;  // the source's measured length
    };
    // What the picture and sound scans found.
    struct Scans {
        std::vector<core::ScoredTimeRange> ranges;      // highlight windows
        std::vector<core::ActivitySegment> activities;  // shots, by start
        std::optional<AudioFeatures> features;
        // Worked out beside the transcription for the peak routing: the action
        // pairs and the face sample (both from the highlight scan's own
        // decode, the sample seeking only when that gave too few frames) and,
        // when the sample shows no talking head, the sound events. What is
        // missing is worked out by the routing itself.
        std::optional<std::vector<analysis::VisualActionEvent>> actions;
        std::optional<analysis::FaceSample> faces;
        std::optional<analysis::ASMRAudioScanResult> sounds;
        QString routingError;  // why the face sample or the sound scan failed
    };
    struct ScansAndSpeech {
        Scans scans;
        core::TranscriptSegments transcript;
        // Scored while the speech was still being transcribed; none when the
        // scans came after the transcription.
        std::optional<std::vector<core::ScoredMoment>> moments;
    };
    // The ranges clip generation scores on, and the action peaks it leans on.
    struct PeakRouting {
        std::vector<core::ScoredTimeRange> scoringRanges;
        std::vector<core::ScoredTimeRange> peakWindows;
        std::optional<AudioFeatures> features;  // the scans' or loaded for the check
    };

private:
    const RunSettings& runSettings() const { return *options_.settings; }
    // ---- Roads.
    void fullRoad(Source& source);
    void longFormRoad(const Source& source, const std::vector<SourceSegmentPlanner::Segment>& plan);
    void captionsOnlyRoad(const Source& source);

    // ---- Stages.
    std::vector<SourceSegmentPlanner::Segment> planSegments(Source& source);
    AudioMaster extractAudioMaster(const Source& source);
    // The overlapped road's picture and sound decode, which needs only the
    // source file and so starts before the audio master.
    using ContentScan = ChildTask<analysis::ContentScanService::Result>;
    analysis::ContentScanService::Result scanContent(const QString& path,
                                                     const core::CancellationToken& token);
    ScansAndSpeech scanAndTranscribe(const Source& source, const AudioMaster& master, ScanMode mode,
                                     std::optional<ContentScan>& contentScan,
                                     const QElapsedTimer& contentScanStarted);
    std::vector<core::ScoredMoment> scoreMoments(const Source& source, const Scans& scans);
    // With a focus prompt, the moments scored again once the transcript is
    // in: no segment has an activity label here, so the prompt is matched
    // against the words spoken inside each. The moments as they are without.
    std::vector<core::ScoredMoment> matchPromptToSpeech(std::vector<core::ScoredMoment> moments,
                                                        const core::TranscriptSegments& transcript);
    void scoreMomentsBeside(const Source& source, ScansAndSpeech& found);
    core::TranscriptSegments completeTranscript(const Source& source, const AudioMaster& master,
                                                const ScansAndSpeech& found);
    PeakRouting routePeaks(const Source& source, const AudioMaster& master,
                           const core::TranscriptSegments& transcript, const Scans& scans);
    std::optional<language::TopicSummary> topicSummary(const Source& source,
                                                       const core::TranscriptSegments& transcript,
                                                       const QString& phase, double fraction,
                                                       const QString& message);
    std::vector<ClipResult> generateClips(const ClipGenerationInputs& in);
    QString segmentAudio(const Source& source, const SourceSegmentPlanner::Segment& segment,
                         const QString& tag, double base, int n);
    core::TranscriptSegments segmentTranscript(const Source& source,
                                               const SourceSegmentPlanner::Segment& segment,
                                               const QString& audio, const QString& tag,
                                               double base, int n);
    void storeMergedTranscript(const Source& source, const core::TranscriptSegments& merged);
    std::vector<ClipResult> segmentClips(const Source& source,
                                         const SourceSegmentPlanner::Segment& segment,
                                         const core::TranscriptSegments& merged,
                                         const std::optional<language::TopicSummary>& summary,
                                         int savedSoFar, const QString& tag, double base, int n);
    void segmentDone(const Source& source, int index, int count, int total);
    void requestLanguageModelCheck();
    // The last checkpoint: throws core::CancelledError when the run was
    // cancelled, else the run is completing from here on. Repeatable.
    void enterCompletion();
    void finishCompletedRun(const Source& source, int clipCount,
                            const std::function<void()>& beforeNotice = {});

    // ---- Parts of stages.
    transcription::TranscriptionPassContext passContext(const Source& source,
                                                        const core::CancellationToken& token);
    core::TranscriptSegments transcribe(const Source& source, const QString& audioPath,
                                        const std::vector<core::ScoredTimeRange>& ranges,
                                        bool retry, const core::CancellationToken& token);
    Scans overlappedScans(const Source& source, analysis::ContentScanService::Result all,
                          const core::CancellationToken& stage);
    Scans unifiedVisualScan(const Source& source);
    // `faceSample` gives the face sample (looked for in the scan's frames,
    // beside the transcription), or throws why it could not be taken.
    void prepareRouting(const AudioMaster& master, Scans& scans,
                        const std::function<analysis::FaceSample()>& faceSample,
                        const core::CancellationToken& token);
    std::optional<AudioFeatures> audioFeaturesFor(const Source& source,
                                                  const core::CancellationToken& token);
    PeakRouting quietContentPeaks(const Source& source, const AudioMaster& master,
                                  const core::TranscriptSegments& transcript, double density,
                                  const Scans& scans);
    PeakRouting facelessVoiceOverPeaks(const Source& source, const AudioMaster& master,
                                       const core::TranscriptSegments& transcript,
                                       const Scans& scans);
    QString writeCaptionsFile(const QString& srt, const QString& sourcePath);
    void saveAnalysisDuration(double seconds);
    void saveMomentPoolBeside(const QUuid& projectId, std::vector<core::ScoredMoment> moments);
    void sendAnalysisCompleteNotification(const QString& projectTitle, int clipCount,
                                          int requestedCount, std::optional<int> messagingTarget);
    void addRunFolder(const QString& folder);
    void cleanUpRunFolders();

    core::DatabaseService& store() const;
    const language::LLMService& llm() const;
    transcription::CoreTranscriptionService& transcription() const;
    RunObserver& observer() const;

    core::Project project_;
    ProcessingOptions options_;
    ProcessingServices services_;
    RunObserver* observer_;
    core::CancellationToken token_;
    StageRunner stages_;
    QElapsedTimer runClock_;
    bool partialResultsPosted_ = false;
    // The moment pool is written beside the rest of the run; run() waits for
    // it before returning, so it never outlives the store it writes to.
    std::thread momentPoolSave_;
    // What scoreMoments scored with, for matchPromptToSpeech.
    analysis::MomentScoringEngine::Context momentContext_;
    // A cancel and the last checkpoint must not cross: one of them wins.
    mutable std::mutex completionMutex_;
    bool completing_ = false;

    // What the run made, so a cancelled run can take it away again.
    mutable std::mutex artifactsMutex_;
    std::vector<core::Clip> savedClips_;
    QStringList runFiles_;
    QStringList runFolders_;
};

// "clipMetadataDidUpdate" for the project's clip grid.
void postClipMetadataDidUpdate(const QUuid& projectId);

// The completion notice body: the clip count against the target, and the
// project's title in double quotes.
QString analysisCompleteBody(const QString& projectTitle, int clipCount, int target);

// Subtitle cues of a whole source's transcript over [0, duration]: its words
// snapped to a 30-fps grid and grouped into captions of at most two rows of
// 42 characters and 6.5 s.
captions::CaptionLines captionCues(const core::TranscriptSegments& transcript, double duration);
// The end of the transcript's last word or segment; 0 when empty.
double lastWordEnd(const core::TranscriptSegments& transcript);
// Share of the duration covered by transcript segments; 0 for no duration.
double speechDensity(const core::TranscriptSegments& transcript, double duration);

// "Prefix 42%" with the whole percent of a fraction.
QString percentText(const QString& prefix, double fraction);

}  // namespace vantorel::pipeline
