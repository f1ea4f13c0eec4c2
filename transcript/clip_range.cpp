/*
 * Computes the start and end, in seconds, of a clip around a chosen word. clipWindowForStartWord()
 * sorts the words, takes the sentence holding the chosen one, lengthens it below 12 s or narrows
 * it above 35 s, and then fits the result to the video and the minimum length. Both helpers draw
 * candidate ends from pauseBoundaries(), which needs words sorted by start. The functions keep no
 * state between calls.
 */
#include "transcript/clip_range.h"

#include "transcription/word_timing_helpers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vantorel::transcript::ClipRange {

namespace {

constexpr double kSpanTolerance = 0.05;
constexpr double kEdgeTolerance = 0.01;
// Larger than the score a pair of up to 35 s can get (19 at most, for 6 s), so a longer pair wins
// only when no shorter one fits.
constexpr double kLongPenalty = 1000.0;

}  // namespace

std::vector<double> pauseBoundaries(const std::vector<core::WordTiming>& words) {
    std::vector<double> out;
    if (words.empty()) return out;
    out.push_back(words.front().start);
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].start - words[i - 1].end >= kPause) {
            out.push_back(words[i - 1].end);
            out.push_back(words[i].start);
        }
    }
    out.push_back(words.back().end);
    return out;
}

Range extendShortClipWindow(const std::vector<core::WordTiming>& words, double x, double maximum,
                            Range range) {
    const std::vector<double> b = pauseBoundaries(words);
    const auto lastAtMost = [&b](double limit) -> std::optional<double> {
        std::optional<double> found;
        for (double v : b)
            if (v <= limit) found = v;
        return found;
    };
    const auto firstAtLeast = [&b](double limit) -> std::optional<double> {
        for (double v : b)
            if (v >= limit) return v;
        return std::nullopt;
    };
    auto [s, e] = range;
    // Speech that runs on without a pause has no boundary near the sentence, so these can lie far
    // outside it: words from 0 to 200 with no pause give 0 and 200 for a sentence at 98.2–103. The
    // cut to 35 s further down deals with that.
    const double c = lastAtMost(s + kEdgeTolerance).value_or(lastAtMost(x).value_or(0.0));
    const double d = firstAtLeast(e - kEdgeTolerance).value_or(firstAtLeast(x).value_or(maximum));
    double h = std::min(c, s);
    double g = std::max(d, e);
    if (g - h < kTarget) {
        // With boundaries 44.9, 50, 53.9 and 58 around the sentence 50–53.9, 44.9 is taken first
        // (9 s), then 58 (13.1 s). Padding by 5.95 s a side then gives 38.95–63.95.
        std::optional<double> before;
        for (double v : b)
            if (v < h - kSpanTolerance) before = v;
        if (before && g - *before <= kLongest) h = *before;
        if (g - h < kTarget) {
            for (double v : b) {
                if (v > g + kSpanTolerance) {
                    if (v - h <= kLongest) g = v;
                    break;
                }
            }
        }
    }
    if (g - h < kTarget) {
        const double pad = (kTarget - (g - h)) / 2.0;
        h = std::max(h - pad, 0.0);
        g = std::min(g + pad, maximum);
        // Padding was cut off at 0 or at the end of the video, so the other side takes the rest:
        // 95–100 in a 100 s video pads to 85–100, then becomes 75–100.
        if (g - h < kTarget) {
            g = std::min(h + kTarget, maximum);
            h = std::max(g - kTarget, 0.0);
        }
    }
    if (g - h > kLongest) {
        h = std::max(h, x - kHalfWindow);
        g = std::min(g, h + kLongest);
        if (g > maximum) {
            g = maximum;
            h = std::max(maximum - kLongest, 0.0);
        }
    }
    return {h, g};
}

Range shrinkLongClipWindow(const std::vector<core::WordTiming>& words, double x, Range range) {
    const auto [s, e] = range;
    std::vector<double> inner;
    for (double v : pauseBoundaries(words))
        if (v >= s - kEdgeTolerance && v <= e + kEdgeTolerance) inner.push_back(v);
    const auto window = [x](double a, double b) {
        double a2 = std::max(a, x - kHalfWindow);
        double b2 = std::min(b, x + kHalfWindow);
        if (b2 - a2 > kLongest) b2 = a2 + kLongest;
        if (b2 - a2 < kShortest) b2 = a2 + kShortest;
        return Range{a2, b2};
    };
    if (inner.empty()) return window(s, e);

    std::vector<Range> pairs;
    for (std::size_t i = 0; i < inner.size(); ++i)
        for (std::size_t j = i + 1; j < inner.size(); ++j) pairs.emplace_back(inner[i], inner[j]);
    // The range's own ends are candidates too, since a sentence edge need not lie at a pause.
    for (double v : inner) {
        pairs.emplace_back(s, v);
        pairs.emplace_back(v, e);
    }
    std::optional<Range> best;
    double bestScore = 0.0;
    for (const auto& [a, b] : pairs) {
        const double length = b - a;
        if (!(a < b) || a - kSpanTolerance > x || x > b + kSpanTolerance || length < kShortestPair)
            continue;
        // 25 s scores 0, 22 s scores 3 and 60 s scores 1060 (25 over, the penalty, 35 off the
        // target).
        const double score = length <= kLongest
                                 ? std::abs(length - kTarget)
                                 : (length - kLongest) + kLongPenalty + std::abs(length - kTarget);
        if (!best || score < bestScore) {
            best = Range{a, b};
            bestScore = score;
        }
    }
    if (best && best->second - best->first <= kLongest) return *best;
    // No pair of 35 s or less was found: the best longer one, or else the whole range, is cut to
    // 17.5 s either side of x and kept inside the range.
    const Range chosen = best.value_or(range);
    const auto [a2, b2] = window(chosen.first, chosen.second);
    double s2 = std::max(s, a2);
    double e2 = std::min(b2, e);
    if (e2 - s2 > kLongest) {
        s2 = std::max(s2, x - kHalfWindow);
        const double e3 = std::min(x + kHalfWindow, e2);
        e2 = e3 - s2 > kLongest ? s2 + kLongest : e3;
        if (e2 - s2 < kShortest) e2 = s2 + kShortest;
    }
    return {s2, e2};
}

Range clipWindowForStartWord(const core::WordTiming& seed, std::vector<core::WordTiming> words,
                             double maximum, double minimumLength) {
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    // A video shorter than the minimum length still yields a range of that length, which then ends
    // past the video.
    const double M = std::max(maximum, minimumLength);
    const double x = seed.start;
    double s = 0.0;
    double e = 0.0;
    if (words.empty()) {
        s = std::max(x, 0.0);
        e = std::max(seed.end, s + minimumLength);
    } else {
        const auto spans = transcription::WordTimingHelpers::splitIntoSentences(words);
        const transcription::SentenceSpan* chosen = nullptr;
        // Runs on without a break so that the last match wins: a word that starts a sentence just
        // after another ends, within the tolerance, belongs to the later one.
        for (const auto& span : spans)
            if (span.startTime - kSpanTolerance <= x && x <= span.endTime + kSpanTolerance)
                chosen = &span;
        if (!chosen) {
            for (const auto& span : spans) {
                if (span.startTime < seed.end && x < span.endTime) {
                    chosen = &span;
                    break;
                }
            }
        }
        s = chosen ? chosen->startTime : seed.start;
        e = chosen ? chosen->endTime : seed.end;
        if (e - s < kShortest)
            std::tie(s, e) = extendShortClipWindow(words, x, M, {s, e});
        else if (e - s > kLongest)
            std::tie(s, e) = shrinkLongClipWindow(words, x, {s, e});
    }
    double start = std::max(s, 0.0);
    double end = std::min(e, M);
    if (end - start > kLongest) {
        const double mid = (start + end) / 2.0;
        end = mid - kHalfWindow < 0.0 ? std::min(M, kLongest) : std::min(mid + kHalfWindow, M);
        start = std::max(end - kLongest, 0.0);
    }
    // A start word past the end is pulled back here: with no words, 50 s in a 10 s video and a 1 s
    // minimum give an end of 10, then a start of 9.
    if (end - start < minimumLength) {
        end = std::min(start + minimumLength, M);
        if (end - start < minimumLength) start = std::max(end - minimumLength, 0.0);
    } else if (end - start < kShortest && M >= kShortest) {
        const double pad = (kShortest - (end - start)) / 2.0;
        start = std::max(start - pad, 0.0);
        end = std::min(end + pad, M);
        if (end - start < kShortest) {
            end = std::min(start + kShortest, M);
            start = std::max(end - kShortest, 0.0);
        }
    }
    if (end <= start) end = std::min(start + minimumLength, M);
    return {start, end};
}

}  // namespace vantorel::transcript::ClipRange
