#include "captions/pause_detection.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vantorel;
namespace F = vantorel::captions::FillerWordRemovalService;

namespace {

// Tone over [0, 1], [1.5, 3] and [4.5, 5.5] s, silence elsewhere.
QString makeGappedAudio(const QString& path, const QStringList& outputOptions) {
    QStringList args{"-y",
                     "-hide_banner",
                     "-loglevel",
                     "error",
                     "-f",
                     "lavfi",
                     "-i",
                     "aevalsrc=0.3*sin(2*PI*440*t)*(lt(t\\,1)+between(t\\,1.5\\,3)+gte(t\\,4.5))"
                     ":s=16000:d=5.5"};
    args << outputOptions << path;
    QString error;
    if (!vantorel::testing::runFFmpeg(args, &error)) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return path;
}

F::Words gappedWords() {
    return {core::WordTiming::make("alpha", 0.2, 1.01), core::WordTiming::make("beta", 1.49, 2.0),
            core::WordTiming::make("gamma", 2.4, 3.0), core::WordTiming::make("delta", 4.5, 5.5)};
}

}  // namespace

TEST(PauseDetection, QuietGapsInGeneratedAudio) {
    QTemporaryDir dir;
    struct Case {
        QString name;
        QStringList options;
    };
    const Case cases[] = {
        {"master.wav", {"-ac", "1", "-ar", "16000", "-c:a", "pcm_s16le"}},
        {"stereo.wav", {"-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le"}},
        {"float.wav", {"-ac", "1", "-c:a", "pcm_f32le"}},
        {"clip.flac", {"-ac", "1", "-c:a", "flac"}},
    };
    for (const auto& c : cases) {
        const QString path = makeGappedAudio(dir.filePath(c.name), c.options);
        ASSERT_FALSE(path.isEmpty());
        const auto samples = F::readMonoSamples(path);
        EXPECT_GT(samples.sampleRate, 0) << c.name.toStdString();
        EXPECT_NEAR(samples.samples.size() / double(samples.sampleRate), 5.5, 0.05)
            << c.name.toStdString();
        const auto gaps = F::quietRanges(path, gappedWords(), 5.5);
        // Only the 0.48 s silent gap: the 0.4 s gap is full of tone and the
        // 1.5 s gap is longer than a pause.
        ASSERT_EQ(gaps.size(), 1U) << c.name.toStdString();
        EXPECT_NEAR(gaps[0].start, 1.03, 1e-9);
        EXPECT_NEAR(gaps[0].end, 1.45, 1e-9);

        const auto plan = F::planCuts(gappedWords(), gaps, 5.5);
        ASSERT_TRUE(plan);
        for (const auto& keep : plan->keepSegments)
            EXPECT_FALSE(keep.start < 1.2 && keep.end > 1.2) << "silence kept";
    }
}

TEST(PauseDetection, UnreadableAudioGivesNoGaps) {
    QTemporaryDir dir;
    EXPECT_TRUE(F::quietRanges(dir.filePath("missing.wav"), gappedWords(), 5.5).empty());
    EXPECT_THROW(F::readMonoSamples(dir.filePath("missing.wav")), F::AudioReadError);
    QFile junk(dir.filePath("junk.wav"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("RIFF0000WAVEnot really audio");
    junk.close();
    EXPECT_TRUE(F::quietRanges(junk.fileName(), gappedWords(), 5.5).empty());
    // Too few words or no duration: nothing, without reading.
    EXPECT_TRUE(F::quietRanges(junk.fileName(), {gappedWords()[0]}, 5.5).empty());
    EXPECT_TRUE(F::quietRanges(junk.fileName(), gappedWords(), 0).empty());
}
