/*
 * Runs ffmpeg and ffprobe and turns what goes wrong into exceptions. runFFmpeg, runProbe and
 * runFFmpegCapturingOutput each fill a ToolRun and hand it to runTool, which finds the program,
 * runs it and throws on cancellation or timeout; a failed start or a bad exit is left for the
 * caller to judge. Where a failed run left a log, FFmpegFailure supplies the user's sentence and
 * the log travels in the error's detail. runFFmpeg also reports progress and watches for failed
 * writes.
 */
#include "media/ffmpeg_runner.h"

#include "core/app_paths.h"
#include "core/number_format.h"
#include "core/temporary_folder_lease.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_failure.h"
#include "media/media_logging.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace vantorel::media {

namespace {

// Counted in bytes, 32 KiB, so the kept text can begin in the middle of a line; findCause allows
// for that.
constexpr qsizetype kKeptLogBytes = 32768;

// The words of a run that failed without a log: its launch error or exit.
QString failureMessage(const core::ProcessResult& result) {
    // A program that never started has no exit code worth showing, so its launch error comes
    // first. Otherwise the text reads like "FFmpeg failed (exit 1)".
    if (!result.started && !result.errorString.isEmpty()) return result.errorString;
    return QStringLiteral("FFmpeg failed (exit %1)").arg(result.exitCode);
}

// [[noreturn]], here and on throwRunFailure, tells the compiler that control does not come back,
// so a function that returns a QString may end with such a call.
[[noreturn]] void throwFailure(const core::ProcessResult& result, const QString& message) {
    qCWarning(lcFFmpeg).noquote()
        << QStringLiteral("[FFmpeg] ❌ ERROR (Exit %1): %2").arg(result.exitCode).arg(message);
    throw FFmpegError::processFailed(message);
}

// A run that failed with a log: the user reads the sentence for its cause,
// the log keeps the tool's words.
[[noreturn]] void throwRunFailure(const core::ProcessResult& result, const QString& log,
                                  const RunPurpose& purpose, const FFmpegFailure::RunFiles& files) {
    if (log.trimmed().isEmpty()) throwFailure(result, failureMessage(result));
    qCWarning(lcFFmpeg).noquote()
        << QStringLiteral("[FFmpeg] ❌ ERROR (Exit %1): %2").arg(result.exitCode).arg(log);
    throw FFmpegError::toolFailed(FFmpegFailure::sentence(log, purpose.activity, files), log);
}

// Progress of one run: keeps the highest value reported so the caller only
// ever sees rising fractions.
class ProgressTracker {
public:
    // The handler is held by reference and must outlive the tracker.
    ProgressTracker(std::optional<double> duration, const core::ProgressCallback& handler)
        : duration_(duration), handler_(handler) {}

    void onLine(const QString& line) {
        // Besides sparing needless work, this keeps parseProgress from dividing by zero.
        if (!handler_ || !duration_ || *duration_ <= 0) return;
        const auto value = parseProgress(line, *duration_);
        if (!value) return;
        // The lock is held during the callback, so reports go out one at a time and in rising
        // order. The handler must not feed lines back into the same tracker, as the mutex is not
        // recursive.
        std::lock_guard lock(mutex_);
        if (*value <= last_) return;
        last_ = *value;
        core::reportFraction(handler_, *value);
    }

    // Does not consult last_: the last time ffmpeg prints may fall short of the clip's length, and
    // the caller still gets its 1.0.
    void finish() { core::reportFraction(handler_, 1.0); }

private:
    std::optional<double> duration_;
    const core::ProgressCallback& handler_;
    std::mutex mutex_;
    double last_ = 0.0;
};

}  // namespace

QString tempDirectory() {
    const QString dir = core::AppPaths::tempDir();
    QDir().mkpath(dir);
    core::TemporaryFolderLease::hold();  // frame grabs and audio checks write here
    return dir;
}

QString locateBinary(const QString& name) {
    return core::findExecutable(name);
}

double stallLimitSeconds(std::optional<double> clipDuration) {
    if (!clipDuration) return 600.0;
    // Twenty times the clip's length, but at least 180 s: a 5 s clip gives 100 and is raised to
    // 180, a 60 s clip gets 1200.
    const double product = *clipDuration * 20.0;
    // std::max(NaN, 180.0) would return NaN, because each comparison with NaN is false.
    if (std::isnan(product)) return 180.0;
    return std::max(product, 180.0);
}

std::optional<double> parseProgress(const QString& log, double duration) {
    // If the text holds several reports, the last one is the newest.
    const qsizetype at = log.lastIndexOf(QLatin1String("time="));
    if (at < 0) return std::nullopt;
    qsizetype end = at + 5;
    while (end < log.size() && (log[end].isDigit() || log[end] == ':' || log[end] == '.')) ++end;
    const QStringList pieces = log.mid(at + 5, end - at - 5).split(':', Qt::SkipEmptyParts);
    // "time=N/A" and a negative time have no digit right after the equals sign, so they yield no
    // pieces and no value.
    if (pieces.size() != 3) return std::nullopt;
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        parts[i] = pieces[i].toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    // "time=00:01:30.00" in a clip of 180 s gives 90 / 180 = 0.5.
    const double value = (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / duration;
    // 0 / 0 is NaN and becomes 0.0; a time beyond the duration is cut to 1.0 below.
    if (std::isnan(value) || value < 0) return 0.0;
    return std::min(value, 1.0);
}

QString timeoutMessage(const RunPurpose& purpose, double seconds) {
    QString text =
        QStringLiteral("%1 timed out after %2 s.").arg(purpose.activity, core::shortest(seconds));
    if (!purpose.timeoutAdvice.isEmpty()) text += QLatin1Char(' ') + purpose.timeoutAdvice;
    return text;
}

QString stallTimeoutMessage(double seconds) {
    return QStringLiteral(
               "Export timed out after %1s \u2014 try disabling emoji reactions or "
               "captions.")
        .arg(static_cast<qint64>(std::trunc(seconds)));
}

core::ProcessResult runTool(MediaTool tool, const ToolRun& run,
                            const core::CancellationToken& token) {
    const QString name =
        tool == MediaTool::ffmpeg ? QStringLiteral("ffmpeg") : QStringLiteral("ffprobe");
    const QString program = locateBinary(name);
    if (program.isEmpty()) throw FFmpegError::binaryNotFound();

    core::ProcessRequest request;
    request.program = program;
    request.arguments = run.arguments;
    request.onStdout = run.onStdout;
    request.onStderrLine = run.onStderrLine;
    request.stallTimeoutMs = run.stallTimeoutMs;
    request.totalTimeoutMs = run.totalTimeoutMs;
    request.maxKeptStderrBytes = run.maxKeptStderrBytes;
    core::ProcessResult result = core::runProcess(request, token);
    // Tested before the timeout, so a run with both flags set counts as cancelled and does not
    // show the user an error about time.
    if (result.cancelled) throw core::CancelledError();
    if (result.timedOut) {
        // Used only if the caller gave no text of its own; the stall limit goes before the total
        // one.
        const int limitMs = run.stallTimeoutMs.value_or(run.totalTimeoutMs.value_or(0));
        const QString message = run.timeoutText.isEmpty()
                                    ? timeoutMessage(run.purpose, limitMs / 1000.0)
                                    : run.timeoutText;
        qCWarning(lcFFmpeg).noquote() << "[FFmpeg]" << message;
        throw FFmpegError::processFailed(message);
    }
    return result;
}

void runFFmpeg(const RunPurpose& purpose, const QStringList& arguments,
               std::optional<double> clipDuration, const core::ProgressCallback& progress,
               const core::CancellationToken& token) {
    const double limit = stallLimitSeconds(clipDuration);
    ProgressTracker tracker(clipDuration, progress);

    ToolRun run;
    run.purpose = purpose;
    run.arguments = arguments;
    // Capped below the largest 32-bit int, 2,147,483,647, since converting a larger double is
    // undefined. Clips of 100,000 s and more reach the cap.
    run.stallTimeoutMs = static_cast<int>(std::min(limit * 1000.0, 2.0e9));
    run.timeoutText = stallTimeoutMessage(limit);
    run.onStdout = [](const QByteArray&) {};
    // The line naming a write failure may scroll out of the kept log on a
    // long run, so each line is looked at as it comes.
    std::atomic<bool> writeFailed = false;
    QString writeFailure;
    // Captures by reference, so the tracker and both variables have to live until runTool has
    // returned.
    run.onStderrLine = [&](const QString& line) {
        tracker.onLine(line);
        if (!writeFailed && FFmpegFailure::namesWriteFailure(line)) {
            // Only the first such line is kept. It is stored before the flag is raised, so whoever
            // sees the flag also finds the text.
            writeFailure = line.trimmed();
            writeFailed = true;
        }
    };
    run.maxKeptStderrBytes = kKeptLogBytes;

    const core::ProcessResult result = runTool(MediaTool::ffmpeg, run, token);
    const FFmpegFailure::RunFiles files = FFmpegFailure::ffmpegFiles(run.arguments);
    if (!result.succeeded()) {
        if (!result.started) throwFailure(result, failureMessage(result));
        throwRunFailure(result, QString::fromUtf8(result.standardError).trimmed(), purpose, files);
    }
    // A zero exit after a failed write still left a broken file.
    if (writeFailed) {
        QString log = QString::fromUtf8(result.standardError).trimmed();
        // Puts the line back in front if it has dropped out of the kept log; without it the
        // sentence could come out as the general one for Cause::other.
        if (!FFmpegFailure::namesWriteFailure(log)) log = writeFailure + QLatin1Char('\n') + log;
        throwRunFailure(result, log, purpose, files);
    }
    // Reached only after a good exit with no failed write seen, so 1.0 is not reported for a
    // broken file.
    tracker.finish();
}

QString runProbe(const QStringList& arguments, const core::CancellationToken& token) {
    ToolRun run;
    run.purpose = {QStringLiteral("Reading the media file"), {}};
    run.arguments = arguments;
    run.maxKeptStderrBytes = kKeptLogBytes;
    const core::ProcessResult result = runTool(MediaTool::ffprobe, run, token);
    const QString out = QString::fromUtf8(result.standardOutput);
    if (result.succeeded()) return out;
    const QString err = QString::fromUtf8(result.standardError);
    if (!result.started) throwFailure(result, failureMessage(result));
    // If ffprobe wrote nothing to standard error, its standard output serves as the log; if both
    // are empty, the message gives the exit code.
    throwRunFailure(result, (err.trimmed().isEmpty() ? out : err).trimmed(), run.purpose,
                    FFmpegFailure::probeFiles(arguments));
}

QString runFFmpegCapturingOutput(const RunPurpose& purpose, const QStringList& arguments,
                                 bool allowNonZeroExit, const core::CancellationToken& token) {
    ToolRun run;
    run.purpose = purpose;
    run.arguments = arguments;
    run.maxKeptStderrBytes = kKeptLogBytes;
    const core::ProcessResult result = runTool(MediaTool::ffmpeg, run, token);
    // allowNonZeroExit does not cover a program that never started; that throws in either case.
    if (!result.started) throw FFmpegError::processFailed(failureMessage(result));
    const QString out = QString::fromUtf8(result.standardOutput);
    const QString err = QString::fromUtf8(result.standardError);
    // Standard output comes first and standard error after it, not in the order they were printed.
    // With allowNonZeroExit the caller has to find a failure in the text itself.
    if (allowNonZeroExit || result.succeeded()) return out + err;
    throwRunFailure(result, err.trimmed(), purpose, FFmpegFailure::ffmpegFiles(run.arguments));
}

}  // namespace vantorel::media
