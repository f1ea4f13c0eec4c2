/*
 * Scores clip candidates and picks the final selection from them. scoreSegmentOffline builds a
 * clip from a segment alone, while refineScoredSegment pads and rescores one that already has a
 * score; both multiply a weighted base by penalty factors and record their reasons in the
 * rationale. The per-second scores they read are looked up by scanKey, which must be the key they
 * were kept under. applyAdaptiveGate then uses the score, hook energy, completeness and topic
 * relevance stored in each clip, loosening its thresholds when too few pass. Peaks may shift the
 * chosen clips before their ends are snapped to sentences.
 */
#include "pipeline/clip_generation_service.h"

#include "analysis/action_peak_enrichment.h"
#include "analysis/heuristic_scanner_service.h"
#include "core/transcript_quality_filter.h"
#include "language/clip_metadata_generator.h"
#include "language/title_quality_gate.h"
#include "pipeline/pipeline_logging.h"

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline {

using analysis::HeuristicScannerService;
namespace Guard = analysis::ContextCompletenessGuard;

namespace {

// Up to 22% dead air costs nothing; beyond that each point takes a point off. 0.32 gives 0.9, and
// from 0.52 on the factor stays at 0.7.
double pauseFactor(double deadAir) {
    return deadAir > 0.22 ? std::max(1.0 - (deadAir - 0.22), 0.7) : 1.0;
}

double confidenceFactor(double confidence) {
    if (confidence < 0.35) return 0.6;
    if (confidence < 0.55) return 0.85;
    return 1.0;
}

qint64 clampedScore(double raw) {
    // NaN and both infinities give 0, since casting them to an integer would be undefined. Finite
    // values are truncated and not rounded: 72.9 becomes 72.
    if (!std::isfinite(raw)) return 0;
    return std::clamp<qint64>(qint64(std::trunc(raw)), 0, 100);
}

bool isProblemKind(Finding::Kind kind) {
    return kind == Finding::Kind::unresolvedOpening || kind == Finding::Kind::missingPayoff ||
           kind == Finding::Kind::severedQualifier;
}

// Looks in the clip's own field first, then for the named signal in its rationale, and uses the
// fallback when neither has a value.
double topicRelevanceOf(const ClipResult& clip, double fallback) {
    if (clip.topicRelevanceScore) return *clip.topicRelevanceScore;
    if (auto r = core::ClipRationale::fromJSON(clip.rationaleJSON))
        for (const auto& s : r->signalList)
            if (s.name == QLatin1String("Topic Relevance")) return s.score;
    return fallback;
}

}  // namespace

// Share of the window without speech, from sentences in time order. Silence before the first and
// after the last sentence counts at any length, but an inner gap counts only above 0.8 seconds,
// and then in full. For a window of 100 to 120 with sentences at 101–105 and 107–118, that is 1 +
// 2 + 2 = 5 seconds, or 0.25.
double ClipGenerationService::deadAirRatio(const std::vector<SentenceSpan>& sentences, double a,
                                           double b) {
    const double span = b - a;
    // The negated test also catches NaN. No sentences means no pause penalty, as silence cannot be
    // told from missing speech data here.
    if (!(span > 0.0) || sentences.empty()) return 0.0;
    double sum = std::max(sentences.front().startTime - a, 0.0);
    const double tail = b - sentences.back().endTime;
    if (tail >= 0.0) sum += tail;
    for (size_t i = 1; i < sentences.size(); ++i) {
        const double gap = sentences[i].startTime - sentences[i - 1].endTime;
        if (gap > 0.8) sum += gap;
    }
    return std::min(sum / span, 1.0);
}

double ClipGenerationService::transcriptConfidence(const core::TranscriptSegments& transcript,
                                                   double a, double b) {
    double sum = 0.0;
    double total = 0.0;
    for (const auto& s : transcript) {
        if (!(s.endTime > a && s.startTime < b)) continue;
        const double overlap = std::min(b, s.endTime) - std::max(a, s.startTime);
        if (overlap > 0.0) {
            sum += overlap * double(s.confidence);
            total += overlap;
        }
    }
    return total > 0.0 ? sum / total : 1.0;
}

// Full marks from 30 to 90 seconds, falling off on both sides: 15 seconds gives 0.7, 120 about
// 0.83, and 180 or more 0.5. Below 3 seconds the 0 wipes out the whole score, because this is a
// factor in it.
double ClipGenerationService::durationFitness(double length) {
    if (length < 3.0) return 0.0;
    if (length >= 30.0 && length <= 90.0) return 1.0;
    if (length < 30.0) return std::max(1.0 - 0.6 * (30.0 - length) / 30.0, 0.4);
    return std::max(1.0 - 0.5 * (length - 90.0) / 90.0, 0.5);
}

// Turns the measured values into labelled signals. closingEnergy is whatever the caller regards as
// the end's energy: the offline scoring passes the average over the whole clip, the refinement
// that of the last 3 seconds.
std::vector<core::ClipRationale::Signal> ClipGenerationService::buildRationaleSignals(
    const std::vector<Finding>& findings, double completeness, double deadAir, double closingEnergy,
    double hookEnergy, double confidence) {
    std::vector<core::ClipRationale::Signal> out;
    QString integrity;
    if (findings.empty()) {
        integrity =
            QStringLiteral("Stands alone — no missing setup, payoff, or qualifier detected");
    } else {
        integrity =
            QStringLiteral("Boundaries repaired to keep setup, payoff, and qualifiers together");
        // The first problem in the list replaces the general wording; findings of other kinds keep
        // the text about repaired boundaries.
        for (const Finding& f : findings)
            if (isProblemKind(f.kind)) {
                integrity = f.description;
                break;
            }
    }
    out.push_back({QStringLiteral("Context Integrity"), completeness, integrity,
                   QString::fromUcs4(U"\U0001F9F5"), 0.15});
    QString pacing;
    if (deadAir < 0.1)
        pacing = closingEnergy > hookEnergy + 0.15
                     ? QStringLiteral("Tight pacing with energy building toward the payoff")
                     : QStringLiteral("Tight pacing with minimal dead air");
    else if (deadAir < 0.25)
        pacing = QStringLiteral("Natural pacing with brief pauses");
    else
        pacing = QStringLiteral("Contains long pauses — consider trimming in the editor");
    // Falls twice as fast as dead air grows, reaching 0 when half the clip is silent.
    out.push_back({QStringLiteral("Pacing"), std::max(1.0 - 2.0 * deadAir, 0.0), pacing,
                   QString::fromUcs4(U"\u23F1"), 0.1});
    // Added only below 0.85, so a clip with clear speech or no transcript carries no confidence
    // signal.
    if (confidence < 0.85)
        out.push_back(
            {QStringLiteral("Transcript Confidence"), confidence,
             confidence < 0.5
                 ? QStringLiteral(
                       "PocketSphinx was unsure about this speech — captions may need review")
                 : QStringLiteral("Speech mostly recognized cleanly"),
             QString::fromUcs4(U"\U0001F399"), 0.1});
    return out;
}

QString ClipGenerationService::offlineHook(const QString& fullText) {
    const QString text = fullText.trimmed();
    const QString fallback = QStringLiteral("Watch until the end");
    if (text.size() < 9 || core::TranscriptQualityFilter::isHallucinationPhrase(text))
        return fallback;
    // The clip's own words first; the stock line only when it has none.
    return language::ClipMetadataGenerator::ownWordsHook(text).value_or(fallback);
}

ClipResult ClipGenerationService::scoreSegmentOffline(const SemanticSegment& segment,
                                                      const CompletenessEntry& completeness,
                                                      const core::TranscriptSegments& transcript,
                                                      const std::optional<QString>& customPrompt,
                                                      const QString& scanKey) {
    const auto& scanner = HeuristicScannerService::shared();
    const double a = segment.startTime;
    const double b = segment.endTime;
    const double visual = scanner.averageVisualScore(a, b, scanKey);
    const double audio = scanner.averageAudioScore(a, b, scanKey);
    const double hookEnergy = scanner.averageAudioScore(a, std::min(a + 3.0, b), scanKey);
    // A clip ending on a whole sentence gains a fifth, and any other loses a fifth, including one
    // with no sentences.
    const double completion =
        (!segment.sentences.empty() && segment.sentences.back().endsOnCompleteSentence) ? 1.2 : 0.8;
    double keywordBoost = 1.0;
    if (customPrompt && !customPrompt->isEmpty()) {
        const QString lower = customPrompt->toLower();
        int k = 0;
        for (const QString& kw : segment.themeKeywords)
            if (lower.contains(kw)) ++k;
        keywordBoost = 1.0 + 0.15 * k;
    }
    // The weights add up to 1, and the cohesion is mapped from -1..1 onto 0..1 first. With 0.6 for
    // visual, audio and cohesion the base is 0.09 + 0.21 + 0.4 = 0.7; a complete ending and
    // otherwise neutral factors make that a score of 84.
    const double base =
        0.15 * visual + 0.35 * audio + 0.5 * (0.5 * segment.semanticCohesionScore + 0.5);
    const double deadAir = deadAirRatio(segment.sentences, a, b);
    const double confidence = transcriptConfidence(transcript, a, b);
    const double raw = confidenceFactor(confidence) * pauseFactor(deadAir) *
                       completeness.completenessScore * durationFitness(b - a) * 100.0 *
                       completion * base * keywordBoost;
    ClipResult r;
    r.startTime = a;
    r.endTime = b;
    r.score = clampedScore(raw);
    r.hookText = offlineHook(segment.fullText);
    r.title = QStringLiteral("Detected Clip");
    r.reason =
        describeBoundaryRepairs(QStringLiteral("Complete thought with strong semantic coherence"),
                                completeness.findings, hookEnergy, audio, deadAir, confidence);
    r.category = classifyCategory(segment.fullText);
    r.suggestedHashtags = suggestHashtags(r.category, segment.fullText);
    r.transcriptText = segment.fullText;
    core::ClipRationale rationale;
    rationale.signalList =
        buildRationaleSignals(completeness.findings, completeness.completenessScore, deadAir, audio,
                              hookEnergy, confidence);
    rationale.contentType = core::ClipRationale::ContentType::speech;
    r.rationaleJSON = rationale.toJsonText();
    r.hookEnergy = hookEnergy;
    // Holds the completeness score, so higher is better: the gate keeps clips whose value lies
    // above its threshold.
    r.coherencePenalty = completeness.completenessScore;
    return r;
}

// Widens a scored clip by a little air at both ends, measures it again over the new window and
// folds the earlier score into a new one. Texts and other fields not set here are carried over
// from the model's clip.
ClipResult ClipGenerationService::refineScoredSegment(
    const SemanticSegment& segment, const ClipResult& model,
    const std::vector<SentenceSpan>& sentences, const core::TranscriptSegments& transcript,
    const std::vector<core::ScoredMoment>& moments, const std::optional<QString>& customPrompt,
    const std::optional<language::TopicSummary>& summary, const QString& scanKey) {
    const auto& scanner = HeuristicScannerService::shared();
    const double s = model.startTime;
    const double e = model.endTime;
    std::vector<SentenceSpan> local;
    for (const auto& sp : sentences)
        if (sp.endTime > s + 0.01 && sp.startTime < e - 0.01) local.push_back(sp);
    // With no listed sentence inside the clip, the segment's own serve for the dead-air
    // measurement.
    if (local.empty()) local = segment.sentences;
    double previousEnd = 0.0;
    for (auto it = sentences.rbegin(); it != sentences.rend(); ++it)
        if (it->endTime <= s + 0.01) {
            previousEnd = it->endTime;
            break;
        }
    double a = s;
    // Moves the start back by up to 0.35 seconds but stays 0.05 clear of the previous sentence.
    // For a start at 10.0 after a sentence ending at 9.8 the new start is 9.85. When the sentences
    // nearly touch, the gap is negative and the start stays put.
    const double gap = s - previousEnd - 0.05;
    if (gap >= 0.0) a = s - std::min(gap, 0.35);
    a = std::max(a, 0.0);
    double b = e + 0.45;
    for (const auto& sp : sentences)
        if (sp.startTime >= e - 0.01) {
            // The end gets at most 0.45 seconds of air and stops 0.05 short of the next sentence,
            // though never before the original end. With an end at 20.0 and the next sentence at
            // 20.3 it becomes 20.25.
            b = std::min(std::max(e, sp.startTime - 0.05), e + 0.45);
            break;
        }
    const double visual = scanner.averageVisualScore(a, b, scanKey);
    const double audio = scanner.averageAudioScore(a, b, scanKey);
    const double hookEnergy = scanner.averageAudioScore(a, std::min(a + 3.0, b), scanKey);
    const double tail = scanner.averageAudioScore(std::max(a, b - 3.0), b, scanKey);
    const double deadAir = deadAirRatio(local, a, b);
    const double confidence = transcriptConfidence(transcript, a, b);
    // The default equals a moment with a virality of 0.5, so a clip without a moment is treated as
    // average. The first overlapping moment in the list counts, not the strongest.
    double momentBoost = 5.0;
    for (const auto& m : moments)
        if (m.segment.startTime < b && m.segment.endTime > a) {
            momentBoost = 10.0 * m.viralityScore;
            break;
        }
    const double u = topicRelevanceOf(model, 0.5);
    const bool noPrompt = !customPrompt || customPrompt->trimmed().isEmpty();
    // Topic relevance matters only when there is a summary and the user gave no prompt. It can
    // take off 22% at most: a relevance of 0 gives 0.78, 0.5 gives 0.89 and 1 gives 1.0.
    const double w = (noPrompt && summary) ? 0.22 : 0.0;
    const double topicFactor = 1.0 - w + w * u;
    std::vector<SentenceSpan> audited;
    for (const auto& sp : sentences)
        if (sp.endTime > a + 0.01 && sp.startTime < b - 0.01) audited.push_back(sp);
    const auto findings = Guard::audit(audited);
    const double completeness = Guard::completenessScore(findings);
    // With inputs in their usual ranges the bracket reaches 100: 10 for the moment, 75 for the
    // earlier score and 15 for energy. An earlier score of 80 with no moment and all energies at
    // 0.5 gives 5 + 60 + 7.5 = 72.5, stored as 72 when the factors are 1.
    const double raw = topicFactor * confidenceFactor(confidence) * pauseFactor(deadAir) *
                       completeness * durationFitness(b - a) *
                       (momentBoost + 0.75 * double(model.score) +
                        15.0 * (0.1 * visual + 0.4 * audio + 0.5 * tail));
    ClipResult r = model;
    r.startTime = a;
    r.endTime = b;
    r.score = clampedScore(raw);
    r.reason =
        describeBoundaryRepairs(model.reason, findings, hookEnergy, tail, deadAir, confidence);
    if (w > 0.0 && u < 0.45)
        r.reason += QStringLiteral(" Topic relevance to the video thesis is moderate-to-low.");
    core::ClipRationale rationale;
    if (auto decoded = core::ClipRationale::fromJSON(model.rationaleJSON)) rationale = *decoded;
    // Appended behind the signals already decoded. An unreadable rationale starts from an empty
    // one.
    for (auto& sig :
         buildRationaleSignals(findings, completeness, deadAir, tail, hookEnergy, confidence))
        rationale.signalList.push_back(sig);
    r.rationaleJSON = rationale.toJsonText();
    r.titleVariants.clear();
    r.salientX.reset();
    r.salientY.reset();
    // Stored even when it is the fallback of 0.5, which clears the gate's limit of 0.3, so unknown
    // relevance does not exclude the clip.
    r.topicRelevanceScore = u;
    r.hookEnergy = hookEnergy;
    r.coherencePenalty = completeness;
    return r;
}

std::vector<ClipResult> ClipGenerationService::nudgeTowardPeaks(
    const std::vector<ClipResult>& selection, double duration, double targetClipDuration,
    const std::vector<core::ScoredTimeRange>& peakWindows,
    const std::vector<SentenceSpan>& sentences, const RunSettings& settings) {
    // The limit for moved clips is the source's length. If that is unknown, it is the latest end
    // among the selected clips, or the target length for an empty selection.
    double cap = duration;
    if (!(cap > 0.0)) {
        cap = targetClipDuration;
        if (!selection.empty()) {
            cap = selection.front().endTime;
            for (const auto& c : selection) cap = std::max(cap, c.endTime);
        }
    }
    namespace APE = analysis::ActionPeakEnrichment;
    auto nudged = APE::enrichWithActionPeaks(selection, peakWindows, sentences, cap,
                                             APE::nudgeSettings(settings.segmentation()));
    // Compares old and new clips by position, for the log alone; moves of 0.2 seconds or less go
    // unmentioned.
    for (size_t i = 0; i < nudged.size() && i < selection.size(); ++i) {
        const auto& before = selection[i];
        const auto& after = nudged[i];
        if (std::abs(after.startTime - before.startTime) > 0.2 ||
            std::abs(after.endTime - before.endTime) > 0.2)
            qCInfo(lcPipeline).noquote() << QString::asprintf(
                "[FacelessVO] nudge #%d  %.1f–%.1fs → %.1f–%.1fs", int(i + 1), before.startTime,
                before.endTime, after.startTime, after.endTime);
    }
    return nudged;
}

// Filters and selects in passes, easing the hook and coherence thresholds by 0.05 until enough
// clips pass or both reach their floors. Each pass starts again from all candidates, so a clip
// taken under strict thresholds can lose its place to a higher-ranked one admitted later.
std::vector<ClipResult> ClipGenerationService::applyAdaptiveGate(
    const std::vector<ClipResult>& candidates, double duration, int maxClips,
    double targetClipDuration, const std::vector<ExcludeRange>& excludeRanges,
    const std::optional<QString>& customPrompt,
    const std::optional<language::TopicSummary>& topicSummary,
    const std::vector<core::ScoredTimeRange>& peakWindows,
    const std::vector<SentenceSpan>& sentences, const std::vector<core::WordTiming>& words,
    const core::ProgressCallback& progress, const RunSettings& settings) {
    const bool noPrompt = !customPrompt || customPrompt->trimmed().isEmpty();
    const bool topicGate = noPrompt && topicSummary.has_value();
    // One clip for every two minutes, but at least 3: a source of 600 seconds asks for 5.
    const int minimumYield = std::max(3, int(std::trunc(duration / 60.0 * 0.5)));
    double hook = 0.40;
    double coherence = 0.80;
    std::vector<ClipResult> selection;
    while (true) {
        std::vector<ClipResult> passing;
        for (const auto& c : candidates) {
            // The hook threshold is inclusive and the coherence one strict. Written as a negation,
            // the latter also drops a NaN.
            if (c.score < 1 || c.hookEnergy < hook || !(c.coherencePenalty > coherence)) continue;
            if (topicGate) {
                std::optional<double> relevance = c.topicRelevanceScore;
                if (!relevance)
                    if (auto r = core::ClipRationale::fromJSON(c.rationaleJSON))
                        for (const auto& s : r->signalList)
                            if (s.name == QLatin1String("Topic Relevance")) {
                                relevance = s.score;
                                break;
                            }
                // Only a known low relevance excludes a clip; one without any value passes.
                if (relevance && *relevance < 0.3) continue;
            }
            passing.push_back(c);
        }
        sortByScore(passing);
        selection.clear();
        // Greedy in sorted order: a clip is taken unless it overlaps one already taken or an
        // excluded range.
        for (const auto& c : passing) {
            if (int(selection.size()) >= maxClips) break;
            const bool hit =
                std::any_of(selection.begin(), selection.end(),
                            [&](const ClipResult& k) {
                                return overlaps(c.startTime, c.endTime, k.startTime, k.endTime);
                            }) ||
                std::any_of(excludeRanges.begin(), excludeRanges.end(), [&](const ExcludeRange& r) {
                    return overlaps(c.startTime, c.endTime, r.first, r.second);
                });
            if (!hit) selection.push_back(c);
        }
        if (int(selection.size()) >= minimumYield || (hook <= 0.20 && coherence <= 0.55)) break;
        // max returns the floor itself once a step would pass below it, so the exit test is
        // certain to be met despite rounding in the subtractions.
        hook = std::max(hook - 0.05, 0.20);
        coherence = std::max(coherence - 0.05, 0.55);
        qCInfo(lcPipeline).noquote()
            << QStringLiteral(
                   "[AdaptiveGate] Yield too low (%1 < %2). Relaxing thresholds to Hook: %3, "
                   "Coherence: %4")
                   .arg(selection.size())
                   .arg(minimumYield)
                   .arg(QString::number(hook, 'f', 2), QString::number(coherence, 'f', 2));
    }
    // From rank order to time order; clips with equal starts keep their rank.
    std::stable_sort(
        selection.begin(), selection.end(),
        [](const ClipResult& x, const ClipResult& y) { return x.startTime < y.startTime; });
    if (!peakWindows.empty())
        selection = nudgeTowardPeaks(selection, duration, targetClipDuration, peakWindows,
                                     sentences, settings);
    // Comes after the nudge so that the snapping works on the final, shifted times.
    auto out = snapToSentenceBoundaries(selection, sentences, words);
    core::reportFraction(progress, 1.0);
    return out;
}

}  // namespace vantorel::pipeline
