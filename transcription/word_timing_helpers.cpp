/*
 * Turns timed words into sentence spans and moves clip starts and ends onto sentence boundaries.
 * There are two routes: the snap functions walk the word list themselves and always return a time,
 * while findBoundaryPair searches finished spans, start first and then end, and may return
 * nothing. endsSentence decides what counts as a sentence end for both the splitting and the
 * snapping. Nothing is kept between calls and no list is sorted here: the loops stop at the first
 * or last match, so they rely on input in time order.
 */
#include "transcription/word_timing_helpers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vantorel::transcription::WordTimingHelpers {

namespace {

// Rounding noise in differences of decimal times ("exactly 1.2 s") must not
// decide a comparison.
constexpr double kTimeSlop = 1e-9;

QString trimSpacesAndTabs(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

// `first` and `last` are both included and must be valid indexes with first <= last. Words that
// are all blank give an empty text, by which the caller knows to drop the span.
SentenceSpan closeSentence(const std::vector<core::WordTiming>& words, size_t first, size_t last,
                           bool complete) {
    QStringList parts;
    for (size_t i = first; i <= last; ++i) parts << trimSpacesAndTabs(words[i].word);
    SentenceSpan span;
    span.text = parts.join(QLatin1Char(' ')).trimmed();
    span.startTime = words[first].start;
    span.endTime = words[last].end;
    span.endsOnCompleteSentence = complete;
    return span;
}

}  // namespace

bool endsSentence(const core::WordTiming& word) {
    const QString text = trimSpacesAndTabs(word.word);
    // back() must not be called on an empty string.
    if (text.isEmpty()) return false;
    const QChar lastChar = text.back();
    return lastChar == QLatin1Char('.') || lastChar == QLatin1Char('?') ||
           lastChar == QLatin1Char('!') || lastChar == QChar(0x2026);
}

std::vector<SentenceSpan> splitIntoSentences(const std::vector<core::WordTiming>& words) {
    std::vector<SentenceSpan> spans;
    size_t first = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const bool isLast = i + 1 == words.size();
        const bool ends = endsSentence(words[i]);
        // Testing isLast first keeps words[i + 1] inside the list. The slop lets a gap that rounds
        // to just under 1.2 s still count as a pause.
        const bool pause =
            !isLast && words[i + 1].start - words[i].end >= kSentencePause - kTimeSlop;
        if (!ends && !pause && !isLast) continue;
        SentenceSpan span = closeSentence(words, first, i, ends || isLast);
        if (!span.text.isEmpty()) spans.push_back(std::move(span));
        // Moves on even when the span was dropped, so its blank words do not lend their start time
        // to the next sentence.
        first = i + 1;
    }
    return spans;
}

double snapStartToSentence(const std::vector<core::WordTiming>& words, double time,
                           double tolerance) {
    const bool anyNear = std::any_of(words.begin(), words.end(), [&](const auto& w) {
        return std::abs(w.start - time) < tolerance;
    });
    if (!anyNear) return time;

    // Walks back from the last word that starts no later than 0.5 s after `time`, looking for a
    // sentence end whose following word starts within the tolerance. In a time-ordered list the
    // word ends only get earlier, so the first one too far back ends the search.
    for (size_t k = words.size(); k-- > 0;) {
        const core::WordTiming& word = words[k];
        if (word.start > time + 0.5) continue;
        if (time - word.end > tolerance) return time;
        if (!endsSentence(word)) continue;
        auto next = std::find_if(words.begin(), words.end(),
                                 [&](const auto& w) { return w.start > word.end; });
        if (next != words.end() && std::abs(next->start - time) <= tolerance) return next->start;
    }
    return time;
}

double snapEndToSentence(const std::vector<core::WordTiming>& words, double time,
                         double tolerance) {
    std::optional<size_t> anchor;
    for (size_t k = words.size(); k-- > 0;) {
        if (words[k].start <= time + 0.5) {
            anchor = k;
            break;
        }
    }
    if (!anchor) return time;
    const core::WordTiming& anchorWord = words[*anchor];
    // The 1.5 s limit is fixed, whatever the tolerance, and holds on both sides of `time`.
    if (endsSentence(anchorWord) && std::abs(anchorWord.end - time) < 1.5) return anchorWord.end;

    // Forward comes before backward, so a clip is extended to finish its sentence rather than cut
    // back to the previous one.
    for (size_t k = *anchor + 1; k < words.size() && words[k].start <= time + tolerance; ++k) {
        if (endsSentence(words[k])) return words[k].end;
    }

    // Covers the anchor and up to 30 words before it. The anchor is looked at again because the
    // 1.5 s limit may have refused it although its end lies within `tolerance`.
    constexpr size_t kBackwardReach = 31;
    for (size_t step = 0; step < kBackwardReach && step <= *anchor; ++step) {
        const core::WordTiming& word = words[*anchor - step];
        if (time - word.end > tolerance) break;
        if (endsSentence(word)) return word.end;
    }
    return std::max(time, anchorWord.end);
}

namespace {

std::optional<double> pairStart(const std::vector<SentenceSpan>& spans, double a, double later,
                                double earlier) {
    constexpr double eps = kBoundaryTolerance;
    const SentenceSpan* containing = nullptr;
    // Searching from the back lets the later span win where two meet: with spans 0 to 4 and 4.05
    // to 9 and a = 4.0, both match within 0.08 s, and the start becomes 4.05 instead of taking in
    // the whole earlier sentence.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        if (it->startTime <= a + eps && it->endTime > a - eps) {
            containing = &*it;
            break;
        }
    }
    if (containing) {
        if (std::abs(containing->startTime - a) <= earlier + eps) return containing->startTime;
        auto next = std::find_if(spans.begin(), spans.end(),
                                 [&](const auto& s) { return s.startTime >= a - eps; });
        if (next != spans.end() && std::abs(next->startTime - a) <= later + eps)
            return next->startTime;
        return containing->startTime;
    }
    const double reach = std::max(later, earlier) + eps;
    std::optional<double> best;
    double bestDistance = 0.0;
    for (const auto& span : spans) {
        const double distance = std::abs(span.startTime - a);
        if (distance > reach) continue;
        // The strict comparison keeps the earlier span when two starts are equally near.
        if (!best || distance < bestDistance) {
            best = span.startTime;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<double> pairEnd(const std::vector<SentenceSpan>& spans, double start, double b,
                              double later, double earlier) {
    constexpr double eps = kBoundaryTolerance;
    std::vector<const SentenceSpan*> candidates;
    for (const auto& span : spans)
        if (span.endsOnCompleteSentence) candidates.push_back(&span);
    // Spans closed only by a pause become candidates when there is no complete sentence at all.
    if (candidates.empty())
        for (const auto& span : spans) candidates.push_back(&span);
    // Counted from the start already moved to a boundary, so a returned pair is always longer than
    // 3 s.
    const double minEnd = start + 3.0;
    auto inRange = [](double value, double low, double high) {
        return value >= low && value <= high;
    };

    for (const SentenceSpan* span : candidates) {
        if (std::abs(span->endTime - b) <= eps) {
            // The closest sentence end decides alone, even when it is too short.
            if (span->endTime > minEnd) return span->endTime;
            return std::nullopt;
        }
    }
    for (const SentenceSpan* span : candidates)
        if (inRange(span->endTime, b - eps, b + later + eps) && span->endTime > minEnd)
            return span->endTime;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        if (inRange((*it)->endTime, b - earlier - eps, b + eps) && (*it)->endTime > minEnd)
            return (*it)->endTime;
    // Reaches the incomplete spans that the candidate list left out, so a pause within the later
    // slack is preferred to a sentence end outside both slacks.
    for (const auto& span : spans)
        if (inRange(span.endTime, b - eps, b + later + eps) && span.endTime > minEnd)
            return span.endTime;
    // Takes the last sentence end past the minimum, with no limit on its distance from `b`.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        if ((*it)->endTime > minEnd) return (*it)->endTime;
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<double, double>> findBoundaryPair(const std::vector<SentenceSpan>& spans,
                                                          double requestedStart,
                                                          double requestedEnd, double laterSlack,
                                                          double earlierSlack) {
    if (spans.empty()) return std::nullopt;
    const auto start = pairStart(spans, requestedStart, laterSlack, earlierSlack);
    if (!start) return std::nullopt;
    const auto end = pairEnd(spans, *start, requestedEnd, laterSlack, earlierSlack);
    if (!end) return std::nullopt;
    return std::make_pair(*start, *end);
}

// Looks at end times only: for a span from 1.0 to 2.0, a time of 1.0 gives false.
bool isNearBoundary(const std::vector<SentenceSpan>& spans, double time) {
    return std::any_of(spans.begin(), spans.end(), [&](const auto& s) {
        return std::abs(s.endTime - time) <= kBoundaryTolerance;
    });
}

// Looks at start times only, so a time in the middle of a span gives false.
bool containsTimeNear(const std::vector<SentenceSpan>& spans, double time) {
    return std::any_of(spans.begin(), spans.end(), [&](const auto& s) {
        return std::abs(s.startTime - time) <= kBoundaryTolerance;
    });
}

}  // namespace vantorel::transcription::WordTimingHelpers
