/*
 * Checks the splitting, the snapping and the pair search on word and span lists short enough to
 * trace by hand. The tests share no state and can run in any order. The pair and tolerance tests
 * build their spans directly, so a change in the splitting does not affect them. The pair tests
 * all allow 8 s of later and 4 s of earlier slack, and their expected values depend on that.
 */
#include "transcription/word_timing_helpers.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::transcription;
namespace H = vantorel::transcription::WordTimingHelpers;

namespace {

core::WordTiming w(const QString& text, double start, double end) {
    return core::WordTiming::make(text, start, end);
}

// One fixed text serves all spans, because the boundary searches read only the times and the
// complete flag.
SentenceSpan span(double start, double end, bool complete = true) {
    return SentenceSpan{"s", start, end, complete};
}

}  // namespace

TEST(SplitIntoSentencesTest, ClosesOnPunctuationPausesAndLastWord) {
    // "world." closes by its full stop, and the 1.6 s gap after it adds no second span. "part" has
    // no stop, but the last word still makes its sentence complete.
    const auto spans = H::splitIntoSentences(
        {w("Hello", 0.0, 0.4), w("world.", 0.5, 0.9), w("Next", 2.5, 2.8), w("part", 2.9, 3.3)});
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (SentenceSpan{"Hello world.", 0.0, 0.9, true}));
    EXPECT_EQ(spans[1], (SentenceSpan{"Next part", 2.5, 3.3, true}));
    EXPECT_TRUE(H::splitIntoSentences({}).empty());
}

TEST(SplitIntoSentencesTest, PauseOfExactlyTheLimitClosesButIsNotComplete) {
    // The gap from 0.1 to 1.3 is exactly the limit.
    auto spans = H::splitIntoSentences({w("a", 0.0, 0.1), w("b", 1.3, 1.4), w("c", 1.5, 1.6)});
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].text, "a");
    EXPECT_FALSE(spans[0].endsOnCompleteSentence);
    EXPECT_TRUE(spans[1].endsOnCompleteSentence);
    // A gap of 1.19 s misses the limit by far more than the rounding slop, so both words stay
    // together.
    spans = H::splitIntoSentences({w("a", 0.0, 0.1), w("b", 1.29, 1.4)});
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, "a b");
}

TEST(SplitIntoSentencesTest, SentenceEndings) {
    struct Case {
        QString word;
        bool ends;
    };
    // Only the last character left after trimming counts: a closing quote hides the full stop
    // before it, while a trailing tab does not.
    const std::vector<Case> cases = {{QString::fromUtf8("\u2026"), true},
                                     {"wait...", true},
                                     {"really?", true},
                                     {"stop!\t", true},
                                     {"said.\"", false},
                                     {"so,", false},
                                     {"", false},
                                     {"  . ", true}};
    for (const auto& c : cases)
        EXPECT_EQ(H::endsSentence(w(c.word, 0, 1)), c.ends) << c.word.toStdString();
}

TEST(SplitIntoSentencesTest, BlankWordsCloseButMakeNoSpan) {
    // Each 1.9 s gap closes a blank span that is then dropped. If the blank words were carried
    // along instead, "Hi." would start at 0.0.
    const auto spans =
        H::splitIntoSentences({w("  ", 0.0, 0.1), w("\t", 2.0, 2.1), w("Hi.", 4.0, 4.2)});
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, "Hi.");
    EXPECT_DOUBLE_EQ(spans[0].startTime, 4.0);
}

TEST(SnapStartToSentenceTest, MovesToTheNextSentenceStartWithinTolerance) {
    const std::vector<core::WordTiming> words = {w("One", 0.0, 0.3), w("two.", 0.4, 0.8),
                                                 w("Three", 1.0, 1.3), w("four", 1.4, 1.8)};
    // The walk back from 1.5 passes "four" and "Three", stops at "two." and takes the next word's
    // start, 0.5 s away.
    EXPECT_DOUBLE_EQ(H::snapStartToSentence(words, 1.5, 4.0), 1.0);
    // No word starts within the tolerance: unchanged.
    EXPECT_DOUBLE_EQ(H::snapStartToSentence(words, 30.0, 4.0), 30.0);
    // The sentence end lies more than the tolerance before t: unchanged.
    EXPECT_DOUBLE_EQ(H::snapStartToSentence(words, 1.5, 0.2), 1.5);
}

TEST(SnapEndToSentenceTest, AnchorForwardBackwardAndFallback) {
    const std::vector<core::WordTiming> words = {w("One", 0.0, 0.3), w("two.", 0.4, 0.8),
                                                 w("Three", 1.0, 1.3), w("four.", 1.4, 1.8),
                                                 w("five", 5.0, 5.3)};
    // Anchor "four." ends a sentence within 1.5 s of t: taken at once.
    EXPECT_DOUBLE_EQ(H::snapEndToSentence(words, 1.6, 8.0), 1.8);
    // Anchor "Three": forward finds "four.".
    EXPECT_DOUBLE_EQ(H::snapEndToSentence(words, 0.9, 8.0), 1.8);
    // Anchor "five" (no sentence end after it): backward finds "four.".
    EXPECT_DOUBLE_EQ(H::snapEndToSentence(words, 5.2, 8.0), 1.8);
    // Nothing within reach: never earlier than t.
    EXPECT_DOUBLE_EQ(H::snapEndToSentence(words, 5.2, 1.0), 5.3);
    // "five" ends 3.7 s before 9.0, beyond the 1 s tolerance, so the backward search stops at its
    // first step.
    EXPECT_DOUBLE_EQ(H::snapEndToSentence(words, 9.0, 1.0), 9.0);
    // An empty list has no anchor word, so the time comes back unchanged.
    EXPECT_DOUBLE_EQ(H::snapEndToSentence({}, 3.0, 8.0), 3.0);
}

TEST(FindBoundaryPairTest, PicksSpansNearTheRequest) {
    const std::vector<SentenceSpan> spans = {span(0, 4), span(4.5, 9), span(9.5, 15),
                                             span(15.5, 22), span(23, 30)};
    // 4.6 lies in the span that starts 0.1 s earlier, and 15.0 is itself a sentence end, well past
    // the 7.5 s minimum.
    auto pair = H::findBoundaryPair(spans, 4.6, 15.0, 8, 4);
    ASSERT_TRUE(pair);
    EXPECT_DOUBLE_EQ(pair->first, 4.5);
    EXPECT_DOUBLE_EQ(pair->second, 15.0);
    EXPECT_FALSE(H::findBoundaryPair({}, 0, 10, 8, 4));
}

TEST(FindBoundaryPairTest, ClosestEndTooShortRefusesThePair) {
    const std::vector<SentenceSpan> spans = {span(0, 2), span(2.5, 10)};
    // The first complete sentence ending within 0.08 s of the end lies less
    // than 3 s after the start: no pair, although rule 5 would find one.
    EXPECT_FALSE(H::findBoundaryPair(spans, 0.0, 2.0, 8, 4));
}

TEST(FindBoundaryPairTest, LastRuleCanExtendFarBeyondTheRequest) {
    const std::vector<SentenceSpan> spans = {span(0, 1), span(1.2, 2.0), span(40, 60)};
    // The ends at 1 and 2 miss the 3 s minimum and 60 lies outside the later slack, which leaves
    // only the last rule.
    const auto pair = H::findBoundaryPair(spans, 0.0, 2.5, 8, 4);
    ASSERT_TRUE(pair);
    EXPECT_DOUBLE_EQ(pair->second, 60.0);
}

TEST(FindBoundaryPairTest, NoContainingSpanTakesTheClosestStart) {
    const std::vector<SentenceSpan> spans = {span(10, 14), span(20, 30)};
    // No span contains 7.0. The start at 10 is 3 s away, within the reach of 8.08 s, while 20 is
    // not; the end at 14 passes the minimum of 13.
    auto pair = H::findBoundaryPair(spans, 7.0, 14.0, 8, 4);
    ASSERT_TRUE(pair);
    EXPECT_DOUBLE_EQ(pair->first, 10.0);
    // The nearest start is 30 s away, so there is no start and the end is never searched.
    EXPECT_FALSE(H::findBoundaryPair(spans, -20.0, 14.0, 8, 4));
}

TEST(BoundaryTestsTest, ToleranceOfEightHundredths) {
    const std::vector<SentenceSpan> spans = {span(1.0, 2.0)};
    // Distances of 0.07 and 0.09 s lie on either side of the limit, far enough from it that
    // rounding cannot decide the result.
    EXPECT_TRUE(H::isNearBoundary(spans, 2.07));
    EXPECT_FALSE(H::isNearBoundary(spans, 2.09));
    EXPECT_TRUE(H::containsTimeNear(spans, 0.93));
    EXPECT_FALSE(H::containsTimeNear(spans, 1.1));
}
