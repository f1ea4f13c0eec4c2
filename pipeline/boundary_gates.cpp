#include "pipeline/clip_generation_service.h"

#include "pipeline/pipeline_logging.h"
#include "transcription/word_timing_helpers.h"

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline {

namespace WTH = transcription::WordTimingHelpers;

namespace {

QString f2(double v) {
    return QString::number(v, 'f', 2);
}

ClipResult landed(const ClipResult& clip, double start, double end) {
    ClipResult out = clip;
    out.startTime = start;
    out.endTime = end;
    out.hookEnergy = 0.0;
    out.coherencePenalty = 1.0;
    return out;
}

// The first onset index nearest to `time` among those in [time - 4, time + 8].
std::optional<size_t> nearestOnset(const std::vector<double>& onsets, double time) {
    std::optional<size_t> best;
    for (size_t i = 0; i < onsets.size(); ++i) {
        const double t = onsets[i];
        if (t < time - 4.0 || t > time + 8.0) continue;
        if (!best || std::abs(t - time) < std::abs(onsets[*best] - time)) best = i;
    }
    return best;
}

// The gate's reaches: the normal search and the retry. An edge may move at
// most `later` seconds later and `earlier` seconds earlier.
struct Reach {
    double later;
    double earlier;
};
constexpr Reach kNormalReach{8.0, 4.0};
constexpr Reach kRetryReach{12.0, 6.0};

// Whether a landing keeps both edges of (s, e) within `reach`. A transcript
// whose "sentence" runs for minutes (no punctuation, no pauses) must not drag a
// clip edge to its far end.
bool withinReach(const std::pair<double, double>& landing, double s, double e, Reach reach) {
    constexpr double eps = WTH::kBoundaryTolerance;
    auto edgeFits = [&](double moved, double original) {
        return moved <= original + reach.later + eps && moved >= original - reach.earlier - eps;
    };
    return edgeFits(landing.first, s) && edgeFits(landing.second, e);
}

}  // namespace

bool ClipGenerationService::overlaps(double aStart, double aEnd, double bStart, double bEnd) {
    return aStart < bEnd && bStart < aEnd;
}

std::vector<SentenceSpan> ClipGenerationService::sentencesFor(
    const core::TranscriptSegments& transcript, const std::vector<core::WordTiming>& words) {
    if (words.size() >= 6) return WTH::splitIntoSentences(words);
    return analysis::SemanticSegmentation::makeSentenceSpans(transcript);
}

std::vector<ClipResult> ClipGenerationService::snapToSentenceBoundaries(
    const std::vector<ClipResult>& clips, const std::vector<SentenceSpan>& sentences,
    const std::vector<core::WordTiming>& words) {
    if (clips.empty()) return clips;
    if (sentences.empty() && words.size() < 6) return clips;
    const std::vector<SentenceSpan> wordSentences =
        words.size() >= 6 ? WTH::splitIntoSentences(words) : std::vector<SentenceSpan>{};
    const std::vector<SentenceSpan>& reference = sentences.empty() ? wordSentences : sentences;
    std::vector<ClipResult> out;
    for (const ClipResult& clip : clips) {
        const double s = clip.startTime;
        const double e = clip.endTime;
        auto discard = [&] {
            qCInfo(lcPipeline).noquote() << QStringLiteral(
                                                "[BoundaryGate] discarded clip %1–%2s — could not "
                                                "land on sentence boundaries")
                                                .arg(f2(s), f2(e));
        };
        if (!(s < e)) {
            discard();
            continue;
        }
        std::pair<double, double> proposal{s, e};
        if (words.size() < 6) {
            if (auto p = WTH::findBoundaryPair(sentences, s, e, 8.0, 4.0)) proposal = *p;
        } else {
            std::optional<std::pair<double, double>> p;
            if (!wordSentences.empty()) p = WTH::findBoundaryPair(wordSentences, s, e, 8.0, 4.0);
            if (p) {
                proposal = *p;
            } else {
                const double l = WTH::snapStartToSentence(words, s, 4.0);
                const double m = WTH::snapEndToSentence(words, e, 8.0);
                if (l + 3.0 < m) proposal = {l, m};
            }
        }
        if (reference.empty()) {
            discard();
            continue;
        }
        auto first = WTH::findBoundaryPair(reference, proposal.first, proposal.second, 8.0, 4.0);
        if (!first) {
            discard();
            continue;
        }
        // A landing never moves an edge further than the reach of the search
        // that found it, measured from the clip's own edges.
        std::pair<double, double> landing;
        if (WTH::containsTimeNear(reference, first->first) &&
            WTH::isNearBoundary(reference, first->second) &&
            withinReach(*first, s, e, kNormalReach)) {
            landing = *first;
        } else {
            auto retry =
                WTH::findBoundaryPair(reference, s, e, kRetryReach.later, kRetryReach.earlier);
            if (!retry || !WTH::containsTimeNear(reference, retry->first) ||
                !WTH::isNearBoundary(reference, retry->second) ||
                !withinReach(*retry, s, e, kRetryReach)) {
                discard();
                continue;
            }
            landing = *retry;
        }
        if (landing.second - landing.first < 3.0) {
            discard();
            continue;
        }
        if (std::abs(landing.first - s) > 0.05 || std::abs(landing.second - e) > 0.05)
            qCInfo(lcPipeline).noquote()
                << QStringLiteral("[BoundaryGate] snapped %1–%2s → %3–%4s")
                       .arg(f2(s), f2(e), f2(landing.first), f2(landing.second));
        out.push_back(landed(clip, landing.first, landing.second));
    }
    return out;
}

double ClipGenerationService::snapMinimumDuration(const RunSettings& settings) {
    const int value = settings.semanticMinDuration;
    if (value <= 10) return 10.0;
    if (value > 30) return 30.0;
    return double(value);
}

std::vector<ClipResult> ClipGenerationService::snapToContentBoundaries(
    const std::vector<ClipResult>& clips, const core::TranscriptSegments& transcript,
    const std::vector<core::WordTiming>& words, const std::optional<AudioFeatures>& features,
    const RunSettings& settings) {
    const std::vector<SentenceSpan> sentences = sentencesFor(transcript, words);
    std::vector<double> onsets;
    if (features)
        for (const auto& o : features->onsetEvents) onsets.push_back(o.time);
    std::vector<ClipResult> out;
    for (const ClipResult& clip : clips) {
        const double start = clip.startTime;
        const double end = clip.endTime;
        if (!(start < end)) continue;
        const double m = snapMinimumDuration(settings);
        auto keep = [&](double a, double b, const char* description) {
            ClipResult r = landed(clip, a, b);
            r.reason = clip.reason + QLatin1Char(' ') + QLatin1String(description);
            out.push_back(r);
        };
        // Grammar stage.
        if (!sentences.empty()) {
            std::pair<double, double> prelim{start, end};
            if (auto p = WTH::findBoundaryPair(sentences, start, end, 8.0, 4.0)) {
                prelim = *p;
            } else if (words.size() >= 6) {
                const double s2 = WTH::snapStartToSentence(words, start, 4.0);
                const double e2 = WTH::snapEndToSentence(words, end, 8.0);
                if (s2 + 3.0 < e2) prelim = {s2, e2};
            }
            if (auto first =
                    WTH::findBoundaryPair(sentences, prelim.first, prelim.second, 8.0, 4.0)) {
                const double len = first->second - first->first;
                if (WTH::containsTimeNear(sentences, first->first) &&
                    WTH::isNearBoundary(sentences, first->second) &&
                    withinReach(*first, start, end, kNormalReach)) {
                    if (len >= 3.0 && len >= m) {
                        keep(first->first, first->second, "Grammar-aware sentence snap.");
                        continue;
                    }
                } else if (auto retry = WTH::findBoundaryPair(sentences, start, end, 12.0, 6.0)) {
                    const double rl = retry->second - retry->first;
                    if (WTH::containsTimeNear(sentences, retry->first) &&
                        WTH::isNearBoundary(sentences, retry->second) && rl >= 3.0 && rl >= m &&
                        withinReach(*retry, start, end, kRetryReach)) {
                        keep(retry->first, retry->second, "Grammar-aware sentence snap.");
                        continue;
                    }
                }
            }
        }
        // Onset stage.
        if (!onsets.empty()) {
            double newStart = start;
            if (auto c = nearestOnset(onsets, start)) {
                size_t ci = *c;
                while (true) {
                    std::optional<size_t> prev;
                    for (size_t i = onsets.size(); i-- > 0;)
                        if (onsets[i] < onsets[ci]) {
                            prev = i;
                            break;
                        }
                    if (!prev || onsets[ci] - onsets[*prev] > 2.0 || start - onsets[*prev] > 4.0)
                        break;
                    ci = *prev;
                }
                newStart = std::max(0.0, onsets[ci] - 0.2);
            }
            double newEnd = end;
            if (auto c = nearestOnset(onsets, end)) {
                size_t ci = *c;
                while (true) {
                    std::optional<size_t> next;
                    for (size_t i = 0; i < onsets.size(); ++i)
                        if (onsets[i] > onsets[ci]) {
                            next = i;
                            break;
                        }
                    if (!next || onsets[*next] - onsets[ci] > 2.0 || onsets[*next] - end > 8.0)
                        break;
                    ci = *next;
                }
                newEnd = onsets[ci] + 0.5;
            }
            if (newEnd - newStart >= m) {
                keep(newStart, newEnd, "ASMR onset-cluster snap.");
                continue;
            }
        }
        if (end - start >= m) keep(start, end, "Fallback raw boundary.");
    }
    return out;
}

std::vector<ClipResult> ClipGenerationService::dropExcluded(
    const std::vector<ClipResult>& clips, const std::vector<ExcludeRange>& ranges) {
    if (ranges.empty()) return clips;
    std::vector<ClipResult> out;
    for (const auto& c : clips) {
        const bool hit = std::any_of(ranges.begin(), ranges.end(), [&](const ExcludeRange& r) {
            return overlaps(c.startTime, c.endTime, r.first, r.second);
        });
        if (!hit) out.push_back(c);
    }
    return out;
}

}  // namespace vantorel::pipeline
