/*
 * Judges whether word timings are plausible for a stretch of audio, and cuts the words of a time
 * range out of a transcript. Both duration tests run through one shared routine with different
 * limits; it works on a sorted copy and tries count, span and gaps before it joins the text for
 * the filters. The stricter test first asks whether the timings look measured at all. Nothing is
 * stored between calls.
 */
#include "captions/caption_timing_checks.h"

#include "captions/caption_timing_repair.h"
#include "core/transcript_checks.h"
#include "core/transcript_quality_filter.h"

#include <algorithm>
#include <cmath>

namespace vantorel::captions::CaptionTimingRepair {

namespace {

namespace Filter = core::TranscriptQualityFilter;
using core::WordTiming;

// The sort is stable, so words with equal starts keep their input order and the text joined from
// them stays the same from call to call.
std::vector<WordTiming> sortedByStart(const std::vector<WordTiming>& words) {
    std::vector<WordTiming> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WordTiming& a, const WordTiming& b) { return a.start < b.start; });
    return sorted;
}

bool usableText(const std::vector<WordTiming>& sorted) {
    const QString text = joinedWordText(sorted).trimmed();
    if (text.size() < 13) return false;
    if (Filter::isGibberishText(text) || Filter::isNoiseText(text)) return false;
    return !Filter::isHallucinationPhrase(text);
}

// The coverage checks shared by timingsCoverDuration and hasReliableWordTimings.
bool coverage(const std::vector<WordTiming>& words, double duration, double spanShare,
              bool limitWordLength) {
    const auto sorted = sortedByStart(words);
    // At least eight words, then one for each full three seconds: 20 s still need 8, while 40 s
    // need trunc(13.33) = 13.
    const double needed = std::max(8.0, std::trunc(duration / 3.0));
    if (static_cast<double>(sorted.size()) < needed || sorted.empty()) return false;
    if (sorted.back().end - sorted.front().start < spanShare * duration) return false;
    // The longest silence allowed grows with the duration but stays at 2 s for short ones: 10 s
    // allow 2 s, 30 s allow 0.12 x 30 = 3.6 s.
    const double gapLimit = duration < 0.1 ? 2.0 : std::max(2.0, 0.12 * duration);
    if (maxWordGap(sorted) > gapLimit) return false;
    if (limitWordLength) {
        for (const auto& w : sorted) {
            if (w.end - w.start > 4.0) return false;
        }
    }
    return usableText(sorted);
}

}  // namespace

double maxWordGap(const std::vector<WordTiming>& words) {
    const auto sorted = sortedByStart(words);
    if (sorted.size() < 2) return 0.0;
    double largest = 0.0;
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        // Overlapping neighbours give a negative difference, which leaves the running maximum as
        // it was.
        largest = std::max(largest, sorted[i + 1].start - sorted[i].end);
    }
    return std::max(largest, 0.0);
}

bool hasNaturalTimings(const std::vector<WordTiming>& words) {
    return core::TranscriptChecks::hasMeasuredTimings(words);
}

bool timingsCoverDuration(const std::vector<WordTiming>& words, double duration) {
    return coverage(words, duration, 0.5, false);
}

bool hasReliableWordTimings(const std::vector<WordTiming>& words, double duration) {
    if (!hasNaturalTimings(words)) return false;
    return coverage(words, duration, 0.6, true);
}

bool hasMeaningfulSpeech(const core::TranscriptSegments& segments) {
    return core::TranscriptChecks::hasMeaningfulSpeech(segments);
}

bool transcriptHasNaturalTimings(const core::TranscriptSegments& segments) {
    if (segments.empty() || Filter::transcriptLooksGibberish(segments)) return false;
    // One segment with measured timings is enough; the gibberish test above has already judged the
    // transcript as a whole.
    return std::any_of(segments.begin(), segments.end(), [](const core::TranscriptSegment& s) {
        return hasNaturalTimings(s.wordTimings);
    });
}

std::vector<WordTiming> wordTimingsInRange(const core::TranscriptSegments& segments,
                                           double rangeStart, double rangeEnd) {
    std::vector<WordTiming> out;
    for (const auto& segment : segments) {
        if (!(rangeStart < segment.endTime && rangeEnd > segment.startTime)) continue;
        for (const auto& w : segment.wordTimings) {
            // With the range 10 to 12, a word at 10.5-11.0 becomes 0.5-1.0, while words at
            // 9.5-10.2 and 11.5-12.5 are dropped rather than cut.
            if (rangeStart <= w.start && w.end <= rangeEnd) {
                out.push_back(WordTiming::make(w.word, w.start - rangeStart, w.end - rangeStart,
                                               w.isWordStart));
            }
        }
    }
    return out;
}

}  // namespace vantorel::captions::CaptionTimingRepair
