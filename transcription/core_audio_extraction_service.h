#pragma once

#include "core/cancellation.h"
#include "core/error.h"
#include "core/progress.h"

#include <QString>

#include <functional>
#include <optional>

// Turns source media into the 16 kHz mono 16-bit PCM WAV files the recogniser
// and the speech-energy scan read: the master of a whole source (one ffmpeg
// run), the audio of a time range of the source, and a window cut straight out
// of an existing master without decoding again. Stateless; safe on any thread.
namespace vantorel::transcription::CoreAudioExtractionService {

struct AudioExtractionMetadata {
    double durationSeconds = 0.0;  // master: source duration (0 when unknown); segment: its length
    int sampleRate = 16000;
    int channels = 1;
};

struct AudioExtractionResult {
    QString audioPath;
    AudioExtractionMetadata metadata;
};

// The window cut's own failure, with its code: 1 "Invalid master WAV format",
// 2 "Empty audio window", 3 "Could not allocate PCM buffer", 4 "Could not
// convert window to 16 kHz mono". sliceWindow never lets it reach its caller.
class AudioSliceError : public core::Error {
public:
    AudioSliceError(int code, const QString& message) : Error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Writes "master_audio_<UUID>.wav" into the temporary folder with ffmpeg.
// Throws the media engine's errors unchanged, core::CancelledError.
AudioExtractionResult extractMasterAudio(
    const QString& sourcePath, const core::ProgressCallback& progress = {},
    const core::CancellationToken& token = core::CancellationToken::none());

// Writes "segment_audio_<start ms>_<UUID>.wav" for [start, start + length] of
// the source (start at least 0, length at least 0.05 s).
AudioExtractionResult extractSegmentAudio(
    const QString& sourcePath, double start, double length,
    const core::ProgressCallback& progress = {},
    const core::CancellationToken& token = core::CancellationToken::none());

// Writes the window [start, start + length] of `masterPath` to `destination`:
// cut from the PCM directly, or, when that fails, extracted by the media engine.
void sliceWindow(const QString& masterPath, const QString& destination, double start, double length,
                 const core::CancellationToken& token = core::CancellationToken::none());

// The direct cut; throws AudioSliceError or the audio reader's errors. A window
// running past the end is cut short; other formats are converted to 16 kHz mono.
void slicePCMWindow(const QString& masterPath, const QString& destination, double start,
                    double length);

}  // namespace vantorel::transcription::CoreAudioExtractionService
