// The stages of the full road that turn the source into a transcript and
// scored moments: the audio master, the scans beside the transcription, the
// moments, the transcript retry, the topic summary and clip generation.

#include "pipeline/analysis_run.h"

#include "analysis/moment_scoring_engine.h"
#include "analysis/visual_understanding_service.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "core/lower_priority.h"
#include "language/llm_service.h"
#include "media/media_probes.h"
#include "pipeline/child_task.h"
#include "pipeline/pipeline_logging.h"
#include "transcription/cached_transcription_pass.h"
#include "transcription/core_audio_extraction_service.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vantorel::pipeline {

namespace {

// Seconds since the clock started, two decimals.
QString secondsSince(const QElapsedTimer& clock) {
    // The milliseconds are divided as a double so the fraction survives: 1234 ms gives "1.23".
    return QString::number(double(clock.elapsed()) / 1000.0, 'f', 2);
}

}  // namespace

// Gathers what one transcription pass needs from the run. The callbacks capture this run, so it
// must outlive any pass built on the context. The token is a parameter because a pass beside the
// scans has to stop with its stage, while the retry in completeTranscript answers to the run's own
// token.
transcription::TranscriptionPassContext AnalysisRun::passContext(
    const Source& source, const core::CancellationToken& token) {
    transcription::TranscriptionPassContext context;
    context.project = source.project;
    // The project copy may carry another duration than the one this run works with, so the pass is
    // given the source's.
    context.project.duration = source.duration;
    context.language = options_.language;
    context.forceFreshTranscription = options_.forceFreshTranscription;
    context.token = token;
    context.setStatusMessage = [this](const QString& text) { observer().statusMessage(text); };
    context.setLiveTranscriptText = [this](const QString& text) {
        // Empty text is dropped here, so it never replaces live words already on the screen.
        if (!text.isEmpty()) observer().liveTranscript(text);
    };
    context.service = services_.transcription;
    context.database = &store();
    context.windowFolder = source.windowFolder;
    return context;
}

// Runs one pass and turns its two kinds of progress into the run's phases. The first pass is
// called with no ranges; the retry hands over the heuristic windows. The retry flag changes only
// the messages, so what is transcribed depends on the ranges and the token.
core::TranscriptSegments AnalysisRun::transcribe(const Source& source, const QString& audioPath,
                                                 const std::vector<core::ScoredTimeRange>& ranges,
                                                 bool retry, const core::CancellationToken& token) {
    transcription::CachedTranscriptionPass pass(passContext(source, token));
    namespace Phase = transcription::TranscriptionProgressPhase;
    return pass.transcribeWithCache(
        audioPath, source.path, ranges, [this, retry](const core::Progress& p) {
            const double f = p.fraction;
            if (p.phase == Phase::extractingAudio) {
                const QString message =
                    retry     ? QStringLiteral("Retrying speech audio…")
                    : f < 1.0 ? percentText(QStringLiteral("Preparing speech audio… "), f)
                              : QStringLiteral("Speech audio ready");
                // Audio extraction is one phase shared by two steps: extractAudioMaster fills 0 to
                // 0.5 and the pass's own extraction fills the rest. A pass that is 40% through its
                // extraction reports 0.5 + 0.4 * 0.5 = 0.7. If either share changes, the other
                // must change with it, or the bar jumps.
                stages_.report(RunPhase::extractingAudio, message, 0.5 + f * 0.5);
            } else {
                const QString message =
                    retry     ? QStringLiteral("Transcribing speech windows…")
                    : f < 1.0 ? percentText(QStringLiteral("Transcribing speech… "), f)
                              : QStringLiteral("Transcription complete");
                stages_.report(RunPhase::transcribing, message, f);
            }
        });
}

// Makes the audio file that the transcription reads and settles the duration that goes with it.
// The duration starts as the source's known one, is replaced by a fresh measurement when that is
// above zero, and falls back to the master's metadata when neither gave a positive number.
AnalysisRun::AudioMaster AnalysisRun::extractAudioMaster(const Source& source) {
    stages_.startPhase(RunPhase::extractingAudio,
                       QStringLiteral("Extracting mono 16kHz audio master…"), 0.0);
    const auto master = transcription::CoreAudioExtractionService::extractMasterAudio(
        source.path,
        stages_.reporter(RunPhase::extractingAudio, 0.0, 0.5,
                         [](double) { return QStringLiteral("Extracting audio master…"); }),
        token_);
    AudioMaster out;
    out.path = master.audioPath;
    out.duration = source.duration;
    // Measuring is an improvement, not a requirement: a probe that throws is logged, and the
    // duration set above stays in force.
    try {
        const double d = media::probeDuration(source.path);
        if (d > 0.0) out.duration = d;
    } catch (const std::exception& e) {
        qCInfo(lcPipeline).noquote() << "[Pipeline] Source not measured again:" << e.what();
    }
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // takes the fallback along with zero and negative values.
    if (!(out.duration > 0.0)) out.duration = master.metadata.durationSeconds;
    return out;
}

// The scans, with the transcription beside them or before them as the scan
// mode says. Times "Visual and audio scans" and, where the transcription ran
// beside them, "Transcription after scans".
AnalysisRun::ScansAndSpeech AnalysisRun::scanAndTranscribe(
    const Source& source, const AudioMaster& master, ScanMode mode,
    std::optional<ContentScan>& contentScan, const QElapsedTimer& contentScanStarted) {
    // The stage's children run on a pool of their own, so waiting for them
    // never starves the shared pool the run itself is on. The stage token is
    // cancelled with the run's; a failing scan cancels it (and so every child,
    // the transcription too) without marking the run cancelled.
    QThreadPool children;
    // Two tasks at most are put on this pool by this method: the transcription and, in overlapped
    // mode, the routing. Both can therefore run at once without queueing behind each other.
    children.setMaxThreadCount(4);
    const core::CancellationToken stageToken = token_.child();
    // Declared after the pool so that it is destroyed before it: an early exit then ends the child
    // while the pool, the source and the master it refers to still exist. It stays empty in
    // fastSerial, which transcribes on the calling thread.
    std::optional<ChildTask<core::TranscriptSegments>> transcription;
    auto startTranscription = [&] {
        transcription.emplace(children, stageToken.child(),
                              [this, &source, &master](const core::CancellationToken& token) {
                                  return transcribe(source, master.path, {}, false, token);
                              });
    };
    const QString scansName = QStringLiteral("Visual and audio scans");
    const QString waitName = QStringLiteral("Transcription after scans");

    ScansAndSpeech out;
    QElapsedTimer scanClock;
    switch (mode) {
        case ScanMode::overlapped:
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Transcription pipeline start (overlapped with visuals)";
            startTranscription();
            {
                stages_.startPhase(
                    RunPhase::scanningHeuristics,
                    QStringLiteral("Scanning visuals & audio for highlight windows…"), 0.0);
                // The picture's read also gives the face sample's frames.
                std::optional<std::vector<platform::ImageFrame>> faceFrames;
                out.scans = stages_.run(scansName, [&] {
                    // This mode needs contentScan to hold a scan the caller has already begun; the
                    // other two modes do not touch it. The face frames are moved out first,
                    // because the next step gives the whole result away to overlappedScans.
                    auto all = contentScan->take();
                    faceFrames = std::move(all.faceFrames);
                    return overlappedScans(source, std::move(all), stageToken);
                });
                // Counted from the caller's clock rather than scanClock, because the content scan
                // began before this method was entered. The figure therefore includes time spent
                // ahead of this stage.
                qCInfo(lcPipeline).noquote() << "[TIMER] Heuristic + scene scan done — " +
                                                    secondsSince(contentScanStarted) + "s";
                // The faces and the sound events the routing needs are looked
                // for beside the transcription, not after it; a read that
                // could not give every frame leaves the sample to its seeks.
                ChildTask<Scans> routing(
                    children, stageToken.child(), [&](const core::CancellationToken& token) {
                        namespace FVO = analysis::FacelessVoiceOver;
                        // The child works on its own copy because scoreMomentsBeside reads
                        // out.scans on the calling thread at the same time. Nothing may write to
                        // out.scans until routing.take() has returned, which is when the prepared
                        // copy replaces it.
                        Scans prepared = out.scans;
                        core::atLowerPriority(core::kNicenessBesideTheTranscription, [&] {
                            prepareRouting(
                                master, prepared,
                                [&] {
                                    // Frames already decoded by the picture scan spare a second
                                    // trip through the video; seeking in the source is the slower
                                    // fallback when the optional is empty.
                                    if (faceFrames) {
                                        qCInfo(lcPipeline).noquote()
                                            << QStringLiteral(
                                                   "[FacelessVO] Face sample of %1 frame(s) "
                                                   "from the picture scan's read")
                                                   .arg(faceFrames->size());
                                        return FVO::faceSampleOf(*faceFrames, token);
                                    }
                                    qCInfo(lcPipeline).noquote()
                                        << "[FacelessVO] Face sample by seeking: the picture "
                                           "scan's read did not give its frames";
                                    return FVO::sampleFaceHitRate(source.path, FVO::kDefaultFrames,
                                                                  token);
                                },
                                token);
                        });
                        // Gives the decoded frames' memory back as soon as the routing is prepared
                        // instead of at the end of the block, where the transcription may still be
                        // awaited. From the moment the child starts, no other code here touches
                        // faceFrames, so it needs no lock.
                        faceFrames.reset();
                        return prepared;
                    });
                // Runs on the calling thread while both children work. The moments are scored from
                // the scans as they stand now, without what the routing adds to its copy.
                scoreMomentsBeside(source, out);
                // The step's time is only the wait that remains once the moments are scored, not
                // the whole transcription. A transcription that finished earlier makes it close to
                // zero.
                out.transcript = stages_.run(waitName, [&] { return transcription->take(); });
                out.scans = routing.take();
            }
            break;
        case ScanMode::fastSerial:
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Transcription start (SERIAL)";
            out.transcript = transcribe(source, master.path, {}, false, stageToken);
            // In the serial mode the speech comes first, so a run cancelled during it stops here,
            // before the scanning phase is announced.
            token_.throwIfCancelled();
            stages_.startPhase(RunPhase::scanningHeuristics, QStringLiteral("Scanning visuals…"),
                               0.0);
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Unified Visual Scan start (SERIAL)";
            scanClock.start();
            out.scans = stages_.run(scansName, [&] { return unifiedVisualScan(source); });
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Unified Visual Scan done — " +
                       secondsSince(scanClock) + "s";
            break;
        case ScanMode::fastParallel:
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Transcription & Visuals (PARALLEL) start";
            startTranscription();
            scanClock.start();
            // A failing scan leaves through the child's destructor, which
            // cancels the transcription and waits for it.
            out.scans = stages_.run(scansName, [&] {
                return core::atLowerPriority(core::kNicenessBesideTheTranscription,
                                             [&] { return unifiedVisualScan(source); });
            });
            qCInfo(lcPipeline).noquote()
                << "[TIMER] Fast Pipeline V2: Unified Visual Scan done — " +
                       secondsSince(scanClock) + "s";
            scoreMomentsBeside(source, out);
            out.transcript = stages_.run(waitName, [&] { return transcription->take(); });
            break;
    }
    // The overlapped mode is left out because its routing child has already prepared the scans.
    // For the other two the decision has to wait until this point, since the density is worked out
    // from the finished transcript.
    if (mode != ScanMode::overlapped) {
        // Quiet sources need the sound's texture; speech-rich ones only get it
        // if the voice-over check asks for it later.
        const double density = speechDensity(out.transcript, source.duration);
        qCInfo(lcPipeline).noquote()
            << QStringLiteral("[TIMER] ASMR Speech Density: %1%. Requires ASMR? %2")
                   .arg(int(std::trunc(density * 100.0)))
                   .arg(density < 0.25 ? "true" : "false");
        // The bound is exclusive: a density of 0.20 fetches the features and exactly 0.25 does
        // not. The log line above cuts the percentage down, so 0.249 is shown as 24%.
        if (density < 0.25) out.scans.features = audioFeaturesFor(source, token_);
    }
    token_.throwIfCancelled();
    return out;
}

// The moments need only the scans: scored while the transcription still
// runs, they are off the road's longest path.
void AnalysisRun::scoreMomentsBeside(const Source& source, ScansAndSpeech& found) {
    found.moments = stages_.run(QStringLiteral("Moment scoring"),
                                [&] { return scoreMoments(source, found.scans); });
}

// Works in two steps: the scanned activities are first interpreted against the video and the
// custom prompt, then the result is scored with the scan's signals. No transcript goes into the
// context, which is what lets this run before the speech is known; matchPromptToSpeech adds it
// later.
std::vector<core::ScoredMoment> AnalysisRun::scoreMoments(const Source& source,
                                                          const Scans& scans) {
    stages_.startPhase(RunPhase::understandingVisuals,
                       QStringLiteral("Understanding video content…"), 0.0);
    const TimerLines timer(QStringLiteral("Visual understanding"));
    const auto understood = analysis::VisualUnderstandingService().analyzeFrames(
        scans.activities, source.path, options_.customPrompt,
        stages_.reporter(
            RunPhase::understandingVisuals, 0.0, 1.0,
            [](double f) { return percentText(QStringLiteral("Identifying activities… "), f); }),
        token_);
    analysis::MomentScoringEngine::Context context;
    // Learned preferences only adjust the scoring, so a failure to load them is logged and the
    // context keeps whatever was copied before it.
    try {
        const auto learned = core::ClipFeedbackService::shared().learnedSignalPreferences();
        for (auto it = learned.begin(); it != learned.end(); ++it)
            context.learnedPreferences[it.key()] = it.value();
    } catch (const std::exception& e) {
        qCInfo(lcPipeline).noquote() << "[Pipeline] No learned preferences:" << e.what();
    }
    context.audioFeatures = scans.features;
    context.heuristicWindows = scans.ranges;
    context.focusPrompt = options_.customPrompt;
    context.targetClipDuration = options_.targetClipDuration;
    // Kept for matchPromptToSpeech, which scores again from a copy of it. A context field set
    // after this line would count in the first scoring and be missing from the second.
    momentContext_ = context;
    auto moments = analysis::MomentScoringEngine::scoreMoments(understood, context);
    timer.done();
    return moments;
}

// Scores the moments again with the spoken words added, so that a focus prompt can match what is
// said as well as what is seen. Without a prompt or a transcript the given moments come back
// unchanged. It relies on the context stored by scoreMoments, which must have run first.
std::vector<core::ScoredMoment> AnalysisRun::matchPromptToSpeech(
    std::vector<core::ScoredMoment> moments, const core::TranscriptSegments& transcript) {
    const bool hasPrompt = options_.customPrompt && !options_.customPrompt->isEmpty();
    if (!hasPrompt || transcript.empty()) return moments;
    // The segments are taken from the moments already scored, so the visual analysis is not
    // repeated; only the scoring is.
    std::vector<core::ActivitySegment> segments;
    segments.reserve(moments.size());
    for (const auto& moment : moments) segments.push_back(moment.segment);
    analysis::MomentScoringEngine::Context context = momentContext_;
    context.transcript = transcript;
    auto rescored = analysis::MomentScoringEngine::scoreMoments(segments, context);
    // Counted for the log line alone. Moments with an activity label are left out, since their
    // prompt score may come from the label instead of the speech.
    const auto matched = std::count_if(rescored.begin(), rescored.end(), [](const auto& m) {
        return !m.segment.activityLabel && m.rationale.promptMatchScore.has_value();
    });
    qCInfo(lcPipeline).noquote()
        << QStringLiteral(
               "[Pipeline] Focus prompt matched against the spoken words of %1 of %2 "
               "moment(s)")
               .arg(matched)
               .arg(rescored.size());
    return rescored;
}

// The transcript the scans waited for, retried over the highlight windows
// when the speech detector heard nothing; published for the screen.
core::TranscriptSegments AnalysisRun::completeTranscript(const Source& source,
                                                         const AudioMaster& master,
                                                         const ScansAndSpeech& found) {
    stages_.startPhase(RunPhase::transcribing, QString());
    core::TranscriptSegments transcript = found.transcript;
    // Without any windows the retry would pass the same empty list as the first attempt, so it is
    // made only when the scans found some. It uses the run's token because the stage token ended
    // with scanAndTranscribe.
    if (transcript.empty() && !found.scans.ranges.empty()) {
        qCInfo(lcPipeline).noquote()
            << QStringLiteral(
                   "[Transcription] Empty after VAD path — retrying with %1 heuristic window(s)")
                   .arg(found.scans.ranges.size());
        transcript = transcribe(source, master.path, found.scans.ranges, true, token_);
    }
    qCInfo(lcPipeline).noquote() << "[TIMER] Transcription pipeline done";
    // Published even when it is empty, so the screen learns that the transcription is over and the
    // message below can explain the silence.
    observer().transcript(transcript);
    observer().statusMessage(
        transcript.empty()
            ? QStringLiteral("Silent/ASMR content detected — extracting action clips…")
            : QStringLiteral("Transcribed %1 segments").arg(transcript.size()));
    return transcript;
}

// The project's stored summary, else one from the model (stored, only that
// column); none (logged) when there is no transcript, no model or it fails.
std::optional<language::TopicSummary> AnalysisRun::topicSummary(
    const Source& source, const core::TranscriptSegments& transcript, const QString& phase,
    double fraction, const QString& message) {
    // A stored summary wins before the transcript is looked at, so it is returned even for a
    // project without speech, with no progress reported and no model called.
    if (auto stored = language::decodeTopicSummary(source.project.topicSummaryJSON)) return stored;
    if (transcript.empty()) return std::nullopt;
    stages_.report(phase, message, fraction);
    std::optional<language::TopicSummary> summary;
    try {
        if (llm().isAvailable()) summary = llm().summarizeTopic(transcript, token_);
    } catch (const core::CancelledError&) {
        // Cancellation has to pass through ahead of the general handler; caught there, it would be
        // logged as a failed summary and the run would carry on.
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote() << "[TopicSummary] failed:" << e.what();
    }
    if (summary) {
        // Storing has a handler of its own, so a database error costs only the saved copy: this
        // run still gets the summary, and a later one has to ask the model again.
        try {
            // Only the summary column: other fields saved meanwhile stay.
            store().updateProjectTopicSummary(source.project.id, summary->toJsonText());
        } catch (const std::exception& e) {
            qCWarning(lcPipeline).noquote() << "[TopicSummary] could not be stored:" << e.what();
        }
    }
    return summary;
}

// Shared by the full road and Generate More. The service is built anew for each call and is given
// only the run's language model, so the token, the progress callback and the settings must all
// travel in the inputs.
std::vector<ClipResult> AnalysisRun::generateClips(const ClipGenerationInputs& in) {
    return ClipGenerationService(services_.llm).generateClips(in);
}

}  // namespace vantorel::pipeline
