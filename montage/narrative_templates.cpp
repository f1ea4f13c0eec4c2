#include "montage/narrative_templates.h"

#include "analysis/semantic_segmentation.h"
#include "pipeline/run_settings.h"
#include "transcription/word_timing_helpers.h"

#include <algorithm>

namespace vantorel::montage::NarrativeTemplates {

namespace {
namespace seg = analysis::SemanticSegmentation;

constexpr double kChronologicalCluster = 5.0;

// Where [a, b] sits inside [s, e]: its middle, as a fraction of the moment
// when the moment lasts at least a second (else in seconds).
bool atMomentEdge(double a, double b, double s, double e) {
    double p = (a - s) + (b - a) / 2.0;
    if (e - s >= 1.0) p /= (e - s);
    return p < 0.3 || p > 0.7;
}

double motionOf(const core::ScoredMoment& m) {
    return m.rationale.motionScore.value_or(0.0);
}
}  // namespace

TemplateSpec templateSpec(NarrativeTemplate t) {
    using S = SegmentTransitionStyle;
    switch (t) {
        case NarrativeTemplate::resultFirst:
            return {5, 10, 2, true, false, false, S::allHardCuts};
        case NarrativeTemplate::buildToPayoff:
            return {5, 10, 2, true, true, true, S::byMotion};
        case NarrativeTemplate::speedRampProcess:
            return {4, 8, 2, true, true, true, S::allHardCuts};
        case NarrativeTemplate::beatSyncedMontage:
            return {3, 7, 2, true, false, false, S::allHardCuts};
        case NarrativeTemplate::stepShowcase:
            return {6, 12, 3, false, true, true, S::fadeBookends};
    }
    return {};
}

std::vector<ScoredBeat> windowBeats(const core::ScoredMoment& moment, double max) {
    const double s = moment.segment.startTime, e = moment.segment.endTime, v = moment.viralityScore;
    const auto& label = moment.segment.activityLabel;
    const double motion = motionOf(moment);
    if (e - s <= max) return {{s, e, v, label, motion}};
    if (e <= s + 1.0 || max <= 0.0) return {};
    std::vector<ScoredBeat> beats;
    double g = s;
    do {
        const double end = std::min(e, g + max);
        const double score = atMomentEdge(g, end, s, e) ? std::min(v + 0.1, 1.0) : std::min(v, 1.0);
        beats.push_back({g, end, score, label, motion});
        g += max / 2.0;
    } while (g + 1.0 < e);
    return beats;
}

std::vector<ScoredBeat> extractBeats(const std::vector<core::ScoredMoment>& moments,
                                     const std::optional<core::TranscriptSegments>& transcript,
                                     double max) {
    const analysis::SegmentationChoices choices = pipeline::RunSettings::stored().segmentation();
    if (transcript && !transcript->empty() && seg::isSpeechRich(*transcript, choices)) {
        std::vector<core::WordTiming> words;
        for (const auto& s : *transcript)
            words.insert(words.end(), s.wordTimings.begin(), s.wordTimings.end());
        const auto spans = words.size() <= 5
                               ? seg::makeSentenceSpans(*transcript)
                               : transcription::WordTimingHelpers::splitIntoSentences(words);
        if (spans.empty()) return {};
        std::vector<analysis::SpanGroup> groups;
        for (const auto& group : seg::groupSpansByCohesion(spans, choices)) {
            if (group.empty()) continue;
            if (group.back().endTime - group.front().startTime > max) {
                for (auto& part : seg::splitSpansByDuration(group, max)) groups.push_back(part);
            } else {
                groups.push_back(group);
            }
        }
        std::vector<analysis::SemanticSegment> segments;
        for (const auto& group : seg::packGroupsIntoSegments(groups, 2.0))
            segments.push_back(seg::makeSemanticSegment(group, max, 2.0));
        std::stable_sort(segments.begin(), segments.end(),
                         [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
        std::vector<ScoredBeat> beats;
        for (const auto& m : moments) {
            const double ms = m.segment.startTime, me = m.segment.endTime;
            for (const auto& sg : segments) {
                if (!(sg.startTime < me && ms < sg.endTime)) continue;
                const double bonus = atMomentEdge(sg.startTime, sg.endTime, ms, me) ? 0.1 : 0.0;
                beats.push_back({sg.startTime, sg.endTime, std::min(m.viralityScore + bonus, 1.0),
                                 m.segment.activityLabel, motionOf(m)});
            }
        }
        return beats;
    }
    std::vector<ScoredBeat> beats;
    for (const auto& m : moments)
        for (auto& b : windowBeats(m, max)) beats.push_back(b);
    return beats;
}

bool ChronologicalLess::operator()(const std::pair<int, ScoredBeat>& a,
                                   const std::pair<int, ScoredBeat>& b) const {
    if (a.first != b.first) return a.first < b.first;
    if (a.second.viralityScore != b.second.viralityScore)
        return a.second.viralityScore > b.second.viralityScore;
    return a.second.sourceStart < b.second.sourceStart;
}

std::vector<ScoredBeat> chronologicalOrder(std::vector<ScoredBeat> beats) {
    // Clusters: beats in source order, a new cluster wherever a beat starts
    // 5 s or more after the one before it.
    std::vector<size_t> byStart(beats.size());
    for (size_t i = 0; i < beats.size(); ++i) byStart[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) {
        return beats[a].sourceStart < beats[b].sourceStart;
    });
    std::vector<std::pair<int, ScoredBeat>> keyed(beats.size());
    int cluster = -1;
    double previousStart = 0.0;
    for (size_t n = 0; n < byStart.size(); ++n) {
        const ScoredBeat& beat = beats[byStart[n]];
        if (n == 0 || beat.sourceStart - previousStart >= kChronologicalCluster) ++cluster;
        previousStart = beat.sourceStart;
        keyed[byStart[n]] = {cluster, beat};
    }
    std::stable_sort(keyed.begin(), keyed.end(), ChronologicalLess{});
    std::vector<ScoredBeat> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(std::move(k.second));
    return out;
}

std::vector<ScoredBeat> arrangeBeats(std::vector<ScoredBeat> beats, double target,
                                     const TemplateSpec& spec) {
    std::stable_sort(beats.begin(), beats.end(), [](const ScoredBeat& a, const ScoredBeat& b) {
        return a.viralityScore > b.viralityScore;
    });
    for (auto& b : beats) {
        const double d = b.duration();
        if (d >= spec.minBeatDuration && d <= spec.maxBeatDuration) continue;
        const double len = std::max(std::min(d, spec.maxBeatDuration), spec.minBeatDuration);
        const double start = std::max(b.sourceStart, b.sourceStart + d / 2.0 - len / 2.0);
        const double end = std::min(b.sourceEnd, start + len);
        b.sourceStart = start;
        b.sourceEnd = end;
    }
    std::optional<ScoredBeat> hook, payoff;
    if (spec.hookFirst && !beats.empty()) hook = beats.front(), beats.erase(beats.begin());
    if (spec.payoffLast && !beats.empty()) payoff = beats.front(), beats.erase(beats.begin());
    if (spec.chronological) beats = chronologicalOrder(std::move(beats));

    std::vector<ScoredBeat> result;
    double total = 0.0;
    std::optional<QString> lastLabel;
    if (hook) result.push_back(*hook), total = hook->duration(), lastLabel = hook->activityLabel;
    int sameLabel = 0;
    for (const auto& b : beats) {
        const double d = b.duration();
        if (total + d > 1.15 * target) break;
        if (b.activityLabel && lastLabel && *b.activityLabel == *lastLabel) {
            if (++sameLabel >= spec.maxSameLabelRun) continue;
        } else {
            sameLabel = 0;
        }
        const bool overlaps = std::any_of(result.begin(), result.end(), [&](const ScoredBeat& r) {
            return b.sourceStart < r.sourceEnd && b.sourceEnd > r.sourceStart;
        });
        if (overlaps) continue;
        result.push_back(b);
        total += d;
        lastLabel = b.activityLabel;
    }
    if (payoff && total + payoff->duration() <= 1.2 * target) result.push_back(*payoff);
    return result;
}

}  // namespace vantorel::montage::NarrativeTemplates
