/*
 * Checks the runner's message and number helpers against tables of expected values, and its run
 * functions against the real ffmpeg and ffprobe, so both tools must be installed where the runner
 * looks. Inputs are mostly synthesized by ffmpeg's lavfi sources, and results go to temporary
 * folders that vanish with each test. Expected texts are compared word for word, so a rewording in
 * the runner has to be repeated here. One test changes the process-wide PATH and puts it back
 * before it ends, since the other tests need it to find the tools.
 */
#include "media/ffmpeg_runner.h"
#include "media/ffmpeg_error.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

namespace {

// The activity opens the failure sentence expected below ("Making test media stopped because
// ..."), so the two texts change together.
const RunPurpose kPurpose{"Making test media", {}};

}  // namespace

TEST(FFmpegRunner, ParsesProgressOfTheLastTimeEntry) {
    struct Case {
        const char* log;
        double duration;
        std::optional<double> expected;
    };
    // The last entry alone decides: a final "time=N/A" gives nothing rather than falling back to
    // the 2 s before it, and 30 of 120 s gives 0.25 although 60 s came earlier. 5 s of 4 would be
    // 1.25 and is clamped to 1.0; "00:01" lacks a field and counts as unreadable.
    const Case cases[] = {
        {"frame=1 time=00:00:05.00 bitrate=1", 10, 0.5},
        {"time=00:00:05.00", 4, 1.0},
        {"time=00:00:02.00 x\rtime=N/A speed", 10, std::nullopt},
        {"time=00:01:00.00 x\rtime=00:00:30.00", 120, 0.25},
        {"no entry here", 10, std::nullopt},
        {"time=01:00:00.00", 7200, 0.5},
        {"time=00:01", 10, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = parseProgress(QString::fromUtf8(c.log), c.duration);
        // Must stop the test on a mismatch, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.log;
        if (value) {
            EXPECT_NEAR(*value, *c.expected, 1e-9) << c.log;
        }
    }
}

TEST(FFmpegRunner, StallLimitFollowsTheClipDuration) {
    EXPECT_EQ(stallLimitSeconds(std::nullopt), 600);
    // Zero is a known duration, unlike nullopt: 20 x 0 loses to the floor of 180, as does 20 x 5 =
    // 100. At 30 s the product reaches 600 and takes over.
    EXPECT_EQ(stallLimitSeconds(0.0), 180);
    EXPECT_EQ(stallLimitSeconds(5.0), 180);
    EXPECT_EQ(stallLimitSeconds(30.0), 600);
    EXPECT_EQ(stallLimitSeconds(45.0), 900);
    // Comparisons with NaN are false, so the order of operands in a maximum decides whether NaN
    // gets through; the floor has to win.
    EXPECT_EQ(stallLimitSeconds(std::nan("")), 180);
}

TEST(FFmpegRunner, ReportsRisingProgressAndEndsWithOne) {
    QTemporaryDir dir;
    std::vector<double> reports;
    runFFmpeg(kPurpose,
              {"-hide_banner", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2",
               "-c:v", "libx264", "-preset", "ultrafast", "-y", dir.filePath("out.mp4")},
              2.0, [&](const core::Progress& p) { reports.push_back(p.fraction); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);
    // Stops short of the last pair: the closing 1.0 may follow a report already clamped to 1.0, so
    // only the reports before it must strictly rise.
    for (size_t i = 1; i + 1 < reports.size(); ++i) EXPECT_GT(reports[i], reports[i - 1]);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out.mp4")));
}

// The user reads a sentence in the application's words; ffmpeg's own words
// stay in the error's detail for the log.
TEST(FFmpegRunner, FailureIsASentenceAndKeepsFFmpegsWords) {
    try {
        runFFmpeg(kPurpose, {"-i", "/nonexistent/input.mp4", "-f", "null", "-"});
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::processFailed);
        EXPECT_EQ(error.userMessage(),
                  "Making test media stopped because \"input.mp4\" cannot be found; put the file "
                  "back or reconnect it, then try again.");
        EXPECT_TRUE(error.detail().contains("No such file or directory"));
        // The arguments go to ffmpeg as given: nothing hides its banner.
        EXPECT_TRUE(error.detail().contains("ffmpeg version")) << error.detail().toStdString();
    }
    QTemporaryDir dir;
    const QString text = dir.filePath("intro.mp4");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("an intro that is a note, not a video\n");
    // Closing flushes QFile's buffer, so ffprobe sees the text and not an empty file.
    file.close();
    try {
        runProbe({"-v", "error", "-show_format", text});
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        // runProbe takes no purpose, so the sentence starts with its own fixed activity.
        EXPECT_EQ(error.userMessage(),
                  "Reading the media file stopped because \"intro.mp4\" can't be read: it may be "
                  "incomplete, damaged or not a video at all. Try a copy that plays in a video "
                  "player.");
        EXPECT_TRUE(error.detail().contains("moov atom not found")) << error.detail().toStdString();
    }
}

TEST(FFmpegRunner, MissingToolGivesTheInstallHint) {
    const QByteArray path = qgetenv("PATH");
    // Takes effect only if the tool is looked up anew on each call, and if no ffmpeg lies in the
    // "Binaries" folder, which is searched before PATH.
    qputenv("PATH", "/nonexistent-folder");
    try {
        runFFmpeg(kPurpose, {"-version"});
        // FAIL() returns from the test without throwing, so the handler would not run and PATH has
        // to be restored first.
        qputenv("PATH", path);
        FAIL() << "expected binaryNotFound";
    } catch (const FFmpegError& error) {
        qputenv("PATH", path);
        EXPECT_EQ(error.kind(), FFmpegError::Kind::binaryNotFound);
        EXPECT_EQ(error.userMessage(),
                  "FFmpeg not found. Rebuild the app or run: sudo apt install ffmpeg");
    }
}

TEST(FFmpegRunner, RunsWithExactlyTheGivenArguments) {
    // The banner goes to standard error, which this call returns after standard output. Together
    // the two runs show that the runner neither adds nor drops -hide_banner.
    EXPECT_TRUE(runFFmpegCapturingOutput(
                    kPurpose, {"-f", "lavfi", "-i", "nullsrc=d=0.1", "-f", "null", "-"}, false)
                    .contains("ffmpeg version"));
    EXPECT_FALSE(runFFmpegCapturingOutput(
                     kPurpose,
                     {"-hide_banner", "-f", "lavfi", "-i", "nullsrc=d=0.1", "-f", "null", "-"},
                     false)
                     .contains("ffmpeg version"));
}

TEST(FFmpegRunner, ProbeReturnsStdoutAndFailsWithStderr) {
    // Without ffprobe the EXPECT_THROW below would pass for the wrong reason, since binaryNotFound
    // is an FFmpegError too.
    ASSERT_FALSE(locateBinary("ffprobe").isEmpty());
    EXPECT_TRUE(runProbe({"-version"}).startsWith("ffprobe version"));
    EXPECT_THROW(runProbe({"-v", "error", "/nonexistent.mp4"}), FFmpegError);
    const QString both =
        runFFmpegCapturingOutput(kPurpose, {"-hide_banner", "-i", "/nonexistent.mp4"}, true);
    EXPECT_TRUE(both.contains("No such file"));
    EXPECT_THROW(
        runFFmpegCapturingOutput(kPurpose, {"-hide_banner", "-i", "/nonexistent.mp4"}, false),
        FFmpegError);
}

// Cancelling one run ends that run's process only: another run started at the
// same time goes on to write its file.
TEST(FFmpegRunner, CancellingOneRunLeavesAnotherRunning) {
    QTemporaryDir dir;
    // -re reads the source at its native rate, so this run lasts about 30 s and is sure to be
    // under way when it is cancelled.
    const QStringList slowArgs{
        "-hide_banner", "-re",     "-f",
        "lavfi",        "-i",      "testsrc2=size=160x120:rate=25:duration=30",
        "-c:v",         "libx264", "-preset",
        "ultrafast",    "-y"};
    core::CancellationToken cancelled;
    std::atomic<bool> cancelledThrew{false};
    std::atomic<bool> keptFinished{false};
    std::atomic<double> cancelledProgress{0.0};

    std::thread doomed([&] {
        // An exception that leaves a thread's function ends the whole program, so the expected one
        // is turned into a flag here.
        try {
            runFFmpeg(
                kPurpose, slowArgs + QStringList{dir.filePath("doomed.mp4")}, 30.0,
                [&](const core::Progress& p) { cancelledProgress = p.fraction; }, cancelled);
        } catch (const core::CancelledError&) {
            cancelledThrew = true;
        }
    });
    // Gets no token, and -re stretches it to about 2 s, so it is still running when the other is
    // cancelled at 0.7 s.
    std::thread kept([&] {
        runFFmpeg(kPurpose, {"-hide_banner", "-re", "-f", "lavfi", "-i",
                             "testsrc2=size=160x120:rate=25:duration=2", "-c:v", "libx264",
                             "-preset", "ultrafast", "-y", dir.filePath("kept.mp4")});
        keptFinished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    cancelled.cancel();
    doomed.join();
    kept.join();
    EXPECT_TRUE(cancelledThrew);
    // A run reports 1.0 only on success, so a cancelled one must stay below it.
    EXPECT_LT(cancelledProgress.load(), 1.0);
    EXPECT_TRUE(keptFinished);
    // The full length shows that the file was finished, not cut off at the cancel.
    EXPECT_NEAR(fx::probeDuration(dir.filePath("kept.mp4")), 2.0, 0.2);
}

// A stalled ffmpeg run gives the export's time-out text with the limit in
// whole seconds; a streaming read names the work that timed out.
TEST(FFmpegRunner, TimeOutTexts) {
    // 20 x 12.34 = 246.8, which the text cuts to 246.
    const std::pair<double, const char*> stalls[] = {
        {stallLimitSeconds(12.34), "Export timed out after 246s"},
        {stallLimitSeconds(std::nullopt), "Export timed out after 600s"},
        {stallLimitSeconds(0.0), "Export timed out after 180s"},
    };
    for (const auto& [seconds, start] : stalls) {
        EXPECT_EQ(stallTimeoutMessage(seconds),
                  QString::fromUtf8(start) +
                      QString::fromUtf8(" \u2014 try disabling emoji reactions or captions."));
    }

    struct Case {
        RunPurpose purpose;
        double seconds;
        const char* expected;
    };
    // Whole seconds print without decimals, 1.5 keeps its fraction, and empty advice leaves no
    // trailing space.
    const Case cases[] = {
        {{"Reading the video's frames", {}},
         120,
         "Reading the video's frames timed out after 120 s."},
        {{"Reading the frames", "Try a shorter range."},
         1.5,
         "Reading the frames timed out after 1.5 s. Try a shorter range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(timeoutMessage(c.purpose, c.seconds), c.expected);
    }

    // A real silent run ended by its stall limit speaks of its own work.
    ToolRun run;
    run.purpose = {"Reading the video's frames", {}};
    // "-v quiet" and "-nostats" keep standard error silent, which is what the stall limit
    // measures; -re keeps the process alive far beyond the 500 ms allowed.
    run.arguments = {"-nostdin", "-v",   "quiet",
                     "-nostats", "-re",  "-f",
                     "lavfi",    "-i",   "testsrc2=size=64x64:rate=10:duration=60",
                     "-f",       "null", "-"};
    run.stallTimeoutMs = 500;
    try {
        runTool(MediaTool::ffmpeg, run);
        FAIL() << "expected a time-out";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::processFailed);
        EXPECT_TRUE(error.detail().startsWith("Reading the video's frames timed out after"))
            << error.userMessage().toStdString();
        // The advice about captions belongs to runFFmpeg; with timeoutText empty, runTool builds
        // its text from the purpose.
        EXPECT_FALSE(error.userMessage().contains("caption")) << error.userMessage().toStdString();
    }
}

// runTool leaves the exit to the caller but still refuses a missing tool.
TEST(FFmpegRunner, ToolRunHandsBackTheResult) {
    ToolRun run;
    run.purpose = kPurpose;
    run.arguments = {"-v", "error", "/nonexistent.mp4"};
    const auto result = runTool(MediaTool::ffprobe, run);
    // Tells a tool that ran and failed from one that could not be launched; neither makes runTool
    // throw.
    EXPECT_TRUE(result.started);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.standardError.contains("No such file"));

    QByteArray streamed;
    run.arguments = {"-version"};
    // Chunks may split the output anywhere, so they are joined before the text is checked.
    run.onStdout = [&](const QByteArray& chunk) { streamed += chunk; };
    EXPECT_TRUE(runTool(MediaTool::ffmpeg, run).succeeded());
    EXPECT_TRUE(streamed.startsWith("ffmpeg version"));
}
