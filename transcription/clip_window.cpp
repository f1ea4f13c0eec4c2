/*
 * Turns a start word into the start and end time of a clip. clipWindowForStartWord sorts a copy of
 * the words, picks the sentence around the start word and, when that is shorter than 12 s or
 * longer than 35 s, hands it to extendShortClipWindow or shrinkLongClipWindow, which look for
 * better edges among the times from pauseBoundaries. Its last steps fit the result to the video
 * and the minimum length. No state is kept between calls; the window travels through the start and
 * end references.
 */
#include "transcription/clip_window.h"

#include "transcription/word_timing_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vantorel::transcription::ClipWindow {

namespace {

constexpr double kHalfLongest = 17.5;
constexpr double kShortestPair = 6.0;
// Makes a pair longer than 35 s lose to each pair that fits: the worst fitting pair, 6 s long,
// costs 19, while one of 36 s costs 1 + 1000 + 11 = 1012.
constexpr double kOverLongCost = 1000.0;
constexpr double kEdgeTolerance = 0.01;
// Lets a start word a few hundredths outside a sentence or pair still count as inside.
// extendShortClipWindow also uses it as the least step to a new boundary, so that the current edge
// is not picked again.
constexpr double kAnchorTolerance = 0.05;

// The last value that passes is the largest, because the list is ascending; the three helpers
// below rely on the same order.
std::optional<double> largestAtMost(const std::vector<double>& sorted, double limit) {
    std::optional<double> found;
    for (const double b : sorted) {
        if (b <= limit) found = b;
    }
    return found;
}

std::optional<double> largestBelow(const std::vector<double>& sorted, double limit) {
    std::optional<double> found;
    for (const double b : sorted) {
        if (b < limit) found = b;
    }
    return found;
}

std::optional<double> smallestAtLeast(const std::vector<double>& sorted, double limit) {
    for (const double b : sorted) {
        if (b >= limit) return b;
    }
    return std::nullopt;
}

std::optional<double> smallestAbove(const std::vector<double>& sorted, double limit) {
    for (const double b : sorted) {
        if (b > limit) return b;
    }
    return std::nullopt;
}

// Cuts a window to at most 35 s (and at least 12 s) around the anchor.
void clampAroundAnchor(double& lo, double& hi, double anchor) {
    lo = std::max(lo, anchor - kHalfLongest);
    hi = std::min(anchor + kHalfLongest, hi);
    if (hi - lo > kLongest) hi = lo + kLongest;
    if (hi - lo < kShortest) hi = lo + kShortest;
}

double pairCost(double lo, double hi) {
    const double length = hi - lo;
    if (length <= kLongest) return std::fabs(length - kPreferred);
    return (length - kLongest) + kOverLongCost + std::fabs(length - kPreferred);
}

std::vector<core::WordTiming> sortedByStart(const std::vector<core::WordTiming>& words) {
    auto sorted = words;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const core::WordTiming& a, const core::WordTiming& b) { return a.start < b.start; });
    return sorted;
}

}  // namespace

std::vector<double> pauseBoundaries(const std::vector<core::WordTiming>& words) {
    if (words.empty()) return {};
    std::vector<double> boundaries{words.front().start};
    for (size_t i = 1; i < words.size(); ++i) {
        // With words at 1–2, 3.2–4 and 4.5–5 the first gap is a pause and adds 2 and 3.2; the
        // second, 0.5 s, adds nothing, so the result is 1, 2, 3.2, 5.
        if (words[i].start - words[i - 1].end >= kPause) {
            boundaries.push_back(words[i - 1].end);
            boundaries.push_back(words[i].start);
        }
    }
    boundaries.push_back(words.back().end);
    // Overlapping word times can put a later value first, and the search helpers need ascending
    // order.
    std::sort(boundaries.begin(), boundaries.end());
    return boundaries;
}

void extendShortClipWindow(double& start, double& end, const std::vector<core::WordTiming>& words,
                           double anchor, double total) {
    const auto boundaries = pauseBoundaries(words);
    // Each edge moves out to the nearest boundary; with none on that side, the boundary nearest
    // the anchor is tried, then the video's own edge.
    double lo = largestAtMost(boundaries, start + kEdgeTolerance)
                    .value_or(largestAtMost(boundaries, anchor).value_or(0.0));
    double hi = smallestAtLeast(boundaries, end - kEdgeTolerance)
                    .value_or(smallestAtLeast(boundaries, anchor).value_or(total));
    // The tolerance or the anchor fallback may have landed inside the given window, which must not
    // get narrower here.
    hi = std::max(hi, end);
    lo = std::min(lo, start);

    // Tries one boundary further back, then one further on, and takes each if the window stays
    // within 35 s: 100–105 with boundaries at 98.5 and 106.5 becomes 98.5–106.5.
    if (hi - lo < kPreferred) {
        if (const auto b = largestBelow(boundaries, lo - kAnchorTolerance);
            b && hi - *b <= kLongest) {
            lo = *b;
        }
    }
    if (hi - lo < kPreferred) {
        if (const auto b = smallestAbove(boundaries, hi + kAnchorTolerance);
            b && *b - lo <= kLongest) {
            hi = *b;
        }
    }
    if (hi - lo < kPreferred) {
        // Pads both sides evenly: 98.5–106.5 lacks 17 s and becomes 90–115. Where 0 or the total
        // cuts one side short, the other takes up the rest; a video under 25 s ends up used whole.
        const double pad = (kPreferred - (hi - lo)) / 2.0;
        hi = std::min(hi + pad, total);
        lo = std::max(lo - pad, 0.0);
        if (hi - lo < kPreferred) {
            hi = std::min(lo + kPreferred, total);
            lo = std::max(hi - kPreferred, 0.0);
        }
    }
    // Speech without pauses can put both edges far away: 0–200 with the anchor at 100 becomes
    // 82.5–117.5.
    if (hi - lo > kLongest) {
        lo = std::max(lo, anchor - kHalfLongest);
        hi = std::min(lo + kLongest, hi);
        if (total < hi) {
            hi = total;
            lo = std::max(total - kLongest, 0.0);
        }
    }
    start = lo;
    end = hi;
}

void shrinkLongClipWindow(double& start, double& end, const std::vector<core::WordTiming>& words,
                          double anchor) {
    std::vector<double> boundaries;
    for (const double b : pauseBoundaries(words)) {
        if (b >= start - kEdgeTolerance && b <= end + kEdgeTolerance) boundaries.push_back(b);
    }
    if (boundaries.empty()) {
        double lo = start;
        double hi = end;
        clampAroundAnchor(lo, hi, anchor);
        start = lo;
        end = hi;
        return;
    }

    std::optional<std::pair<double, double>> best;
    double bestCost = std::numeric_limits<double>::max();
    auto consider = [&](double lo, double hi) {
        // A pair must hold the anchor and last at least 6 s; on equal cost the pair found first
        // stays.
        const bool valid = lo < hi && lo - kAnchorTolerance <= anchor &&
                           anchor <= hi + kAnchorTolerance && hi - lo >= kShortestPair;
        if (!valid) return;
        const double cost = pairCost(lo, hi);
        if (cost < bestCost) {
            bestCost = cost;
            best = std::make_pair(lo, hi);
        }
    };
    if (boundaries.size() >= 2) {
        for (size_t i = 0; i < boundaries.size(); ++i) {
            for (size_t j = i + 1; j < boundaries.size(); ++j)
                consider(boundaries[i], boundaries[j]);
        }
    }
    for (const double b : boundaries) {
        consider(start, b);
        consider(b, end);
    }
    if (best && best->second - best->first <= kLongest) {
        start = best->first;
        end = best->second;
        return;
    }

    // No pair of 35 s or less was found, so the best long pair, or else the old window, is cut
    // around the anchor and kept inside the old edges: 100–160 with the anchor at 130 gives
    // 112.5–147.5.
    double lo = best ? best->first : start;
    double hi = best ? best->second : end;
    clampAroundAnchor(lo, hi, anchor);
    double s = std::max(start, lo);
    double e = std::min(hi, end);
    if (e - s > kLongest) clampAroundAnchor(s, e, anchor);
    start = s;
    end = e;
}

Range clipWindowForStartWord(const core::WordTiming& word,
                             const std::vector<core::WordTiming>& words, double duration,
                             double minimumLength) {
    // Even a duration of 0 leaves room for a clip of the minimum length.
    const double total = std::max(duration, minimumLength);
    const double minimum = minimumLength;
    double s = 0.0;
    double e = 0.0;
    if (words.empty()) {
        s = std::max(word.start, 0.0);
        e = std::max(word.end, s + minimum);
    } else {
        const auto sorted = sortedByStart(words);
        const auto sentences = WordTimingHelpers::splitIntoSentences(sorted);
        std::optional<SentenceSpan> chosen;
        // Searched from the back, so the later sentence wins where two of them meet at the word's
        // start.
        for (auto it = sentences.rbegin(); it != sentences.rend(); ++it) {
            if (it->startTime - kAnchorTolerance <= word.start &&
                word.start <= it->endTime + kAnchorTolerance) {
                chosen = *it;
                break;
            }
        }
        if (!chosen) {
            for (const auto& sentence : sentences) {
                if (sentence.startTime < word.end && word.start < sentence.endTime) {
                    chosen = sentence;
                    break;
                }
            }
        }
        s = chosen ? chosen->startTime : word.start;
        e = chosen ? chosen->endTime : word.end;
        if (e - s < kShortest) {
            extendShortClipWindow(s, e, sorted, word.start, total);
        } else if (e - s > kLongest) {
            shrinkLongClipWindow(s, e, sorted, word.start);
        }
        s = std::max(s, 0.0);
    }

    e = std::min(e, total);
    if (e - s > kLongest) {
        const double centreStart = (s + e) / 2.0 - kHalfLongest;
        e = centreStart < 0 ? std::min(kLongest, total) : std::min(centreStart + kLongest, total);
        s = std::max(e - kLongest, 0.0);
    }
    const double length = e - s;
    // A word past the end also lands here: at 105 in a video of 100 s the length is negative, and
    // a minimum of 1 s gives 99–100.
    if (length < minimum) {
        e = std::min(s + minimum, total);
        if (e - s < minimum) s = std::max(e - minimum, 0.0);
    } else if (length < kShortest && total >= kShortest) {
        const double pad = (kShortest - length) / 2.0;
        s = std::max(s - pad, 0.0);
        e = std::min(e + pad, total);
        if (e - s < kShortest) {
            e = std::min(s + kShortest, total);
            s = std::max(e - kShortest, 0.0);
        }
    }
    if (e <= s) e = std::min(s + minimum, total);
    return {s, e};
}

}  // namespace vantorel::transcription::ClipWindow
