/*
 * Picks up to a given number of non-overlapping clip ranges from visual motion, tool sounds and
 * audio features. All inputs are first laid out as tracks with one value per second, and the
 * backdrop decides how much the audio track counts. If speech is heavy and audio is in use, a
 * first pass places windows around audio peaks in different parts of the video. A sweep over every
 * possible start then fills the remaining places in order of score. Both passes add to the same
 * list, which is finally sorted by time.
 */
#include "analysis/asmr_scoring_service.h"

#include "analysis/heuristic_scanner_service.h"
#include "analysis/quiet_content_windows.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vantorel::analysis {

namespace {

// A track without a positive value is left alone, which avoids dividing by zero.
void divideByLargest(std::vector<double>& values) {
    if (values.empty()) return;
    const double largest = *std::max_element(values.begin(), values.end());
    if (largest > 0.0) {
        for (double& v : values) v /= largest;
    }
}

// Each vector is indexed by whole second and has the same length, the duration rounded up.
struct Tracks {
    std::vector<double> action, audio, combined, salientX, salientY;
};

struct SweepWindow {
    int start = 0;
    double action = 0.0;
    double audio = 0.0;
    double x = 0.5;
    double y = 0.5;
    double score = 0.0;
};

bool overlapsAny(const std::vector<core::ScoredTimeRange>& chosen, double start, double end) {
    return std::any_of(chosen.begin(), chosen.end(), [&](const core::ScoredTimeRange& r) {
        return spansOverlap(start, end, r.startTime, r.endTime);
    });
}

}  // namespace

std::vector<core::ScoredTimeRange> ASMRScoringService::scoreMoments(
    const std::vector<AudioEvent>& toolEvents, const std::vector<VisualActionEvent>& visualEvents,
    const std::optional<ASMRAudioAnalyzer::AudioFeatures>& audioFeatures,
    const std::optional<AudioBackdrop>& backdrop, int maximumClips, double duration,
    double clipLength) {
    // Written as a negation so that a NaN duration is refused too.
    if (!(duration > 0.0)) return {};
    const int n = int(std::ceil(duration));
    if (n < 1) return {};
    const auto size = std::size_t(n);

    // Visual tracks.
    std::vector<double> motion(size, 0.0), sumX(size, 0.0), sumY(size, 0.0);
    std::vector<int> events(size, 0);
    for (const auto& event : visualEvents) {
        const double t = std::trunc(event.time);
        // The range is checked on the double, before the cast, because converting NaN or an
        // out-of-range value to an integer is undefined.
        if (!(t >= 0.0) || t > double(n - 1)) continue;
        const auto s = std::size_t(t);
        // Motion keeps the strongest event of the second, while positions are summed for an
        // average.
        motion[s] = std::max(motion[s], event.motionMagnitude);
        sumX[s] += event.salientX;
        sumY[s] += event.salientY;
        ++events[s];
    }
    Tracks tracks;
    tracks.salientX.assign(size, 0.5);
    tracks.salientY.assign(size, 0.5);
    std::vector<double> offset(size, 0.0);
    for (std::size_t s = 0; s < size; ++s) {
        if (events[s] == 0) continue;
        tracks.salientX[s] = sumX[s] / events[s];
        tracks.salientY[s] = sumY[s] / events[s];
        // Distance from the picture's centre, doubled and capped at 1: a mean position of 0.8, 0.5
        // gives 0.6.
        offset[s] =
            std::min(2.0 * std::hypot(tracks.salientX[s] - 0.5, tracks.salientY[s] - 0.5), 1.0);
    }

    divideByLargest(motion);
    std::vector<double> sorted = motion;
    std::sort(sorted.begin(), sorted.end());
    // The value about nine tenths up the sorted list; ten seconds give index 8. Motion above it is
    // cut to 1, so a single violent second does not flatten the others. A nearly still video, with
    // this value close to 0, skips the step.
    const double p90 = sorted[std::size_t(double(n - 1) * 0.9)];
    if (p90 > 1e-6) {
        for (double& m : motion) m = std::min(m, p90) / p90;
    }

    tracks.action.assign(size, 0.0);
    // Motion at the centre keeps 85 percent and motion at the edge all of it: 0.8 with an offset
    // of 0.6 gives 0.68 + 0.072 = 0.752.
    for (std::size_t s = 0; s < size; ++s)
        tracks.action[s] = motion[s] * 0.85 + motion[s] * offset[s] * 0.15;
    divideByLargest(tracks.action);

    std::vector<double> quiet(size, 0.0);
    if (audioFeatures) {
        // The audio features may have a different number of windows, so only the seconds both have
        // are copied.
        const std::size_t count = std::min(size, audioFeatures->combinedScore.size());
        for (std::size_t s = 0; s < count; ++s) quiet[s] = audioFeatures->combinedScore[s];
    }

    std::vector<double> tools(size, 0.0);
    for (const auto& event : toolEvents) {
        const double from = std::max(event.start, 0.0);
        const double to = std::min(event.end(), duration);
        const long long a = (long long)std::trunc(from);
        const long long b = (long long)std::trunc(to);
        // Both end seconds are included: an event from 2.0 to 3.5 adds its confidence to seconds 2
        // and 3. The bound on n matters when an event ends exactly at a whole-number duration.
        for (long long s = a; s <= b && s < n; ++s) {
            if (s >= 0) tools[std::size_t(s)] += event.confidence;
        }
    }
    divideByLargest(tools);

    tracks.audio.assign(size, 0.0);
    double audioSum = 0.0;
    // Tool sounds only strengthen a second that already has action or quiet sound: quiet 0.4,
    // tools 1 and action 0.8 give 0.4 + 0.12 = 0.52.
    for (std::size_t s = 0; s < size; ++s) {
        tracks.audio[s] =
            std::min(quiet[s] + tools[s] * std::max(tracks.action[s], quiet[s]) * 0.15, 1.0);
        audioSum += tracks.audio[s];
    }

    // A given backdrop overrules the audio analyzer's own verdict, which is used only without one.
    const bool musicBed = backdrop
                              ? backdrop->speechFraction < 0.25 &&
                                    backdrop->musicFraction >= 0.45 && backdrop->windowCount > 0
                              : (audioFeatures && audioFeatures->isLikelyMusicBed);
    const bool speechHeavy = backdrop && backdrop->speechFraction >= 0.4;
    bool audioOff = false;
    double motionWeight = 0.70;
    double audioWeight = 0.30;
    // This case goes first, so a music bed or missing audio features switch the audio off even
    // when speech is heavy.
    if (audioSum < 1e-6 || musicBed || !audioFeatures) {
        audioOff = true;
        motionWeight = 1.0;
        audioWeight = 0.0;
    } else if (speechHeavy) {
        motionWeight = 0.55;
        audioWeight = 0.45;
    }
    tracks.combined.assign(size, 0.0);
    for (std::size_t s = 0; s < size; ++s) {
        tracks.combined[s] = motionWeight * tracks.action[s] + audioWeight * tracks.audio[s];
    }

    const int w = int(std::min(clipLength, double(n)));
    if (!(clipLength >= 1.0) || w < 1) return {};
    const int half = w / 2;
    const int lastStart = n - w;
    // Centres the window on the second and keeps it inside the video. With 60 s and a width of 20,
    // second 5 starts at 0 and second 58 at 40.
    auto clampStart = [&](int second) { return std::clamp(second - half, 0, lastStart); };
    const bool audioPhase = speechHeavy && !audioOff;

    std::vector<int> audioPeaks;
    std::vector<int> candidates;
    if (audioPhase) {
        audioPeaks = pickPeakSeconds(tracks.audio, w);
        candidates = audioPeaks;
    }
    for (int second : pickPeakSeconds(tracks.combined, w)) candidates.push_back(second);
    {
        std::vector<int> unique;
        std::set<int> seen;
        // Drops repeated seconds but keeps the first occurrence, so audio peaks stay ahead of
        // combined ones.
        for (int c : candidates) {
            if (seen.insert(c).second) unique.push_back(c);
        }
        candidates = std::move(unique);
    }

    std::vector<core::ScoredTimeRange> chosen;
    auto stats = [&](int start, bool skipQ, bool preferPeak) {
        return windowStatistics(start, w, tracks.action, tracks.audio, tracks.combined,
                                tracks.salientX, tracks.salientY, skipQ, preferPeak);
    };
    // Uses the exact clip length, not the whole-second width w: a start of 40 with 12.5 s ends at
    // 52.5, or at the duration if that comes first.
    auto endOf = [&](int start) { return std::min(duration, double(start) + clipLength); };

    if (audioPhase) {
        struct SegmentRecord {
            int start;
            double peak;
            WindowStatistics stats;
        };
        std::vector<SegmentRecord> records;
        const int k = std::max(maximumClips, 1);
        const double largestAudio = *std::max_element(tracks.audio.begin(), tracks.audio.end());
        // The bar follows the loudest second but does not fall below 0.25: a maximum of 1 gives
        // 0.35, and a maximum of 0.5 would give 0.175 and is raised.
        const double bar = 0.35 * largestAudio >= 0.25 ? 0.35 * largestAudio : 0.25;
        // Taking one peak from each of k equal parts spreads the clips over the video. For 100 s
        // and 3 parts they are 0–33, 33–66 and 66–100; with more parts than seconds some are empty
        // and skipped.
        for (int j = 0; j < k; ++j) {
            const int from = n * j / k;
            const int to = n * (j + 1) / k;
            if (from >= to) continue;
            int peakSecond = from;
            for (int s = from; s < to; ++s) {
                if (tracks.audio[std::size_t(s)] > tracks.audio[std::size_t(peakSecond)])
                    peakSecond = s;
            }
            const double peak = tracks.audio[std::size_t(peakSecond)];
            if (peak < bar) continue;
            const int start = clampStart(peakSecond);
            records.push_back({start, peak, stats(start, false, true)});
        }
        // Where windows from neighbouring parts overlap, the one with the stronger peak is placed
        // first and wins.
        std::stable_sort(records.begin(), records.end(),
                         [](const auto& a, const auto& b) { return a.peak > b.peak; });
        std::set<int> used;
        for (const auto& record : records) {
            // The start is recorded even if the window is then refused, so the loop over the audio
            // peaks below does not try it again.
            const bool fresh = used.insert(record.start).second;
            if (!fresh || int(chosen.size()) >= maximumClips) continue;
            const double end = endOf(record.start);
            if (overlapsAny(chosen, record.start, end)) continue;
            chosen.push_back({double(record.start), end, record.stats.meanP, record.stats.meanQ,
                              record.stats.meanS, record.stats.meanT});
        }
        for (int second : audioPeaks) {
            const int start = clampStart(second);
            if (!used.insert(start).second) continue;
            const auto s = stats(start, false, true);
            appendWindowIfFree(start, chosen, maximumClips, s.meanP, s.meanQ, s.meanS, s.meanT,
                               clipLength, duration);
        }
    }

    std::vector<SweepWindow> sweep;
    std::set<int> used;
    // Scores each start once. With the audio off, the stored audio value is 0 as well.
    auto consider = [&](int start) {
        if (!used.insert(start).second) return;
        const auto s = stats(start, audioOff, speechHeavy);
        sweep.push_back({start, s.meanP, audioOff ? 0.0 : s.meanQ, s.meanS, s.meanT, s.combined});
    };
    // Peak-centred windows are entered before the full sweep, so the stable sort puts them ahead
    // of other windows with the same score.
    for (int second : candidates) consider(clampStart(second));
    for (int start = 0; start <= lastStart; ++start) consider(start);
    std::stable_sort(sweep.begin(), sweep.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    // Takes the best window that is still free each time; windows from the audio pass are already
    // in the list and block their range.
    for (const auto& window : sweep) {
        if (int(chosen.size()) >= maximumClips) break;
        const double end = endOf(window.start);
        if (overlapsAny(chosen, window.start, end)) continue;
        chosen.push_back(
            {double(window.start), end, window.action, window.audio, window.x, window.y});
    }
    // Windows were chosen by strength, but callers get them in time order.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return chosen;
}

}  // namespace vantorel::analysis
