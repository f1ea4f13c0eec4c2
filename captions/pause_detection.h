#pragma once

#include "captions/filler_word_removal_service.h"
#include "core/cancellation.h"
#include "core/error.h"

#include <QString>

#include <vector>

// Quiet gaps between words, found in the clip's own audio (time 0 = clip start).
namespace vantorel::captions::FillerWordRemovalService {

// A clip's audio could not be read. The message is the user text.
class AudioReadError : public core::Error {
public:
    using Error::Error;
};

struct MonoSamples {
    std::vector<float> samples;  // full scale 1.0
    int sampleRate = 0;
};

// The whole file as mono floats (channels averaged). A PCM WAV (the 16 kHz
// master and its slices) is read directly; any other file is decoded through
// an ffmpeg pipe (the media engine's runner) as 16-bit mono at 16 kHz.
// Throws AudioReadError, and core::CancelledError when `token` is cancelled.
MonoSamples readMonoSamples(const QString& path,
                            const core::CancellationToken& token = core::CancellationToken::none());

// Gaps of 0.12…1.2 s between neighbouring words whose 50 ms RMS windows all lie
// at or below max(median × 0.35, 0.008), as [prevEnd + 0.02, nextStart − 0.04]
// ranges of at least 0.08 s, merged. Never fails: unreadable audio, no frames,
// a non-positive duration or fewer than two words give nothing. Only a
// cancelled `token` ends it early, with core::CancelledError.
std::vector<TimeRange> quietRanges(
    const QString& audioPath, const Words& words, double duration,
    const core::CancellationToken& token = core::CancellationToken::none());

// The same over samples already in memory.
std::vector<TimeRange> quietRangesInSamples(const MonoSamples& audio, const Words& words,
                                            double duration);

}  // namespace vantorel::captions::FillerWordRemovalService
