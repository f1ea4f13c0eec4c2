#include "transcription/window_write_failure.h"
#include "core/database_service.h"
#include "media/ffmpeg_error.h"
#include "platform/speech_engine_audio.h"
#include "testing/media_fixtures.h"
#include "testing/scripted_speech_engine.h"
#include "transcription/cached_transcription_pass.h"
#include "transcription/transcription_pass_test_support.h"
#include "transcription/windowed_transcription.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace vantorel;
using namespace vantorel::transcription;

namespace {

// The shared pass, with two workers so a failing window meets others in flight.
struct WindowFixture : TranscriptionPassFixture {
    WindowFixture() { context.workerThreads = 2; }
};

QString messageOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        return core::userMessage(error);
    }
    return {};
}

}  // namespace

// A window whose file cannot be written ends the pass with an error instead
// of a transcript with a hole in it, and nothing reaches the cache.
TEST(WindowWriteFailureTest, UnwritableWindowFailsThePassAndCachesNothing) {
    WindowFixture f;
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 40.0);
    // A plain file where the window folder should be: no window can be made.
    QFile blocker(f.context.windowFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WindowedTranscription windowed(f.context);
    const QString message = messageOf([&] {
        windowed.transcribeSpeechChunks(master, {{0, 5}, {10, 15}, {20, 25}}, {});
    });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(f.engine.speech.analyzeCalls, 0);
    EXPECT_FALSE(f.store.loadLatestTranscript(f.context.project.id).has_value());
    EXPECT_FALSE(f.slot.isBusy());
}

// The full-recording pass (no speech found, no clip ranges) fails the same way.
TEST(WindowWriteFailureTest, UnwritableFullRecordingFailsThePass) {
    WindowFixture f;
    f.context.project.duration = 20.0;
    f.context.forceFreshTranscription = true;
    // Not named .wav: the recording is written out again rather than reused.
    const QString wav = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 20.0);
    const QString master = f.dir.filePath("master.bin");
    ASSERT_TRUE(QFile::rename(wav, master));
    QFile blocker(f.context.windowFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CachedTranscriptionPass pass(f.context);
    EXPECT_FALSE(messageOf([&] {
                     pass.transcribeWithCache(master, f.context.project.sourceVideoURL, {}, {});
                 }).isEmpty());
    EXPECT_EQ(f.engine.speech.analyzeCalls, 0);
}

// A window write that failed because the disk is full ends the run with the
// media engine's disk-space sentence, never the writer's own lines; other
// failures keep their own words. The texts are those the writers give.
TEST(WindowWriteFailureTest, FullDiskIsNamedInTheUsersWords) {
    QTemporaryDir dir;
    const qint64 need = WindowWriteFailure::windowFileBytes(30.0);
    struct Case {
        const char* name;
        std::exception_ptr failure;
        bool diskFull;
    };
    const Case cases[] = {
        {"ffmpeg's trailer line",
         std::make_exception_ptr(media::FFmpegError::processFailed(
             "[wav @ 0x55d1c] Error writing trailer of /data/temp/run_1/w.wav: No space left on "
             "device")),
         true},
        {"the recogniser's WAV writer",
         std::make_exception_ptr(platform::SpeechAudioError(
             "Could not write audio file w.wav: No space left on device")),
         true},
        {"a quota", std::make_exception_ptr(core::Error("write failed: Disk quota exceeded")),
         true},
        {"a folder that cannot be made",
         std::make_exception_ptr(core::Error("Could not create the folder /data/temp/run_1")),
         false},
        {"a damaged master",
         std::make_exception_ptr(media::FFmpegError::extractionFailed("Invalid data found")),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = messageOf([&] {
            std::rethrow_exception(WindowWriteFailure::runError(c.failure, dir.path(), need));
        });
        if (c.diskFull) {
            EXPECT_TRUE(message.startsWith("Insufficient disk space. Need "))
                << message.toStdString();
            EXPECT_FALSE(message.contains("trailer") || message.contains("w.wav"));
        } else {
            EXPECT_FALSE(message.contains("disk space")) << message.toStdString();
        }
    }
    EXPECT_EQ(WindowWriteFailure::windowFileBytes(1.0), 44 + 32000);
}

// The store refusing a write on a full disk is an error with the store's
// sentence, not a log line: the cache write of a finished pass throws it.
TEST(WindowWriteFailureTest, FullStoreFailsThePass) {
    WindowFixture f;
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 40.0);
    // The store may not grow by a single page: every insert meets a full disk.
    const qint64 pages = f.store.read([](core::SqlConnection& c) {
        auto cursor = c.query(QStringLiteral("PRAGMA page_count"));
        return cursor.next() ? cursor.int64(0) : qint64(0);
    });
    f.store.read([&](core::SqlConnection& c) {
        c.executeScript(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        return 0;
    });
    WindowedTranscription windowed(f.context);
    const QString message = messageOf([&] {
        std::vector<SpeechActivityDetector::SpeechChunk> chunks;
        for (int i = 0; i < 10; ++i) chunks.push_back({4.0 * i, 4.0 * i + 3.0});
        windowed.transcribeSpeechChunks(master, chunks, {});
    });
    EXPECT_EQ(message, *core::storeConditionMessage(13 /* SQLITE_FULL */));
}
