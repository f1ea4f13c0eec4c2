// The Generate More road: new clips in the stretches a project's clips leave
// uncovered, through the same topic-summary and clip-generation stages as
// the full road.

#include "pipeline/analysis_run.h"

#include "analysis/content_scan_service.h"
#include "analysis/heuristic_scanner_service.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "pipeline/generate_more_rules.h"
#include "pipeline/new_clip_styles.h"
#include "pipeline/pipeline_logging.h"

#include <QUuid>

namespace vantorel::pipeline {

namespace {

// The transcript stored for a project; empty when none or unreadable.
core::TranscriptSegments storedTranscript(core::DatabaseService& store, const QUuid& projectId) {
    try {
        return store.loadLatestTranscript(projectId).value_or(core::TranscriptSegments{});
    } catch (const std::exception& e) {
        qCInfo(lcPipeline).noquote()
            << "[GenerateMore] No readable transcript: " + core::userMessage(e);
        return {};
    }
}

// Forgets the run's per-second scan scores however the road ends.
struct ForgetScan {
    QString key;
    ~ForgetScan() { analysis::HeuristicScannerService::shared().forget(key); }
};

}  // namespace

GenerateMoreOutcome AnalysisRun::generateMore(const std::vector<core::Clip>& existing) {
    using namespace GenerateMoreText;
    GenerateMoreOutcome outcome;
    const auto failed = [&outcome](const std::exception& e) {
        outcome.kind = GenerateMoreOutcome::Kind::failed;
        outcome.error = core::userMessage(e);
        return outcome;
    };
    const auto cancelled = [&outcome] {
        outcome = {GenerateMoreOutcome::Kind::cancelled, 0, std::nullopt};
        return outcome;
    };
    const QString phase = RunPhase::generatingMore;
    // The run scores against its own scan, never another run's.
    const ForgetScan forget{QStringLiteral("generate-more:") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces)};
    try {
        Source source;
        source.project = project_;
        core::SourceVideoHandle handle = core::SourceVideoHandle::open(source.project);
        core::SourceVideoAccessScope access(handle);
        source.path = handle.path();

        const std::vector<TimeRange> covered = clipRanges(existing);
        const auto gaps = stages_.run(QStringLiteral("Uncovered stretches"), [&] {
            return findUncoveredGaps(covered, source.project.duration);
        });
        if (gaps.empty()) {
            outcome.kind = GenerateMoreOutcome::Kind::noGaps;
            return outcome;
        }
        const double length = windowLength(gaps);
        const int cap = windowCap(gaps);

        stages_.report(phase, scanning, 0.08);
        const auto windows = stages_.run(QStringLiteral("Visual and audio scans"), [&] {
            // One picture decode and one sound decode, as the full road's
            // scan, kept to loudness and saliency. Its progress is told as
            // the first half of the scan step, as it always has been.
            const core::ProgressCallback report = stages_.reporter(
                phase, scanProgress(0.0), scanProgress(1.0), [](double) { return scanning; });
            auto scan = analysis::ContentScanService::scanAll(
                source.path,
                [&report](core::Progress p) {
                    p.fraction *= 0.5;
                    report(p);
                },
                token_, analysis::ContentScanService::Scope::highlightSignals);
            source.duration = scan.duration;
            std::vector<core::ScoredTimeRange> found;
            if (source.duration > 0.0) {
                found = analysis::HeuristicScannerService::findHighlightWindows(
                    scan.loudnessPerSecond, scan.visual.saliencyPerSecond, cap, covered,
                    scanRotation(int(existing.size())), source.duration, length);
                // The scoring step reads the run's lists under its key.
                analysis::HeuristicScannerService::shared().keepScores(
                    forget.key, std::move(scan.loudnessPerSecond),
                    std::move(scan.visual.saliencyPerSecond));
            }
            return found.empty() ? fallbackWindows(gaps, cap, length) : found;
        });

        stages_.report(phase, loadingTranscript, 0.48);
        const auto transcript = stages_.run(QStringLiteral("Transcript"), [&] {
            return storedTranscript(store(), source.project.id);
        });

        ClipGenerationInputs in;
        in.videoPath = source.path;
        in.transcript = transcript;
        for (const auto& segment : transcript)
            for (const auto& word : segment.wordTimings) in.words.push_back(word);
        in.highlightWindows = windows;
        in.maxClips = cap;
        in.targetClipDuration = length;
        in.excludeRanges = covered;
        in.scanKey = forget.key;
        in.knownDuration = source.duration;
        in.token = token_;
        in.progress = stages_.reporter(phase, scoringProgress(0.0), scoringProgress(1.0),
                                       [](double) { return scoring; });
        in.topicSummary = stages_.run(QStringLiteral("Topic summary"), [&] {
            return topicSummary(source, transcript, phase, 0.52, summarizing);
        });
        stages_.report(phase, scoring, 0.58);
        const auto results =
            stages_.run(QStringLiteral("Clip generation"), [&] { return generateClips(in); });

        const auto fresh = resultsOutside(results, covered);
        stages_.report(phase, savingStatus(int(fresh.size())), 0.94);
        outcome.reachedSaving = true;
        stages_.run(QStringLiteral("Saving clips"), [&] {
            std::vector<QUuid> saved;
            const NewClipStyles brandStyles = NewClipStyles::fromBrandKit();
            for (const core::ClipResult& result : fresh) {
                if (token_.isCancelled()) break;
                try {
                    core::Clip clip =
                        clipFromResult(result, source.project.id, QDateTime::currentDateTime());
                    brandStyles.applyTo(clip);
                    store().saveClip(clip);
                    saved.push_back(clip.id);
                } catch (const std::exception& e) {
                    qCWarning(lcPipeline).noquote()
                        << "[GenerateMore] New clip not saved: " + core::userMessage(e);
                    if (!outcome.error) outcome.error = core::userMessage(e);
                }
            }
            // Stopped while saving: what was saved goes again, so a stopped
            // run leaves the project as it found it.
            if (token_.isCancelled()) {
                for (const QUuid& id : saved) {
                    try {
                        store().deleteClip(id);
                    } catch (const std::exception& e) {
                        qCWarning(lcPipeline).noquote()
                            << "[GenerateMore] Stopped run's clip not removed:" << e.what();
                    }
                }
                saved.clear();
            }
            outcome.added = int(saved.size());
        });
    } catch (const core::CancelledError&) {
        return cancelled();
    } catch (const std::exception& e) {
        if (token_.isCancelled()) return cancelled();
        return failed(e);
    }
    if (outcome.added > 0)
        outcome.kind = GenerateMoreOutcome::Kind::added;
    else
        outcome.kind = outcome.error ? GenerateMoreOutcome::Kind::failed
                                     : GenerateMoreOutcome::Kind::noneFound;
    return outcome;
}

}  // namespace vantorel::pipeline
