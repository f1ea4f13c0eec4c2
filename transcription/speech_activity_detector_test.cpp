/*
 * Checks the chunking and merging rules on hand-made levels and segments, and the level
 * measurement on generated WAV files in temporary directories. Where windows last 0.5 s, a
 * window's index times 0.5 is its start in seconds, and expected chunk edges follow from that
 * time, the padding and the duration. The stereo test also needs runFFmpeg to succeed.
 */
#include "transcription/speech_activity_detector.h"
#include "platform/speech_engine_audio.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace vantorel;
using namespace vantorel::transcription;
namespace SAD = vantorel::transcription::SpeechActivityDetector;

namespace {

// Levels of 0.5-s windows: quiet everywhere except the given loud windows.
std::vector<double> levelsWithLoud(size_t count,
                                   std::initializer_list<std::pair<size_t, size_t>> loud) {
    // Quiet 0.001 and loud 0.2 put the threshold at 0.03085 once loud windows reach the 95th
    // percentile. Each range excludes its end.
    std::vector<double> levels(count, 0.001);
    for (const auto& [from, to] : loud)
        for (size_t i = from; i < to && i < count; ++i) levels[i] = 0.2;
    return levels;
}

std::vector<SAD::SpeechChunk> chunksOf(const std::vector<double>& levels, double total) {
    return SAD::speechChunks(levels, 0.5, total, 2.5, 0.6, 1.0, 600.0);
}

// One text serves for all segments because merging compares times alone.
core::TranscriptSegment seg(double start, double end) {
    return core::TranscriptSegment::make(start, end, "x");
}

}  // namespace

TEST(SpeechChunksTest, SilenceAndEmptyInputGiveNothing) {
    EXPECT_TRUE(chunksOf(std::vector<double>(100, 0.0), 50).empty());
    // A peak of exactly 0.004 still counts as silent, as the limit is inclusive.
    EXPECT_TRUE(chunksOf(std::vector<double>(100, 0.004), 50).empty());
    EXPECT_TRUE(chunksOf({}, 50).empty());
    EXPECT_TRUE(SAD::speechChunks({0.3}, 0.0, 10, 2.5, 0.6, 1, 600).empty());
    EXPECT_TRUE(SAD::speechChunks({0.3}, 0.5, 0.0, 2.5, 0.6, 1, 600).empty());
}

TEST(SpeechChunksTest, PadsMergesAndKeepsSeparateRuns) {
    // Runs 3 s apart merge (padded gap 1.8 s); 4 s apart stay apart (2.8 s).
    auto chunks = chunksOf(levelsWithLoud(100, {{20, 30}, {36, 40}, {48, 52}}), 50);
    ASSERT_EQ(chunks.size(), 2u);
    // Window 20 starts at 10 s and window 39 ends at 20 s; 0.6 s of padding gives 9.4 and 20.6.
    EXPECT_DOUBLE_EQ(chunks[0].start, 9.4);
    EXPECT_DOUBLE_EQ(chunks[0].end, 20.6);
    EXPECT_DOUBLE_EQ(chunks[1].start, 23.4);
    EXPECT_DOUBLE_EQ(chunks[1].end, 26.6);
}

TEST(SpeechChunksTest, SingleLoudWindowBecomesAPaddedChunk) {
    // The ten windows from 80 on lift the 95th percentile (sorted index 94 of 100) to 0.2; with
    // the single loud window alone the list would be judged silent.
    auto chunks = chunksOf(levelsWithLoud(100, {{40, 41}, {80, 90}}), 50);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_NEAR(chunks[0].end - chunks[0].start, 1.7, 1e-9);
}

TEST(SpeechChunksTest, SpeechToTheEndStopsAtTheDuration) {
    // The windows run to 50 s but the duration is 49 s, so both the run's end and its padding are
    // clamped.
    auto chunks = chunksOf(levelsWithLoud(100, {{90, 100}}), 49.0);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_DOUBLE_EQ(chunks[0].end, 49.0);
}

TEST(SpeechChunksTest, LongRunsAreCutIntoMaximumLengths) {
    // 1250 s of speech: 600 + 600 + 50.
    std::vector<double> levels(3000, 0.0005);
    // 2,500 windows of 0.5 s, beginning at 125 s; the padding passed is zero, so lengths stay
    // exact.
    for (size_t i = 250; i < 2750; ++i) levels[i] = 0.2;
    auto chunks = SAD::speechChunks(levels, 0.5, 1500, 2.5, 0.0, 1.0, 600.0);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_DOUBLE_EQ(chunks[0].start, 125.0);
    EXPECT_DOUBLE_EQ(chunks[0].end - chunks[0].start, 600.0);
    EXPECT_DOUBLE_EQ(chunks[1].end - chunks[1].start, 600.0);
    EXPECT_DOUBLE_EQ(chunks[2].end - chunks[2].start, 50.0);
    // 600.2 s: one chunk of 600 s, the 0.2 s rest is dropped.
    std::vector<double> shortRun(3000, 0.0005);
    for (size_t i = 100; i < 100 + 1200; ++i) shortRun[i] = 0.2;
    chunks = SAD::speechChunks(shortRun, 0.5, 1500, 2.5, 0.1, 1.0, 600.0);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_DOUBLE_EQ(chunks[0].end - chunks[0].start, 600.0);
}

TEST(EnergyWindowsTest, MeasuresRmsPerWindowAcrossReadChunks) {
    QTemporaryDir dir;
    // At 16,000 Hz this is 499,200 frames, more than the 480,000 of one read.
    const QString tone =
        vantorel::testing::makeToneWav(dir.filePath("tone.wav"), 31.2, 16000, 1, 200.0, 0.5);
    ASSERT_FALSE(tone.isEmpty());
    const auto energy = SAD::energyWindows(tone, 0.5);
    EXPECT_EQ(energy.windowSeconds, 0.5);
    ASSERT_EQ(energy.levels.size(), 63u);  // 62 full windows and a partial one
    EXPECT_NEAR(energy.levels[10], 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(energy.levels[61], 0.5 / std::sqrt(2.0), 0.01);  // after the 30-s read boundary
}

TEST(EnergyWindowsTest, SilentFileGivesNoSpeechAndBadFileThrows) {
    QTemporaryDir dir;
    const QString silence = vantorel::testing::makeToneWav(dir.filePath("s.wav"), 5.0);
    const auto energy = SAD::energyWindows(silence, 0.5);
    EXPECT_EQ(energy.levels.size(), 10u);
    EXPECT_TRUE(chunksOf(energy.levels, 5.0).empty());
    // Failure must throw, so it cannot be mistaken for an empty file's empty list.
    EXPECT_THROW(SAD::energyWindows(dir.filePath("missing.wav"), 0.5), std::exception);
}

TEST(EnergyWindowsTest, StereoLevelIsTheRmsOfTheChannelMean) {
    QTemporaryDir dir;
    const QString path = dir.filePath("opposite.wav");
    // The second channel is the first one negated, so their mean is near zero; averaging the
    // channels' own levels would give about 0.354.
    ASSERT_TRUE(vantorel::testing::runFFmpeg(
        {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
         "aevalsrc=0.5*sin(2*PI*200*t)|-0.5*sin(2*PI*200*t):s=16000:d=2", "-c:a", "pcm_s16le",
         path}));
    const auto energy = SAD::energyWindows(path, 0.5);
    ASSERT_EQ(energy.levels.size(), 4u);
    for (double level : energy.levels) EXPECT_LT(level, 0.001);
}

TEST(MergeSegmentTranscriptsTest, DropsOverlapAndDuplicates) {
    EXPECT_EQ(SAD::mergeSegmentTranscripts({}, {seg(5, 6), seg(1, 2)}, 0)[0].startTime, 1.0);
    const std::vector<core::TranscriptSegment> gathered = {seg(1700, 1795), seg(1799.5, 1805)};
    EXPECT_EQ(SAD::mergeSegmentTranscripts(gathered, {}, 1800).size(), 2u);
    // The cutoff is 1799.999: both gathered segments stay, 1790 is dropped, and 1800.02 goes
    // because its start and end lie within 0.05 of the segment at 1800.
    const auto merged = SAD::mergeSegmentTranscripts(
        gathered, {seg(1790, 1800), seg(1800.0, 1804), seg(1800.02, 1804.03), seg(1810, 1812)},
        1800);
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_DOUBLE_EQ(merged[0].startTime, 1700);
    EXPECT_DOUBLE_EQ(merged[1].startTime, 1799.5);
    EXPECT_DOUBLE_EQ(merged[2].startTime, 1800.0);
    EXPECT_DOUBLE_EQ(merged[3].startTime, 1810);
}
