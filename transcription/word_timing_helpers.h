#pragma once

#include "core/transcript_segment.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vantorel::transcription {

// One sentence of a word list, on the word list's time line (seconds).
struct SentenceSpan {
    QString text;
    double startTime = 0.0;
    double endTime = 0.0;
    bool endsOnCompleteSentence = false;

    bool operator==(const SentenceSpan&) const = default;
};

// Pure functions over word timings and sentence spans that keep clips from
// starting or ending in the middle of a sentence. Word lists and span lists are
// in time order. The span functions use a boundary tolerance of 0.08 s.
namespace WordTimingHelpers {

inline constexpr double kBoundaryTolerance = 0.08;
// A gap of at least this many seconds between two words closes a sentence.
inline constexpr double kSentencePause = 1.2;

// Groups words into sentences. A sentence closes after a word that ends a
// sentence, before a pause of 1.2 s or more, and after the last word; only the
// first and the last make it complete. Blank sentences are dropped.
std::vector<SentenceSpan> splitIntoSentences(const std::vector<core::WordTiming>& words);

// True when the word, trimmed of spaces and tabs, ends in ".", "?", "!" or "…".
bool endsSentence(const core::WordTiming& word);

// Moves a clip start to the start of a sentence that begins within `tolerance`
// of `time`; returns `time` when no such snap applies.
double snapStartToSentence(const std::vector<core::WordTiming>& words, double time,
                           double tolerance);

// Moves a clip end to a nearby sentence end; never earlier than `time` when no
// sentence end is within reach (then the larger of `time` and the anchor
// word's end).
double snapEndToSentence(const std::vector<core::WordTiming>& words, double time, double tolerance);

// Picks a (start, end) pair on sentence boundaries near the requested times;
// `laterSlack` is the most a boundary may move later, `earlierSlack` the most
// it may move earlier. None when no pair qualifies.
std::optional<std::pair<double, double>> findBoundaryPair(const std::vector<SentenceSpan>& spans,
                                                          double requestedStart,
                                                          double requestedEnd, double laterSlack,
                                                          double earlierSlack);

// True when some span ends within the boundary tolerance of `time`.
bool isNearBoundary(const std::vector<SentenceSpan>& spans, double time);

// True when some span starts within the boundary tolerance of `time`.
bool containsTimeNear(const std::vector<SentenceSpan>& spans, double time);

}  // namespace WordTimingHelpers

}  // namespace vantorel::transcription
