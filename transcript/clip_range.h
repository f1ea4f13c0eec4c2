#pragma once

#include "core/transcript_segment.h"

#include <utility>
#include <vector>

namespace vantorel::transcript {

// Picks a clip range of about 25 s (12–35 s) around a chosen start word,
// preferring sentence edges and pauses in speech as its ends. Pure.
namespace ClipRange {

inline constexpr double kPause = 1.2;
inline constexpr double kShortestPair = 6.0;
inline constexpr double kShortest = 12.0;
inline constexpr double kTarget = 25.0;
inline constexpr double kLongest = 35.0;
inline constexpr double kHalfWindow = 17.5;

using Range = std::pair<double, double>;

// `seed` is the chosen word (its end at least its start + 0.01), `maximum` the
// latest allowed end (the video's length), `minimumLength` the shortest range.
Range clipWindowForStartWord(const core::WordTiming& seed, std::vector<core::WordTiming> words,
                             double maximum, double minimumLength);

// Candidate cut times of time-sorted words: the first start, both sides of
// every pause of 1.2 s or more, the last end.
std::vector<double> pauseBoundaries(const std::vector<core::WordTiming>& sortedWords);

Range extendShortClipWindow(const std::vector<core::WordTiming>& sortedWords, double seedStart,
                            double maximum, Range range);
Range shrinkLongClipWindow(const std::vector<core::WordTiming>& sortedWords, double seedStart,
                           Range range);

}  // namespace ClipRange

}  // namespace vantorel::transcript
