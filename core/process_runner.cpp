#include "core/process_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace vantorel::core {

namespace {

constexpr int kPollMs = 25;

class StderrCollector {
public:
    explicit StderrCollector(const ProcessRequest& request) : request_(request) {}

    void append(const QByteArray& data) {
        kept_.append(data);
        if (kept_.size() > request_.maxKeptStderrBytes) {
            kept_.remove(0, kept_.size() - request_.maxKeptStderrBytes);
            // The cut falls inside a line, whose tail would read as a line of
            // its own (":0: Invalid data ..." of "Error while decoding stream
            // #0:0: Invalid data ..."): the kept text starts at a whole line.
            const qsizetype newline = kept_.indexOf('\n');
            if (newline >= 0) kept_.remove(0, newline + 1);
        }
        if (!request_.onStderrLine) return;
        pending_.append(data);
        qsizetype start = 0;
        for (qsizetype i = 0; i < pending_.size(); ++i) {
            const char c = pending_.at(i);
            if (c != '\n' && c != '\r') continue;
            if (i > start) request_.onStderrLine(QString::fromUtf8(pending_.mid(start, i - start)));
            start = i + 1;
        }
        pending_.remove(0, start);
    }

    QByteArray finish() {
        if (request_.onStderrLine && !pending_.isEmpty()) {
            request_.onStderrLine(QString::fromUtf8(pending_));
        }
        pending_.clear();
        return kept_;
    }

private:
    const ProcessRequest& request_;
    QByteArray kept_;
    QByteArray pending_;
};

// Asks a running child to stop (end of input, then SIGTERM) and kills it only
// when it is still running after the grace period. Output that arrives
// meanwhile is still collected, so a tool's last words are kept.
template <typename Drain>
void stopGently(QProcess& process, int graceMs, Drain& drain) {
    process.closeWriteChannel();
    process.terminate();
    QElapsedTimer grace;
    grace.start();
    while (process.state() != QProcess::NotRunning && grace.elapsed() < graceMs) {
        process.waitForFinished(kPollMs);
        drain();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

ProcessResult runProcess(const ProcessRequest& request, const CancellationToken& token) {
    ProcessResult result;
    if (token.isCancelled()) {
        result.cancelled = true;
        return result;
    }

    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    if (!request.workingDirectory.isEmpty()) process.setWorkingDirectory(request.workingDirectory);
    if (request.environment) process.setProcessEnvironment(*request.environment);
    // A child must not outlive a killed application: an ffmpeg would go on
    // encoding a file nobody waits for. The kernel sends the signal when the
    // thread that started the child ends, and this thread waits for the
    // child, so it cannot end first. Runs in the child between fork and exec:
    // async-signal-safe calls only.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the parent died before the line above
    });

    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(30000)) {
        result.errorString = process.errorString();
        return result;
    }
    result.started = true;

    // The cancel handler may run on another thread: it only raises a flag, and
    // this thread, which owns the QProcess, notices it within one poll and
    // asks the child to stop.
    std::atomic<bool> cancelled{false};
    CancelHandlerScope cancelScope(token, [&cancelled] { cancelled = true; });

    if (!request.standardInput.isEmpty()) {
        process.write(request.standardInput);
        while (process.bytesToWrite() > 0 && process.state() == QProcess::Running && !cancelled) {
            process.waitForBytesWritten(kPollMs);
        }
    }
    process.closeWriteChannel();

    StderrCollector stderrCollector(request);
    QElapsedTimer total;
    total.start();
    QElapsedTimer sinceOutput;
    sinceOutput.start();

    auto drain = [&] {
        bool any = false;
        const QByteArray out = process.readAllStandardOutput();
        if (!out.isEmpty()) {
            any = true;
            if (request.onStdout)
                request.onStdout(out);
            else
                result.standardOutput.append(out);
        }
        const QByteArray err = process.readAllStandardError();
        if (!err.isEmpty()) {
            any = true;
            stderrCollector.append(err);
        }
        if (any) sinceOutput.restart();
    };

    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(kPollMs);
        drain();
        if (cancelled) break;
        if (request.stallTimeoutMs && sinceOutput.elapsed() > *request.stallTimeoutMs) {
            result.timedOut = true;
            break;
        }
        if (request.totalTimeoutMs && total.elapsed() > *request.totalTimeoutMs) {
            result.timedOut = true;
            break;
        }
    }

    if (process.state() != QProcess::NotRunning) {
        stopGently(process, request.stopGraceMs, drain);
    }
    drain();
    result.standardError = stderrCollector.finish();
    result.cancelled = cancelled.load() || token.isCancelled();
    result.crashed =
        process.exitStatus() == QProcess::CrashExit && !result.cancelled && !result.timedOut;
    result.exitCode = process.exitCode();
    if (result.crashed) result.errorString = process.errorString();
    return result;
}

QString findExecutable(const QString& name) {
    QStringList folders;
    if (QCoreApplication::instance()) {
        folders
            << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Binaries"));
    }
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

}  // namespace vantorel::core
