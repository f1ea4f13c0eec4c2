#pragma once

#include "core/transcript_segment.h"

#include <vector>

// Where a new clip should start and end when the user picks only a start word
// in the transcript: the word's sentence, widened or narrowed along pauses to
// 12–35 seconds (25 preferred) and kept inside the video. Pure functions.
namespace vantorel::transcription::ClipWindow {

inline constexpr double kPause = 1.2;
inline constexpr double kShortest = 12.0;
inline constexpr double kPreferred = 25.0;
inline constexpr double kLongest = 35.0;

struct Range {
    double start = 0.0;
    double end = 0.0;
    bool operator==(const Range&) const = default;
};

// Ascending boundary times: the first word's start, both sides of every pause
// of 1.2 s or more, the last word's end. Words in time order.
std::vector<double> pauseBoundaries(const std::vector<core::WordTiming>& words);

// Widens a short window along pauses towards 25 s (at most 35 s around the
// anchor), within [0, total].
void extendShortClipWindow(double& start, double& end, const std::vector<core::WordTiming>& words,
                           double anchor, double total);

// Narrows a long window to the pause pair nearest 25 s that holds the anchor,
// else to 35 s around the anchor.
void shrinkLongClipWindow(double& start, double& end, const std::vector<core::WordTiming>& words,
                          double anchor);

// The clip window for a start word, given all transcript words (any order),
// the video's duration and the minimum clip length.
Range clipWindowForStartWord(const core::WordTiming& word,
                             const std::vector<core::WordTiming>& words, double duration,
                             double minimumLength);

}  // namespace vantorel::transcription::ClipWindow
