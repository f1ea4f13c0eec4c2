// The Generate More road: new clips in the stretches a project's clips leave
// uncovered, through the same topic-summary and clip-generation stages as
// the full road.

#include "pipeline/analysis_run.h"

#include "analysis/content_scan_service.h"
#include "analysis/heuristic_scanner_service.h"
#include "analysis/media_pipes.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "language/clip_titles.h"
#include "language/title_ranking.h"
#include "pipeline/generate_more_rules.h"
#include "pipeline/new_clip_styles.h"
#include "pipeline/pipeline_logging.h"

#include <QUuid>

#include <cmath>

namespace vantorel::pipeline {

namespace {

// The transcript stored for a project; empty when none or unreadable.
core::TranscriptSegments storedTranscript(core::DatabaseService& store, const QUuid& projectId) {
    // A missing or unreadable transcript does not stop the road: the clip inputs then carry no
    // words, and topicSummary can return only a summary that was stored earlier.
    try {
        return store.loadLatestTranscript(projectId).value_or(core::TranscriptSegments{});
    } catch (const std::exception& e) {
        qCInfo(lcPipeline).noquote()
            << "[GenerateMore] No readable transcript: " + core::userMessage(e);
        return {};
    }
}

// The two lists and the duration describe the same measurement of the file and must be replaced
// together, because the window search reads them side by side.
struct HighlightSignals {
    double duration = 0.0;
    std::vector<double> loudness;  // one a second
    std::vector<double> saliency;  // one a second
};

// The source's per-second loudness and saliency: those the project's analysis
// kept in this session when they fit the source, else one picture decode and
// one sound decode (the full road's scan, kept to these two).
HighlightSignals highlightSignals(const QString& path, const QUuid& projectId,
                                  const core::ProgressCallback& progress,
                                  const core::CancellationToken& token) {
    // The lists are found by the project id written without braces; whoever keeps them must spell
    // the key the same way, or the source is decoded again.
    auto [audio, visual] = analysis::HeuristicScannerService::shared().cachedScores(
        projectId.toString(QUuid::WithoutBraces));
    if (!audio.empty() && !visual.empty()) {
        const double duration = analysis::probeMedia(path, token).duration;
        // A started second counts as a whole one: 59.4 s needs 60 entries, and 30 entries kept for
        // a 60 s source do not fit. On a mismatch the code falls through to the full scan.
        if (duration > 0.0 && visual.size() == std::size_t(std::ceil(duration)))
            return {duration, std::move(audio), std::move(visual)};
    }
    auto scan = analysis::ContentScanService::scanAll(
        path, progress, token, analysis::ContentScanService::Scope::highlightSignals);
    return {scan.duration, std::move(scan.loudnessPerSecond),
            std::move(scan.visual.saliencyPerSecond)};
}

// Forgets the run's per-second scan scores however the road ends.
struct ForgetScan {
    QString key;
    // As a destructor it covers early returns and exceptions too, so the scores shared under the
    // key do not pile up from one run to the next.
    ~ForgetScan() { analysis::HeuristicScannerService::shared().forget(key); }
};

}  // namespace

// Finds the gaps between the existing clips, scans for windows in them, generates clips and saves
// those that fit. Failures inside the try block are turned into an outcome, so the caller reads
// the kind and the error instead of catching exceptions.
GenerateMoreOutcome AnalysisRun::generateMore(const std::vector<core::Clip>& existing) {
    using namespace GenerateMoreText;
    GenerateMoreOutcome outcome;
    // Changes only the kind and the error, so flags set earlier, such as reachedSaving and
    // sourceChanged, are still there for the caller.
    const auto failed = [&outcome](const std::exception& e) {
        outcome.kind = GenerateMoreOutcome::Kind::failed;
        outcome.error = core::userMessage(e);
        return outcome;
    };
    // Unlike a failure, a cancellation replaces the whole outcome, so no error or flag from the
    // unfinished work is left in it.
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
        core::SourceVideoHandle handle = core::SourceVideoHandle::openUnchanged(source.project);
        // Stays in scope to the end of the try block, since the scan and the clip generation both
        // read the file by its path.
        core::SourceVideoAccessScope access(handle);
        source.path = handle.path();

        const std::vector<TimeRange> covered = clipRanges(existing);
        const auto gaps = stages_.run(QStringLiteral("Uncovered stretches"), [&] {
            return findUncoveredGaps(covered, source.project.duration);
        });
        // Leaves before anything is decoded or any model is asked when the clips already cover the
        // source.
        if (gaps.empty()) {
            outcome.kind = GenerateMoreOutcome::Kind::noGaps;
            return outcome;
        }
        // Length and cap both come from the gaps and are used for the search, the fallback and the
        // generation alike. With one clip over 0–1 s of a 60 s source, the single gap of 1–60 s
        // gives one window of 45 s.
        const double length = windowLength(gaps);
        const int cap = windowCap(gaps);

        stages_.report(phase, scanning, 0.08);
        const auto windows = stages_.run(QStringLiteral("Visual and audio scans"), [&] {
            // The scan's progress is told as the first half of the step.
            const core::ProgressCallback report = stages_.reporter(
                phase, scanProgress(0.0), scanProgress(1.0), [](double) { return scanning; });
            auto found = highlightSignals(
                source.path, source.project.id,
                [&report](core::Progress p) {
                    // Halving turns a scan fraction of 0.8 into 0.4 before the reporter maps it
                    // onto the step's share. Kept lists bring no reports at all, as nothing is
                    // decoded.
                    p.fraction *= 0.5;
                    report(p);
                },
                token_);
            // Set from inside the step because later steps need the measured length: it is passed
            // on as knownDuration below.
            source.duration = found.duration;
            std::vector<core::ScoredTimeRange> windows;
            if (source.duration > 0.0) {
                // The search has to come before keepScores, which moves both lists away. The
                // number of existing clips feeds the rotation, so the search's starting point can
                // differ once clips have been added.
                windows = analysis::HeuristicScannerService::findHighlightWindows(
                    found.loudness, found.saliency, cap, covered,
                    scanRotation(int(existing.size())), source.duration, length);
                // The scoring step reads the run's lists under its key.
                analysis::HeuristicScannerService::shared().keepScores(
                    forget.key, std::move(found.loudness), std::move(found.saliency));
            }
            // With no usable duration or no window found, the windows are laid out from the gaps
            // alone, so generation still has places to work on.
            return windows.empty() ? fallbackWindows(gaps, cap, length) : windows;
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
        in.settings = runSettings();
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

        // The results are checked against the covered ranges once more, although the generator was
        // given them as exclusions; only what passes here is saved.
        const auto fresh = resultsOutside(results, covered);
        stages_.report(phase, savingStatus(int(fresh.size())), 0.94);
        outcome.reachedSaving = true;
        stages_.run(QStringLiteral("Saving clips"), [&] {
            std::vector<QUuid> saved;
            const NewClipStyles brandStyles = NewClipStyles::fromBrandKit();
            QStringList titles;
            for (const core::Clip& clip : existing) titles << clip.title;
            // Seeded with the existing clips' titles and extended after each new one, so every
            // result is named with the earlier titles known. A title counts as taken even if
            // saving its clip then fails.
            QSet<QString> takenTitles = language::ClipTitles::takenKeys(titles);
            for (const core::ClipResult& result : fresh) {
                if (token_.isCancelled()) break;
                try {
                    core::Clip clip = clipFromResult(result, source.project.id,
                                                     QDateTime::currentDateTime(), takenTitles);
                    takenTitles.insert(language::normalizedTitleKey(clip.title));
                    brandStyles.applyTo(clip);
                    store().saveClip(clip);
                    saved.push_back(clip.id);
                } catch (const std::exception& e) {
                    qCWarning(lcPipeline).noquote()
                        << "[GenerateMore] New clip not saved: " + core::userMessage(e);
                    // One failed save does not stop the others, and the first error is the one
                    // kept. If the second of three clips fails, the outcome is two added with that
                    // error beside it.
                    if (!outcome.error) outcome.error = core::userMessage(e);
                }
            }
            // Stopped while saving: what was saved goes again, so a stopped
            // run leaves the project as it found it.
            if (token_.isCancelled()) {
                for (const QUuid& id : saved) {
                    // Each removal is guarded separately, so one that fails does not keep the
                    // remaining clips from being removed.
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
    } catch (const core::SourceChangedError& e) {
        // Must be set before failed is called, because failed returns a copy of the outcome as it
        // stands at that moment.
        outcome.sourceChanged = true;
        return failed(e);
    } catch (const std::exception& e) {
        // Work interrupted by a cancellation can surface as an ordinary error, so the token
        // decides which of the two is reported.
        if (token_.isCancelled()) return cancelled();
        return failed(e);
    }
    // Saved clips outweigh a noted error: the kind is added as soon as one was stored. With none
    // stored, an error makes it failed, and no error means nothing was found.
    if (outcome.added > 0)
        outcome.kind = GenerateMoreOutcome::Kind::added;
    else
        outcome.kind = outcome.error ? GenerateMoreOutcome::Kind::failed
                                     : GenerateMoreOutcome::Kind::noneFound;
    return outcome;
}

}  // namespace vantorel::pipeline
