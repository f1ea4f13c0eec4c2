/*
 * Checks the range picked around a start word, both through clipWindowForStartWord() and on the
 * helpers directly. The word builders leave gaps of 0.1 s inside a sentence, well under the 1.2 s
 * pause, so inner pause boundaries arise only between the sentences a test lays out. Expected
 * values follow from the limits of 12, 25 and 35 s and the 17.5 s half window.
 */
#include "transcript/clip_range.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>

namespace vantorel::transcript {
namespace {

using core::WordTiming;

// Words of `count` × 0.4 s every 0.5 s from `from`; the last one ends a sentence.
void sentence(std::vector<WordTiming>& out, double from, int count) {
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        out.push_back(WordTiming::make(last ? QStringLiteral("end.") : QStringLiteral("word"),
                                       from + 0.5 * i, from + 0.5 * i + 0.4));
    }
}

// The range code reads just the times of the seed, so its text stays empty.
WordTiming seedAt(double start, double end) {
    return WordTiming::make({}, start, end);
}

// Words of 0.3 s every 0.4 s from `from`, the last one ending a sentence at `to`.
void sentenceUntil(std::vector<WordTiming>& out, double from, double to) {
    // The small allowance keeps the last word when adding 0.4 repeatedly has drifted a little
    // above the exact time. At least one 0.3 s word must fit, or the lines after the loop would
    // change an earlier sentence's word.
    for (double t = from; t + 0.3 <= to + 1e-9; t += 0.4)
        out.push_back(WordTiming::make(QStringLiteral("word"), t, t + 0.3));
    // Closes the remainder: for 10–30 the last word runs 29.6–29.9 and is stretched to 30.
    out.back().end = to;
    out.back().word = QStringLiteral("end.");
}

// In the short case 100–105 grows to the pauses at 98.5 and 106.5, 8 s, and 8.5 s on either side
// make 90–115. In long speech the only boundaries are 0 and 200, so the range is cut to 17.5 s
// either side of 100.
TEST(ClipRange, RangesAroundTheStartWord) {
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> sentences;
        double seed;
        double duration;
        double start;
        double end;
    } cases[] = {
        // 30–30.3 lengthened to the 1 s minimum, then padded evenly to 12 s.
        {"no words", {}, 30, 100, 24.5, 36.5},
        {"a twenty-second sentence is kept", {{0, 9.5}, {10, 30}, {30.4, 40}}, 15, 100, 10, 30},
        {"a short sentence takes the next pauses and pads",
         {{97, 98.5}, {100, 105}, {106.5, 108}},
         101,
         200,
         90,
         115},
        {"a short sentence in long speech is cut around the word",
         {{0, 97.9}, {98.2, 103}, {103.3, 200}},
         100,
         300,
         82.5,
         117.5},
        {"a long sentence is cut around the word", {{100, 160}}, 130, 300, 112.5, 147.5},
    };
    for (const auto& c : cases) {
        // Names the case in a failure, since the cases share the same expectation lines.
        SCOPED_TRACE(c.name);
        std::vector<WordTiming> words;
        for (const auto& [from, to] : c.sentences) sentenceUntil(words, from, to);
        const auto seed = seedAt(c.seed, c.seed + 0.3);
        auto [s, e] = ClipRange::clipWindowForStartWord(seed, words, c.duration, 1.0);
        EXPECT_NEAR(s, c.start, 1e-6);
        EXPECT_NEAR(e, c.end, 1e-6);
        // The words may come in any order.
        std::shuffle(words.begin(), words.end(), std::mt19937(7));
        // The starts are distinct, so sorting restores the first order and the same range must
        // come out. The fixed generator seed keeps the shuffle repeatable.
        std::tie(s, e) = ClipRange::clipWindowForStartWord(seed, words, c.duration, 1.0);
        EXPECT_NEAR(s, c.start, 1e-6);
        EXPECT_NEAR(e, c.end, 1e-6);
    }
}

// 8 s is less than the 12 s a range is normally padded to. With words the range grows to 0–8;
// without them a word at 7.0 gives 7–8, the 1 s minimum.
TEST(ClipRange, AShortVideoKeepsEveryRangeInside) {
    std::vector<WordTiming> words;
    sentenceUntil(words, 0.5, 3);
    sentenceUntil(words, 3.3, 7.8);
    for (const double at : {0.5, 2.0, 4.0, 7.0}) {
        for (const auto& given : {words, std::vector<WordTiming>{}}) {
            const auto [s, e] =
                ClipRange::clipWindowForStartWord(seedAt(at, at + 0.3), given, 8, 1.0);
            EXPECT_GE(s, 0.0) << at;
            EXPECT_LE(e, 8.0) << at;
            EXPECT_GE(e - s, 1.0) << at;
        }
    }
}

// 22–47 is exactly 25 s and scores 0; 20–47 and 22–49 are 2 s off.
TEST(ClipRange, NarrowingPrefersThePausePairNearestTwentyFive) {
    std::vector<WordTiming> words;
    sentenceUntil(words, 0, 20);
    sentenceUntil(words, 22, 47);  // pauses 20..22 and 47..49
    sentenceUntil(words, 49, 80);
    const auto [s, e] = ClipRange::shrinkLongClipWindow(words, 30, {0, 80});
    EXPECT_NEAR(s, 22, 1e-9);
    EXPECT_NEAR(e, 47, 1e-9);
}

// The seed first becomes 10–11 by the minimum length, then 5.5 s go on either side.
TEST(ClipRange, WithoutWordsPadsTheSeedToTwelveSeconds) {
    const auto [s, e] = ClipRange::clipWindowForStartWord(seedAt(10.0, 10.3), {}, 100.0, 1.0);
    EXPECT_NEAR(s, 4.5, 1e-9);
    EXPECT_NEAR(e, 16.5, 1e-9);
}

// 20.4 s lies between 12 and 35, so neither helper is called and the neighbouring sentences don't
// matter.
TEST(ClipRange, TwentySecondSentenceIsTakenWhole) {
    std::vector<WordTiming> words;
    sentence(words, 2.0, 10);   // 2.0 – 6.9
    sentence(words, 10.0, 41);  // 10.0 – 30.4 (20.4 s)
    sentence(words, 33.0, 10);
    const auto [s, e] = ClipRange::clipWindowForStartWord(seedAt(15.0, 15.4), words, 100.0, 1.0);
    EXPECT_NEAR(s, 10.0, 1e-9);
    EXPECT_NEAR(e, 30.4, 1e-9);
}

TEST(ClipRange, ShortSentenceGrowsToPausesThenPadsToTwentyFive) {
    std::vector<WordTiming> words;
    sentence(words, 40.0, 10);  // 40.0 – 44.9, pauses of more than 1.2 s around it
    sentence(words, 50.0, 8);   // 50.0 – 53.9
    sentence(words, 58.0, 4);   // 58.0 – 59.9
    const auto [s, e] = ClipRange::clipWindowForStartWord(seedAt(51.0, 51.4), words, 200.0, 1.0);
    // Grows to the nearest pause before (44.9) and after (58.0), 13.1 s, then
    // pads evenly to 25 s.
    EXPECT_NEAR(s, 38.95, 1e-9);
    EXPECT_NEAR(e, 63.95, 1e-9);
}

TEST(ClipRange, LongSentencesAreCutAtPausesOrAroundTheSeed) {
    {  // 90 s between two pauses: the pair of pauses nearest 25 s around the seed.
        std::vector<WordTiming> words;
        sentence(words, 0.0, 60);   // ends 29.9
        sentence(words, 31.2, 48);  // ends 55.1
        sentence(words, 56.6, 60);  // ends 86.5
        // 29.9–55.1 is 25.2 s, 0.2 off the target; 31.2–56.6 is 0.4 off and 31.2–55.1 is 1.1 off.
        const auto [s, e] = ClipRange::shrinkLongClipWindow(words, 40.0, {0.0, 86.5});
        EXPECT_NEAR(s, 29.9, 1e-9);
        EXPECT_NEAR(e, 55.1, 1e-9);
    }
    {  // 90 s without inner pauses: 17.5 s either side of the seed.
        std::vector<WordTiming> words;
        sentence(words, 0.0, 180);
        const auto [s, e] =
            ClipRange::clipWindowForStartWord(seedAt(45.0, 45.4), words, 100.0, 1.0);
        EXPECT_NEAR(s, 27.5, 1e-9);
        EXPECT_NEAR(e, 62.5, 1e-9);
    }
    {  // A seed at 2 s never starts before 0.
        std::vector<WordTiming> words;
        sentence(words, 0.0, 180);
        // The window would open at −15.5; it is held at 0 and ends at 19.5, so the range is simply
        // shorter.
        const auto [s, e] = ClipRange::clipWindowForStartWord(seedAt(2.0, 2.4), words, 100.0, 1.0);
        EXPECT_GE(s, 0.0);
        EXPECT_LE(e - s, 35.0 + 1e-9);
        EXPECT_GT(e, 2.4);
    }
}

TEST(ClipRange, ShortVideosStayInsideAndNeverInvert) {
    for (const double length : {0.1, 0.5, 1.0, 3.0, 11.0}) {
        std::vector<WordTiming> words;
        words.push_back(WordTiming::make(QStringLiteral("hi."), 0.0, std::min(0.3, length)));
        const auto [s, e] = ClipRange::clipWindowForStartWord(seedAt(0.0, 0.3), words, length, 1.0);
        EXPECT_GE(s, 0.0) << length;
        EXPECT_GT(e, s) << length;
        // Below 1 s the minimum length wins over the video's length: 0.1 gives 0–1.
        EXPECT_LE(e, std::max(length, 1.0) + 1e-9) << length;
        EXPECT_GE(e - s, std::min(1.0, std::max(length, 1.0)) - 1e-9) << length;
    }
}

TEST(ClipRange, PauseBoundaries) {
    std::vector<WordTiming> words;
    sentence(words, 0.0, 3);  // 0 – 1.4
    sentence(words, 3.0, 2);  // 3.0 – 3.9
    sentence(words, 5.0, 1);  // gap 1.1: no boundary
    const auto b = ClipRange::pauseBoundaries(words);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_DOUBLE_EQ(b[0], 0.0);
    EXPECT_DOUBLE_EQ(b[1], 1.4);
    EXPECT_DOUBLE_EQ(b[2], 3.0);
    EXPECT_DOUBLE_EQ(b[3], 5.4);
    EXPECT_TRUE(ClipRange::pauseBoundaries({}).empty());
}

}  // namespace
}  // namespace vantorel::transcript
