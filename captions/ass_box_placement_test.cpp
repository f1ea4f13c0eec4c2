/*
 * Pins down the numbers behind caption boxes: the backdrop's drawing path, its alpha and position
 * tag, and the emoji overlay's top edge. One box is built by hand and altered step by step, so
 * each assertion depends on the values set above it.
 */
#include "captions/ass_box_placement.h"

#include "captions/core_ass_generator.h"

#include <gtest/gtest.h>

using namespace vantorel::captions;
using namespace vantorel::captions::CoreASSGenerator;

TEST(AssBoxPlacement, PillShapePath) {
    // Full roundness gives a radius of half the height, 50, so the straight edges run from -150 to
    // 150. Negative roundness counts as 0 and gives the plain rectangle.
    EXPECT_EQ(backdropShape(400, 100, 1.0),
              "{\\p1}m -200 0 b -200 -50 -200 -50 -150 -50 l 150 -50 b 200 -50 200 -50 200 0 l "
              "200 0 b 200 50 200 50 150 50 l -150 50 b -200 50 -200 50 -200 0{\\p0}");
    const QString rect = "{\\p1}m -200 -50 l 200 -50 l 200 50 l -200 50{\\p0}";
    EXPECT_EQ(backdropShape(400, 100, 0.0), rect);
    EXPECT_EQ(backdropShape(400, 100, -1.0), rect);
}

TEST(AssBoxPlacement, BackdropEventAndOffFrameBox) {
    CaptionStyle style;
    style.animation = CaptionAnimation::wordByWord;
    style.pillBackdropEnabled = true;
    style.pillBackdropOpacity = 0;
    CaptionBox box;
    box.width = 400;
    box.height = 100;
    box.centerX = 540;
    box.centerY = 1500;
    const auto line = backdropEvent(box, style, 1080, 1.0, 2.0, 0);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->startsWith(
        "Dialogue: 0,0:00:01.00,0:00:02.00,Backdrop,,0,0,0,,{\\an5\\pos(540,1500)}"));
    // ASS alpha runs backwards, FF being invisible. Full opacity still stops at 60 (96), and half
    // opacity lands midway, 175.5, written as AF (175).
    EXPECT_TRUE(line->contains("\\1a&HFF&\\3c&H000000&\\3a&HFF&"));
    style.pillBackdropOpacity = 1;
    EXPECT_TRUE(backdropEvent(box, style, 1080, 1.0, 2.0, 0)->contains("\\1a&H60&"));
    style.pillBackdropOpacity = 0.5;
    EXPECT_TRUE(backdropEvent(box, style, 1080, 1.0, 2.0, 0)->contains("\\1a&HAF&"));

    // The frame's right edge is inclusive: a centre at 1080 is placed, one at 1081 is not.
    box.centerX = 1081;
    EXPECT_EQ(pillPositionTag(box, 1080), "");
    EXPECT_FALSE(backdropEvent(box, style, 1080, 1.0, 2.0, 0));
    box.centerX = 1080;
    EXPECT_EQ(pillPositionTag(box, 1080), "{\\an5\\pos(1080,1500)}");
    EXPECT_EQ(pillPositionTag(std::nullopt, 1080), "");
    style.animation = CaptionAnimation::static_;
    EXPECT_FALSE(backdropEvent(box, style, 1080, 1.0, 2.0, 0));
}

TEST(AssBoxPlacement, EmojiOverlayAnchor) {
    // From the bottom up: margin 115, box 140 (the row of 120 plus 20), gap 16, overlay 237, which
    // leaves 1412.
    EXPECT_EQ(emojiOverlayYForRowHeight(CaptionPosition::bottom, 1080, 1920, 237, 120, 0), 1412);
    // Top: below the box, never past the bottom edge.
    EXPECT_EQ(emojiOverlayYForRowHeight(CaptionPosition::top, 1080, 1920, 237, 120, 0),
              115 + 140 + 16);
    EXPECT_EQ(emojiOverlayYForRowHeight(CaptionPosition::top, 1080, 300, 237, 120, 0), 300 - 237);
    // Center: above the box, never above 0.
    EXPECT_EQ(emojiOverlayYForRowHeight(CaptionPosition::center, 1080, 1920, 237, 120, 0),
              (1920 - 140) / 2 - 16 - 237);
    // Unclamped this would be 30 - 16 - 237 = -223.
    EXPECT_EQ(emojiOverlayYForRowHeight(CaptionPosition::center, 1080, 200, 237, 120, 0), 0);
    // Measured through the font, the answer lies in the frame.
    const int y = measureLine(CaptionPosition::bottom, 1080, 1920, 237, "Liberation Sans", 78, 0);
    EXPECT_GT(y, 1000);
    EXPECT_LT(y, 1920 - 237);
}
