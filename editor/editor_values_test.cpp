/*
 * Pins down the editor's pure rules with small tables of literal inputs and expected results, then
 * does the same for the filler service's time conversions and the transcript merge that work
 * beside them. Table loops print the inputs of a failing row, so a broken case can be told from
 * its neighbours. Results are compared exactly where an edge or a bound is expected back
 * unchanged, and with a small tolerance where rounding may enter.
 */
#include "editor/editor_values.h"
#include "captions/filler_word_removal_service.h"
#include "editor/transcript_merge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantorel::editor {
namespace {

namespace Fillers = captions::FillerWordRemovalService;

// Covers the whole-word match, the match on the stripped core and the refusals.
TEST(EditorReplacementForWord, MatchesWholeWordsAndKeepsSurroundingPunctuation) {
    struct Case {
        QString word, search, replacement;
        bool caseSensitive;
        std::optional<QString> expected;
    };
    // Marks are stripped only at the ends, so the apostrophe in "don't" stays and "don" finds
    // nothing. The dollar sign is a symbol and is put back, giving "$6". "--" is not "-" as a
    // whole and has no core.
    const Case cases[] = {
        {"Hello,", "hello", "Hi", false, QStringLiteral("Hi,")},
        {"Hello,", "hello", "Hi", true, std::nullopt},
        {"(hello)!", "hello", "hey", false, QStringLiteral("(hey)!")},
        {"--", "-", "x", false, std::nullopt},
        {"word", "", "x", false, std::nullopt},
        {"  padded  ", "padded", "done", true, QStringLiteral("done")},
        {"cats", "cat", "dog", false, std::nullopt},
        {"$5", "5", "6", false, QStringLiteral("$6")},
        {"don't", "don", "do", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replacementForWord(c.word, c.search, c.replacement, c.caseSensitive), c.expected)
            << c.word.toStdString() << " / " << c.search.toStdString();
}

// A range ending or starting exactly on a segment's edge shares no time with it: 19.9 still
// overlaps 10 to 20 by a tenth, 20 does not.
TEST(EditorRangeHasTranscript, OverlapIsStrict) {
    const core::TranscriptSegments segments = {core::TranscriptSegment::make(10, 20, "x")};
    EXPECT_TRUE(rangeHasTranscript(segments, 19.9, 30));
    EXPECT_FALSE(rangeHasTranscript(segments, 20, 30));
    EXPECT_FALSE(rangeHasTranscript({}, 0, 100));
}

TEST(EditorFraming, TargetShapeOfAStoredCrop) {
    struct Case {
        core::CropRect crop;
        double sourceAspect;
        std::pair<double, double> expected;
    };
    // On this source a crop's picture shape is its width over height times 1.778. So 0.31640625
    // gives 0.5625 (9:16), and 0.45 gives 0.8, too far from 1 to count as square. 0.7 gives 1.244,
    // which misses 4:3 by 0.089 where 0.06 is allowed.
    const double wide = 16.0 / 9.0;
    const Case cases[] = {
        {core::CropRect::fullFrame(), wide, {16, 9}},
        {{0.0005, 0, 0.9995, 1}, wide, {16, 9}},
        {{0.34, 0, 0.31640625, 1}, wide, {9, 16}},
        {{0.2, 0, 0.5625, 1}, wide, {1, 1}},
        {{0.1, 0, 0.45, 1}, wide, {9, 16}},  // a 4:5 crop opens as 9:16
        {{0, 0, 0.7, 1}, wide, {9, 16}},     // so does a freeform one
        {{0, 0.2, 1, 0.5625}, 9.0 / 16.0, {1, 1}},
        {{0, 0.34, 1, 0.31640625}, 9.0 / 16.0, {16, 9}},
        {{0, 0.25, 1, 0.5625}, 1.0, {16, 9}},  // a 16:9 band of a square source
        // The full frame is the 16:9 preset, which stands for the source's shape.
        {core::CropRect::fullFrame(), 9.0 / 16.0, {16, 9}},
        {core::CropRect::fullFrame(), 1.0, {16, 9}},
    };
    for (const auto& c : cases) {
        // Only the ratio is compared, as the pair holds shape units and not a size in pixels.
        const auto [w, h] = inferredReframeTarget(c.crop, c.sourceAspect);
        EXPECT_NEAR(w / h, c.expected.first / c.expected.second, 1e-9)
            << c.crop.width << "x" << c.crop.height << " on " << c.sourceAspect;
    }
}

TEST(EditorFraming, FittedCropAndSpeakerPanels) {
    const double wide = 16.0 / 9.0;
    // Compares field by field with a tolerance, since the expected fractions come out of divisions
    // that may round.
    const auto near = [](const core::CropRect& a, const core::CropRect& b) {
        return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 &&
               std::abs(a.width - b.width) < 1e-9 && std::abs(a.height - b.height) < 1e-9;
    };
    // A centred crop leaves equal margins: (1 - 0.31640625) / 2 = 0.341796875.
    EXPECT_TRUE(near(fittedCrop(9, 16, wide), {0.341796875, 0, 0.31640625, 1}));
    // Focus 0.95 would push the crop past the right edge, so it stops at 1 - 0.31640625 =
    // 0.68359375.
    EXPECT_TRUE(near(fittedCrop(9, 16, wide, 0.95), {0.68359375, 0, 0.31640625, 1}));
    EXPECT_TRUE(near(fittedCrop(16, 9, 9.0 / 16.0), {0, 0.341796875, 1, 0.31640625}));
    // 16 / 9.05 is about 1.768, within 0.01 of the source's 1.778, so no crop is made.
    EXPECT_TRUE(near(fittedCrop(16, 9.05, wide), core::CropRect::fullFrame()));

    const auto side = speakerMaxSize(core::ReframeLayoutMode::sideBySide, wide);
    EXPECT_NEAR(side.first, 0.31640625, 1e-12);
    EXPECT_EQ(side.second, 1.0);
    EXPECT_NEAR(speakerMaxSize(core::ReframeLayoutMode::stackedInterview, wide).first, 0.6328125,
                1e-12);
    // The panel and the source have the same shape here, so nothing is cut on either side.
    EXPECT_EQ(speakerMaxSize(core::ReframeLayoutMode::sideBySide, 9.0 / 16.0),
              std::make_pair(1.0, 1.0));
    EXPECT_EQ(speakerMaxSize(core::ReframeLayoutMode::stackedInterview, 9.0 / 16.0),
              std::make_pair(1.0, 0.5));
    // The left edge is the centre less half the width: 0.25 - 0.158203125 = 0.091796875. The next
    // case has zoom 0.5, which counts as 1 and must give the same crop.
    EXPECT_TRUE(near(speakerCrop(0.31640625, 1, 1, 0.25, 0.5), {0.091796875, 0, 0.31640625, 1}));
    EXPECT_TRUE(near(speakerCrop(0.31640625, 1, 0.5, 0.25, 0.5), {0.091796875, 0, 0.31640625, 1}));
    // Zoom 2 halves both sides, which keeps the panel's shape.
    const auto zoomed = speakerCrop(0.31640625, 1, 2, 0.5, 0.5);
    EXPECT_NEAR(zoomed.width, 0.158203125, 1e-12);
    EXPECT_NEAR(zoomed.height, 0.5, 1e-12);
}

// Walks a new duration through the free case, both ends of the source and the refused inputs, then
// checks the two edge clamps and the change threshold.
TEST(EditorTrimRules, DurationsAndClamps) {
    struct Case {
        TrimRange current;
        double duration, source;
        std::optional<TrimRange> expected;
    };
    // The first row lands exactly on 0: centre 15 less half of 30. In the fourth the source is
    // only 20 long, so the range fills it and is shorter than asked. NaN must be refused like zero
    // and negative values.
    const Case cases[] = {
        {{10, 20}, 30, 200, TrimRange{0, 30}},
        {{100, 110}, 30, 200, TrimRange{90, 120}},
        {{100, 110}, 30, 112, TrimRange{82, 112}},
        {{5, 8}, 30, 20, TrimRange{0, 20}},
        {{100, 110}, 22.5, 200, TrimRange{93.75, 116.25}},
        {{10, 20}, 0, 200, std::nullopt},
        {{10, 20}, -5, 200, std::nullopt},
        {{10, 20}, std::nan(""), 200, std::nullopt},
        {{100, 110}, 30, 0, TrimRange{90, 120}},  // unknown source length: no cap
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangeForDuration(c.current, c.duration, c.source), c.expected)
            << c.current.start << "-" << c.current.end << " d=" << c.duration;

    EXPECT_EQ(clampedInPoint({10, 20}, 30), 19.5);
    // This range is already shorter than the minimum length, so the start rests at 0 and does not
    // go negative.
    EXPECT_EQ(clampedInPoint({0, 0.3}, 5), 0.0);
    EXPECT_EQ(clampedInPoint({10, 20}, std::nan("")), 10.0);
    EXPECT_EQ(clampedOutPoint({10, 20}, 500, 100), 100.0);
    EXPECT_EQ(clampedOutPoint({10, 20}, -50, 100), 10.5);
    // A shift of 0.0001 lies under the 0.0005 threshold and is no change; the 0.001 below is one.
    EXPECT_FALSE(rangeMoved({10, 20}, {10.0001, 20}));
    EXPECT_TRUE(rangeMoved({10, 20}, {10.001, 20}));
}

// Growing towards a later word moves only the end, growing towards an earlier one only the start.
// The playhead follows only in the second case, where the word opens the new range.
TEST(EditorTrimRules, ExpandingToAWord) {
    const TrimWordItem after{QUuid::createUuid(), "later", 25, 25.4, {}};
    const auto [grown, playhead] = rangeExpandedToWord({10, 20}, after, 100);
    EXPECT_EQ(grown, (TrimRange{10, 25.4}));
    EXPECT_EQ(playhead, TrimPlayheadAction::keep);
    const TrimWordItem before{QUuid::createUuid(), "earlier", 4, 4.3, {}};
    const auto [earlier, seekTo] = rangeExpandedToWord({10, 20}, before, 100);
    EXPECT_EQ(earlier, (TrimRange{4, 20}));
    EXPECT_EQ(seekTo, TrimPlayheadAction::seekToStart);
}

// Keep segments [0, 2] and [3, 5] of a clip at 10...20 play source 10–12 then
// 13–15 as a 4-second jump cut.
TEST(EditorJumpCutTime, MeasuresAgree) {
    const std::vector<TimeRange> keeps = {{0, 2}, {3, 5}};
    EXPECT_DOUBLE_EQ(Fillers::keptDuration(keeps), 4.0);
    struct Case {
        double cut, source;
    };
    // Cut time 2.5 is half a second into the second stretch, so it maps to offset 3.5 and source
    // 13.5.
    for (const Case c : {Case{0.0, 10.0}, Case{1.0, 11.0}, Case{2.5, 13.5}, Case{4.0, 15.0}})
        EXPECT_NEAR(Fillers::sourceTime(keeps, c.cut, 10), c.source, 1e-9) << c.cut;
    // Source 12.5 lies in the removed gap between offsets 2 and 3, and the whole gap collapses
    // onto the joint at cut time 2.
    for (const Case c : {Case{2.5, 13.5}, Case{2.0, 12.5}, Case{0.5, 10.5}})
        EXPECT_NEAR(Fillers::cutTimelineTime(keeps, c.source, 10), c.cut, 1e-9) << c.source;

    struct Index {
        double cut;
        int index;
    };
    // 2.0005 is past the joint at 2 but within its 0.001 tolerance, so it still belongs to the
    // first stretch. 10 is past the end and gets the last index.
    for (const Index c : {Index{1.9, 0}, Index{2.0005, 0}, Index{2.5, 1}, Index{10, 1}})
        EXPECT_EQ(compressedSegmentIndex(keeps, c.cut), c.index) << c.cut;
    EXPECT_EQ(compressedSegmentIndex({}, 3), 0);

    struct Next {
        double source;
        std::optional<double> expected;
    };
    // 9 is before the clip and moves to its first kept moment. 14.9995 is less than a millisecond
    // from the end of the last stretch, so it has nowhere left to go, just like 16.
    for (const Next c :
         {Next{9.0, 10.0}, Next{11.0, 11.0}, Next{12.5, 13.0}, Next{14.9995, {}}, Next{16.0, {}}})
        EXPECT_EQ(nextKeptSourceTime(keeps, c.source, 10), c.expected) << c.source;
}

TEST(EditorFillerSummary, LengthText) {
    // 3.5 and 12 show that the removed time carries one decimal even when it is a whole number,
    // while the length is clock text.
    EXPECT_EQ(fillerCutSummary(3.5, 42),
              QStringLiteral("Removed 3.5s of filler/pauses · new length 0:42"));
    EXPECT_EQ(fillerCutSummary(12, 75),
              QStringLiteral("Removed 12.0s of filler/pauses · new length 1:15"));
    // The new length is truncated to whole seconds and never negative.
    EXPECT_TRUE(fillerCutSummary(0, 60).endsWith(QStringLiteral(" 1:00")));
    EXPECT_TRUE(fillerCutSummary(0, 59.9).endsWith(QStringLiteral(" 0:59")));
    EXPECT_TRUE(fillerCutSummary(0, -3).endsWith(QStringLiteral(" 0:00")));
}

TEST(EditorProfanity, WholeWordsOnly) {
    for (const char* word : {"Damn,", "shit", " FUCK!", "ass"})
        EXPECT_TRUE(isMaskedProfanity(word)) << word;
    for (const char* word : {"bullshit", "damned", "class", ""})
        EXPECT_FALSE(isMaskedProfanity(word)) << word;
}

// Builds a segment from words given in time order. The list must not be empty, as the segment's
// span runs from the first word's start to the last word's end.
core::TranscriptSegment segmentOf(
    std::initializer_list<std::tuple<const char*, double, double>> w) {
    std::vector<core::WordTiming> words;
    for (const auto& [text, a, b] : w) words.push_back(core::WordTiming::make(text, a, b));
    auto segment =
        core::TranscriptSegment::make(words.front().start, words.back().end, "", 1.0F, words);
    // The text was passed empty above and is filled in from the words here, so text and timings
    // agree.
    rejoinSegmentText(segment);
    return segment;
}

// The words of a cached segment that reaches into the clip stay in the
// project transcript when the clip is transcribed again.
TEST(EditorTranscriptMerge, KeepsWordsOutsideTheClip) {
    // The clip is 12.7 to 20. "three" and "four" lie inside it and give way to the fresh words;
    // "one" and "two" before it and "five" after it stay, which splits this segment around the new
    // one.
    const auto long0 = segmentOf(
        {{"one", 1, 2}, {"two", 11, 12}, {"three", 13, 14}, {"four", 19, 19.5}, {"five", 21, 22}});
    const auto outside = segmentOf({{"later", 30, 31}});
    const auto fresh = segmentOf({{"new", 12.8, 13.5}, {"words", 14, 18}});
    const auto merged = mergeClipTranscript({long0, outside}, {fresh}, 12.7, 20);
    QStringList texts;
    for (const auto& s : merged) texts << s.text;
    EXPECT_EQ(texts, QStringList({"one two", "new words", "five", "later"}));
    // The piece before the clip keeps the old segment's id, and its end shrinks to 12, where "two"
    // ends.
    EXPECT_EQ(merged.front().id, long0.id);
    EXPECT_DOUBLE_EQ(merged.front().endTime, 12.0);
    EXPECT_EQ(merged.back(), outside);
}

TEST(EditorTranscriptMerge, RebasesAndClampsToTheClip) {
    // Audio cut from 10.7 for a clip 12.7...41.2.
    const auto file =
        segmentOf({{"early", 0.5, 2.0}, {"edge", 1.2, 2.2}, {"mid", 5, 6}, {"late", 30.4, 31}});
    // Times in the file are shifted by 10.7. "edge" becomes 11.9 to 12.9 and is cut to start at
    // 12.7; "late" becomes 41.1 to 41.7 and is cut to end at 41.2.
    const auto rebased = rebasedClipTranscript({file}, 10.7, 12.7, 41.2);
    ASSERT_EQ(rebased.size(), 1U);
    const auto& words = rebased.front().wordTimings;
    ASSERT_EQ(words.size(), 3U);  // "early" ends exactly at the clip start
    EXPECT_DOUBLE_EQ(words[0].start, 12.7);
    EXPECT_NEAR(words[0].end, 12.9, 1e-9);
    EXPECT_NEAR(words[2].end, 41.2, 1e-9);
    // With "early" dropped, word 1 of the result is "mid", word 2 of the file; the rebased word
    // must have an id of its own.
    EXPECT_NE(words[1].id, file.wordTimings[2].id);
    EXPECT_TRUE(rebasedClipTranscript({}, 0, 1, 2).empty());
}

}  // namespace
}  // namespace vantorel::editor
