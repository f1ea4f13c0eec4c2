#include "pipeline/analysis_run.h"

#include "core/database_service.h"
#include "core/notification_center.h"
#include "core/transcript_checks.h"
#include "language/clip_metadata_generator.h"
#include "pipeline/pipeline_logging.h"
#include "transcription/core_audio_extraction_service.h"
#include "transcription/speech_activity_detector.h"
#include "transcription/windowed_transcription.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline {

// The long-form road: the source in 30-minute segments, each transcribed,
// scored and saved before the next starts, so the first clips arrive early.
void AnalysisRun::longFormRoad(const Source& source,
                               const std::vector<SourceSegmentPlanner::Segment>& plan) {
    using Phase = LongFormSegmentStatus::Phase;
    const int n = std::max<int>(1, int(plan.size()));
    std::vector<LongFormSegmentStatus> statuses;
    for (const auto& s : plan) statuses.push_back({s.index, s.start, s.end, Phase::pending, 0});
    observer().longFormPlanned(statuses);
    stages_.startPhase(RunPhase::extractingAudio,
                       QStringLiteral("Long-form: %1 segments (~30 min)…").arg(n), 0.0);
    std::optional<language::TopicSummary> summary =
        language::decodeTopicSummary(source.project.topicSummaryJSON);
    core::TranscriptSegments merged;
    int total = 0;
    for (const auto& segment : plan) {
        token_.throwIfCancelled();
        const int j = segment.index;
        const int k = j + 1;
        const double base = double(j) / n;
        const QString tag = QStringLiteral("Segment %1/%2: ").arg(k).arg(n);
        observer().longFormSegmentChanged(j, Phase::running, 0);

        const QString audio = stages_.run(QStringLiteral("Segment audio"), [&] {
            return segmentAudio(source, segment, tag, base, n);
        });
        struct RemoveFile {
            QString path;
            ~RemoveFile() { QFile::remove(path); }
        } removeAudio{audio};

        const auto heard = stages_.run(QStringLiteral("Segment transcription"), [&] {
            return segmentTranscript(source, segment, audio, tag, base, n);
        });
        merged = transcription::SpeechActivityDetector::mergeSegmentTranscripts(merged, heard,
                                                                                1800.0 * j);
        storeMergedTranscript(source, merged);
        observer().transcript(merged);

        stages_.startPhase(RunPhase::scoringWithAI, tag + QStringLiteral("scoring clips…"), base);
        if (j == 0) requestLanguageModelCheck();
        if (!summary && !merged.empty())
            summary = topicSummary(source, merged, RunPhase::scoringWithAI, 0.02,
                                   QStringLiteral("Summarizing video topic…"));
        const auto retained = stages_.run(QStringLiteral("Segment clips"), [&] {
            return segmentClips(source, segment, merged, summary, total, tag, base, n);
        });
        if (&segment == &plan.back()) enterCompletion();
        if (!retained.empty()) {
            const auto saved =
                stages_.run(QStringLiteral("Saving clips"), [&] { return saveClips(retained); });
            stages_.run(QStringLiteral("Thumbnails"), [&] { generateClipThumbnails(saved, {}); });
            // Counted as found: a clip that repeats one the project already
            // has is in the project all the same.
            total += int(retained.size());
            postClipMetadataDidUpdate(source.project.id);
        }
        observer().longFormSegmentChanged(j, Phase::completed, int(retained.size()));
        segmentDone(source, j, n, total);
        qCInfo(lcPipeline).noquote()
            << QStringLiteral("[LongForm] Segment %1 complete — clips=%2 total=%3 transcript=%4")
                   .arg(j)
                   .arg(retained.size())
                   .arg(total)
                   .arg(merged.size());
    }
    enterCompletion();
    finishCompletedRun(source, total, [&source] { postClipMetadataDidUpdate(source.project.id); });
    core::NotificationCenter::shared().post(
        core::Notice::longFormProcessingFinished,
        {{QStringLiteral("projectId"), source.project.id}, {QStringLiteral("clipCount"), total}},
        QVariant::fromValue(source.project));
}

QString AnalysisRun::segmentAudio(const Source& source,
                                  const SourceSegmentPlanner::Segment& segment, const QString& tag,
                                  double base, int n) {
    const int j = segment.index;
    stages_.startPhase(RunPhase::extractingAudio, tag + QStringLiteral("extracting audio…"), base);
    try {
        return transcription::CoreAudioExtractionService::extractSegmentAudio(
                   source.path, segment.start, std::max(segment.end - segment.start, 0.0),
                   stages_.reporter(
                       RunPhase::extractingAudio, base, base + 0.15 / n,
                       [tag](double) { return tag + QStringLiteral("extracting audio…"); }),
                   token_)
            .audioPath;
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        observer().longFormSegmentChanged(j, LongFormSegmentStatus::Phase::failed, 0);
        qCWarning(lcPipeline).noquote()
            << QStringLiteral("[LongForm] Segment %1 audio extract failed: %2")
                   .arg(j)
                   .arg(core::userMessage(e));
        throw;
    }
}

// The segment's words on the source's time line: its speech chunks (split
// at pauses) transcribed on every core, as the full road's transcription
// does; the whole segment as one window when no speech is found. None
// (logged) when the recogniser fails.
core::TranscriptSegments AnalysisRun::segmentTranscript(
    const Source& source, const SourceSegmentPlanner::Segment& segment, const QString& audio,
    const QString& tag, double base, int n) {
    stages_.startPhase(RunPhase::transcribing, tag + QStringLiteral("transcribing…"), base);
    const double length = std::max(segment.end - segment.start, 0.0);
    transcription::TranscriptionPassContext context = passContext(source, token_);
    // Windows are cut from the segment's own file, whose time 0 is the
    // segment's start.
    context.project.duration = length;
    transcription::WindowedTranscription pass(context);
    namespace Phase = transcription::TranscriptionProgressPhase;
    const auto heard = pass.transcribeSpeechWindows(
        audio, segment.index, n, segment.start, length,
        [this, tag, base, n](const core::Progress& p) {
            const double c = std::clamp(p.fraction, 0.0, 1.0);
            const double overall = std::min(base + (0.15 + 0.55 * c) / n, 1.0);
            if (p.phase == Phase::extractingAudio)
                stages_.report(RunPhase::extractingAudio, tag + QStringLiteral("preparing speech…"),
                               overall);
            else
                stages_.report(
                    RunPhase::transcribing,
                    tag + QStringLiteral("transcribing… %1%").arg(int(std::trunc(c * 100.0))),
                    overall);
        });
    token_.throwIfCancelled();
    return heard;
}

void AnalysisRun::storeMergedTranscript(const Source& source,
                                        const core::TranscriptSegments& merged) {
    if (merged.empty() || !core::TranscriptChecks::hasMeaningfulSpeech(merged)) return;
    try {
        store().saveTranscriptSegments(source.project.id, merged,
                                       QStringLiteral("long-form-segments"),
                                       core::TranscriptCacheSource::whisperImport);
    } catch (const core::DatabaseError& e) {
        if (e.isDiskFull()) throw;  // a full disk fails the run, with nothing more saved
        qCWarning(lcPipeline).noquote() << "[LongForm] transcript not stored:" << e.what();
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote() << "[LongForm] transcript not stored:" << e.what();
    }
}

// The clips whose middle lies in this segment's own stretch, within its share
// of what is still to find.
std::vector<ClipResult> AnalysisRun::segmentClips(
    const Source& source, const SourceSegmentPlanner::Segment& segment,
    const core::TranscriptSegments& merged, const std::optional<language::TopicSummary>& summary,
    int savedSoFar, const QString& tag, double base, int n) {
    const int j = segment.index;
    const int remaining = std::max(options_.maxClips - savedSoFar, 0);
    const int quota = std::max(int(std::ceil(double(remaining) / std::max(n - j, 1))), 1);
    const double ownStart = 1800.0 * j;
    ClipGenerationInputs in;
    in.videoPath = source.path;
    for (const auto& s : merged)
        if (s.endTime > ownStart && s.startTime < segment.end) in.transcript.push_back(s);
    for (const auto& s : in.transcript)
        for (const auto& w : s.wordTimings) in.words.push_back(w);
    std::vector<ClipResult> retained;
    if (in.transcript.empty() || remaining <= 0) return retained;
    in.customPrompt = options_.customPrompt;
    in.topicSummary = summary;
    in.maxClips = quota;
    in.targetClipDuration = options_.targetClipDuration;
    in.excludeRanges = options_.excludeRanges;
    in.settings = runSettings();
    // No scan ran on this road: the scores of another video must not be read
    // for this one.
    in.scanKey = source.project.id.toString(QUuid::WithoutBraces) + QStringLiteral("-longform");
    in.knownDuration = source.duration;
    in.token = token_;
    in.progress = stages_.reporter(
        RunPhase::scoringWithAI, base + 0.70 / n, base + 0.90 / n, [tag](double f) {
            return tag + QStringLiteral("ranking… %1%").arg(int(std::trunc(f * 100.0)));
        });
    for (const auto& c : generateClips(in)) {
        const double mid = (c.startTime + c.endTime) / 2.0;
        if (mid >= ownStart && mid < segment.end && int(retained.size()) < remaining)
            retained.push_back(c);
    }
    return retained;
}

// Unlocks the clips found so far; the first segment with clips tells the
// grid that partial results are ready. The watcher hears of the unlocked clips
// first: a screen that hands the run over to the project's clip grid on early
// results has built that grid by the time the notice arrives (both reach the
// GUI thread in this order).
void AnalysisRun::segmentDone(const Source& source, int j, int n, int total) {
    observer().clipsUnlocked(total);
    if (total > 0 && !partialResultsPosted_) {
        partialResultsPosted_ = true;
        core::NotificationCenter::shared().post(core::Notice::projectPartialResultsReady,
                                                {{QStringLiteral("projectId"), source.project.id},
                                                 {QStringLiteral("clipCount"), total},
                                                 {QStringLiteral("segmentIndex"), j}},
                                                QVariant::fromValue(source.project));
    }
    observer().overallProgress(std::min(double(j + 1) / n, 0.97));
    observer().statusMessage(QStringLiteral("Segment %1/%2 done — %3 clip%4 ready")
                                 .arg(j + 1)
                                 .arg(n)
                                 .arg(total)
                                 .arg(total == 1 ? "" : "s"));
}

}  // namespace vantorel::pipeline
