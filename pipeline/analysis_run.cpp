#include "pipeline/analysis_run.h"

#include "core/app_paths.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "language/clip_metadata_generator.h"
#include "language/language_model_watch.h"
#include "language/llm_service.h"
#include "media/editing_media_service.h"
#include "media/media_probes.h"
#include "media/thumbnail_cache.h"
#include "pipeline/analysis_state_record.h"
#include "pipeline/child_task.h"
#include "pipeline/pipeline_logging.h"
#include "pipeline/source_check.h"
#include "transcription/core_transcription_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent>

#include <cmath>

namespace vantorel::pipeline {

namespace {

// Seen when a run is given no observer.
RunObserver& silentObserver() {
    static RunObserver none;
    return none;
}

}  // namespace

QString percentText(const QString& prefix, double fraction) {
    return prefix + QString::number(int(std::trunc(fraction * 100.0))) + QLatin1Char('%');
}

double speechDensity(const core::TranscriptSegments& transcript, double duration) {
    if (!(duration > 0.0)) return 0.0;
    double sum = 0.0;
    for (const auto& s : transcript) sum += s.endTime - s.startTime;
    return sum / duration;
}

QString rawValue(LongFormSegmentStatus::Phase phase) {
    switch (phase) {
        case LongFormSegmentStatus::Phase::pending:
            return QStringLiteral("pending");
        case LongFormSegmentStatus::Phase::running:
            return QStringLiteral("running");
        case LongFormSegmentStatus::Phase::completed:
            return QStringLiteral("completed");
        case LongFormSegmentStatus::Phase::failed:
            return QStringLiteral("failed");
    }
    return {};
}

AnalysisRun::AnalysisRun(core::Project project, ProcessingOptions options,
                         ProcessingServices services, RunObserver* observer)
    : project_(std::move(project)),
      options_(std::move(options)),
      services_(std::move(services)),
      observer_(observer),
      stages_(token_, [this](const core::Progress& p) { this->observer().progress(p); }) {
    if (!options_.settings) options_.settings = RunSettings::stored();
}

AnalysisRun::~AnalysisRun() {
    if (momentPoolSave_.joinable()) momentPoolSave_.join();
}

core::DatabaseService& AnalysisRun::store() const {
    return services_.store ? *services_.store : core::DatabaseService::shared();
}

const language::LLMService& AnalysisRun::llm() const {
    return services_.llm ? *services_.llm : language::LLMService::shared();
}

transcription::CoreTranscriptionService& AnalysisRun::transcription() const {
    return services_.transcription ? *services_.transcription
                                   : transcription::CoreTranscriptionService::shared();
}

RunObserver& AnalysisRun::observer() const {
    return observer_ ? *observer_ : silentObserver();
}

std::vector<core::Clip> AnalysisRun::savedClips() const {
    std::lock_guard lock(artifactsMutex_);
    return savedClips_;
}

std::vector<StageTiming> AnalysisRun::stageTimings() const {
    return stages_.timings();
}

QString AnalysisRun::thumbnailPath(const QUuid& clipId) const {
    return media::thumbnailFilePath(clipId, services_.thumbnailFolder);
}

// ---- The run ------------------------------------------------------------------------------

RunOutcome AnalysisRun::run() {
    runClock_.start();
    RunOutcome outcome;
    Source source;
    source.project = project_;
    std::optional<AnalysisStateRecord> state;
    try {
        state.emplace(store(), project_.id);
        source.windowFolder = QDir(core::AppPaths::tempDir())
                                  .filePath(QStringLiteral("run_%1").arg(
                                      QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QDir().mkpath(source.windowFolder);
        addRunFolder(source.windowFolder);
        // A master copy an earlier run left unfinished is made again first; a
        // project made for this run has its copy running beside it.
        if (!options_.projectMadeForThisRun &&
            media::EditingMediaService::masterCopyUnfinished(source.project))
            source.project =
                media::EditingMediaService::resumeCFRMaster(source.project, store(), token_);
        core::SourceVideoHandle handle = core::SourceVideoHandle::openUnchanged(source.project);
        core::SourceVideoAccessScope scope(handle);
        source.path = handle.path();
        if (source.path.isEmpty() || !QFile::exists(source.path))
            throw core::Error(QStringLiteral("The source video could not be found: %1")
                                  .arg(source.project.sourceVideoURL));
        // A source the roads cannot take is refused in the user's words, not
        // in the media tools' (which stay in the log).
        const SourceCheck check = SourceCheck::read(source.path, token_);
        if (options_.exportMode != core::ExportMode::captionsOnly) check.requirePicture();
        if (options_.exportMode == core::ExportMode::captionsOnly)
            captionsOnlyRoad(source);
        else
            fullRoad(source);
    } catch (const core::CancelledError&) {
        outcome.kind = RunOutcome::Kind::cancelled;
    } catch (const std::exception& e) {
        outcome.kind =
            token_.isCancelled() ? RunOutcome::Kind::cancelled : RunOutcome::Kind::failed;
        outcome.error = core::userMessage(e);
    }
    if (momentPoolSave_.joinable()) momentPoolSave_.join();
    cleanUpRunFolders();
    if (token_.isCancelled()) outcome.kind = RunOutcome::Kind::cancelled;
    if (outcome.kind != RunOutcome::Kind::failed) outcome.error.clear();
    if (state)
        state->finish(
            outcome.kind == RunOutcome::Kind::completed ? AnalysisStateRecord::Ending::completed
            : outcome.kind == RunOutcome::Kind::failed  ? AnalysisStateRecord::Ending::failed
                                                        : AnalysisStateRecord::Ending::cancelled,
            outcome.error);
    return outcome;
}

// The full road: one source, scanned and transcribed, to saved clips.
void AnalysisRun::fullRoad(Source& source) {
    const auto plan = planSegments(source);
    if (plan.size() > 1) return longFormRoad(source, plan);

    QElapsedTimer speechClock;
    const ScanMode mode = chooseScanMode(runSettings().fastPipeline, services_.hardware);
    // On the overlapped road the picture and sound decode reads the source
    // while the audio master is made from it: a file not yet in memory is
    // read from the disk once, and the decode is under way sooner.
    QThreadPool early;
    early.setMaxThreadCount(1);
    std::optional<ContentScan> contentScan;
    QElapsedTimer contentScanStarted;
    if (mode == ScanMode::overlapped) {
        qCInfo(lcPipeline).noquote() << "[TIMER] Heuristic + scene scan start";
        contentScanStarted.start();
        contentScan.emplace(early, token_.child(),
                            [this, path = source.path](const core::CancellationToken& token) {
                                return scanContent(path, token);
                            });
    }
    const AudioMaster master =
        stages_.run(QStringLiteral("Audio master"), [&] { return extractAudioMaster(source); });
    source.duration = master.duration;
    struct RemoveMaster {
        QString path;
        ~RemoveMaster() { QFile::remove(path); }
    } removeMaster{master.path};

    speechClock.start();
    // Times "Visual and audio scans" and "Transcription after scans" itself.
    const ScansAndSpeech found =
        scanAndTranscribe(source, master, mode, contentScan, contentScanStarted);
    auto moments = found.moments ? *found.moments
                                 : stages_.run(QStringLiteral("Moment scoring"),
                                               [&] { return scoreMoments(source, found.scans); });
    const auto transcript = completeTranscript(source, master, found);
    moments = matchPromptToSpeech(std::move(moments), transcript);
    stages_.record(QStringLiteral("Transcription"), double(speechClock.elapsed()) / 1000.0);
    const PeakRouting routing = stages_.run(QStringLiteral("Peak routing"), [&] {
        return routePeaks(source, master, transcript, found.scans);
    });

    stages_.startPhase(RunPhase::scoringWithAI, QStringLiteral("Scoring clips with on-device AI…"),
                       0.0);
    requestLanguageModelCheck();
    const TimerLines scoring(QStringLiteral("AI scoring"));
    ClipGenerationInputs in;
    in.videoPath = source.path;
    in.transcript = transcript;
    for (const auto& s : transcript)
        for (const auto& w : s.wordTimings) in.words.push_back(w);
    in.moments = moments;
    in.highlightWindows = routing.scoringRanges;
    in.audioFeatures = routing.features;
    in.peakWindows = routing.peakWindows;
    in.customPrompt = options_.customPrompt;
    in.maxClips = options_.maxClips;
    in.targetClipDuration = options_.targetClipDuration;
    in.excludeRanges = options_.excludeRanges;
    in.settings = runSettings();
    in.scanKey = source.project.id.toString(QUuid::WithoutBraces);
    in.knownDuration = source.duration;
    in.token = token_;
    in.progress = stages_.reporter(RunPhase::scoringWithAI, 0.0, 0.9, [](double f) {
        return percentText(QStringLiteral("Ranking highlight windows… "), f);
    });
    in.topicSummary = stages_.run(QStringLiteral("Topic summary"), [&] {
        const QString summarizing = QStringLiteral("Summarizing video topic…");
        // Without a stored summary the step is shown whatever the transcript
        // holds; an empty one just gets no summary.
        const bool stored =
            language::decodeTopicSummary(source.project.topicSummaryJSON).has_value();
        if (transcript.empty() && !stored)
            stages_.report(RunPhase::scoringWithAI, summarizing, 0.02);
        QElapsedTimer asked;
        asked.start();
        auto summary = topicSummary(source, transcript, RunPhase::scoringWithAI, 0.02, summarizing);
        if (!stored)
            qCInfo(lcPipeline).noquote()
                << QString::fromUtf8("[TIMER] Topic summary \u2014 ") +
                       QString::number(double(asked.elapsed()) / 1000.0, 'f', 2) + "s";
        return summary;
    });
    const auto results = stages_.run(QStringLiteral("Clip generation"), [&] {
        auto clips = generateClips(in);
        saveMomentPoolBeside(source.project.id, moments);
        return clips;
    });
    scoring.done();

    // The clips the user is about to see are saved from here on; a cancel
    // arriving now would otherwise take away what the screen already shows.
    enterCompletion();
    stages_.report(RunPhase::scoringWithAI, QStringLiteral("Saving clips…"), 1.0);
    const auto saved = stages_.run(QStringLiteral("Saving clips"), [&] {
        const TimerLines timer(QStringLiteral("Save clips"));
        auto clips = saveClips(results);
        timer.done();
        return clips;
    });

    stages_.startPhase(RunPhase::generatingThumbnails,
                       QStringLiteral("Generating preview thumbnails…"), 0.0);
    stages_.run(QStringLiteral("Thumbnails"), [&] {
        const TimerLines timer(QStringLiteral("Thumbnails"));
        generateClipThumbnails(
            saved, stages_.reporter(RunPhase::generatingThumbnails, 0.0, 1.0, [](double f) {
                return percentText(QStringLiteral("Generating preview thumbnails… "), f);
            }));
        timer.done();
    });

    // The notice counts what clip generation found: a result that repeats a
    // clip the project already has is in the project all the same.
    finishCompletedRun(source, int(results.size()));
}

// The language model's watch checks its availability before scoring (and
// the user is told when AI scoring is off).
void AnalysisRun::requestLanguageModelCheck() {
    language::LanguageModelWatch& watch = services_.languageModelWatch
                                              ? *services_.languageModelWatch
                                              : language::LanguageModelWatch::shared();
    watch.requestCheck();
}

// A stored length of 0 means "not measured": measure it rather than planning
// a six-hour source. More than one segment sends the run down the long-form road.
std::vector<SourceSegmentPlanner::Segment> AnalysisRun::planSegments(Source& source) {
    double planned = source.project.duration;
    if (!(planned > 0.0)) {
        try {
            planned = media::probeDuration(source.path);
        } catch (const std::exception& e) {
            qCInfo(lcPipeline).noquote() << "[Pipeline] Source length unknown:" << e.what();
            planned = 0.0;
        }
    }
    source.duration = planned;
    if (!(planned > 0.0)) return {};
    try {
        return SourceSegmentPlanner::plan(std::min(planned, SourceSegmentPlanner::kLongestSource));
    } catch (const SourceSegmentPlanner::PlanError& e) {
        qCInfo(lcPipeline).noquote() << "[Pipeline] No segment plan:" << e.what();
        return {};
    }
}

void AnalysisRun::finishCompletedRun(const Source& source, int clipCount,
                                     const std::function<void()>& beforeNotice) {
    saveAnalysisDuration(std::floor(double(runClock_.elapsed()) / 1000.0));
    if (services_.prepareEditingProxy) {
        // A master recorded while the run read the source is what the project
        // opens from now on, so the proxy is made from it.
        core::Project project = source.project;
        try {
            if (auto row = store().fetchProject(project.id)) project = std::move(*row);
        } catch (const core::DatabaseError& e) {
            qCInfo(lcPipeline).noquote() << "[Proxy] Project not re-read:" << e.userMessage();
        }
        (void)QtConcurrent::run([project] {
            try {
                media::EditingMediaService::prepareEditingProxy(project);
                qCInfo(lcPipeline).noquote() << "[Proxy] Proxy generation succeeded.";
            } catch (const std::exception& e) {
                qCWarning(lcPipeline).noquote()
                    << "[Proxy] Proxy generation failed: " + core::userMessage(e);
            }
        });
    }
    observer().completed(QStringLiteral("Complete"), QString());
    if (beforeNotice) beforeNotice();
    const int target = language::ClipMetadataGenerator::notificationClipTarget(
        options_.maxClips, options_.isMaxRequest, source.duration);
    sendAnalysisCompleteNotification(source.project.title, clipCount, options_.maxClips, target);
}

bool AnalysisRun::cancel() {
    std::lock_guard lock(completionMutex_);
    if (completing_) return false;
    token_.cancel();
    return true;
}

bool AnalysisRun::isCompleting() const {
    std::lock_guard lock(completionMutex_);
    return completing_;
}

void AnalysisRun::enterCompletion() {
    {
        std::lock_guard lock(completionMutex_);
        if (completing_) return;
        token_.throwIfCancelled();
        completing_ = true;
    }
    observer().completing();
}

// ---- What the run made ------------------------------------------------------------------

void AnalysisRun::addRunFolder(const QString& folder) {
    std::lock_guard lock(artifactsMutex_);
    runFolders_ << folder;
}

void AnalysisRun::cleanUpRunFolders() {
    std::lock_guard lock(artifactsMutex_);
    for (const QString& folder : runFolders_) QDir(folder).removeRecursively();
    runFolders_.clear();
}

void AnalysisRun::removeArtifacts(bool removeProject) {
    std::vector<core::Clip> clips;
    QStringList files;
    {
        std::lock_guard lock(artifactsMutex_);
        clips.swap(savedClips_);
        files.swap(runFiles_);
    }
    for (const QString& f : files) QFile::remove(f);
    auto& db = store();
    for (const auto& c : clips) {
        QFile::remove(thumbnailPath(c.id));
        try {
            db.deleteClip(c.id);
        } catch (const std::exception& e) {
            qCWarning(lcPipeline).noquote()
                << "[Pipeline] Could not remove a cancelled run's clip:" << e.what();
        }
    }
    try {
        media::EditingMediaService::deleteProxy(project_.id);
    } catch (const std::exception& e) {
        qCInfo(lcPipeline).noquote() << "[Pipeline] No editing proxy removed:" << e.what();
    }
    if (!removeProject) return;
    try {
        db.deleteProject(project_.id);
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote()
            << "[Pipeline] Could not remove the cancelled project:" << e.what();
    }
}

// A failure fails the run (the clips and thumbnails already saved stay).
void AnalysisRun::saveAnalysisDuration(double seconds) {
    store().updateProjectAnalysisDuration(project_.id, seconds);
}

// The pool only serves later "Generate More" runs: the run neither waits for
// it here nor fails with it (a full disk is met again, and told, by the
// clips' own save).
void AnalysisRun::saveMomentPoolBeside(const QUuid& projectId,
                                       std::vector<core::ScoredMoment> moments) {
    if (momentPoolSave_.joinable()) momentPoolSave_.join();
    momentPoolSave_ = std::thread([this, projectId, moments = std::move(moments)] {
        try {
            store().saveMomentPool(projectId, moments);
        } catch (const std::exception& e) {
            qCWarning(lcPipeline).noquote()
                << "[Pipeline] Moment pool not saved: " + core::userMessage(e);
        }
    });
}

}  // namespace vantorel::pipeline
