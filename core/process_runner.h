#pragma once

#include "core/cancellation.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantorel::core {

// What to run. Arguments are a list, never a shell string.
struct ProcessRequest {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    std::optional<QProcessEnvironment> environment;
    QByteArray standardInput;

    // Ends the process when it has printed nothing for this long.
    std::optional<int> stallTimeoutMs;
    // Ends the process when it runs longer than this in all.
    std::optional<int> totalTimeoutMs;

    // Streaming consumers. When onStdout is set, standard output is handed over
    // in chunks as it arrives and not kept in the result. Standard error is
    // always kept (bounded to its last maxKeptStderrBytes, from the start of
    // a line when the bound cut one) and, when
    // onStderrLine is set, also handed over line by line ('\n' or '\r' ends a line).
    std::function<void(const QByteArray& chunk)> onStdout;
    std::function<void(const QString& line)> onStderrLine;
    qsizetype maxKeptStderrBytes = 4 * 1024 * 1024;

    // How long a child asked to stop (cancelled or timed out) may take to end
    // by itself before it is killed. Stopping first lets a tool close its
    // files and remove its scratch files.
    int stopGraceMs = 2000;
};

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    bool crashed = false;
    bool timedOut = false;
    bool cancelled = false;
    QByteArray standardOutput;
    QByteArray standardError;
    QString errorString;

    bool succeeded() const {
        return started && !crashed && !timedOut && !cancelled && exitCode == 0;
    }
};

// The one process runner. Runs the child to its end on the calling thread
// (any thread; no event loop needed) and returns what happened; it does not
// throw for a failing child. Cancelling the token (or a time-out) asks the
// child to stop: its standard input is closed and it gets SIGTERM; only a
// child still running after `stopGraceMs` is killed. A child never outlives
// this process: it is killed when the application dies, however it dies.
ProcessResult runProcess(const ProcessRequest& request,
                         const CancellationToken& token = CancellationToken::none());

// Finds an executable: first the application's own copy in the "Binaries"
// folder beside the running executable, then PATH. Empty when absent.
QString findExecutable(const QString& name);

}  // namespace vantorel::core
