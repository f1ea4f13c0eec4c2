/*
 * Checks colour parsing, sizes, single pixels of drawn borders and the files written to disk. The
 * pixel tests use a 100 by 60 picture and look at the middle of its left and right edges, where
 * the angle is close to half a turn and to zero. The last test writes into a temporary folder and
 * also covers the removal of the ring's frames.
 */
#include "render/revolving_border_render_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vantorel::render;
namespace Border = vantorel::render::RevolvingBorderRenderService;

TEST(BorderFrames, ParsesColourText) {
    EXPECT_EQ(parseBorderColorHex("#FF8800"), (RgbColor{255, 136, 0}));
    EXPECT_EQ(parseBorderColorHex("ff8800"), (RgbColor{255, 136, 0}));
    EXPECT_EQ(parseBorderColorHex("##FF8800##"), (RgbColor{255, 136, 0}));
    EXPECT_EQ(parseBorderColorHex("F80"), (RgbColor{255, 255, 255}));
    EXPECT_EQ(parseBorderColorHex(""), (RgbColor{255, 255, 255}));
}

// A request of 0 still gives a ring of 1, and 400 is cut to a quarter of 1080. Hue 0.25 has a red
// of 127.5, which rounds up to 128.
TEST(BorderFrames, SizesAndHues) {
    EXPECT_EQ(Border::borderSizes(1080, 1920, 0).ring, 1);
    EXPECT_EQ(Border::borderSizes(1080, 1920, 400).ring, 270);
    EXPECT_EQ(Border::borderSizes(1080, 1920, 3).glow, 5);
    EXPECT_EQ(Border::borderSizes(1080, 1920, 1).glow, 4);
    EXPECT_EQ(rainbowHueColor(0.0), (RgbColor{255, 0, 0}));
    EXPECT_EQ(rainbowHueColor(0.25), (RgbColor{128, 255, 0}));
}

// Half a turn of phase carries red from the right edge to the left one. The glow width is 0, so
// everything inside the 4 pixel ring must be clear.
TEST(BorderFrames, RainbowRingTurnsWithThePhase) {
    const QImage frame0 =
        Border::renderBorderBitmap(100, 60, 4, 0, std::nullopt, std::nullopt, true, 0.0);
    const QImage frame15 =
        Border::renderBorderBitmap(100, 60, 4, 0, std::nullopt, std::nullopt, true, 0.5);
    ASSERT_EQ(frame0.format(), QImage::Format_RGBA8888);
    const QColor right = frame0.pixelColor(99, 30);
    EXPECT_EQ(right.red(), 255);
    // Not exactly 0: the centre lies at y = 29.5, so row 30 is slightly past the angle of pure red
    // and has a little green.
    EXPECT_LT(right.green(), 20);
    EXPECT_EQ(right.alpha(), 255);
    const QColor left = frame15.pixelColor(0, 30);
    EXPECT_EQ(left.red(), 255);
    EXPECT_LT(left.green(), 20);
    EXPECT_EQ(frame0.pixelColor(50, 30).alpha(), 0);  // the interior stays clear
    EXPECT_EQ(frame0.pixelColor(10, 30).alpha(), 0);  // no glow when disabled
}

// At phase 0 the highlight peaks at the right edge and the pure tint lies opposite. The small
// angle of row 30 is lost in rounding, so exact colours can be compared.
TEST(BorderFrames, CustomTintHasAWhiteHighlight) {
    const QImage frame =
        Border::renderBorderBitmap(100, 60, 4, 0, std::nullopt, RgbColor{255, 0, 0}, true, 0.0);
    EXPECT_EQ(frame.pixelColor(99, 30), QColor(255, 255, 255, 255));
    EXPECT_EQ(frame.pixelColor(0, 30), QColor(255, 0, 0, 255));
}

TEST(BorderFrames, WritesGlowAndRingIntoTheCallersFolder) {
    QTemporaryDir dir;
    const QString glow = Border::renderSolidGlow(90, 160, 6, "#00FF00", dir.path());
    EXPECT_TRUE(glow.startsWith(dir.path()));
    EXPECT_TRUE(QFileInfo(glow).dir().dirName().startsWith("vantorel_borderglow_"));
    const QImage glowImage(glow);
    // The static glow has no opaque ring, so it starts at the edge itself with its highest alpha,
    // 180.
    EXPECT_EQ(glowImage.pixelColor(0, 80).alpha(), 180);
    EXPECT_EQ(glowImage.pixelColor(0, 80).green(), 255);

    const auto ring =
        Border::renderRevolvingRing(90, 160, 6, true, BorderPalette::rainbow, "", 20, dir.path());
    // The cycle of 20 is clamped to 8 seconds, and 30 frames over 8 seconds make 3.75 per second.
    EXPECT_DOUBLE_EQ(ring.frameRate, 3.75);
    EXPECT_EQ(QDir(ring.directory).entryList({"frame_*.png"}).size(), 30);
    EXPECT_TRUE(QFileInfo::exists(QDir(ring.directory).filePath("frame_029.png")));
    removeRevolvingBorderFrames(ring);
    EXPECT_FALSE(QFileInfo::exists(ring.directory));
}
