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
    samples[39999] = 1.0f;  // the last sample falls in the last bucket
    const QVector<float> reduced = reduceWaveform(samples, 600);
    ASSERT_EQ(reduced.size(), 600);
    EXPECT_FLOAT_EQ(reduced[0], 0.5f);
    EXPECT_FLOAT_EQ(reduced[598], 0.0f);
    EXPECT_FLOAT_EQ(reduced[599], 1.0f);
    EXPECT_EQ(reduceWaveform(QVector<float>(400, 0.25f), 600).size(), 400);
}

// Buckets share a stretch of time, not the samples read: a read shorter than
// its stretch leaves the buckets after it silent, and samples past the
// stretch are not drawn.
TEST(Waveform, BucketsCoverTheirOwnShareOfTheStretch) {
    QVector<float> sound(4000, 0.5f);  // 1 s at 4 kHz
    sound[3999] = 1.0f;
    const struct {
        const char* name;
        qsizetype span;
        int buckets;
        int soundBuckets;  // buckets from the first that hold sound
        float last;        // level of the last bucket
    } cases[] = {
        {"as long as the samples", 0, 100, 100, 1.0f},
        {"a stretch of 1.5 s", 6000, 150, 100, 0.0f},
        {"a stretch of 4 s", 16000, 40, 10, 0.0f},
        // The loud last sample is past the stretch: the rest is its peak.
        {"a stretch shorter than the read", 2000, 10, 10, 1.0f},
        {"fewer samples than buckets", 8000, 10000, 4000, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<float> peaks = reduceWaveform(sound, c.buckets, c.span);
        const qsizetype expected = std::min<qsizetype>(c.buckets, c.span > 0 ? c.span : 4000);
        ASSERT_EQ(peaks.size(), expected);
        for (qsizetype i = 0; i < peaks.size(); ++i) {
            if (i < c.soundBuckets) {
                ASSERT_GT(peaks[i], 0.0f) << "bucket " << i;
            } else {
                ASSERT_EQ(peaks[i], 0.0f) << "bucket " << i;
            }
        }
        EXPECT_FLOAT_EQ(peaks.back(), c.last);
        EXPECT_FLOAT_EQ(*std::max_element(peaks.begin(), peaks.end()), 1.0f);
    }
}

TEST(Waveform, ExtractsNormalisedPeaksFromAFile) {
    QTemporaryDir dir;
    const QString video = fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 2.0});
    const QVector<float> peaks = extractWaveformSamples(video, 100);
    ASSERT_EQ(peaks.size(), 100);
    EXPECT_FLOAT_EQ(*std::max_element(peaks.begin(), peaks.end()), 1.0f);
}

// A sound that starts late or stops before the picture, read whole or in a
// stretch: each bucket shows the sound at its own time, silent where the file
// has none; a file whose sound lasts as long as its picture has it all along.
TEST(Waveform, PeaksStandAtTheirOwnTimes) {
    QTemporaryDir dir;
    const QString early = fx::makeVideoWithShortSound(dir.filePath("early.mp4"), 60.0, 40.0);
    const QString late = fx::makeVideoWithShortSound(dir.filePath("late.mkv"), 60.0, 30.0, 10.0);
    const QString whole = fx::makeVideo(dir.filePath("whole.mp4"), {.seconds = 6.0});
    ASSERT_FALSE(early.isEmpty() || late.isEmpty() || whole.isEmpty());
    const struct {
        const char* name;
        QString source;
        double from;
        std::optional<double> length;
        double stretchEnd;  // the end of the stretch read
        double soundFrom;
        double soundTo;
    } cases[] = {
        {"sound stops at 40 s of 60, whole file", early, 0, std::nullopt, 60, 0, 40},
        {"sound stops at 40 s of 60, 10-60 s", early, 10, 50.0, 60, 0, 40},
        {"sound stops at 40 s of 60, 35-60 s", early, 35, 25.0, 60, 0, 40},
        {"sound stops at 40 s of 60, past it", early, 45, 15.0, 60, 0, 0},
        {"sound from 10 to 40 s of 60, whole file", late, 0, std::nullopt, 60, 10, 40},
        {"sound from 10 to 40 s of 60, 5-45 s", late, 5, 40.0, 45, 10, 40},
        {"sound all along, whole file", whole, 0, std::nullopt, 6, 0, 6},
        {"sound all along, 1-4 s", whole, 1, 3.0, 4, 0, 6},
    };
    constexpr int kBuckets = 600;
    // Codec edges: a bucket this close to the sound's start or end is not judged.
    constexpr double kEdge = 0.3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<float> peaks = extractWaveformSamples(c.source, kBuckets, c.from, c.length);
        EXPECT_EQ(peaks.size(), kBuckets);
        if (peaks.size() != kBuckets) continue;
        const double share = (c.stretchEnd - c.from) / kBuckets;
        int sounding = 0;
        QStringList wrong;
        for (int i = 0; i < kBuckets; ++i) {
            const double begin = c.from + i * share;
            const double end = begin + share;
            // (The tone sits near half its loudest moment.)
            if (begin >= c.soundFrom + kEdge && end <= c.soundTo - kEdge) {
                ++sounding;
                if (!(peaks[i] > 0.25f)) wrong << QStringLiteral("silent at %1 s").arg(begin);
            } else if (end <= c.soundFrom - kEdge || begin >= c.soundTo + kEdge) {
                if (!(peaks[i] < 0.05f)) wrong << QStringLiteral("sound at %1 s").arg(begin);
            }
        }
        EXPECT_TRUE(wrong.isEmpty())
            << wrong.size() << " buckets wrong, first " << wrong.value(0).toStdString() << ", last "
            << wrong.value(wrong.size() - 1).toStdString();
        if (c.soundTo > c.from) {
            EXPECT_GT(sounding, 0);
        }
    }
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
