#pragma once

#include "analysis/asmr_audio_analyzer.h"
#include "analysis/context_completeness_guard.h"
#include "analysis/semantic_segmentation.h"
#include "core/cancellation.h"
#include "core/clip_rationale.h"
#include "core/progress.h"
#include "core/scored_moment.h"
#include "core/scored_time_range.h"
#include "core/scoring_types.h"
#include "core/transcript_segment.h"
#include "language/llm_schemas.h"
#include "pipeline/run_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vantorel::language {
class LLMService;
}

namespace vantorel::pipeline {

using analysis::SemanticSegment;
using analysis::SentenceSpan;
using core::ClipResult;
using Finding = analysis::ContextCompletenessGuard::Finding;
using ExcludeRange = std::pair<double, double>;
using AudioFeatures = analysis::ASMRAudioAnalyzer::AudioFeatures;

// The findings and completeness score of one packed segment.
struct CompletenessEntry {
    std::vector<Finding> findings;
    double completenessScore = 1.0;
};
// Keyed by the segment's start time × 100, rounded half away from zero.
using CompletenessTable = std::map<qint64, CompletenessEntry>;
qint64 completenessKey(double startTime);
CompletenessEntry lookupCompleteness(const CompletenessTable& table, double startTime);

// One transcript chunk under a moment.
struct TranscriptChunk {
    double start = 0.0;
    double end = 0.0;
    QString text;
};

// Everything one analysis found, as clip generation takes it.
struct ClipGenerationInputs {
    QString videoPath;
    core::TranscriptSegments transcript;
    std::vector<core::WordTiming> words;  // every word of the transcript, in segment order
    std::vector<core::ScoredMoment> moments;
    std::vector<core::ScoredTimeRange> highlightWindows;
    std::optional<AudioFeatures> audioFeatures;
    std::vector<core::ScoredTimeRange> peakWindows;
    std::optional<QString> customPrompt;
    std::optional<language::TopicSummary> topicSummary;
    int maxClips = 10;
    double targetClipDuration = 45.0;
    std::vector<ExcludeRange> excludeRanges;
    // Key of the per-second scan scores of this run (the project id); the
    // scores of another video are never read for this one.
    QString scanKey;
    // Known source duration (seconds); 0 or less: probed.
    double knownDuration = 0.0;
    // The clip lengths the user chose (the run's settings).
    RunSettings settings;
    core::ProgressCallback progress;
    core::CancellationToken token = core::CancellationToken::none();
};

// Turns what the analysis found into ordered clip candidates. Stateless apart
// from the language model it talks to; safe on any thread.
class ClipGenerationService {
public:
    // `llm` null: the shared language model gateway.
    explicit ClipGenerationService(const language::LLMService* llm = nullptr);
    static ClipGenerationService& shared();

    bool modelAvailable() const;

    // ---- Entry (semantic road for speech-rich content, else heuristic roads).
    // Throws when the source duration cannot be read for the opening clip,
    // core::CancelledError when cancelled.
    std::vector<ClipResult> generateClips(const ClipGenerationInputs& in) const;
    std::vector<ClipResult> semanticPack(const ClipGenerationInputs& in) const;
    std::vector<ClipResult> generateHeuristicClips(const ClipGenerationInputs& in) const;

    // ---- Pack settings and sizes.
    // "semanticMaxDuration" clamped 30 / 31..119 / 120.
    static int semanticMaxSetting(const RunSettings& settings);
    // "semanticMinDuration" for packing: 10..30.
    static double semanticMinSetting(const RunSettings& settings);
    // "semanticMinDuration" for snapping: 10..30.
    static double snapMinimumDuration(const RunSettings& settings);
    static double packMaximum(double duration, int maxClips, double targetClipDuration, int semMax);
    static double loadDuration(const QString& path);  // throws media errors

    // ---- Gates.
    static std::vector<ClipResult> applyAdaptiveGate(
        const std::vector<ClipResult>& candidates, double duration, int maxClips,
        double targetClipDuration, const std::vector<ExcludeRange>& excludeRanges,
        const std::optional<QString>& customPrompt,
        const std::optional<language::TopicSummary>& topicSummary,
        const std::vector<core::ScoredTimeRange>& peakWindows,
        const std::vector<SentenceSpan>& sentences, const std::vector<core::WordTiming>& words,
        const core::ProgressCallback& progress = {}, const RunSettings& settings = {});
    // Moves the gate's selection (in time order) toward the strongest nearby
    // action peaks; `duration` 0 or less: capped at the selection's end.
    static std::vector<ClipResult> nudgeTowardPeaks(
        const std::vector<ClipResult>& selection, double duration, double targetClipDuration,
        const std::vector<core::ScoredTimeRange>& peakWindows,
        const std::vector<SentenceSpan>& sentences, const RunSettings& settings = {});
    static std::vector<ClipResult> snapToSentenceBoundaries(
        const std::vector<ClipResult>& clips, const std::vector<SentenceSpan>& sentences,
        const std::vector<core::WordTiming>& words);
    static std::vector<ClipResult> snapToContentBoundaries(
        const std::vector<ClipResult>& clips, const core::TranscriptSegments& transcript,
        const std::vector<core::WordTiming>& words, const std::optional<AudioFeatures>& features,
        const RunSettings& settings = {});
    // Removes candidates that overlap an excluded range (touching is fine).
    static std::vector<ClipResult> dropExcluded(const std::vector<ClipResult>& clips,
                                                const std::vector<ExcludeRange>& ranges);
    static bool overlaps(double aStart, double aEnd, double bStart, double bEnd);

    // ---- Segment scoring.
    static double deadAirRatio(const std::vector<SentenceSpan>& sentences, double a, double b);
    static double transcriptConfidence(const core::TranscriptSegments& transcript, double a,
                                       double b);
    static double durationFitness(double length);
    static std::vector<core::ClipRationale::Signal> buildRationaleSignals(
        const std::vector<Finding>& findings, double completeness, double deadAir,
        double closingEnergy, double hookEnergy, double confidence);
    static ClipResult scoreSegmentOffline(const SemanticSegment& segment,
                                          const CompletenessEntry& completeness,
                                          const core::TranscriptSegments& transcript,
                                          const std::optional<QString>& customPrompt,
                                          const QString& scanKey = {});
    static ClipResult refineScoredSegment(const SemanticSegment& segment, const ClipResult& model,
                                          const std::vector<SentenceSpan>& sentences,
                                          const core::TranscriptSegments& transcript,
                                          const std::vector<core::ScoredMoment>& moments,
                                          const std::optional<QString>& customPrompt,
                                          const std::optional<language::TopicSummary>& summary,
                                          const QString& scanKey = {});
    static QString offlineHook(const QString& fullText);

    // ---- Reason, category, hashtags.
    static QString describeBoundaryRepairs(const QString& base,
                                           const std::vector<Finding>& findings, double hookEnergy,
                                           double closingEnergy, double deadAir, double confidence);
    static core::ClipCategory classifyCategory(
        const QString& text,
        const std::optional<core::ClipRationale::ContentType>& contentType = std::nullopt);
    static QStringList suggestHashtags(core::ClipCategory category, const QString& text,
                                       const std::optional<QString>& activityLabel = std::nullopt);

    // ---- Heuristic builders.
    // What the transcript says between start and end (its words that overlap
    // the range); empty for noise, gibberish or a stock phrase.
    static QString transcriptText(const core::TranscriptSegments& transcript, double start,
                                  double end);
    // Gives each clip, at its final edges, the text of its own words, and a
    // hook from them where its hook quotes words outside it.
    static void keepOwnWords(std::vector<ClipResult>& clips,
                             const core::TranscriptSegments& transcript);
    static QString describeHeuristicMoment(bool hasSpeech, double visual, double audio);
    static ClipResult makeWindowClip(const core::ScoredTimeRange& window, const QString& text,
                                     int index);
    static std::vector<ClipResult> makeWindowClips(
        const std::vector<core::ScoredTimeRange>& windows,
        const core::TranscriptSegments& transcript, const core::ProgressCallback& progress = {});
    static ClipResult makeMomentClip(const core::ScoredMoment& moment,
                                     const core::TranscriptSegments& transcript);
    static std::vector<ClipResult> makeMomentClips(const std::vector<core::ScoredMoment>& moments,
                                                   const core::TranscriptSegments& transcript);
    static std::vector<ClipResult> openingSegmentFallback(
        double duration, const core::TranscriptSegments& transcript);

    // ---- Moment road.
    static std::vector<TranscriptChunk> transcriptChunks(
        const std::vector<core::ScoredTimeRange>& ranges,
        const core::TranscriptSegments& transcript);
    static ClipResult mergeChunkScore(const ClipResult& result,
                                      const std::vector<core::ScoredMoment>& moments,
                                      const std::vector<ClipResult>& candidates);
    static std::vector<ClipResult> mergeChunkScores(const std::vector<ClipResult>& results,
                                                    const std::vector<core::ScoredMoment>& moments,
                                                    const std::vector<ClipResult>& candidates);

    // Stable sort by score, highest first.
    static void sortByScore(std::vector<ClipResult>& clips);
    static std::vector<SentenceSpan> sentencesFor(const core::TranscriptSegments& transcript,
                                                  const std::vector<core::WordTiming>& words);

private:
    const language::LLMService& llm() const;
    const language::LLMService* llm_;
};

}  // namespace vantorel::pipeline
