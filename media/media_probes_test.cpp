#include "media/media_probes.h"
#include "media/ffmpeg_error.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

TEST(MediaProbes, ReadsSizeAudioAndDuration) {
    QTemporaryDir dir;
    const QString video =
        fx::makeVideo(dir.filePath("a.mp4"), {.seconds = 2.0, .width = 320, .height = 180});
    EXPECT_EQ(probeVideoSize(video), (VideoSize{320, 180}));
    EXPECT_TRUE(probeHasAudioStream(video));
    EXPECT_NEAR(probeDuration(video), 2.0, 0.1);
    EXPECT_NEAR(probeFrameRate(video), 25.0, 0.01);

    const QString silent =
        fx::makeVideo(dir.filePath("s.mp4"), {.seconds = 1.0, .withAudio = false});
    EXPECT_FALSE(probeHasAudioStream(silent));
}

TEST(MediaProbes, CorruptFileGivesAClearError) {
    QTemporaryDir dir;
    const QString garbage = fx::makeGarbageFile(dir.filePath("broken.mp4"));
    try {
        probeVideoSize(garbage);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_TRUE(error.userMessage().startsWith("FFmpeg process failed: "));
        EXPECT_TRUE(error.userMessage().contains("Invalid data"))
            << error.userMessage().toStdString();
    }
    EXPECT_THROW(probeDuration(garbage), FFmpegError);
    EXPECT_EQ(probeFrameRate(garbage), 30.0);
}

TEST(MediaProbes, FileWithoutPictureHasNoMadeUpSize) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(fx::runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=d=1", wav}));
    try {
        probeVideoSize(wav);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_TRUE(
            error.userMessage().contains("Could not read the picture size of \"tone.wav\""));
    }
}

TEST(MediaProbes, StreamSizeIsReadOnlyFromTheVideoStreamLine) {
    struct Case {
        const char* text;
        std::optional<VideoSize> expected;
    };
    const Case cases[] = {
        {"  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), "
         "1280x720 [SAR 1:1 DAR 16:9], 25 fps",
         VideoSize{1280, 720}},
        {"  Stream #0:1: Video: mjpeg, yuvj420p(pc), 640x360, 90k tbr", VideoSize{640, 360}},
        {"  Metadata:\n    title : clip 12345x678 final\n  Stream #0:0: Audio: aac, 44100 Hz",
         std::nullopt},
        {"Input #0, wav, from 'x.wav':\n  Stream #0:0: Audio: pcm_s16le, 44100 Hz", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto size = parseStreamSize(QString::fromUtf8(c.text));
        ASSERT_EQ(size.has_value(), c.expected.has_value()) << c.text;
        if (size) {
            EXPECT_EQ(*size, *c.expected) << c.text;
        }
    }
}
