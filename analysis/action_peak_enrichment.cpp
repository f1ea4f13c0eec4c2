/*
 * Shifts clip candidates toward nearby action peaks, then settles overlaps between neighbouring
 * clips. enrichWithActionPeaks takes the clips from highest to lowest score and offers each one
 * the peaks whose key no earlier clip has used. nudgeTowardPeak picks one peak, moves or extends
 * the range, tries to land on sentence edges, caps the length and reports whether the change is
 * large enough to keep. A nudged clip gets the new range and an updated rationale and reason.
 * resolveClipOverlaps runs last, because nudges are worked out clip by clip and can push one clip
 * into another.
 */
#include "analysis/action_peak_enrichment.h"

#include "analysis/signal_texts.h"
#include "core/clip_rationale.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vantorel::analysis::ActionPeakEnrichment {

namespace {

using transcription::WordTimingHelpers::containsTimeNear;
using transcription::WordTimingHelpers::findBoundaryPair;
using transcription::WordTimingHelpers::isNearBoundary;

// Floor for a snapped range; it takes effect when the configured minimum clip length is below 3 s.
constexpr double kMinimumSnappedLength = 3.0;
// If both ends move by this many seconds or less, the result counts as no nudge and the peak stays
// free for another clip.
constexpr double kMoveThreshold = 0.2;

std::optional<std::pair<double, double>> snap(const std::vector<SentenceSpan>& spans, double start,
                                              double end, double tolerance) {
    return findBoundaryPair(spans, start, end, tolerance, tolerance);
}

bool onSentenceEdges(const std::vector<SentenceSpan>& spans, double start, double end) {
    return containsTimeNear(spans, start) && isNearBoundary(spans, end);
}

}  // namespace

NudgeSettings nudgeSettings(const SegmentationChoices& choices) {
    NudgeSettings settings;
    settings.maximumClipLength = SemanticSegmentation::settingsMaximumDuration(choices);
    return settings;
}

// A peak with no audio score is judged on its visual score alone, so the missing part does not
// cost it 45 percent. Visual 0.8 and audio 0.4 give 0.44 + 0.18 = 0.62.
double peakStrength(const core::ScoredTimeRange& peak) {
    if (peak.audioScore == 0.0) return peak.visualScore;
    return 0.55 * peak.visualScore + 0.45 * peak.audioScore;
}

// The key is the peak's centre in tenths of a second, cut to an integer. Peaks whose centres share
// a tenth count as one once either has been used.
int peakKey(const core::ScoredTimeRange& peak) {
    return int((peak.startTime + peak.endTime) / 2.0 * 10.0);
}

NudgeResult nudgeTowardPeak(double s, double e, const std::vector<core::ScoredTimeRange>& freePeaks,
                            const std::vector<SentenceSpan>& spans, const NudgeSettings& settings,
                            double duration) {
    NudgeResult none{s, e, false, std::nullopt};
    if (!(s < e) || freePeaks.empty()) return none;
    const double len = e - s;
    // With the default settings a 20 s clip may move by min(0.18 × 20, 4.0) = 3.6 s; the fixed 4 s
    // limit takes over above roughly 22 s.
    const double shiftLimit = std::min(settings.shiftFraction * len, settings.maximumShift);
    const double lead = std::min(shiftLimit, 3.0);

    // Sorting indices strongest first lets the loop below stop at the first peak in reach; the
    // stable sort keeps input order between equal strengths.
    std::vector<std::size_t> order(freePeaks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return peakStrength(freePeaks[a]) > peakStrength(freePeaks[b]);
    });
    std::optional<core::ScoredTimeRange> peak;
    for (std::size_t i : order) {
        const double c = (freePeaks[i].startTime + freePeaks[i].endTime) / 2.0;
        if (s - settings.searchMargin <= c && c <= e + settings.searchMargin) {
            peak = freePeaks[i];
            break;
        }
    }
    if (!peak) return none;
    const double c = (peak->startTime + peak->endTime) / 2.0;

    double newStart = s;
    double newEnd = e;
    const double middle = (s + e) / 2.0;
    // A peak inside the clip but well off its middle moves the whole range. Half the distance is
    // covered, up to the limit: a centre 4 s past the middle of a 20 s clip moves both ends 2 s
    // later.
    if (s <= c && c <= e && std::abs(c - middle) > 0.15 * len) {
        const double offset = c - middle;
        const double move = std::copysign(std::min(std::abs(offset) * 0.5, shiftLimit), offset);
        newStart = std::max(0.0, s + move);
        newEnd = std::min(e + move, duration);
        // Clamping at 0 or at the video's end can shorten the range, so the opposite end makes up
        // the loss. A clip 2–22 moved back by 3.6 s becomes 0–18.4 and is then extended to 0–20.
        if (newEnd - newStart < len - 0.01) {
            if (newStart <= 0.01)
                newEnd = std::min(newStart + len, duration);
            else if (newEnd >= duration - 0.01)
                newStart = std::max(0.0, newEnd - len);
        }
    } else {
        // In this branch only a peak outside the clip has an effect, since an inside one lies
        // within 15 percent of the middle and fails both tests. The near end is pulled out toward
        // the peak plus the lead, so the clip grows instead of moving. A centre at 98 before a 20
        // s clip starting at 100 asks for 100 − 95 = 5 s and gets 3.6 s.
        if (c < s + 0.2 * len) {
            const double shift = std::clamp(s - (c - lead), 0.0, shiftLimit);
            if (shift > 0.15) newStart = std::max(0.0, s - shift);
        }
        if (c > e - 0.2 * len) {
            const double shift = std::clamp(c + lead - e, 0.0, shiftLimit);
            if (shift > 0.15) newEnd = std::min(e + shift, duration);
        }
    }
    if (!(newStart < newEnd)) return none;

    std::optional<std::pair<double, double>> range;
    const double minimum = std::max(kMinimumSnappedLength, settings.minimumClipLength);
    if (!spans.empty()) {
        // The second snap starts from the first one's result, or from the raw range if that found
        // no pair. The wider tolerance is tried only when the second result misses a sentence
        // edge; one that is on the edges but too short falls through to the unsnapped range.
        auto first =
            snap(spans, newStart, newEnd, shiftLimit).value_or(std::make_pair(newStart, newEnd));
        if (auto second = snap(spans, first.first, first.second, shiftLimit)) {
            if (onSentenceEdges(spans, second->first, second->second)) {
                if (second->second - second->first >= minimum) range = second;
            } else if (auto wide = snap(spans, newStart, newEnd, 1.5 * shiftLimit)) {
                if (onSentenceEdges(spans, wide->first, wide->second) &&
                    wide->second - wide->first >= minimum) {
                    range = wide;
                }
            }
        }
    }
    if (!range) {
        if (newEnd - newStart < settings.minimumClipLength) return none;
        range = std::make_pair(newStart, newEnd);
    }

    auto [start, end] = *range;
    // The cap cuts the end farther from the peak. With a maximum of 30 s, a range 90–125 and a
    // centre at 120 become 95–125.
    if (end - start > settings.maximumClipLength) {
        if (end - c < c - start)
            start = std::max(0.0, end - settings.maximumClipLength);
        else
            end = std::min(start + settings.maximumClipLength, duration);
    }
    if (std::abs(start - s) > kMoveThreshold || std::abs(end - e) > kMoveThreshold) {
        return {start, end, true, peak};
    }
    return none;
}

std::vector<core::ClipResult> resolveClipOverlaps(std::vector<core::ClipResult> clips,
                                                  double minimumLength) {
    if (clips.size() < 2) return clips;
    std::stable_sort(clips.begin(), clips.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    for (std::size_t i = 0; i + 1 < clips.size(); ++i) {
        auto& a = clips[i];
        auto& b = clips[i + 1];
        if (!(b.startTime < a.endTime - 0.05)) continue;
        const double mid = (a.endTime + b.startTime) / 2.0;
        // Both clips give up half the overlap if each keeps the minimum length. Otherwise a clip
        // still long enough at the midpoint keeps the whole overlap and the other is trimmed to
        // its edge, which can put a start past its own end; the erase below removes such clips.
        if (mid - a.startTime >= minimumLength && b.endTime - mid >= minimumLength) {
            a.endTime = mid;
            b.startTime = mid;
        } else if (mid - a.startTime >= minimumLength) {
            b.startTime = a.endTime;
        } else if (b.endTime - mid >= minimumLength) {
            a.endTime = b.startTime;
        }
    }
    // A clip that lay wholly inside its neighbour has nothing left of its own.
    clips.erase(std::remove_if(
                    clips.begin(), clips.end(),
                    [](const core::ClipResult& clip) { return !(clip.startTime < clip.endTime); }),
                clips.end());
    return clips;
}

std::vector<core::ClipResult> enrichWithActionPeaks(const std::vector<core::ClipResult>& candidates,
                                                    const std::vector<core::ScoredTimeRange>& peaks,
                                                    const std::vector<SentenceSpan>& spans,
                                                    double duration,
                                                    const NudgeSettings& settings) {
    // With no peaks the input comes back as it is, in its own order and without overlap handling.
    if (candidates.empty() || peaks.empty()) return candidates;
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return candidates[a].score > candidates[b].score;
    });

    std::vector<core::ClipResult> result = candidates;
    QSet<int> used;
    for (std::size_t index : order) {
        std::vector<core::ScoredTimeRange> free;
        for (const auto& peak : peaks) {
            if (!used.contains(peakKey(peak))) free.push_back(peak);
        }
        const auto& candidate = candidates[index];
        const NudgeResult nudge = nudgeTowardPeak(candidate.startTime, candidate.endTime, free,
                                                  spans, settings, duration);
        if (!nudge.nudged || !nudge.peak) continue;
        const auto& peak = *nudge.peak;
        used.insert(peakKey(peak));

        auto rationale = core::ClipRationale::fromJSON(candidate.rationaleJSON);
        // A clip whose rationale cannot be read gets a fresh one from the peak's scores, with
        // signals ordered by weighted contribution: visual 0.4 × 0.25 = 0.10 comes after audio 0.6
        // × 0.2 = 0.12.
        if (!rationale) {
            core::ClipRationale fresh;
            fresh.signalList = {
                core::ClipRationale::Signal{QStringLiteral("Visual Saliency"), peak.visualScore,
                                            SignalTexts::visualSaliency(peak.visualScore),
                                            SignalTexts::eyeEmoji(), 0.25},
                core::ClipRationale::Signal{QStringLiteral("Audio Energy"), peak.audioScore,
                                            SignalTexts::audioEnergy(peak.audioScore),
                                            SignalTexts::speakerEmoji(), 0.2}};
            std::stable_sort(fresh.signalList.begin(), fresh.signalList.end(),
                             [](const auto& a, const auto& b) {
                                 return a.score * a.weight > b.score * b.weight;
                             });
            fresh.contentType = core::ClipRationale::ContentType::faceless;
            rationale = fresh;
        } else if (rationale->contentType == core::ClipRationale::ContentType::speech) {
            rationale->contentType = core::ClipRationale::ContentType::mixed;
        }
        const QString text = QString::asprintf(
            "Nudged %.1f–%.1fs → %.1f–%.1fs toward peak %.1f–%.1fs", candidate.startTime,
            candidate.endTime, nudge.start, nudge.end, peak.startTime, peak.endTime);
        // The new signal goes to the front whatever its weight, with its score held within 0 to 1.
        rationale->signalList.insert(
            rationale->signalList.begin(),
            core::ClipRationale::Signal{QStringLiteral("Action Peak"),
                                        std::clamp(peakStrength(peak), 0.0, 1.0), text,
                                        SignalTexts::directHitEmoji(), 0.12});

        auto& clip = result[index];
        clip.rationaleJSON = rationale->toJsonText();
        // The sentence is added once even if an enriched clip passes through again, while the
        // signal above is inserted each time.
        if (!clip.reason.contains(QStringLiteral("Action peak enrichment"))) {
            clip.reason += QStringLiteral(
                " Action peak enrichment adjusted boundaries toward hands-on activity.");
        }
        clip.startTime = nudge.start;
        clip.endTime = nudge.end;
        // A peak without a salient position leaves the clip's own position in place.
        if (peak.salientX) clip.salientX = peak.salientX;
        if (peak.salientY) clip.salientY = peak.salientY;
    }
    return resolveClipOverlaps(std::move(result), settings.minimumClipLength);
}

}  // namespace vantorel::analysis::ActionPeakEnrichment
