/*
 * Drives one analysis from source file to saved clips, thumbnails and a completion notice.
 * runFullRoad hands a source that plans into several segments to the long-form pipeline; otherwise
 * it extracts an audio master, scans and transcribes in an order set by the scan mode, scores
 * moments, picks peak windows and generates clips. Each stage feeds the next through locals and
 * the shared RunContext, whose duration and masterPath must be set before transcription starts.
 * View-model fields are changed inside post, and cancellation is checked between stages, so a
 * cancelled run leaves by exception and never reaches finishCompletedRun.
 */
#include "pipeline/processing_view_model.h"

#include "analysis/asmr_audio_analyzer.h"
#include "analysis/asmr_scoring_service.h"
#include "analysis/audio_event_scanner.h"
#include "analysis/heuristic_scanner_service.h"
#include "analysis/moment_scoring_engine.h"
#include "analysis/scene_segmentation_service.h"
#include "analysis/visual_action_scanner.h"
#include "analysis/visual_understanding_service.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "language/clip_metadata_generator.h"
#include "language/llm_service.h"
#include "media/editing_media_service.h"
#include "media/media_probes.h"
#include "pipeline/child_task.h"
#include "pipeline/pipeline_logging.h"
#include "pipeline/processing_run_context.h"
#include "transcription/cached_transcription_pass.h"
#include "transcription/core_audio_extraction_service.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QtConcurrent>

#include <cmath>
#include <optional>

namespace vantorel::pipeline {

using Step = ProcessingViewModel::ProcessingStep;

// Empty ranges are passed for the normal pass; the retry passes the heuristic windows instead. The
// retry flag changes only the messages shown, not how the pass works.
core::TranscriptSegments ProcessingViewModel::transcribe(
    RunContext& run, const QString& audioPath, const std::vector<core::ScoredTimeRange>& ranges,
    bool retry, const core::CancellationToken& token) {
    transcription::TranscriptionPassContext context;
    context.project = run.project;
    // The measured duration replaces the stored one in this copy, as the project may still carry 0
    // for a source that was never measured.
    context.project.duration = run.duration;
    context.language = options_.language;
    context.forceFreshTranscription = options_.forceFreshTranscription;
    context.token = token;
    context.setStatusMessage = [this](const QString& text) {
        // The text is captured by value because the posted block may run after the callback has
        // returned and its argument is gone.
        post([this, text] {
            pipelineStatusMessage_ = text;
            emit changed();
        });
    };
    context.setLiveTranscriptText = [this](const QString& text) {
        // An empty update is dropped, so the last live text stays on display.
        if (text.isEmpty()) return;
        post([this, text] {
            liveTranscriptText_ = text;
            emit changed();
        });
    };
    context.service = services_.transcription;
    context.database = &store();
    context.windowFolder = run.windowFolder;
    transcription::CachedTranscriptionPass pass(context);
    using Phase = transcription::TranscriptionProgressPhase;
    return pass.transcribeWithCache(
        audioPath, run.sourcePath, ranges, [this, retry](Phase phase, double f) {
            if (phase == Phase::extractingAudio) {
                const QString message =
                    retry     ? QStringLiteral("Retrying speech audio…")
                    : f < 1.0 ? percentText(QStringLiteral("Preparing speech audio… "), f)
                              : QStringLiteral("Speech audio ready");
                // Fills the upper half of the step, since extracting the audio master has already
                // reported 0 to 0.5: f = 0.4 here gives 0.7.
                report(Step::extractingAudio, message, false, 0.5 + f * 0.5);
            } else {
                const QString message =
                    retry     ? QStringLiteral("Transcribing speech windows…")
                    : f < 1.0 ? percentText(QStringLiteral("Transcribing speech… "), f)
                              : QStringLiteral("Transcription complete");
                report(Step::transcribing, message, false, f);
            }
        });
}

// A stored summary that decodes is returned at once, without asking the model. Without one, an
// empty transcript, an unavailable model or a failed call all give an empty result, which is not
// stored, so a later run tries again.
std::optional<language::TopicSummary> ProcessingViewModel::topicSummaryFor(
    RunContext& run, const core::TranscriptSegments& transcript) {
    if (auto stored = language::decodeTopicSummary(run.project.topicSummaryJSON)) return stored;
    report(Step::scoringWithAI, QStringLiteral("Summarizing video topic…"), false, 0.02);
    QElapsedTimer t;
    t.start();
    std::optional<language::TopicSummary> summary;
    try {
        if (!transcript.empty() && llm().isAvailable())
            summary = llm().summarizeTopic(transcript, token_);
    } catch (const core::CancelledError&) {
        // Caught ahead of the general handler so that cancelling ends the run instead of being
        // logged as a failed summary.
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote() << "[TopicSummary] failed:" << e.what();
    }
    qCInfo(lcPipeline).noquote() << "[TIMER] Topic summary — " + seconds(t) + "s";
    if (summary) {
        run.project.topicSummaryJSON = summary->toJsonText();
        // A failed write is only logged; the summary is still returned and used for this run.
        try {
            // Only the summary column: other fields saved meanwhile stay.
            store().updateProjectTopicSummary(run.project.id, run.project.topicSummaryJSON);
        } catch (const std::exception& e) {
            qCWarning(lcPipeline).noquote() << "[TopicSummary] could not be stored:" << e.what();
        }
    }
    return summary;
}

void ProcessingViewModel::runFullRoad(RunContext& run) {
    // A stored length of 0 means "not measured": measure it rather than
    // planning a six-hour source.
    double planned = run.project.duration;
    // Written as a negation so that NaN is measured again too, just like 0 and negative lengths.
    if (!(planned > 0.0)) {
        try {
            planned = media::probeDuration(run.sourcePath);
        } catch (const std::exception&) {
            // Still unknown: planning is skipped and the source takes the single-pass road, where
            // the length is looked for again after the audio master is made.
            planned = 0.0;
        }
    }
    run.duration = planned;
    if (planned > 0.0) {
        try {
            const auto plan =
                SourceSegmentPlanner::plan(std::min(planned, SourceSegmentPlanner::kLongestSource));
            // A plan of one segment, like a PlanError, falls through to the single-pass road
            // below.
            if (plan.size() > 1) {
                runLongFormPipeline(run, plan);
                return;
            }
        } catch (const SourceSegmentPlanner::PlanError&) {
        }
    }

    QElapsedTimer stage;
    stage.start();
    report(Step::extractingAudio, QStringLiteral("Extracting mono 16kHz audio master…"), true, 0.0);
    const auto master = transcription::CoreAudioExtractionService::extractMasterAudio(
        run.sourcePath,
        [this](double f) {
            report(Step::extractingAudio, QStringLiteral("Extracting audio master…"), false,
                   f * 0.5);
        },
        token_);
    run.masterPath = master.audioPath;
    try {
        // Order of trust for the length: this fresh probe, then the planned value, then the length
        // in the audio master's metadata. A failed probe leaves run.duration as it was. Speech
        // density and clip generation both depend on the result.
        const double d = media::probeDuration(run.sourcePath);
        if (d > 0.0) run.duration = d;
    } catch (const std::exception&) {
    }
    if (!(run.duration > 0.0)) run.duration = master.metadata.durationSeconds;
    timeStage(QStringLiteral("Audio master"), double(stage.elapsed()) / 1000.0);

    // ---- Scans, with transcription beside them or before them.
    const QString key = run.project.id.toString(QUuid::WithoutBraces);
    const ScanMode mode = chooseScanMode(services_.hardware);
    QElapsedTimer transcriptionClock;
    transcriptionClock.start();
    // The stage's children run on a pool of their own, so waiting for them
    // never starves the shared pool the run itself is on. The stage token is
    // cancelled with the run's; a failing scan cancels it (and so every child,
    // the transcription too) without marking the run cancelled.
    QThreadPool children;
    children.setMaxThreadCount(4);
    const core::CancellationToken stageToken = token_.child();
    // Declared after the pool and the token so that it is destroyed before them. If an exception
    // unwinds this function, the child is stopped while the pool and the run it uses still exist.
    std::optional<ChildTask<core::TranscriptSegments>> transcription;
    auto startTranscription = [&] {
        // The task holds run by reference, so it must have ended before this function returns. Its
        // own child token lets it be cancelled without cancelling the scans beside it.
        transcription.emplace(children, stageToken.child(),
                              [this, &run](const core::CancellationToken& token) {
                                  return transcribe(run, run.masterPath, {}, false, token);
                              });
    };

    ScanOutputs scans;
    core::TranscriptSegments transcript;
    switch (mode) {
        case ScanMode::overlapped:
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Transcription pipeline start (overlapped with visuals)";
            startTranscription();
            report(Step::scanningHeuristics,
                   QStringLiteral("Scanning visuals & audio for highlight windows…"), true, 0.0);
            qCInfo(lcPipeline).noquote() << "[TIMER] Heuristic + scene scan start";
            stage.restart();
            scans = overlappedScans(run, key, children, stageToken);
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Heuristic + scene scan done — " + seconds(stage) + "s";
            timeStage(QStringLiteral("Visual and audio scans"), double(stage.elapsed()) / 1000.0);
            // Restarted so that the next figure counts only the wait left over once the scans are
            // done; transcriptionClock keeps the longer measure.
            stage.restart();
            transcript = transcription->take();
            timeStage(QStringLiteral("Transcription after scans"),
                      double(stage.elapsed()) / 1000.0);
            break;
        case ScanMode::fastSerial:
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Transcription start (SERIAL)";
            // Runs on the current thread, so no child task exists in this mode and the transcript
            // is complete before the first frame is scanned.
            transcript = transcribe(run, run.masterPath, {}, false, stageToken);
            token_.throwIfCancelled();
            report(Step::scanningHeuristics, QStringLiteral("Scanning visuals…"), true, 0.0);
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Unified Visual Scan start (SERIAL)";
            stage.restart();
            scans = unifiedVisualScan(run);
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Unified Visual Scan done — " + seconds(stage) + "s";
            timeStage(QStringLiteral("Visual and audio scans"), double(stage.elapsed()) / 1000.0);
            break;
        case ScanMode::fastParallel:
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Transcription & Visuals (PARALLEL) start";
            startTranscription();
            stage.restart();
            // A failing scan leaves through the child's destructor, which
            // cancels the transcription and waits for it.
            scans = unifiedVisualScan(run);
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Unified Visual Scan done — " + seconds(stage) + "s";
            timeStage(QStringLiteral("Visual and audio scans"), double(stage.elapsed()) / 1000.0);
            stage.restart();
            transcript = transcription->take();
            timeStage(QStringLiteral("Transcription after scans"),
                      double(stage.elapsed()) / 1000.0);
            break;
    }
    if (mode != ScanMode::overlapped) {
        // Quiet sources need the sound's texture; speech-rich ones only get it
        // if the voice-over check asks for it later.
        const double density = speechDensity(transcript, run.duration);
        qCInfo(lcPipeline).noquote()
            << QStringLiteral("[TIMER] ASMR Speech Density: %1%. Requires ASMR? %2")
                   .arg(int(std::trunc(density * 100.0)))
                   .arg(density < 0.25 ? "true" : "false");
        if (density < 0.25) scans.features = audioFeaturesFor(run, token_);
    }
    token_.throwIfCancelled();

    // ---- Moments.
    report(Step::understandingVisuals, QStringLiteral("Understanding video content…"), true, 0.0);
    qCInfo(lcPipeline).noquote() << "[TIMER] Visual understanding start";
    stage.restart();
    const auto understood = analysis::VisualUnderstandingService().analyzeFrames(
        scans.activities, run.sourcePath, options_.customPrompt,
        [this](double f) {
            report(Step::understandingVisuals,
                   percentText(QStringLiteral("Identifying activities… "), f), false, f);
        },
        token_);
    analysis::MomentScoringEngine::Preferences preferences;
    // Learned preferences are optional: if reading them fails, scoring goes on without them.
    try {
        const auto learned = core::ClipFeedbackService::shared().learnedSignalPreferences();
        for (auto it = learned.begin(); it != learned.end(); ++it)
            preferences[it.key()] = it.value();
    } catch (const std::exception&) {
    }
    const bool hasPrompt = options_.customPrompt && !options_.customPrompt->isEmpty();
    // Missing features count as not ASMR, which is the usual case for speech-rich sources in the
    // two fast modes.
    const bool likelyASMR = scans.features && scans.features->isLikelyASMR;
    std::vector<core::ScoredMoment> moments;
    for (const auto& activity : understood)
        moments.push_back(analysis::MomentScoringEngine::scoreMoment(
            activity, scans.features, scans.ranges, options_.customPrompt, likelyASMR, hasPrompt,
            preferences, options_.targetClipDuration));
    // Best first; the stable sort keeps moments of equal score in the order they were understood,
    // so ties do not shuffle between runs.
    std::stable_sort(moments.begin(), moments.end(), [](const auto& a, const auto& b) {
        return a.viralityScore > b.viralityScore;
    });
    qCInfo(lcPipeline).noquote() << "[TIMER] Visual understanding done — " + seconds(stage) + "s";
    timeStage(QStringLiteral("Moment scoring"), double(stage.elapsed()) / 1000.0);
    token_.throwIfCancelled();

    // ---- Transcript.
    post([this] {
        reportProgress(Step::transcribing, std::nullopt, true, stepProgress(Step::transcribing));
    });
    // Without heuristic windows there is nothing to narrow the search to, so the transcript stays
    // empty and the source is handled as quiet content.
    if (transcript.empty() && !scans.ranges.empty()) {
        qCInfo(lcPipeline).noquote()
            << QStringLiteral(
                   "[Transcription] Empty after VAD path — retrying with %1 heuristic window(s)")
                   .arg(scans.ranges.size());
        transcript = transcribe(run, run.masterPath, scans.ranges, true, token_);
    }
    qCInfo(lcPipeline).noquote() << "[TIMER] Transcription pipeline done";
    // Wall time since the scan stage began, so it also holds the scans, the moment scoring and any
    // retry, not just the transcription work.
    timeStage(QStringLiteral("Transcription"), double(transcriptionClock.elapsed()) / 1000.0);
    // The transcript is copied into the block, as the local one may be gone by the time it runs.
    post([this, transcript] {
        transcriptSegments_ = transcript;
        pipelineStatusMessage_ =
            transcript.empty()
                ? QStringLiteral("Silent/ASMR content detected — extracting action clips…")
                : QStringLiteral("Transcribed %1 segments").arg(transcript.size());
        emit changed();
    });

    // ---- Quiet content or a faceless narrator: action peaks.
    const double density = speechDensity(transcript, run.duration);
    // Density is worked out again here because the retry may have filled an empty transcript. With
    // 30 seconds of speech in a 100-second source it would be 0.30, which goes to the voice-over
    // check; exactly 0.25 does so too.
    qCInfo(lcPipeline).noquote() << QStringLiteral(
                                        "[TIMER] Global Speech Density: %1%. Threshold: 25%")
                                        .arg(int(std::trunc(density * 100.0)));
    stage.restart();
    const PeakRouting routing = density < 0.25 ? quietContentPeaks(run, transcript, density, scans)
                                               : facelessVoiceOverPeaks(run, transcript, scans);
    timeStage(QStringLiteral("Peak routing"), double(stage.elapsed()) / 1000.0);
    // These are references into routing and scans, not copies, so both must outlive the scoring
    // below.
    const std::vector<core::ScoredTimeRange>& scoringRanges = routing.scoringRanges;
    const std::vector<core::ScoredTimeRange>& peakWindows = routing.peakWindows;
    // Read after the routing because the voice-over check may have added audio features. The
    // moments above were scored with what was there before it.
    const std::optional<AudioFeatures>& features = scans.features;
    token_.throwIfCancelled();

    // ---- Scoring.
    report(Step::scoringWithAI, QStringLiteral("Scoring clips with on-device AI…"), true, 0.0);
    qCInfo(lcPipeline).noquote() << "[TIMER] AI scoring start";
    stage.restart();
    ClipGenerationInputs in;
    in.videoPath = run.sourcePath;
    in.transcript = transcript;
    // Flattened in transcript order; a segment without word timings adds nothing to the list.
    for (const auto& s : transcript)
        for (const auto& w : s.wordTimings) in.words.push_back(w);
    in.moments = moments;
    in.highlightWindows = scoringRanges;
    in.audioFeatures = features;
    in.peakWindows = peakWindows;
    in.customPrompt = options_.customPrompt;
    // May call the model and update run.project, so it counts towards the clip generation time and
    // must come before generateClips.
    in.topicSummary = topicSummaryFor(run, transcript);
    in.maxClips = options_.maxClips;
    in.targetClipDuration = options_.targetClipDuration;
    in.excludeRanges = options_.excludeRanges;
    in.scanKey = key;
    in.knownDuration = run.duration;
    in.token = token_;
    in.progress = [this](double f) {
        // Ranking stops at 0.9 to leave the rest of the bar for saving: f = 0.5 shows 0.45, and
        // the saving step below reports 1.0.
        report(Step::scoringWithAI, percentText(QStringLiteral("Ranking highlight windows… "), f),
               false, f * 0.9);
    };
    const ClipGenerationService generator(services_.llm);
    const auto results = generator.generateClips(in);
    // The pool is an extra: losing it is logged and the run goes on. An exception from saveClips
    // further down is not caught here and ends the run.
    try {
        store().saveMomentPool(run.project.id, moments);
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote() << "[Pipeline] moment pool not saved:" << e.what();
    }
    qCInfo(lcPipeline).noquote() << "[TIMER] AI scoring done — " + seconds(stage) + "s";
    timeStage(QStringLiteral("Clip generation"), double(stage.elapsed()) / 1000.0);
    token_.throwIfCancelled();

    report(Step::scoringWithAI, QStringLiteral("Saving clips…"), false, 1.0);
    stage.restart();
    const auto saved = saveClips(results);
    timeStage(QStringLiteral("Saving clips"), double(stage.elapsed()) / 1000.0);
    token_.throwIfCancelled();

    report(Step::generatingThumbnails, QStringLiteral("Generating preview thumbnails…"), true, 0.0);
    stage.restart();
    // Works from what saveClips returned rather than from the raw results, and the clip count in
    // the completion notice comes from the same list.
    generateClipThumbnails(saved, [this](double f) {
        report(Step::generatingThumbnails,
               percentText(QStringLiteral("Generating preview thumbnails… "), f), false, f);
    });
    timeStage(QStringLiteral("Thumbnails"), double(stage.elapsed()) / 1000.0);
    token_.throwIfCancelled();

    finishCompletedRun(run, int(saved.size()));
}

// The closing order is duration, proxy, completion state, beforeNotice, then the notification.
// Callers use beforeNotice for work that has to be done before the user is notified.
void ProcessingViewModel::finishCompletedRun(RunContext& run, int clipCount,
                                             const std::function<void()>& beforeNotice) {
    const double elapsed = double(run.clock.elapsed()) / 1000.0;
    // Whole seconds, rounded down: 95.8 is stored as 95.
    saveAnalysisDuration(std::floor(elapsed));
    if (services_.prepareEditingProxy) {
        // The background task gets its own copy of the project and touches neither run nor this,
        // because nothing waits for it and it may outlive both. Its future is dropped, so a
        // failure has to be caught and logged inside.
        const core::Project project = run.project;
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
    // All completion fields change in one posted block with a single signal after them, so
    // listeners never see a full bar without isComplete_ set.
    post([this] {
        stopElapsedTimer();
        reportProgress(Step::complete, QStringLiteral("Complete"), true, 1.0);
        stepFraction_ = 1.0;
        progress_ = 1.0;
        isComplete_ = true;
        emit changed();
    });
    // Calling an empty std::function would throw, hence the test. It runs here on the run's own
    // thread, not inside the posted block, so it must not rely on the completion state being set
    // already.
    if (beforeNotice) beforeNotice();
    const int target = language::ClipMetadataGenerator::notificationClipTarget(
        options_.maxClips, options_.isMaxRequest, run.duration);
    sendAnalysisCompleteNotification(run.project.title, clipCount, options_.maxClips, target);
}

}  // namespace vantorel::pipeline
