/*
 * Runs the scans that feed clip scoring and decides whether action peaks should steer it. The
 * picture and sound are scanned either together beside the transcription or by the unified visual
 * scan, and both roads fill the same Scans value, whose optional parts may stay empty.
 * prepareRouting can fill the face sample and sound events ahead of time; routePeaks then reads
 * the transcript's speech density and takes the quiet-content or the narration road. Those roads
 * reuse what the scans found and scan what is absent. Cancellation is passed on throughout, while
 * a failed enrichment falls back to the plain highlight ranges.
 */
#include "pipeline/analysis_run.h"

#include "analysis/asmr_audio_analyzer.h"
#include "analysis/asmr_scoring_service.h"
#include "analysis/audio_event_scanner.h"
#include "analysis/content_scan_service.h"
#include "analysis/faceless_voice_over_profile.h"
#include "analysis/heuristic_scanner_service.h"
#include "analysis/scene_segmentation_service.h"
#include "analysis/unified_visual_scanner_service.h"
#include "analysis/visual_action_scanner.h"
#include "analysis/visual_understanding_service.h"
#include "core/lower_priority.h"
#include "pipeline/child_task.h"
#include "pipeline/pipeline_logging.h"
#include "transcription/windowed_transcription.h"

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <cmath>

namespace vantorel::pipeline {

namespace {

QString profileName(analysis::FacelessProfile p) {
    switch (p) {
        case analysis::FacelessProfile::talkingHead:
            return QStringLiteral("talkingHead");
        case analysis::FacelessProfile::facelessWithVO:
            return QStringLiteral("facelessWithVO");
        case analysis::FacelessProfile::silentOrASMR:
            return QStringLiteral("silentOrASMR");
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when an enumerator lacks a case.
    return {};
}

// Seconds since the timer started, two decimals.
QString seconds(const QElapsedTimer& t) {
    return QString::number(double(t.elapsed()) / 1000.0, 'f', 2);
}

QString errorText(const std::exception& e) {
    return core::userMessage(e);
}

}  // namespace

// One picture decode and one sound decode give every scan: the highlight
// windows' loudness and saliency, the shots, the sound's texture, and the
// action pairs and sound events the peak routing leans on.
analysis::ContentScanService::Result AnalysisRun::scanContent(
    const QString& path, const core::CancellationToken& token) {
    // Has to be a named local: it lives until the scan below has returned, whereas an unnamed
    // temporary would be destroyed at the end of this statement. With 8 threads one core is held,
    // with 2 none.
    const transcription::CoresSetAside besideTheTranscription(
        coresHeldForPictureScan(QThread::idealThreadCount()));
    const auto progress = stages_.reporter(RunPhase::scanningHeuristics, 0.0, 1.0, [](double f) {
        return percentText(QStringLiteral("Finding highlight windows… "), f);
    });
    return core::atLowerPriority(core::kNicenessBesideTheTranscription, [&] {
        return analysis::ContentScanService::scanAll(path, progress, token);
    });
}

// Takes the scan result by value so that its lists can be moved out. The order matters: the
// highlight windows read the loudness and saliency lists before these are moved into the score
// store. The feature prints and sample times are not moved, as they are needed twice more below.
AnalysisRun::Scans AnalysisRun::overlappedScans(const Source& run,
                                                analysis::ContentScanService::Result all,
                                                const core::CancellationToken& stage) {
    // The form without braces is part of the key, so a reader of the kept scores must write the id
    // the same way.
    const QString key = run.project.id.toString(QUuid::WithoutBraces);
    const std::vector<analysis::TimeSpan> excluded(options_.excludeRanges.begin(),
                                                   options_.excludeRanges.end());
    Scans out;
    out.ranges = analysis::HeuristicScannerService::findHighlightWindows(
        all.loudnessPerSecond, all.visual.saliencyPerSecond, options_.maxClips, excluded, 0,
        run.duration, options_.targetClipDuration);
    // The per-second lists are kept under this run's key for clip scoring.
    analysis::HeuristicScannerService::shared().keepScores(key, std::move(all.loudnessPerSecond),
                                                           std::move(all.visual.saliencyPerSecond));
    // The shots' keyframes are looked at again by the moment scoring: the
    // scan's prints of those frames spare it a second decode of the video.
    analysis::VisualUnderstandingService::keepScannedPrints(run.path, all.visual.sampleTimes,
                                                            all.visual.featurePrints);
    // Three segments for each wanted clip: 5 clips allow 15, and a maxClips of 0 or less still
    // allows 3.
    const int most = std::max(options_.maxClips, 1) * 3;
    // A scene scan supplied through the services takes precedence. Otherwise the segments come
    // from the prints already made, with no further decode.
    out.activities = services_.sceneScan ? services_.sceneScan(run.path, run.duration, most, stage)
                                         : analysis::SceneSegmentationService::segmentsFromPrints(
                                               all.visual.featurePrints, all.visual.sampleTimes,
                                               run.duration, most);
    out.features = std::move(all.audioFeatures);
    out.actions = std::move(all.actions);
    out.sounds = std::move(all.soundEvents);
    return out;
}

// Fills just the ranges and activities. Features, actions and sounds stay unset, which tells the
// routing to obtain them itself when it needs them.
AnalysisRun::Scans AnalysisRun::unifiedVisualScan(const Source& run) {
    Scans out;
    // One frame a second needs a length to space the frames over; without one
    // there is nothing to sample (the same as the heuristic scan).
    if (!std::isfinite(run.duration) || run.duration <= 0.0) return out;
    const std::vector<analysis::TimeSpan> excluded(options_.excludeRanges.begin(),
                                                   options_.excludeRanges.end());
    auto [ranges, activities] = analysis::UnifiedVisualScannerService::shared().analyzeVideo(
        run.path, run.duration, options_.maxClips, options_.targetClipDuration, excluded,
        stages_.reporter(
            RunPhase::scanningHeuristics, 0.0, 1.0,
            [](double f) { return percentText(QStringLiteral("Finding highlight windows… "), f); }),
        token_);
    out.ranges = std::move(ranges);
    out.activities = std::move(activities);
    return out;
}

// Treats the features as optional: a failed analysis is logged and gives nullopt, and the callers
// carry on without them.
std::optional<AudioFeatures> AnalysisRun::audioFeaturesFor(const Source& run,
                                                           const core::CancellationToken& token) {
    try {
        return analysis::ASMRAudioAnalyzer::shared().analyzeAudio(run.path, run.duration, token);
    } catch (const core::CancelledError&) {
        // Handled apart from other errors so that a cancelled run stops instead of continuing
        // without features.
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote() << "[ASMR] audio features unavailable: " + errorText(e);
        return std::nullopt;
    }
}

// Does the routing's slow lookups early and leaves the results in scans. An error is stored as
// text instead of thrown, so it cannot end the run from here; the narration road reads that text
// and skips its enrichment, while the quiet road does not consult it. Faces found before a failing
// sound scan are kept.
void AnalysisRun::prepareRouting(const AudioMaster& master, Scans& scans,
                                 const std::function<analysis::FaceSample()>& faceSample,
                                 const core::CancellationToken& token) {
    namespace FVO = analysis::FacelessVoiceOver;
    try {
        scans.faces = faceSample();
        // A talking head needs no sound events unless its speech turns out
        // thin; the routing scans them itself then.
        if (scans.sounds) return;
        // The check on sampled keeps an empty sample from counting as a talking head. With no
        // frames sampled the sound scan goes ahead.
        if (scans.faces->sampled > 0 && scans.faces->hitRate() >= FVO::kTalkingHeadRate) return;
        scans.sounds = analysis::AudioEventScanner::scanASMRPipeline(
            master.path, analysis::asmrTargetSoundIdentifiers(), token);
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        scans.routingError = errorText(e);
    }
}

// Quiet content or a faceless narrator: action peaks to score on.
AnalysisRun::PeakRouting AnalysisRun::routePeaks(const Source& source, const AudioMaster& master,
                                                 const core::TranscriptSegments& transcript,
                                                 const Scans& scans) {
    // The density is compared as a fraction but logged as a truncated percentage, so the log
    // agrees with the choice: 0.249 is logged as 24% and takes the quiet road, while exactly 0.25
    // takes the narration road.
    const double density = speechDensity(transcript, source.duration);
    qCInfo(lcPipeline).noquote() << QStringLiteral(
                                        "[TIMER] Global Speech Density: %1%. Threshold: 25%")
                                        .arg(int(std::trunc(density * 100.0)));
    return density < 0.25 ? quietContentPeaks(source, master, transcript, density, scans)
                          : facelessVoiceOverPeaks(source, master, transcript, scans);
}

// Scores action peaks from sound events and visual actions, and lets them replace the highlight
// ranges when there are any. Errors other than a cancel restore the plain ranges, so scoring still
// has something to work on.
AnalysisRun::PeakRouting AnalysisRun::quietContentPeaks(const Source& run,
                                                        const AudioMaster& master,
                                                        const core::TranscriptSegments& transcript,
                                                        double density, const Scans& scans) {
    // Starts as the result without peaks, which is also what is returned when no peak is found.
    PeakRouting routing{scans.ranges, {}, scans.features};
    if (!transcript.empty())
        qCInfo(lcPipeline).noquote()
            << QStringLiteral(
                   "[ASMR] Routing to ASMR pipeline despite having transcript due to low speech "
                   "density (%1% < 25%)")
                   .arg(int(std::trunc(density * 100.0)));
    qCInfo(lcPipeline).noquote() << "[TIMER] ASMR/Silent Pipeline start";
    QElapsedTimer t;
    t.start();
    // Sound events and visual action are independent: what the scans have not
    // already found is scanned side by side.
    QThreadPool pool;
    // One worker is enough: the sound scan goes to the pool while the visual scan runs on the
    // calling thread.
    pool.setMaxThreadCount(1);
    // Declared after the pool, so it is destroyed before it. It holds a task exactly when
    // scans.sounds is empty, and the choice between the two further down relies on that.
    std::optional<ChildTask<analysis::ASMRAudioScanResult>> sounds;
    if (!scans.sounds)
        sounds.emplace(pool, token_.child(), [&master](const core::CancellationToken& token) {
            return analysis::AudioEventScanner::scanASMRPipeline(
                master.path, analysis::asmrTargetSoundIdentifiers(), token);
        });
    try {
        std::vector<analysis::VisualActionEvent> actions;
        try {
            actions = scans.actions
                          ? *scans.actions
                          : analysis::VisualActionScanner::scanActions(run.path, 1.0, token_);
        } catch (...) {
            // The task holds a reference to master, so it must have finished before this function
            // is left. Cancelling first keeps the wait short, and catching everything covers a
            // cancel as well as a failure.
            if (sounds) {
                sounds->cancel();
                sounds->wait();
            }
            throw;
        }
        // One of the two sources is present by construction, so the dereference cannot meet an
        // empty optional.
        const auto events = sounds ? sounds->take() : *scans.sounds;
        routing.peakWindows = analysis::ASMRScoringService::scoreMoments(
            events.toolEvents, actions, scans.features, events.backdrop, options_.maxClips,
            run.duration, options_.targetClipDuration);
        if (!routing.peakWindows.empty()) {
            qCInfo(lcPipeline).noquote()
                << QStringLiteral("[ASMR] Generated %1 peak action windows")
                       .arg(routing.peakWindows.size());
            // On this road the peaks become the ranges to score. The narration road leaves
            // scoringRanges as they were and hands its peaks over beside them.
            routing.scoringRanges = routing.peakWindows;
        }
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote() << "[ASMR Pipeline Error]: " + errorText(e);
        routing = {scans.ranges, {}, scans.features};
    }
    // Catches a cancel that surfaced as some other error above; without it the fallback would be
    // returned as a normal result.
    token_.throwIfCancelled();
    qCInfo(lcPipeline).noquote() << "[TIMER] ASMR/Silent Pipeline done — " + seconds(t) + "s";
    return routing;
}

// Adds peaks for a narrator who is not seen. The checks run in stages and each may end the search
// early: a stored routing error, the face rate, the sound scan, then the full profile. Leaving
// early returns the highlight ranges with no peaks, so a failure in these lookups costs the
// enrichment and not the run.
AnalysisRun::PeakRouting AnalysisRun::facelessVoiceOverPeaks(
    const Source& run, const AudioMaster& master, const core::TranscriptSegments& transcript,
    const Scans& scans) {
    PeakRouting routing{scans.ranges, {}, scans.features};
    qCInfo(lcPipeline).noquote() << "[TIMER] Faceless-VO profile check start";
    QElapsedTimer t;
    t.start();
    // Captures by reference, so each exit returns the routing as it stands at that moment,
    // including features loaded on the way.
    auto done = [&] {
        qCInfo(lcPipeline).noquote()
            << "[TIMER] Faceless-VO profile check done — " + seconds(t) + "s";
        return routing;
    };
    auto skipped = [&](const std::exception& e) {
        qCInfo(lcPipeline).noquote() << "[FacelessVO] Enrichment skipped: " + errorText(e);
        return done();
    };
    namespace FVO = analysis::FacelessVoiceOver;
    if (!scans.routingError.isEmpty()) {
        qCInfo(lcPipeline).noquote() << "[FacelessVO] Enrichment skipped: " + scans.routingError;
        return done();
    }
    analysis::FaceSample faces;
    try {
        faces = scans.faces ? *scans.faces
                            : FVO::sampleFaceHitRate(run.path, FVO::kDefaultFrames, token_);
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        return skipped(e);
    }
    // The same test as in prepareRouting, which leaves the sound events unset for a talking head.
    // Returning here keeps that case from starting a sound scan after all.
    if (faces.sampled > 0 && faces.hitRate() >= FVO::kTalkingHeadRate) {
        qCInfo(lcPipeline).noquote() << QString::asprintf(
            "[FacelessVO] talkingHead faceHitRate=%.2f — skip enrichment", faces.hitRate());
        return done();
    }
    analysis::ASMRAudioScanResult sounds;
    try {
        sounds = scans.sounds ? *scans.sounds
                              : analysis::AudioEventScanner::scanASMRPipeline(
                                    master.path, analysis::asmrTargetSoundIdentifiers(), token_);
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        return skipped(e);
    }
    if (!routing.features) {
        qCInfo(lcPipeline).noquote()
            << "[ASMR] Lazy loading ASMRAudioAnalyzer for FacelessVO check";
        // Stored in the routing so that the caller receives them even when no peaks follow. They
        // may still be empty if the analysis failed.
        routing.features = audioFeaturesFor(run, token_);
    }
    const auto profile =
        FVO::classifyFacelessProfile(run.path, transcript, runSettings().segmentation(),
                                     sounds.backdrop, routing.features, faces, token_);
    if (profile != analysis::FacelessProfile::facelessWithVO) {
        qCInfo(lcPipeline).noquote()
            << "[FacelessVO] profile=" + profileName(profile) + " — skipping peak enrichment";
        return done();
    }
    observer().statusMessage(QStringLiteral("Faceless narration detected — finding action peaks…"));
    qCInfo(lcPipeline).noquote() << "[TIMER] Faceless-VO peak scan start";
    QElapsedTimer peakClock;
    peakClock.start();
    try {
        const auto actions =
            scans.actions ? *scans.actions
                          : analysis::VisualActionScanner::scanActions(run.path, 1.0, token_);
        // Assigned only once scoring has succeeded, so an error leaves the peak list empty.
        // scoringRanges keep the highlight windows even when peaks are found.
        routing.peakWindows = analysis::ASMRScoringService::scoreMoments(
            sounds.toolEvents, actions, routing.features, sounds.backdrop, options_.maxClips,
            run.duration, options_.targetClipDuration);
        qCInfo(lcPipeline).noquote()
            << QString::asprintf("[FacelessVO] peaks=%d in %.2fs", int(routing.peakWindows.size()),
                                 double(peakClock.elapsed()) / 1000.0);
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        qCInfo(lcPipeline).noquote() << "[FacelessVO] Enrichment skipped: " + errorText(e);
    }
    return done();
}

}  // namespace vantorel::pipeline
