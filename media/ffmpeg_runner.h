#pragma once

#include "core/cancellation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The media engine's entry to the external ffmpeg and ffprobe tools, built on
// the one process runner. Every run owns its own process: cancelling the token
// handed to a run ends that run's process and no other.
namespace vantorel::media {

// Progress of one run as a fraction in 0...1, called on the running thread.
using FractionHandler = std::function<void(double)>;

// "Vantorel.ai/temp" under the data folder, created on each call (a failure to
// create it is ignored). Scratch files of the frame grab and the waveform.
QString tempDirectory();

// Where to run "ffmpeg" or "ffprobe" from: the application's own copy in the
// "Binaries" folder beside the executable, then the folders on PATH. Empty
// when neither has it.
QString locateBinary(const QString& name);

// Seconds ffmpeg may stay silent on standard error before its run is ended:
// 600 without a clip duration, else the larger of 20 x duration and 180.
double stallLimitSeconds(std::optional<double> clipDuration);

// Progress of the last "time=" entry of an ffmpeg log against `duration`,
// clamped to 0...1; nullopt when there is no readable entry.
std::optional<double> parseProgress(const QString& log, double duration);

// Runs ffmpeg with exactly `arguments` (nothing is added). Reports rising
// progress when `clipDuration` > 0 and ends with 1.0 on success.
// Throws FFmpegError::binaryNotFound / processFailed (non-zero exit, launch
// failure, stall time-out) and core::CancelledError when `token` is cancelled.
void runFFmpeg(const QStringList& arguments, std::optional<double> clipDuration = std::nullopt,
               const FractionHandler& progressHandler = {},
               const core::CancellationToken& token = core::CancellationToken::none());

// Runs `executablePath` to its end and returns its standard output.
// Throws FFmpegError::processFailed on a launch failure or non-zero exit.
QString runProbe(const QString& executablePath, const QStringList& arguments,
                 const core::CancellationToken& token = core::CancellationToken::none());

// Runs ffmpeg and returns standard output followed by standard error.
// Throws binaryNotFound, or processFailed (non-zero exit only when
// `allowNonZeroExit` is false).
QString runFFmpegCapturingOutput(
    const QStringList& arguments, bool allowNonZeroExit,
    const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace vantorel::media
