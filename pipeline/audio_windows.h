#pragma once

#include "transcription/speech_activity_detector.h"
#include "transcription/windowed_transcription.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vantorel::pipeline {

// Helpers around the transcription passes' audio windows: padded windows
// around clip ranges and speech chunks, and the progress of one window among
// several. The cutting itself is WindowedTranscription::extractAudioSegment.
namespace AudioWindows {

using ExtractedAudioChunk = transcription::WindowedTranscription::ExtractedAudioChunk;

// A window around [start, end]: `margin` seconds either side, never before 0
// nor past `limit`, and at least half a second long.
struct WindowSpan {
    double start = 0.0;
    double length = 0.0;
};
WindowSpan paddedRangeWindow(double start, double end, double margin, double limit);

struct PaddedRangeAudio {
    ExtractedAudioChunk chunk;
    double windowStart = 0.0;
    double windowLength = 0.0;
};
// The padded window of ranges[index] cut from `source`. Nothing when the index
// is past the end or the audio could not be cut (the error is logged).
std::optional<PaddedRangeAudio> extractPaddedRangeAudio(
    transcription::WindowedTranscription& passes,
    const std::vector<std::pair<double, double>>& ranges, int index, const QString& source,
    double margin, double limit);

// The audio of chunks[index]; nothing when the index is past the end or the
// cut fails.
std::optional<ExtractedAudioChunk> extractSpeechChunkAudio(
    transcription::WindowedTranscription& passes,
    const std::vector<transcription::SpeechActivityDetector::SpeechChunk>& chunks, int index,
    const QString& source);

// Maps the progress f of window i of n onto the whole pass:
// min(0.12 × min((i + 0.85) / n, 1) + 0.88 × (i + f) / n, 1), reported to
// `reporter` in the transcribing phase. Windows never report a finished pass.
core::ProgressCallback windowTranscriptionProgress(int index, int count,
                                                   core::ProgressCallback reporter);

}  // namespace AudioWindows
}  // namespace vantorel::pipeline
