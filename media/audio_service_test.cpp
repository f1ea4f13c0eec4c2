#include "media/audio_service.h"
#include "media/ffmpeg_error.h"
#include "media/media_probes.h"
#include "testing/media_fixtures.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <vector>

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

// The peak level (0...1) of the middle half of each whole second of a 16 kHz
// mono 16-bit WAV (edges of a sound within a quarter second do not count).
std::vector<double> secondLevels(const QString& wav) {
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    if (data < 0) return {};
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData() + data + 8);
    const qsizetype count = (bytes.size() - data - 8) / 2;
    std::vector<double> out;
    for (qsizetype s = 0; s + 16000 <= count + 800; s += 16000) {
        int peak = 0;
        for (qsizetype i = s + 4000; i < std::min(count, s + 12000); ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        out.push_back(peak / 32768.0);
    }
    return out;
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
        EXPECT_EQ(error.userMessage(),
                  "Audio extraction failed: No audio track found in source. Choose a video that "
                  "has sound, or add a sound track to this one and import it again.");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("out.wav")));
}

// A genuinely full disk under the master (ffmpeg ends with exit code 0 after
// "Error writing trailer ...: No space left on device"): one sentence naming
// the full folder, ffmpeg's log only in the detail, no file left.
TEST(AudioExtraction, AFullDiskIsOneSentenceNamingTheFolder) {
    QTemporaryDir dir;
    const QString video = fx::makeVideo(dir.filePath("talk.mp4"), {.seconds = 4.0});
    fx::SmallDisk disk(256 * 1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    disk.fill();
    try {
        extractAudio(video, disk.filePath("master.wav"));
        FAIL() << "the extraction reported success";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::extractionFailed);
        EXPECT_EQ(error.userMessage(),
                  QStringLiteral("Extracting the audio stopped because the drive that holds "
                                 "\"%1\" is full; free some space there and try again.")
                      .arg(disk.path()));
        EXPECT_TRUE(error.detail().contains("No space left on device"))
            << error.detail().toStdString();
    }
    QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(".ballast");
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

// A file cut off in the middle: its index promises four seconds, the data ends
// after about two. What could be read is kept; the rest of the four seconds
// is silence, so the times after it stay on the file's time line.
TEST(AudioExtraction, ReadThatStopsEarlyKeepsWhatWasReadAndPadsTheRest) {
    QTemporaryDir dir;
    const QString video = fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 4.0, .fastStart = true});
    const QString cut = fx::truncatedCopy(video, dir.filePath("cut.mp4"), 0.5);
    const QString wav = dir.filePath("out.wav");
    extractAudio(cut, wav);
    EXPECT_NEAR(fx::probeDuration(wav), 4.0, 0.1);
    const auto levels = secondLevels(wav);
    ASSERT_GE(levels.size(), 4u);
    EXPECT_GT(levels.front(), 0.1);
    EXPECT_EQ(levels.back(), 0.0);
}

// A track that gives no audio at all is the one failure: nothing to hear.
TEST(AudioExtraction, TrackThatGivesNothingIsAFailure) {
    QTemporaryDir dir;
    const QString video = fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 4.0, .fastStart = true});
    const QString cut = fx::truncatedCopy(video, dir.filePath("cut.mp4"), 0.02);
    const QString wav = dir.filePath("out.wav");
    try {
        extractAudio(cut, wav);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::extractionFailed);
        EXPECT_TRUE(error.userMessage().contains("could not be read"))
            << error.userMessage().toStdString();
    }
    EXPECT_FALSE(QFile::exists(wav));
}

// Sound shorter than the picture (a screen recording, a joined file): the
// stretch asked for is written whole, sound where there is sound and silence
// where there is none, each second where the picture has it.
TEST(AudioExtraction, SoundShorterThanThePictureBecomesSilenceOnTheSameTimeLine) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        double soundStart;  // where the tone starts in the file
        double from;        // the stretch asked for
        std::optional<double> length;
        double expectedSeconds;
        std::vector<bool> audible;  // per written second
    };
    // Picture 6 s; tone 3 s long.
    const std::vector<Case> cases = {
        {"mkv-whole", 0.0, 0.0, std::nullopt, 6.0, {true, true, true, false, false, false}},
        {"mkv-tail", 0.0, 2.0, 4.0, 4.0, {true, false, false, false}},
        {"mkv-after-the-sound", 0.0, 4.0, 2.0, 2.0, {false, false}},
        {"mp4-after-the-sound", 0.0, 4.0, 2.0, 2.0, {false, false}},
        {"mp4-late-start", 2.0, 0.0, std::nullopt, 6.0, {false, false, true, true, true, false}},
        {"mp4-late-start-window", 2.0, 1.0, 3.0, 3.0, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString suffix = QString::fromLatin1(c.name).left(3);
        const QString video = fx::makeVideoWithShortSound(
            dir.filePath(QStringLiteral("%1.%2").arg(c.name, suffix)), 6.0, 3.0, c.soundStart);
        ASSERT_FALSE(video.isEmpty());
        const QString wav = dir.filePath(QStringLiteral("%1.wav").arg(c.name));
        extractAudio(video, wav, c.from, c.length);
        EXPECT_NEAR(fx::probeDuration(wav), c.expectedSeconds, 0.1);
        const auto levels = secondLevels(wav);
        ASSERT_GE(levels.size(), c.audible.size());
        for (size_t i = 0; i < c.audible.size(); ++i) {
            SCOPED_TRACE(i);
            if (c.audible[i])
                EXPECT_GT(levels[i], 0.05);
            else
                EXPECT_LT(levels[i], 0.01);
        }
    }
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

// A stretch of the file's time line: inside the sound it has peaks, past
// the end of the sound none.
TEST(Waveform, ReadsOnlyTheAskedStretch) {
    QTemporaryDir dir;
    const QString video =
        fx::makeVideoWithShortSound(dir.filePath("short sound.mkv"), 4.0, 1.0, 0.0);
    ASSERT_FALSE(video.isEmpty());
    const QVector<float> sound = extractWaveformSamples(video, 100, 0.2, 0.6);
    ASSERT_EQ(sound.size(), 100);
    EXPECT_FLOAT_EQ(*std::max_element(sound.begin(), sound.end()), 1.0f);
    QVector<float> after;
    try {
        after = extractWaveformSamples(video, 100, 2.0, 1.5);
    } catch (const FFmpegError&) {
        // No audio at all in the stretch is a failed read, which is fine too.
    }
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float p) { return p == 0.0f; }));
}
