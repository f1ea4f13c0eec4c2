/*
 * Exercises cancellation, progress, JSON reading, number formatting and child processes through
 * their public functions. The value tests feed small literals and check edge cases such as NaN,
 * null keys and fractions. The process tests run real tools (sh, sleep, cat), so they need a
 * Unix-like system and depend on short real delays. Cancellation tokens reappear there, cancelled
 * from another thread or from an output callback.
 */
#include "core/cancellation.h"
#include "core/json.h"
#include "core/number_format.h"
#include "core/process_runner.h"
#include "core/progress.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>

#include <cmath>
#include <thread>

using namespace vantorel::core;

TEST(Cancellation, HandlersRunOnceAndChildFollowsParent) {
    CancellationToken parent;
    int calls = 0;
    parent.onCancel([&] { ++calls; });
    auto child = parent.child();
    EXPECT_FALSE(child.isCancelled());
    parent.cancel();
    // The second cancel must not run the handler again, so the count stays at 1.
    parent.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(child.isCancelled());
    EXPECT_THROW(child.throwIfCancelled(), CancelledError);

    int late = 0;
    parent.onCancel([&] { ++late; });  // already cancelled: runs at once
    EXPECT_EQ(late, 1);

    CancellationToken other;
    auto ownChild = other.child();
    // Cancellation travels from parent to child only.
    ownChild.cancel();
    EXPECT_FALSE(other.isCancelled());
}

TEST(Progress, FractionsAreClampedAndBareReportsKeepTheMessage) {
    const struct {
        // Both NaN and infinity map to 0, so an infinite fraction does not read as complete, while
        // a finite 1.7 is clamped to 1.
        double in, out;
    } cases[] = {{0.5, 0.5}, {-0.2, 0.0}, {1.7, 1.0}, {std::nan(""), 0.0}, {INFINITY, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(clampFraction(c.in), c.out);
    }
    std::vector<Progress> seen;
    reportFraction([&](const Progress& p) { seen.push_back(p); }, 0.4);
    reportFraction({}, 0.6);  // no callback: nothing happens
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].phase.isEmpty());
    EXPECT_TRUE(seen[0].message.isEmpty());
    EXPECT_DOUBLE_EQ(seen[0].fraction, 0.4);
    EXPECT_FALSE(seen[0].startsPhase);
}

TEST(Json, PerKeyDefaultsAndStrictReads) {
    const auto o = json::parseObject(
        QByteArray(R"({"a":"x","n":2.5,"i":3,"b":true,"l":["p","q"],"bad":"7"})"));
    ASSERT_TRUE(o);
    EXPECT_EQ(json::string(*o, "a"), "x");
    EXPECT_EQ(json::string(*o, "missing", "d"), "d");
    EXPECT_DOUBLE_EQ(json::number(*o, "bad", 1.0), 1.0);  // a string is not a number
    EXPECT_EQ(json::integer(*o, "i"), 3);
    EXPECT_TRUE(json::boolean(*o, "b"));
    EXPECT_EQ(json::stringList(*o, "l"), (QStringList{"p", "q"}));
    EXPECT_THROW(json::requireNumber(*o, "bad"), json::DecodeError);
    // Malformed text and a valid array both give nullopt, because only an object is accepted at
    // the top level.
    EXPECT_FALSE(json::parseObject(QByteArray("{not json")));
    EXPECT_FALSE(json::parseObject(QByteArray("[1,2]")));
}

TEST(Json, StrictOptionalsAndLenientReports) {
    const auto o = json::parseObject(
        QByteArray(R"({"s":"x","n":2.5,"i":4,"b":false,"z":null,"bad":"7","frac":1.5})"));
    ASSERT_TRUE(o);
    // Strict optionals: missing or null is absent, a wrong type throws.
    EXPECT_EQ(json::optionalString(*o, "s"), std::optional<QString>("x"));
    EXPECT_FALSE(json::optionalNumber(*o, "z"));
    EXPECT_FALSE(json::optionalBool(*o, "missing"));
    EXPECT_EQ(json::optionalInt64(*o, "i"), std::optional<qint64>(4));
    // 1.5 is a number but not an integer, so the strict read throws instead of rounding.
    EXPECT_THROW(json::optionalInt64(*o, "frac"), json::DecodeError);
    EXPECT_THROW(json::optionalNumber(*o, "bad"), json::DecodeError);
    EXPECT_THROW(json::requireStringList(*o, "s"), json::DecodeError);

    // Lenient reads report only keys that are present but unreadable.
    const struct {
        const char* key;
        bool reported;
    } cases[] = {{"i", false}, {"missing", false}, {"z", false}, {"bad", true}, {"frac", true}};
    // Both reads share one reporter, so a key counts as reported when either refuses it: "bad" is
    // a string and fails both, while "frac" fails only the integer read. Hence the check is for
    // any report, not for a number of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QStringList reported;
        const json::UnreadableReport note = [&](const QString& key) { reported << key; };
        (void)json::optInt64(*o, c.key, note);
        (void)json::number(*o, c.key, 0.0, note);
        EXPECT_EQ(!reported.isEmpty(), c.reported);
    }
    EXPECT_EQ(json::integer(*o, "frac", 9), 9);  // a fraction is not an integer
}

TEST(NumberFormat, IgnoresLocaleAndNonFinite) {
    // German writes a decimal comma, so a formatter that followed the default locale would give
    // "1,500" below.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(fixed(1.5, 3), "1.500");
    EXPECT_EQ(shortest(30.0), "30");
    // The sum is 0.30000000000000004 in binary floating point; six decimals give "0.300000",
    // trimmed to "0.3".
    EXPECT_EQ(shortest(0.1 + 0.2), "0.3");
    EXPECT_EQ(shortest(-0.0000001), "0");
    EXPECT_EQ(toIntSafe(std::nan(""), 7), 7);
    EXPECT_EQ(toIntSafe(INFINITY), 0);
    // Halves round away from zero.
    EXPECT_EQ(toIntSafe(2.5), 3);
    // The default locale is process-wide, so it is set to C again for the tests that follow. The
    // checks above are EXPECTs, which continue after a failure and so still reach this line.
    QLocale::setDefault(QLocale::c());
}

TEST(ProcessRunner, CollectsOutputAndExitCode) {
    ProcessRequest request;
    request.program = "sh";
    request.arguments = {"-c", "printf out; printf 'e1\\ne2\\n' >&2; exit 3"};
    QStringList lines;
    request.onStderrLine = [&](const QString& line) { lines << line; };
    const auto result = runProcess(request);
    EXPECT_TRUE(result.started);
    // A non-zero exit still counts as started; only succeeded() turns false.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.standardOutput, "out");
    EXPECT_EQ(lines, (QStringList{"e1", "e2"}));
}

TEST(ProcessRunner, MissingProgramAndStallTimeout) {
    ProcessRequest missing;
    missing.program = "/nonexistent/tool";
    EXPECT_FALSE(runProcess(missing).started);

    ProcessRequest stall;
    stall.program = "sleep";
    stall.arguments = {"30"};
    // sleep prints nothing, so the time since the last output passes 200 ms long before the 30
    // seconds are over.
    stall.stallTimeoutMs = 200;
    const auto result = runProcess(stall);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
}

TEST(ProcessRunner, CancelFromAnotherThreadEndsOnlyThatRun) {
    CancellationToken first;
    CancellationToken second;
    ProcessRequest request;
    request.program = "sleep";
    request.arguments = {"30"};
    ProcessResult a, b;
    // Each thread writes only its own result, which is read after the joins below.
    std::thread ta([&] { a = runProcess(request, first); });
    ProcessRequest shortRun;
    shortRun.program = "sh";
    // Half a second keeps this run alive past the cancel at about 150 ms, so its success shows
    // that the other token did not touch it.
    shortRun.arguments = {"-c", "sleep 0.5; echo done"};
    std::thread tb([&] { b = runProcess(shortRun, second); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    QElapsedTimer timer;
    timer.start();
    first.cancel();
    ta.join();
    tb.join();
    EXPECT_TRUE(a.cancelled);
    EXPECT_TRUE(b.succeeded());
    EXPECT_EQ(b.standardOutput.trimmed(), "done");
}

// Cancelling or timing out asks the child to stop: one that traps TERM ends
// its own way (and its last words arrive); one that ignores TERM is killed
// once the grace period is over.
TEST(ProcessRunner, StopAsksTheChildFirstAndKillsOnlyAfterTheGrace) {
    struct Case {
        const char* name;
        const char* trap;
        bool cancel;  // else a total time-out ends the run
        bool endsByItself;
    };
    const Case cases[] = {
        {"cancel, child stops", "trap 'echo stopping; exit 7' TERM", true, true},
        {"cancel, child ignores TERM", "trap '' TERM", true, false},
        {"time-out, child stops", "trap 'echo stopping; exit 7' TERM", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CancellationToken token;
        ProcessRequest request;
        request.program = "sh";
        // The trap is set before "ready" is printed, so a cancel triggered by that word cannot
        // arrive too early. The shell runs a trap only after its current sleep ends, and 0.05
        // seconds fits well within the 300 ms grace.
        request.arguments = {"-c",
                             QString("%1; echo ready; while :; do sleep 0.05; done").arg(c.trap)};
        request.stopGraceMs = 300;
        if (!c.cancel) request.totalTimeoutMs = 300;
        QByteArray seen;
        request.onStdout = [&](const QByteArray& chunk) {
            // Output can arrive split at any byte, so the word is looked for in everything
            // gathered so far.
            seen += chunk;
            // This runs inside runProcess on its own thread: the cancel only raises a flag, which
            // the polling loop reads once the callback returns.
            if (c.cancel && seen.contains("ready")) token.cancel();
        };
        const auto result = runProcess(request, token);
        EXPECT_EQ(result.cancelled, c.cancel);
        EXPECT_EQ(result.timedOut, !c.cancel);
        // A child ended by SIGKILL exits abnormally, but a cancelled or timed-out run is not
        // reported as crashed.
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(seen.contains("stopping"), c.endsByItself) << seen.constData();
        // The exit code is checked only where the child's own trap chose it.
        if (c.endsByItself) {
            EXPECT_EQ(result.exitCode, 7);
        }
    }
}

TEST(ProcessRunner, StreamsStdoutAndFeedsStdin) {
    ProcessRequest request;
    request.program = "cat";
    // This is more than a default Linux pipe holds (64 KiB), so the input gets through only if
    // cat's output is taken in while it is being written.
    request.standardInput = QByteArray(200000, 'x');
    qsizetype received = 0;
    request.onStdout = [&](const QByteArray& chunk) { received += chunk.size(); };
    const auto result = runProcess(request);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(received, 200000);
    // With onStdout set, the chunks go to the callback and are not also kept in the result.
    EXPECT_TRUE(result.standardOutput.isEmpty());
}
