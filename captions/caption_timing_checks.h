#pragma once

#include "core/transcript_segment.h"

#include <vector>

// Plausibility tests of word timings and transcripts. Pure; never change input.
namespace vantorel::captions::CaptionTimingRepair {

// Largest silence between consecutive words (sorted by start); 0 for < 2 words.
double maxWordGap(const std::vector<core::WordTiming>& words);

// True when the timings look measured rather than synthetic or quantised.
bool hasNaturalTimings(const std::vector<core::WordTiming>& words);

// Enough words, spread over enough of `duration`, without long holes, with a
// usable text.
bool timingsCoverDuration(const std::vector<core::WordTiming>& words, double duration);

// hasNaturalTimings and a stricter coverage test (span >= 0.6 x duration, no
// word longer than 4 s).
bool hasReliableWordTimings(const std::vector<core::WordTiming>& words, double duration);

bool hasMeaningfulSpeech(const core::TranscriptSegments& segments);
bool transcriptHasNaturalTimings(const core::TranscriptSegments& segments);

// The words lying wholly inside rangeStart...rangeEnd, in range-local time.
std::vector<core::WordTiming> wordTimingsInRange(const core::TranscriptSegments& segments,
                                                 double rangeStart, double rangeEnd);

}  // namespace vantorel::captions::CaptionTimingRepair
