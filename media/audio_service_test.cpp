#include "media/audio_service.h"
#include "media/ffmpeg_error.h"
#include "media/media_probes.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <cmath>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

namespace {

QString streamInfo(const QString& path) {
    const MediaInfo info = probeMedia(path);
    return QStringLiteral("%1,%2,%3")
        .arg(info.audioCodec)
        .arg(info.audioSampleRate)
        .arg(info.audioChannels);
}

}  // namespace

TEST(AudioExtraction, WritesSixteenKilohertzMonoForTheAskedRange) {
    QTemporaryDir dir;
    const QString video = fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 4.0});
    const QString wav = dir.filePath("out.wav");
    QFile old(wav);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale");
    old.close();

    extractAudio(video, wav, 1.0, 2.0);
    EXPECT_EQ(streamInfo(wav), "pcm_s16le,16000,1");
    EXPECT_NEAR(fx::probeDuration(wav), 2.0, 0.05);

    extractAudio(video, wav);
    EXPECT_NEAR(fx::probeDuration(wav), 4.0, 0.1);
}

TEST(AudioExtraction, VideoWithoutSoundIsRefused) {
    QTemporaryDir dir;
    const QString video =
        fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 1.0, .withAudio = false});
    try {
        extractAudio(video, dir.filePath("out.wav"));
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.userMessage(), "Audio extraction failed: No audio track found in source");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("out.wav")));
}

// A file cut off in the middle: its index promises four seconds, the data ends
// after about two. The extraction fails instead of writing half the audio.
TEST(AudioExtraction, ReadThatStopsEarlyIsAFailure) {
    QTemporaryDir dir;
    const QString video = fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 4.0, .fastStart = true});
    const QString cut = fx::truncatedCopy(video, dir.filePath("cut.mp4"), 0.5);
    const QString wav = dir.filePath("out.wav");
    try {
        extractAudio(cut, wav);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::extractionFailed);
        EXPECT_TRUE(error.userMessage().contains("ended after"))
            << error.userMessage().toStdString();
    }
    EXPECT_FALSE(QFile::exists(wav));
}

TEST(AudioVolume, CopiesAtUnityAndScalesOtherwise) {
    QTemporaryDir dir;
    const QString video = fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 1.0});
    applyAudioVolume(video, dir.filePath("same.mp4"), 1.0005);
    QFile a(video), b(dir.filePath("same.mp4"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    applyAudioVolume(video, dir.filePath("quiet.mp4"), 0.5);
    EXPECT_NEAR(fx::probeDuration(dir.filePath("quiet.mp4")), 1.0, 0.1);
}

TEST(Waveform, ReducesToPeakBuckets) {
    QVector<float> samples(40000, 0.0f);
    samples[5] = -0.5f;
    samples[39999] = 1.0f;  // in the ignored tail (600 x 66 = 39600)
    const QVector<float> reduced = reduceWaveform(samples, 600);
    ASSERT_EQ(reduced.size(), 600);
    EXPECT_FLOAT_EQ(reduced[0], 0.5f);
    EXPECT_FLOAT_EQ(reduced[599], 0.0f);
    EXPECT_EQ(reduceWaveform(QVector<float>(400, 0.25f), 600).size(), 400);
}

TEST(Waveform, ExtractsNormalisedPeaksFromAFile) {
    QTemporaryDir dir;
    const QString video = fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 2.0});
    const QVector<float> peaks = extractWaveformSamples(video, 100);
    ASSERT_EQ(peaks.size(), 100);
    EXPECT_FLOAT_EQ(*std::max_element(peaks.begin(), peaks.end()), 1.0f);
}
