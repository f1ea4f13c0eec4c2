#include "core/process_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

using namespace vantorel::core;

namespace {

constexpr char kFolderVariable[] = "VANTOREL_TEST_ORPHAN_FOLDER";

// Gone, or a zombie nobody has reaped yet: either way no longer running.
bool hasEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Starts a child through the runner that writes its pid into `pidPath`, and
// kills this whole process the moment the pid is on disk, the runner still
// waiting for its child.
void runAChildAndGetKilled(const QString& pidPath, bool onWorkerThread) {
    // The death test's pipe to the waiting test must not reach the child, or
    // the test would wait for the child instead of for this process.
    const QDir openFiles(QStringLiteral("/proc/self/fd"));
    for (const QString& name : openFiles.entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        if (fd > 2) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    ProcessRequest request;
    request.program = QStringLiteral("sh");
    request.arguments = {QStringLiteral("-c"), QStringLiteral("echo $$; exec sleep 300")};
    request.onStdout = [pidPath](const QByteArray& chunk) {
        QFile file(pidPath);
        if (file.open(QIODevice::WriteOnly)) file.write(chunk.trimmed());
        file.close();
        ::kill(::getpid(), SIGKILL);
    };
    if (onWorkerThread) {
        std::thread worker([&request] { runProcess(request); });
        worker.join();
    } else {
        runProcess(request);
    }
}

}  // namespace

// A killed application must not leave its tools running (an ffmpeg would go
// on encoding a file nobody waits for): the children die with it, whichever
// thread started them.
TEST(ProcessRunnerDeath, ChildrenDieWithTheirParent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this test again from the top; it finds the
    // folder its parent made through the environment.
    std::unique_ptr<QTemporaryDir> own;
    if (!qEnvironmentVariableIsSet(kFolderVariable)) {
        own = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(own->isValid());
        qputenv(kFolderVariable, own->path().toUtf8());
    }
    const QDir folder(qEnvironmentVariable(kFolderVariable));

    struct Case {
        const char* name;
        bool onWorkerThread;
    };
    const Case cases[] = {{"runner on the main thread", false},
                          {"runner on a worker thread", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pidPath = folder.filePath(QString::fromLatin1(c.name) + ".pid");
        EXPECT_EXIT(runAChildAndGetKilled(pidPath, c.onWorkerThread),
                    ::testing::KilledBySignal(SIGKILL), "");
        QFile file(pidPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bool ok = false;
        const qint64 child = file.readAll().toLongLong(&ok);
        ASSERT_TRUE(ok && child > 0);
        const bool ended = QTest::qWaitFor([child] { return hasEnded(child); }, 10000);
        if (!ended) ::kill(pid_t(child), SIGKILL);  // leave nothing behind either way
        EXPECT_TRUE(ended) << "the child outlived its parent";
    }
    qunsetenv(kFolderVariable);
}

// A long log kept to its last bytes starts at a whole line, never at the tail
// of a line cut in two.
TEST(ProcessRunner, AKeptLogThatWasCutStartsAtAWholeLine) {
    ProcessRequest request;
    request.program = QStringLiteral("sh");
    request.arguments = {QStringLiteral("-c"),
                         QStringLiteral("i=1000; while [ $i -lt 3000 ]; do echo \"line $i of log\" "
                                        ">&2; i=$((i+1)); done")};
    request.maxKeptStderrBytes = 1000;
    const ProcessResult result = runProcess(request);
    ASSERT_TRUE(result.succeeded());
    const QByteArray kept = result.standardError;
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_LE(kept.size(), 1000);
    EXPECT_TRUE(kept.startsWith("line ")) << kept.left(40).toStdString();
    EXPECT_EQ(kept.size() % 17, 0);  // "line NNNN of log\n"
    EXPECT_TRUE(kept.endsWith("line 2999 of log\n"));
}
