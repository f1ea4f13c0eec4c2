/*
 * Checks caption timing with small hand-made words whose results can be worked out on paper: frame
 * snapping, rebasing onto a clip, grouping into rows and lines, lookup by time and regrouping.
 * Grouping goes through real font metrics, so those cases use words that are plainly short or
 * plainly too wide.
 */
#include "captions/ass_caption_timing.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::captions;
using namespace vantorel::captions::CoreASSGenerator;

namespace {

// Every word carries speaker 7, which lets the tests see that rebuilt words lose it.
core::WordTiming word(const QString& text, double start, double end) {
    return core::WordTiming::make(text, start, end, true, 7);
}

// The line spans the earliest start to the latest end of its words. It needs at least one word, or
// the start stays at 1e9.
CaptionLine lineOf(std::vector<core::WordTiming> words) {
    double start = 1e9;
    double end = 0;
    for (const auto& w : words) {
        start = std::min(start, w.start);
        end = std::max(end, w.end);
    }
    return CaptionLine::make("x", start, end, std::move(words));
}

}  // namespace

TEST(AssCaptionTiming, QuantizeToFrames) {
    const auto one = quantizeWordTimings({word("a", 1.0, 1.01)}, 30);
    EXPECT_DOUBLE_EQ(one[0].start, 1.0);
    EXPECT_NEAR(one[0].end, 31.0 / 30.0, 1e-12);
    // 0.49 and 0.51 are frames 14.7 and 15.3. Both round to 15, so the end moves on to 16.
    const auto two = quantizeWordTimings({word("a", 0.49, 0.51)}, 30);
    EXPECT_NEAR(two[0].start, 0.5, 1e-12);
    EXPECT_NEAR(two[0].end, 16.0 / 30.0, 1e-12);
    // The first word would end at frame 15, but the second starts at frame 12, so it is cut to
    // 12/30 = 0.4.
    const auto overlap = quantizeWordTimings({word("a", 0.0, 0.5), word("b", 0.4, 0.9)}, 30);
    EXPECT_NEAR(overlap[0].end, 0.4, 1e-12);
    EXPECT_NEAR(overlap[1].end, 0.9, 1e-12);
    EXPECT_FALSE(overlap[0].speakerID);
}

TEST(AssCaptionTiming, RebaseOntoClip) {
    const auto segment =
        core::TranscriptSegment::make(9.0, 12.0, "x", 1.0F,
                                      {word("early", 9.0, 10.0), word("straddle", 9.8, 10.3),
                                       word("inside", 10.5, 11.0), word("after", 12.5, 13.0)});
    // Relative to the clip, "early" ends at exactly 0 and "after" starts at 2.5, past the 2 s
    // length, so both go. "straddle" runs from -0.2 to 0.3 and loses its part before 0.
    const auto words = rebaseAndQuantize({segment}, 10.0, 12.0);
    ASSERT_EQ(words.size(), 2U);
    EXPECT_DOUBLE_EQ(words[0].start, 0.0);
    EXPECT_NEAR(words[0].end, 0.3, 1e-9);
    EXPECT_NEAR(words[1].start, 0.5, 1e-9);
    for (const auto& w : words) {
        EXPECT_FALSE(w.speakerID);
        EXPECT_NE(w.id, segment.wordTimings[1].id);
    }
    // A clip shorter than 0.1 s counts as 0.1 s long.
    const auto tiny = rebaseAndQuantize({segment}, 10.5, 10.52);
    ASSERT_EQ(tiny.size(), 1U);
    // "inside" runs 0–0.5 on this clip's clock and is cut at 0.1, which is frame 3 and survives
    // the snapping unchanged.
    EXPECT_NEAR(tiny[0].end, 0.1, 1e-9);
}

TEST(AssCaptionTiming, RowsAndLines) {
    CaptionStyle style;
    const std::vector<core::WordTiming> five{word("a1", 0.0, 0.2), word("b2", 0.2, 0.4),
                                             word("c3", 0.4, 0.6), word("d4", 0.6, 0.8),
                                             word("e5", 0.8, 1.0)};
    const auto rows = breakIntoRows(five, 3, style.layoutFontName(), 1080, 78);
    // The word limit alone makes the break here: three words, then two.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].size(), 3U);
    EXPECT_EQ(rows[1].size(), 2U);
    style.stackedDuoEnabled = true;
    // Both rows join into one line, and the 3 records where the second row begins.
    const auto stacked = groupWordsIntoLines(five, style, 3, false, 10);
    ASSERT_EQ(stacked.size(), 1U);
    EXPECT_EQ(stacked[0].firstLineWordCount, 3);
    EXPECT_EQ(stacked[0].wordTimings.size(), 5U);

    const auto longWord =
        breakIntoRows({word("a", 0, 1), word(QString(80, u'W'), 1, 2), word("b", 2, 3)}, 4,
                      style.layoutFontName(), 1080, 78);
    // Eighty capital Ws exceed the usable 1024 px, so the long word closes the row before it and
    // leaves no room for "b" after it, although four words per row are allowed.
    ASSERT_EQ(longWord.size(), 3U);
    EXPECT_EQ(longWord[1].size(), 1U);

    // Left on, stacking would join the two one-word rows into a single line.
    style.stackedDuoEnabled = false;
    const auto lines =
        groupWordsIntoLines({word("one", 0, 1), word("two", 5, 6)}, style, 1, false, 20);
    ASSERT_EQ(lines.size(), 2U);
    // The smallest of 1 + 2, the next start 5 and the duration 20.
    EXPECT_DOUBLE_EQ(lines[0].endTime, 3.0);
    EXPECT_NEAR(lines[1].endTime, 6.1, 1e-9);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_TRUE(groupWordsIntoLines({}, style, 3, false, 10).empty());
}

TEST(AssCaptionTiming, ActivePosition) {
    // The pause from 0.4 to 0.6 lies within a line, the one from 2.0 to 3.0 between lines. The
    // first keeps a word active, the second gives no position.
    const CaptionLines lines{
        lineOf({word("a", 0.0, 0.4), word("b", 0.6, 1.0)}),
        lineOf({word("c", 1.0, 1.5), word("d", 1.5, 2.0)}),
        lineOf({word("e", 3.0, 3.5)}),
    };
    EXPECT_EQ(activePosition(lines, 0.2), (ActivePosition{0, 0}));
    EXPECT_EQ(activePosition(lines, 0.5), (ActivePosition{0, 0}));  // between words
    EXPECT_EQ(activePosition(lines, 1.0), (ActivePosition{1, 0}));  // end of line 0
    EXPECT_EQ(activePosition(lines, 2.5), (ActivePosition{}));      // between lines
    EXPECT_EQ(activePosition(lines, 3.5), (ActivePosition{}));      // end of the last
    EXPECT_EQ(activePosition(lines, -1), (ActivePosition{}));
    EXPECT_EQ(activePosition({}, 1), (ActivePosition{}));
}

TEST(AssCaptionTiming, RechunkLinesWithoutWords) {
    CaptionStyle style;
    const auto kept =
        rechunkLines({CaptionLine::make(" \t", 0, 1), CaptionLine::make("hi", 1, 2)}, style, 1080);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].text, "hi");
    const auto regrouped =
        rechunkLines({lineOf({word("hello", 0, 0.5), word("world", 0.5, 1.0)})}, style, 1080);
    // Only the first word is checked, since where the chunks break depends on the style and the
    // measured width.
    ASSERT_FALSE(regrouped.empty());
    EXPECT_EQ(regrouped[0].wordTimings.front().word, "hello");
}
