#include "pipeline/processing_view_model.h"

#include "core/database_service.h"
#include "core/notification_center.h"
#include "core/transcript_checks.h"
#include "language/clip_metadata_generator.h"
#include "pipeline/audio_windows.h"
#include "pipeline/pipeline_logging.h"
#include "pipeline/processing_run_context.h"
#include "transcription/core_audio_extraction_service.h"
#include "transcription/core_transcription_service.h"
#include "transcription/project_transcription_preferences.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline {

using Step = ProcessingViewModel::ProcessingStep;

namespace {

// Earlier segments that start before the seam stay; new ones from the seam
// on are added unless they repeat the text of a kept one near the seam.
core::TranscriptSegments mergeAtBoundary(const core::TranscriptSegments& merged,
                                         const core::TranscriptSegments& added, double boundary) {
    core::TranscriptSegments out;
    for (const auto& s : merged)
        if (s.startTime < boundary) out.push_back(s);
    for (const auto& s : added) {
        if (s.startTime < boundary) continue;
        const bool repeat =
            std::any_of(out.begin(), out.end(), [&](const core::TranscriptSegment& k) {
                return std::abs(k.startTime - s.startTime) < 1.0 &&
                       k.text.trimmed().compare(s.text.trimmed(), Qt::CaseInsensitive) == 0;
            });
        if (!repeat) out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return out;
}

core::TranscriptSegments shifted(const core::TranscriptSegments& segments, double offset) {
    core::TranscriptSegments out;
    for (const auto& s : segments) {
        std::vector<core::WordTiming> words;
        for (const auto& w : s.wordTimings)
            words.push_back(
                core::WordTiming::make(w.word, w.start + offset, w.end + offset, w.isWordStart));
        out.push_back(core::TranscriptSegment::make(s.startTime + offset, s.endTime + offset,
                                                    s.text, s.confidence, std::move(words)));
    }
    return out;
}

}  // namespace

void ProcessingViewModel::runLongFormPipeline(
    RunContext& run, const std::vector<SourceSegmentPlanner::Segment>& plan) {
    const int n = std::max<int>(1, int(plan.size()));
    std::vector<LongFormSegmentStatus> statuses;
    for (const auto& s : plan)
        statuses.push_back({s.index, s.start, s.end, LongFormSegmentStatus::Phase::pending, 0});
    auto setPhase = [this](int index, LongFormSegmentStatus::Phase phase, int clips) {
        post([this, index, phase, clips] {
            for (auto& s : longFormSegments_)
                if (s.index == index) {
                    s.phase = phase;
                    if (phase == LongFormSegmentStatus::Phase::completed) s.clipCount = clips;
                }
            emit changed();
        });
    };
    post([this, statuses] {
        longFormSegments_ = statuses;
        partialResultsAvailable_ = false;
        unlockedClipCount_ = 0;
        emit changed();
    });
    report(Step::extractingAudio, QStringLiteral("Long-form: %1 segments (~30 min)…").arg(n), true,
           0.0);
    std::optional<language::TopicSummary> summary =
        language::decodeTopicSummary(run.project.topicSummaryJSON);
    core::TranscriptSegments merged;
    int total = 0;
    auto& service = services_.transcription ? *services_.transcription
                                            : transcription::CoreTranscriptionService::shared();
    const ClipGenerationService generator(services_.llm);
    for (const auto& segment : plan) {
        token_.throwIfCancelled();
        const int j = segment.index;
        const int k = j + 1;
        const double base = double(j) / n;
        const QString tag = QStringLiteral("Segment %1/%2: ").arg(k).arg(n);
        setPhase(j, LongFormSegmentStatus::Phase::running, 0);
        report(Step::extractingAudio, tag + QStringLiteral("extracting audio…"), j == 0, base);
        transcription::CoreAudioExtractionService::AudioExtractionResult audio;
        try {
            audio = transcription::CoreAudioExtractionService::extractSegmentAudio(
                run.sourcePath, segment.start, std::max(segment.end - segment.start, 0.0),
                [this, tag, base, n](double x) {
                    report(Step::extractingAudio, tag + QStringLiteral("extracting audio…"), false,
                           base + 0.15 * x / n);
                },
                token_);
        } catch (const core::CancelledError&) {
            throw;
        } catch (const std::exception& e) {
            setPhase(j, LongFormSegmentStatus::Phase::failed, 0);
            qCWarning(lcPipeline).noquote()
                << QStringLiteral("[LongForm] Segment %1 audio extract failed: %2")
                       .arg(j)
                       .arg(core::userMessage(e));
            throw;
        }
        struct RemoveFile {
            QString path;
            ~RemoveFile() { QFile::remove(path); }
        } removeAudio{audio.audioPath};

        report(Step::transcribing, tag + QStringLiteral("transcribing…"), true, base);
        core::TranscriptSegments segmentTranscript;
        try {
            // The segment is transcribed as one window: window 0 of 1.
            const auto window = AudioWindows::windowTranscriptionProgress(
                0, 1, [this, tag, base, n](transcription::TranscriptionProgressPhase, double f) {
                    report(
                        Step::transcribing,
                        tag + QStringLiteral("transcribing… %1%").arg(int(std::trunc(f * 100.0))),
                        false, std::min(base + (0.15 + 0.55 * f) / n, 1.0));
                });
            const auto job = service.transcribeJob(
                audio.audioPath, options_.language,
                [this, window](const std::optional<QString>& text, double f) {
                    window(f);
                    if (text && !text->isEmpty())
                        post([this, t = *text] {
                            liveTranscriptText_ = t;
                            emit changed();
                        });
                },
                token_);
            transcription::ProjectTranscriptionPreferences::save(job, run.project.id);
            segmentTranscript = shifted(job.segments, segment.start);
        } catch (const core::CancelledError&) {
            throw;
        } catch (const std::exception& e) {
            qCWarning(lcPipeline).noquote()
                << "[LongForm] Segment transcription failed:" << core::userMessage(e);
        }
        merged = mergeAtBoundary(merged, segmentTranscript, 1800.0 * j);
        if (!merged.empty() && core::TranscriptChecks::hasMeaningfulSpeech(merged)) {
            try {
                store().saveTranscriptSegments(run.project.id, merged,
                                               QStringLiteral("long-form-segments"),
                                               core::TranscriptCacheSource::whisperImport);
            } catch (const std::exception& e) {
                qCWarning(lcPipeline).noquote() << "[LongForm] transcript not stored:" << e.what();
            }
        }
        post([this, merged] {
            transcriptSegments_ = merged;
            emit changed();
        });
        report(Step::scoringWithAI, tag + QStringLiteral("scoring clips…"), true, base);
        if (!summary && !merged.empty()) summary = topicSummaryFor(run, merged);

        const int remaining = std::max(options_.maxClips - total, 0);
        const int quota = std::max(int(std::ceil(double(remaining) / std::max(n - j, 1))), 1);
        const double ownStart = 1800.0 * j;
        ClipGenerationInputs in;
        in.videoPath = run.sourcePath;
        for (const auto& s : merged)
            if (s.endTime > ownStart && s.startTime < segment.end) in.transcript.push_back(s);
        for (const auto& s : in.transcript)
            for (const auto& w : s.wordTimings) in.words.push_back(w);
        std::vector<ClipResult> retained;
        if (!in.transcript.empty() && remaining > 0) {
            in.customPrompt = options_.customPrompt;
            in.topicSummary = summary;
            in.maxClips = quota;
            in.targetClipDuration = options_.targetClipDuration;
            in.excludeRanges = options_.excludeRanges;
            // No scan ran on this road: the scores of another video must not
            // be read for this one.
            in.scanKey =
                run.project.id.toString(QUuid::WithoutBraces) + QStringLiteral("-longform");
            in.knownDuration = run.duration;
            in.token = token_;
            in.progress = [this, tag, base, n](double f) {
                report(Step::scoringWithAI,
                       tag + QStringLiteral("ranking… %1%").arg(int(std::trunc(f * 100.0))), false,
                       base + (0.70 + 0.20 * f) / n);
            };
            for (const auto& c : generator.generateClips(in)) {
                const double mid = (c.startTime + c.endTime) / 2.0;
                if (mid >= ownStart && mid < segment.end && int(retained.size()) < remaining)
                    retained.push_back(c);
            }
        }
        if (!retained.empty()) {
            const auto saved = saveClips(retained);
            generateClipThumbnails(saved, {});
            total += int(saved.size());
            postClipMetadataDidUpdate(run.project.id);
        }
        setPhase(j, LongFormSegmentStatus::Phase::completed, int(retained.size()));
        const int t = total;
        const double p = std::min(double(j + 1) / n, 0.97);
        post([this, t, p, k, n, j, project = run.project] {
            unlockedClipCount_ = t;
            if (t > 0 && !partialResultsAvailable_) {
                partialResultsAvailable_ = true;
                core::NotificationCenter::shared().post(core::Notice::projectPartialResultsReady,
                                                        {{QStringLiteral("projectId"), project.id},
                                                         {QStringLiteral("clipCount"), t},
                                                         {QStringLiteral("segmentIndex"), j}},
                                                        QVariant::fromValue(project));
            }
            progress_ = std::max(progress_, p);
            pipelineStatusMessage_ = QStringLiteral("Segment %1/%2 done — %3 clip%4 ready")
                                         .arg(k)
                                         .arg(n)
                                         .arg(t)
                                         .arg(t == 1 ? "" : "s");
            emit changed();
        });
        qCInfo(lcPipeline).noquote()
            << QStringLiteral("[LongForm] Segment %1 complete — clips=%2 total=%3 transcript=%4")
                   .arg(j)
                   .arg(retained.size())
                   .arg(total)
                   .arg(merged.size());
    }
    token_.throwIfCancelled();
    finishCompletedRun(run, total,
                       [this, &run, total] { postClipMetadataDidUpdate(run.project.id); });
    core::NotificationCenter::shared().post(
        core::Notice::longFormProcessingFinished,
        {{QStringLiteral("projectId"), run.project.id}, {QStringLiteral("clipCount"), total}},
        QVariant::fromValue(run.project));
}

}  // namespace vantorel::pipeline
