/*
 * Checks the slots on both sides of an anchor with times small enough to work out by hand. The
 * cases go from a free gap, through time taken from the anchor and then the far neighbour, to
 * words too short to give anything. Neighbours are changed in place, so the tests check them as
 * well as the new word.
 */
#include "captions/word_insertion_timing.h"

#include <gtest/gtest.h>

using vantorel::core::WordTiming;
namespace R = vantorel::captions::CaptionTimingRepair;

TEST(WordInsertionTiming, BeforeFirstWord) {
    std::optional<WordTiming> previous;
    WordTiming anchor = WordTiming::make("anchor", 5.0, 5.5);
    const auto word = R::insertWordBefore("new", previous, anchor, 0.2);
    // The slot opens at 5.0 - 0.2 - 0.04 = 4.76, and the 0.04 s of padding is split evenly: 4.78
    // to 4.98.
    EXPECT_NEAR(word.start, 4.78, 1e-9);
    EXPECT_NEAR(word.end, 4.98, 1e-9);
    EXPECT_DOUBLE_EQ(anchor.start, 5.0);
    EXPECT_TRUE(word.isWordStart);
}

TEST(WordInsertionTiming, TakesFromAnchorThenPrevious) {
    std::optional<WordTiming> previous = WordTiming::make("p", 4.0, 4.9);
    WordTiming anchor = WordTiming::make("a", 5.0, 5.5);
    auto word = R::insertWordBefore("new", previous, anchor, 0.2);
    // The gap is 0.1 s, so the anchor gives the other 0.1 s.
    EXPECT_NEAR(anchor.start, 5.1, 1e-9);
    EXPECT_NEAR(word.start, 4.9, 1e-9);
    EXPECT_NEAR(word.end, 5.1, 1e-9);

    previous = WordTiming::make("p", 4.0, 4.99);
    anchor = WordTiming::make("a", 5.0, 5.05);
    word = R::insertWordBefore("new", previous, anchor, 0.2);
    // The anchor is under the minimum length and gives nothing. The gap covers 0.01 s and the
    // previous word gives the remaining 0.19 s.
    EXPECT_NEAR(previous->end, 4.8, 1e-9);
    EXPECT_NEAR(word.start, 4.8, 1e-9);
    EXPECT_NEAR(word.end, 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(anchor.start, 5.0);
}

TEST(WordInsertionTiming, AfterLastWord) {
    WordTiming anchor = WordTiming::make("a", 3.0, 3.4);
    std::optional<WordTiming> next;
    const auto word = R::insertWordAfter("new", anchor, next, 0.3);
    EXPECT_NEAR(word.start, 3.42, 1e-9);
    EXPECT_NEAR(word.end, 3.72, 1e-9);
}

TEST(WordInsertionTiming, ShortNeighboursGiveNothing) {
    // Exactly the minimum length. The subtraction can leave a tiny rounding remainder, which must
    // still count as zero.
    WordTiming shortWord = WordTiming::make("s", 1.0, 1.08);
    EXPECT_EQ(R::takeFromStart(shortWord, 0.5), 0.0);
    EXPECT_EQ(R::takeFromEnd(shortWord, 0.5), 0.0);
    EXPECT_EQ(R::takeFromEnd(shortWord, -1.0), 0.0);

    std::optional<WordTiming> previous;
    WordTiming atZero = WordTiming::make("z", 0.0, 0.05);
    const auto word = R::insertWordBefore("new", previous, atZero, 0.2);
    EXPECT_GE(word.end - word.start, 0.01 - 1e-12);
}

TEST(WordInsertionTiming, AfterTakesFromAnchorThenNext) {
    WordTiming anchor = WordTiming::make("a", 1.0, 1.5);
    std::optional<WordTiming> next = WordTiming::make("n", 1.55, 2.0);
    const auto word = R::insertWordAfter("new", anchor, next, 0.2);
    // The gap is 0.05 s, so the anchor gives 0.15 s and the next word stays untouched.
    EXPECT_NEAR(anchor.end, 1.35, 1e-9);
    EXPECT_NEAR(word.start, 1.35, 1e-9);
    EXPECT_NEAR(word.end, 1.55, 1e-9);
    EXPECT_DOUBLE_EQ(next->start, 1.55);
}
