#pragma once

#include "core/transcript_segment.h"

#include <QString>

#include <vector>

// Finds the stretches of an audio file that carry speech: loudness of fixed
// windows, a threshold from the file's own level distribution, and padded,
// merged, length-limited chunks. Pure functions; safe on any thread.
namespace vantorel::transcription::SpeechActivityDetector {

struct SpeechChunk {
    double start = 0.0;  // seconds from the start of the file
    double end = 0.0;

    bool operator==(const SpeechChunk&) const = default;
};

// One RMS level per window (full scale 1.0), in time order.
struct EnergyLevels {
    std::vector<double> levels;
    double windowSeconds = 0.0;
};

// The values the transcription passes use.
inline constexpr double kWindowSeconds = 0.5;
inline constexpr double kMergeGap = 2.5;
inline constexpr double kPadding = 0.6;
inline constexpr double kMinimumChunk = 1.0;
inline constexpr double kMaximumChunk = 600.0;

// Reads the WAV once through a reusable buffer of at most 480,000 frames.
// Several channels are averaged per frame. Throws when the file cannot be
// opened or read; an empty file gives no level.
EnergyLevels energyWindows(const QString& audioPath, double windowSeconds);

// The speech chunks of a level list (empty when it sounds silent).
std::vector<SpeechChunk> speechChunks(const std::vector<double>& levels, double windowSeconds,
                                      double totalDuration, double mergeGap, double padding,
                                      double minimumChunk, double maximumChunk);

// Appends the next segment's transcript (already on the source time line) to
// what was gathered, dropping what the overlap before `boundary` transcribed twice.
std::vector<core::TranscriptSegment> mergeSegmentTranscripts(
    const std::vector<core::TranscriptSegment>& gathered,
    const std::vector<core::TranscriptSegment>& next, double boundary);

}  // namespace vantorel::transcription::SpeechActivityDetector
