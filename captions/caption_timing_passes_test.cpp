/*
 * Checks the timing passes one by one, then the functions that build finished caption lines from
 * them, and last the grouping of words into chunks shown together. Inputs are small hand-made
 * lists, so each expected time can be worked out on paper. Limits are tested at the limit and just
 * past it, and times that have gone through frame rounding are compared with a tolerance.
 */
#include "captions/caption_timing_passes.h"
#include "captions/caption_sync_chunks.h"
#include "captions/captions_logging.h"

#include <gtest/gtest.h>

using namespace vantorel::captions;
using vantorel::core::TranscriptSegment;
using vantorel::core::WordTiming;
namespace R = vantorel::captions::CaptionTimingRepair;

namespace {
// Marks each word as the start of a new one, so no word in these tests looks like a fragment to be
// merged with the one before.
WordTiming w(const QString& text, double start, double end) {
    return WordTiming::make(text, start, end, true);
}
}  // namespace

TEST(CaptionTimingPasses, FitWordsToSpan) {
    // The second word overlaps the first by half a second; its start moves to 2.0 and its end
    // stays.
    auto out = R::fitWordsToSpan({w("a", 1.0, 2.0), w("b", 1.5, 2.5)}, 0.0, 10.0);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_DOUBLE_EQ(out[1].start, 2.0);
    EXPECT_DOUBLE_EQ(out[1].end, 2.5);
    // Here the second word lies wholly inside the first, so moving its start to 2.0 passes its own
    // end of 1.4 and the 10 ms minimum applies.
    out = R::fitWordsToSpan({w("a", 1.0, 2.0), w("b", 1.2, 1.4)}, 0.0, 10.0);
    EXPECT_DOUBLE_EQ(out[1].start, 2.0);
    EXPECT_DOUBLE_EQ(out[1].end, 2.01);

    // Shared starts are synthetic: re-spread over the span.
    out = R::fitWordsToSpan({w("one", 3.0, 3.2), w("two", 3.0, 3.4)}, 3.0, 5.0);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_DOUBLE_EQ(out[0].start, 3.0);
    EXPECT_DOUBLE_EQ(out[1].end, 5.0);
    // One word has just one start, so it counts as synthetic too, and the 0.1 s span is widened to
    // 0.25 s.
    out = R::fitWordsToSpan({w("solo", 3.0, 3.05)}, 3.0, 3.1);
    EXPECT_DOUBLE_EQ(out[0].end, 3.25);
}

TEST(CaptionTimingPasses, CapAndQuantize) {
    // The next word is 5 s away, so the 0.7 s limit decides for the first word; the last word is
    // capped as well.
    auto capped = R::capWordDurations({w("a", 0, 3), w("b", 5, 8)});
    EXPECT_DOUBLE_EQ(capped[0].end, 0.7);
    EXPECT_DOUBLE_EQ(capped[1].end, 5.7);
    // A list of one word is exempt from the cap.
    EXPECT_DOUBLE_EQ(R::capWordDurations({w("a", 0, 3)})[0].end, 3.0);

    // Both starts round to frame 30, so the second word is moved to frame 31. The first word
    // rounds to a zero length, is stretched to one frame and ends exactly where the second begins.
    const auto q = R::quantizeWordsToFrames({w("a", 1.001, 1.005), w("b", 1.010, 1.5)}, 30.0);
    ASSERT_EQ(q.size(), 2U);
    EXPECT_DOUBLE_EQ(q[0].start, 1.0);
    EXPECT_DOUBLE_EQ(q[1].start, 31.0 / 30.0);
    EXPECT_LE(q[0].end, q[1].start);
}

TEST(CaptionTimingPasses, LocalizeOnlyLinesInSourceTime) {
    // The last end, 601, is far past 30 + 1, so the lines are shifted by the earliest start and
    // the first word lands on 0.
    const CaptionLine source =
        CaptionLine::make("far", 600, 601, {w("far", 600.0, 600.5), w("away", 600.6, 601.0)});
    auto out = R::localizeCaptionLinesIfNeeded({source}, 30.0);
    EXPECT_DOUBLE_EQ(out[0].wordTimings[0].start, 0.0);
    EXPECT_DOUBLE_EQ(out[0].startTime, 0.0);

    // The last end is exactly 30 + 1 and the comparison is strict, so nothing moves. With 31.5 in
    // the next case the lines shift by 1.2.
    const CaptionLine early = CaptionLine::make("x", 1.2, 31, {w("x", 1.2, 2.0), w("y", 30, 31)});
    EXPECT_DOUBLE_EQ(R::localizeCaptionLinesIfNeeded({early}, 30.0)[0].wordTimings[0].start, 1.2);
    const CaptionLine past =
        CaptionLine::make("x", 1.2, 31.5, {w("x", 1.2, 2.0), w("y", 30, 31.5)});
    EXPECT_DOUBLE_EQ(R::localizeCaptionLinesIfNeeded({past}, 30.0)[0].wordTimings[0].start, 0.0);

    // Speech that starts late inside the clip stays where it is.
    const CaptionLine late =
        CaptionLine::make("late", 20.0, 22.0, {w("late", 20.0, 21.0), w("talk", 21.0, 22.0)});
    EXPECT_DOUBLE_EQ(R::localizeCaptionLinesIfNeeded({late}, 30.0)[0].wordTimings[0].start, 20.0);
}

TEST(CaptionTimingPasses, BuildClipCaptionLines) {
    EXPECT_TRUE(R::buildClipCaptionLines({}, 10, 30).empty());
    const CaptionLine line =
        CaptionLine::make("hello there friend", 1.0, 3.0,
                          {w("hello", 1.0, 1.5), w("there", 1.6, 2.1), w("friend", 2.2, 2.9)});
    const auto out = R::buildClipCaptionLines({line}, 10.0, 30.0);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].wordTimings.size(), 3U);
    EXPECT_DOUBLE_EQ(out[0].startTime, 1.0);
    // Each start must be a whole number of frames at 30 per second; the tolerance is there because
    // a thirtieth has no exact binary form.
    for (const auto& word : out[0].wordTimings) {
        const double frames = word.start * 30.0;
        EXPECT_NEAR(frames, std::round(frames), 1e-6);
    }
    // Text only: spread over the line's span.
    const auto spread = R::buildClipCaptionLines({CaptionLine::make("just text", 2, 4)}, 10, 30);
    ASSERT_EQ(spread.size(), 1U);
    EXPECT_EQ(spread[0].wordTimings.size(), 2U);
    // Nothing but a tag disappears.
    EXPECT_TRUE(R::buildClipCaptionLines({CaptionLine::make("[MUSIC]", 2, 4)}, 10, 30).empty());
}

TEST(CaptionTimingPasses, CaptionLinesForClip) {
    const TranscriptSegment inside =
        TranscriptSegment::make(100.0, 104.0, "we fixed the jacket", 0.9F,
                                {w("we", 100.2, 100.5), w("fixed", 100.6, 101.1),
                                 w("the", 101.2, 101.4), w("jacket", 101.5, 102.2)});
    const TranscriptSegment outside =
        TranscriptSegment::make(200, 201, "elsewhere", 0.9F, {w("elsewhere", 200.1, 200.8)});
    // The clip begins at 100 in the source, so the first word at 100.2 should appear near 0.2,
    // give or take one frame for the snapping.
    const auto lines = R::captionLinesForClip({inside, outside}, 100.0, 110.0, 30.0);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NEAR(lines[0].startTime, 0.2, 1.0 / 30.0);
    EXPECT_EQ(lines[0].text, "we fixed the jacket");
    EXPECT_TRUE(R::captionLinesForClip({outside}, 100.0, 110.0, 30.0).empty());
}

TEST(CaptionSyncChunks, GroupingAndPairing) {
    std::vector<WordTiming> words;
    for (int i = 0; i < 7; ++i) words.push_back(w("go", i * 0.5, i * 0.5 + 0.3));
    // Seven words make seven chunks of one, or two chunks of four and three.
    EXPECT_EQ(R::syncChunks(words, 1, std::nullopt, 1080, std::nullopt).size(), 7U);
    const auto four = R::syncChunks(words, 4, std::nullopt, 1080, std::nullopt);
    ASSERT_EQ(four.size(), 2U);
    EXPECT_EQ(four[0].words.size(), 4U);

    CaptionStyle stacked;
    stacked.stackedDuoEnabled = true;
    // With stacking on, the single words are paired, one per line. Seven words give three pairs
    // and a leftover, which has no second line and therefore no first-line count.
    const auto pairs = R::syncChunks(words, 1, stacked, 1080, std::nullopt);
    ASSERT_EQ(pairs.size(), 4U);
    EXPECT_EQ(pairs[0].firstLineWordCount, std::optional<qint64>(1));
    EXPECT_FALSE(pairs[3].firstLineWordCount.has_value());
}

TEST(CaptionSyncChunks, WideWordsStartNewChunks) {
    const QString wide = QString("W").repeated(12);
    // The limit of four words would let all three share a chunk, so the split after the first has
    // to come from the width of the text.
    const auto chunks =
        R::syncChunks({w(wide, 0, 1), w(wide, 1, 2), w("a", 2, 3)}, 4, std::nullopt, 1080, {});
    ASSERT_GE(chunks.size(), 2U);
    EXPECT_EQ(chunks[0].words.size(), 1U);
}

TEST(CaptionSyncChunks, Visibility) {
    R::SyncChunk a{{w("a", 0, 1)}, 0, 0, std::nullopt};
    R::SyncChunk b{{w("b", 6, 7)}, 0, 0, std::nullopt};
    R::SyncChunk c{{w("c", 9, 9.5)}, 0, 0, std::nullopt};
    // After a long silence the text lingers 1.5 s past its last word: 1 + 1.5 = 2.5. Over the
    // shorter gap it stays up until the next chunk starts at 9. The last chunk would stay until
    // 9.5 + 0.2 = 9.7, but the clip ends at 9.6.
    const auto out = R::applyChunkVisibility({a, b, c}, 9.6);
    EXPECT_DOUBLE_EQ(out[0].visibleEnd, 2.5);  // next comes 5 s later
    EXPECT_DOUBLE_EQ(out[1].visibleEnd, 9.0);  // next comes 2 s later
    EXPECT_DOUBLE_EQ(out[2].visibleEnd, 9.6);  // 9.7, cut at the clip
    EXPECT_DOUBLE_EQ(out[2].visibleStart, 9.0);
}

TEST(CaptionSyncChunks, FontSizes) {
    EXPECT_EQ(R::chunkBaseFontSize(std::nullopt), 78.0);
    CaptionStyle xl;
    xl.size = CaptionSize::extraLarge;
    EXPECT_EQ(R::chunkBaseFontSize(xl), 112.0);
}

TEST(CaptionSyncChunks, TranscriptWordsAreLoggedOnlyForDebugging) {
    // Asserted with the default logging rules: a rule that switches this category on in the
    // environment makes the test fail.
    EXPECT_FALSE(lcCaptionTranscript().isDebugEnabled());
    EXPECT_FALSE(lcCaptionTranscript().isInfoEnabled());
}
