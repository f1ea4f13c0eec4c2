/*
 * Checks how caption lines are cut to a clip, moved onto its timeline and regrouped into short
 * rows. Clamping and rebasing are tested as single steps first, then together through
 * buildCaptionLines, and the last test covers how a clip's stored style is decoded. The words come
 * from w, which gives them a speaker ID, so the tests can show that the ID is gone from the
 * results.
 */
#include "captions/caption_line_builder.h"

#include <gtest/gtest.h>

using namespace vantorel::captions;
using vantorel::core::WordTiming;

namespace {
// The value 3 has no meaning of its own; it only has to be present so that its removal can be
// seen.
WordTiming w(const QString& text, double start, double end) {
    WordTiming word = WordTiming::make(text, start, end, true);
    word.speakerID = 3;
    return word;
}
// Counts over the whole result, so a regrouping that loses or repeats a word is noticed even when
// the number of lines is right.
size_t wordCount(const CaptionLines& lines) {
    size_t n = 0;
    for (const auto& line : lines) n += line.wordTimings.size();
    return n;
}
}  // namespace

TEST(CaptionLineBuilder, EmptyAndTextOnlyLines) {
    EXPECT_TRUE(buildCaptionLines({}, 10, std::nullopt, 30).empty());
    // Text alone is not enough: a line without word timings produces no output line.
    EXPECT_TRUE(
        buildCaptionLines({CaptionLine::make("no words", 0, 2)}, 10, std::nullopt, 30).empty());
}

TEST(CaptionLineBuilder, ClampRules) {
    // With a 10 s clip, "gone" ends at 0.0 and "late" starts at 10.0, so touching a clip edge from
    // outside counts as outside. "cut" straddles the end and is shortened to 10.0.
    const CaptionLine line = CaptionLine::make(
        "x", 0, 20,
        {w("gone", -1.0, 0.0), w("kept", 0.5, 1.0), w("cut", 9.5, 11.0), w("late", 10.0, 10.5)});
    const auto clamped = clampCaptionLine(line, 10.0);
    ASSERT_TRUE(clamped);
    ASSERT_EQ(clamped->wordTimings.size(), 2U);
    EXPECT_DOUBLE_EQ(clamped->wordTimings[1].end, 10.0);
    EXPECT_FALSE(clamped->wordTimings[0].speakerID.has_value());
    // The text is rebuilt from the surviving words; the original "x" is not kept.
    EXPECT_EQ(clamped->text, "kept cut");

    // A word of 0.03 s is stretched to the minimum length of 0.1 s, so the line ends at 2.1.
    const auto blip = clampCaptionLine(CaptionLine::make("a", 0, 0, {w("blip", 2.0, 2.03)}), 10.0);
    ASSERT_TRUE(blip);
    EXPECT_DOUBLE_EQ(blip->endTime, 2.1);
    // The clip end wins over the minimum length: 9.95 + 0.1 would be 10.05, but the line stops at
    // 10.0.
    const auto atEnd =
        clampCaptionLine(CaptionLine::make("a", 0, 0, {w("blip", 9.95, 9.97)}), 10.0);
    EXPECT_DOUBLE_EQ(atEnd->endTime, 10.0);
    // A duration of 0 counts as 0.1 s.
    const auto tiny = clampCaptionLines({CaptionLine::make("x", 0, 1, {w("x", 0.05, 0.3)})}, 0.0);
    ASSERT_EQ(tiny.size(), 1U);
    EXPECT_DOUBLE_EQ(tiny[0].endTime, 0.1);
}

TEST(CaptionLineBuilder, LateSpeechStaysWhereItIs) {
    // This line lies wholly inside the 10 s clip, so its late start must not be taken for an
    // offset.
    const CaptionLine late =
        CaptionLine::make("later on", 6.0, 7.0, {w("later", 6.0, 6.4), w("on", 6.5, 7.0)});
    const auto kept = rebaseCaptionLines({late}, 10.0);
    EXPECT_DOUBLE_EQ(kept[0].wordTimings[0].start, 6.0);

    const auto built = buildCaptionLines({late}, 10.0, std::nullopt, 30.0);
    ASSERT_FALSE(built.empty());
    // The tolerance is 1/30 s, since the start may shift slightly at the rate of 30 passed in.
    EXPECT_NEAR(built[0].startTime, 6.0, 1.0 / 30.0);

    // Lines reaching past the clip come from another timeline and are moved.
    const CaptionLine foreign = CaptionLine::make("x", 6.0, 12.0, {w("x", 6.0, 12.0)});
    const auto moved = rebaseCaptionLines({foreign}, 10.0);
    EXPECT_DOUBLE_EQ(moved[0].startTime, 0.0);
    EXPECT_TRUE(moved[0].wordTimings[0].isWordStart);
    EXPECT_FALSE(moved[0].wordTimings[0].speakerID.has_value());
    // Reaching past the end is not sufficient on its own: a start at 5.0, exactly half of the
    // clip, stays put, while 6.0 above was moved to 0.
    const CaptionLine half = CaptionLine::make("x", 5.0, 12.0, {w("x", 5.0, 12.0)});
    EXPECT_DOUBLE_EQ(rebaseCaptionLines({half}, 10.0)[0].startTime, 5.0);
}

TEST(CaptionLineBuilder, RegroupsByWordsPerRow) {
    std::vector<WordTiming> words;
    const QStringList texts{"we", "go", "to", "it", "is", "so", "up", "on"};
    // Words start every 0.5 s and last 0.4 s, from 0.0 to 3.9, which leaves gaps of 0.1 s.
    for (int i = 0; i < 8; ++i) words.push_back(w(texts[i], 0.5 * i, 0.5 * i + 0.4));
    const CaptionLines lines{CaptionLine::make(texts.join(' '), 0, 4, words)};
    CaptionStyle one;
    // Set directly on the field, so the limits applied while decoding JSON do not help here; the
    // builder has to treat 0 as 1.
    one.wordsPerRow = 0;
    const auto single = buildCaptionLines(lines, 10, one, 30);
    EXPECT_EQ(single.size(), 8U);
    CaptionStyle many;
    // 9 counts as 4, so eight words make two lines.
    many.wordsPerRow = 9;
    const auto four = buildCaptionLines(lines, 10, many, 30);
    ASSERT_EQ(four.size(), 2U);
    EXPECT_EQ(four[0].wordTimings.size(), 4U);
    EXPECT_EQ(wordCount(four), 8U);
    for (const auto& line : four) {
        for (const auto& word : line.wordTimings) EXPECT_FALSE(word.speakerID.has_value());
    }
}

TEST(CaptionLineBuilder, DecodeClipCaptionStyle) {
    const CaptionStyle fallback = CaptionStyle::preset(CaptionPreset::clean);
    vantorel::core::Clip clip;
    EXPECT_EQ(decodeClipCaptionStyle(clip, fallback), fallback);
    // Malformed text gives the fallback, just like a clip without a stored style.
    clip.captionStyleJSON = "{not json";
    EXPECT_EQ(decodeClipCaptionStyle(clip, fallback), fallback);

    // Only the first emoji flag is set; decoding moves it over to the second one.
    CaptionStyle old;
    old.hasEmojiReact = true;
    clip.captionStyleJSON = old.toJsonText();
    const CaptionStyle migrated = decodeClipCaptionStyle(clip, fallback);
    EXPECT_FALSE(migrated.hasEmojiReact);
    EXPECT_TRUE(migrated.emojiReactEnabled);

    // Once the second flag is set too, nothing is moved and the style comes back unchanged, with
    // both flags still on.
    old.emojiReactEnabled = true;
    clip.captionStyleJSON = old.toJsonText();
    EXPECT_EQ(decodeClipCaptionStyle(clip, fallback), old);
}
