#pragma once

#include "core/cancellation.h"
#include "core/process_runner.h"
#include "core/progress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The media engine's entry to the external ffmpeg and ffprobe tools, built on
// the one process runner; nothing else in the application starts them. Every
// run owns its own process: cancelling the token handed to a run asks that
// run's process to stop (and kills it after a short grace) and no other.
namespace vantorel::media {

// What a run is for, so the texts around its failure fit the work that
// failed: `activity` names it ("Reading the video's frames"), `timeoutAdvice`
// is an optional sentence a time-out of runTool adds.
struct RunPurpose {
    QString activity;
    QString timeoutAdvice;
};

// "<activity> timed out after <seconds> s." and the advice, when there is one:
// the time-out of a runTool run.
QString timeoutMessage(const RunPurpose& purpose, double seconds);

// "Export timed out after <whole seconds>s — try disabling emoji reactions or
// captions.": the time-out of every runFFmpeg run, the limit cut to whole
// seconds (246.8 gives 246).
QString stallTimeoutMessage(double seconds);

enum class MediaTool { ffmpeg, ffprobe };

// One run with the caller reading the output itself: stream standard output
// through `onStdout` (or leave it unset to keep it in the result), bound the
// run with the time-outs.
struct ToolRun {
    RunPurpose purpose;
    QStringList arguments;  // passed as they are
    std::function<void(const QByteArray& chunk)> onStdout;
    std::function<void(const QString& line)> onStderrLine;
    std::optional<int> stallTimeoutMs;
    std::optional<int> totalTimeoutMs;
    qsizetype maxKeptStderrBytes = 64 * 1024;
    // What a time-out throws; empty: timeoutMessage() of `purpose`.
    QString timeoutText;
};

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

// Runs the tool and hands back what happened, judging nothing but these:
// throws FFmpegError::binaryNotFound when the tool is absent,
// FFmpegError::processFailed with timeoutMessage() on a time-out, and
// core::CancelledError when `token` is cancelled. A launch failure or a
// non-zero exit is the caller's to read from the result.
core::ProcessResult runTool(MediaTool tool, const ToolRun& run,
                            const core::CancellationToken& token = core::CancellationToken::none());

// Runs ffmpeg with exactly `arguments` (none added). Reports rising
// fractions (no phase, no message) on the running thread when `clipDuration`
// > 0 and ends with 1.0 on success.
// Throws FFmpegError::binaryNotFound / processFailed (non-zero exit, a log
// naming a failed write of the output even after exit code 0, launch
// failure, stall time-out with stallTimeoutMessage()) and core::CancelledError
// when `token` is cancelled. A failure with a log shows the user the
// sentence for its cause (FFmpegFailure::sentence, after `purpose`) and keeps
// ffmpeg's log as the error's detail.
void runFFmpeg(const RunPurpose& purpose, const QStringList& arguments,
               std::optional<double> clipDuration = std::nullopt,
               const core::ProgressCallback& progress = {},
               const core::CancellationToken& token = core::CancellationToken::none());

// Runs ffprobe to its end and returns its standard output. The one media
// probe (probeMedia) is built on it. Throws FFmpegError::binaryNotFound, or
// processFailed on a launch failure or non-zero exit (the sentence for its
// cause, with ffprobe's own message as the detail).
QString runProbe(const QStringList& arguments,
                 const core::CancellationToken& token = core::CancellationToken::none());

// Runs ffmpeg and returns standard output followed by standard error.
// Throws binaryNotFound, or processFailed (non-zero exit only when
// `allowNonZeroExit` is false).
QString runFFmpegCapturingOutput(
    const RunPurpose& purpose, const QStringList& arguments, bool allowNonZeroExit,
    const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace vantorel::media
