/*
 * Exercises the plausibility tests with generated words whose lengths and pauses vary, then spoils
 * one property at a time to see which change flips the verdict. Several cases sit on both sides of
 * a limit, so a shifted threshold shows up here. The helpers build fresh vectors, so the cases
 * share no state.
 */
#include "captions/caption_timing_checks.h"

#include <gtest/gtest.h>

using vantorel::core::TranscriptSegment;
using vantorel::core::WordTiming;
namespace R = vantorel::captions::CaptionTimingRepair;

namespace {
// Lengths cycle through 0.20, 0.25, 0.30 and 0.35 s and pauses through 0.07, 0.08 and 0.09 s.
// Because the cycles differ in length, the words do not fall on a regular grid, which the tests
// below rely on.
std::vector<WordTiming> natural(int n, double start = 0.0) {
    std::vector<WordTiming> words;
    const QStringList vocabulary{"we", "cleaned", "the", "leather", "jacket", "with", "care"};
    double t = start;
    for (int i = 0; i < n; ++i) {
        const double length = 0.2 + 0.05 * (i % 4);
        words.push_back(WordTiming::make(vocabulary[i % vocabulary.size()], t, t + length));
        t += length + 0.07 + 0.01 * (i % 3);
    }
    return words;
}
}  // namespace

TEST(CaptionTimingChecks, MaxWordGap) {
    EXPECT_EQ(R::maxWordGap({}), 0.0);
    EXPECT_EQ(R::maxWordGap({WordTiming::make("a", 0, 1)}), 0.0);
    // The input is out of order on purpose. Sorted, the silences are 3.5 - 1 = 2.5 and 4.2 - 4 =
    // 0.2, so 2.5 comes out only if the function sorts first.
    EXPECT_DOUBLE_EQ(R::maxWordGap({WordTiming::make("b", 3.5, 4), WordTiming::make("a", 0, 1),
                                    WordTiming::make("c", 4.2, 5)}),
                     2.5);
    EXPECT_EQ(R::maxWordGap({WordTiming::make("a", 0, 2), WordTiming::make("b", 1, 3)}), 0.0);
}

TEST(CaptionTimingChecks, NaturalTimings) {
    EXPECT_TRUE(R::hasNaturalTimings(natural(12)));
    EXPECT_FALSE(R::hasNaturalTimings(natural(1)));
    std::vector<WordTiming> same;
    // The ends differ by 10 ms each, so the shared start is what gives these words away.
    for (int i = 0; i < 10; ++i) same.push_back(WordTiming::make("w", 1.0, 1.3 + 0.01 * i));
    EXPECT_FALSE(R::hasNaturalTimings(same));
    std::vector<WordTiming> grid;
    // Equal half-second words without pauses stand for quantised timings.
    for (int i = 0; i < 20; ++i) grid.push_back(WordTiming::make("w", 0.5 * i, 0.5 * i + 0.5));
    EXPECT_FALSE(R::hasNaturalTimings(grid));
}

TEST(CaptionTimingChecks, Coverage) {
    auto words = natural(40);
    // Forty words span about 14.12 s. Doubled to 28.24 s, the stricter test wants 0.6 x 28.24 =
    // 16.9 s and fails, while the looser one wants just the 14.12 s that are there.
    const double span = words.back().end - words.front().start;
    EXPECT_TRUE(R::timingsCoverDuration(words, span));
    EXPECT_TRUE(R::hasReliableWordTimings(words, span));
    // A span of exactly half the duration passes one test and fails the stricter one.
    EXPECT_TRUE(R::timingsCoverDuration(words, span * 2.0));
    EXPECT_FALSE(R::hasReliableWordTimings(words, span * 2.0));
    // 30 s need ten words.
    EXPECT_FALSE(R::timingsCoverDuration(natural(9), 30.0));
}

TEST(CaptionTimingChecks, RepeatedTextFails) {
    std::vector<WordTiming> words;
    // The timing itself would pass: 12 words against 8 needed, a span of 3.55 s out of 3.6 and
    // pauses of 0.05 s. That leaves the text as the reason for the failure.
    for (int i = 0; i < 12; ++i) words.push_back(WordTiming::make("a", i * 0.3, i * 0.3 + 0.25));
    EXPECT_FALSE(R::timingsCoverDuration(words, 3.6));  // one word over and over is noise
}

TEST(CaptionTimingChecks, WordTimingsInRange) {
    TranscriptSegment s = TranscriptSegment::make(
        9.0, 13.0, "one two three", 1.0F,
        {WordTiming::make("one", 9.5, 10.2), WordTiming::make("two", 10.5, 11.0),
         WordTiming::make("three", 11.5, 12.5)});
    const auto words = R::wordTimingsInRange({s}, 10.0, 12.0);
    ASSERT_EQ(words.size(), 1U);
    EXPECT_EQ(words[0].word, "two");
    EXPECT_DOUBLE_EQ(words[0].start, 0.5);
    EXPECT_DOUBLE_EQ(words[0].end, 1.0);
}

namespace {
// Eight or twelve natural words, with the first `shortCount` lasting 0.05 s.
std::vector<WordTiming> withShortWords(int n, int shortCount) {
    auto words = natural(n);
    // Changes every second word, so shortCount must not exceed half of n, rounded up, or the index
    // leaves the vector. Starts stay as they were.
    for (int i = 0; i < shortCount; ++i) words[i * 2].end = words[i * 2].start + 0.05;
    return words;
}
}  // namespace

TEST(CaptionTimingChecks, EqualStartRunsAndShortWords) {
    auto two = natural(8);
    // Two starts 5 ms apart are tolerated; the third one added below, another 5 ms on, makes the
    // run too long.
    two[3].start = two[2].start + 0.005;
    two[3].end = two[3].start + 0.3;
    EXPECT_TRUE(R::hasNaturalTimings(two));
    auto three = two;
    three[4].start = three[3].start + 0.005;
    three[4].end = three[4].start + 0.25;
    EXPECT_FALSE(R::hasNaturalTimings(three));

    // It is the share that counts, not the number: three short words fail among 8 (37.5 %) but
    // pass among 12 (25 %), and four among 12 (33 %) fail again.
    EXPECT_TRUE(R::hasNaturalTimings(withShortWords(8, 2)));
    EXPECT_FALSE(R::hasNaturalTimings(withShortWords(8, 3)));
    EXPECT_TRUE(R::hasNaturalTimings(withShortWords(12, 3)));
    EXPECT_FALSE(R::hasNaturalTimings(withShortWords(12, 4)));
}

TEST(CaptionTimingChecks, MeaningfulSpeech) {
    EXPECT_FALSE(R::hasMeaningfulSpeech({}));
    const auto words = natural(4);
    EXPECT_TRUE(R::hasMeaningfulSpeech(
        {TranscriptSegment::make(0, 2, "we cleaned the leather", 1.0F, words)}));
    // The word timings are the ones that passed just above, so the segment text alone causes the
    // rejection.
    EXPECT_FALSE(R::hasMeaningfulSpeech(
        {TranscriptSegment::make(0, 2, "thanks for watching", 1.0F, words)}));
    EXPECT_FALSE(R::hasMeaningfulSpeech(
        {TranscriptSegment::make(0, 2, "we cleaned it", 1.0F, {words.front()})}));
    EXPECT_TRUE(R::transcriptHasNaturalTimings(
        {TranscriptSegment::make(0, 9, "we cleaned the leather jacket", 1.0F, natural(12))}));
}
