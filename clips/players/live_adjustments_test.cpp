/*
 * Checks the grade in three ways: single pixels against a table of expected values, the direction
 * in which warmth and tint move a grey, and a whole image against adjustPixel(). with() starts
 * from default settings and changes just the fields a case is about.
 */
#include "clips/players/live_adjustments.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantorel::clips {
namespace {

using treatments::VideoAdjustments;
using Rgb = std::array<double, 3>;

VideoAdjustments with(const std::function<void(VideoAdjustments&)>& change) {
    VideoAdjustments a;
    change(a);
    return a;
}

// Channels run from 0 to 1, in the order red, green, blue.
struct PixelCase {
    const char* name;
    VideoAdjustments adjustments;
    Rgb input;
    Rgb expected;
};

TEST(LiveAdjustmentsTest, PixelTable) {
    // The numbers follow from the formulas: without saturation pure red leaves its luma weight,
    // 0.2126; brightness 20 takes 0.9 to 1.1, clamped to 1; exposure −200 gives gamma 2, so 0.5
    // becomes 0.25.
    const PixelCase cases[] = {
        {"neutral", {}, {0.2, 0.5, 0.9}, {0.2, 0.5, 0.9}},
        {"no saturation greys by luma",
         with([](auto& a) { a.saturation = -100; }),
         {1.0, 0.0, 0.0},
         {0.2126, 0.2126, 0.2126}},
        {"half mix halves saturation",
         with([](auto& a) {
             // Half of −100 leaves a saturation of 0.5: red is 0.2126 + 0.5 × 0.7874 = 0.6063, the
             // other channels 0.1063.
             a.saturation = -100;
             a.mix = 0.5;
         }),
         {1.0, 0.0, 0.0},
         {0.6063, 0.1063, 0.1063}},
        {"brightness adds",
         with([](auto& a) { a.brightness = 20; }),
         {0.5, 0.1, 0.9},
         {0.7, 0.3, 1.0}},
        {"contrast doubles around grey",
         with([](auto& a) { a.contrast = 100; }),
         {0.75, 0.5, 0.25},
         {1.0, 0.5, 0.0}},
        {"negative contrast flattens",
         with([](auto& a) { a.contrast = -50; }),
         {1.0, 0.5, 0.0},
         {0.75, 0.5, 0.25}},
        {"exposure brightens by gamma",
         with([](auto& a) { a.exposure = 100; }),
         {0.25, 0.0, 1.0},
         {0.5, 0.0, 1.0}},
        {"negative exposure darkens",
         with([](auto& a) { a.exposure = -200; }),
         {0.5, 0.0, 1.0},
         {0.25, 0.0, 1.0}},
        {"tiny exposure ignored",
         with([](auto& a) { a.exposure = 1.5; }),
         {0.25, 0.5, 0.75},
         {0.25, 0.5, 0.75}},
        {"mix zero is neutral",
         with([](auto& a) {
             // Mix scales every amount, so 0 cancels both of these and the grade is the identity.
             a.saturation = -100;
             a.contrast = 80;
             a.mix = 0;
         }),
         {0.9, 0.1, 0.4},
         {0.9, 0.1, 0.4}},
        {"fields the preview does not read",
         with([](auto& a) {
             a.highlights = 60;
             a.shadowsTint = -40;
         }),
         {0.3, 0.6, 0.2},
         {0.3, 0.6, 0.2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = LiveAdjustmentParameters::from(c.adjustments);
        const Rgb out = adjustPixel(p, c.input);
        // The tolerance covers expected values rounded to four places.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-3) << "channel " << i;
    }
}

TEST(LiveAdjustmentsTest, WarmthAndTintMoveTheWhitePoint) {
    const Rgb grey{0.5, 0.5, 0.5};
    // Grey 0.5 comes out at about 0.54, 0.50, 0.42.
    const auto warm = adjustPixel(
        LiveAdjustmentParameters::from(with([](auto& a) { a.midtonesWarmth = 100; })), grey);
    EXPECT_GT(warm[0], warm[2] + 0.05);
    // The opposite move, to about 0.36, 0.51, 0.81.
    const auto cool = adjustPixel(
        LiveAdjustmentParameters::from(with([](auto& a) { a.midtonesWarmth = -100; })), grey);
    EXPECT_GT(cool[2], cool[0] + 0.05);
    // Tint 100 cuts the green gain by a quarter before the gains are normalised, which gives about
    // 0.61, 0.46, 0.61.
    const auto magenta = adjustPixel(
        LiveAdjustmentParameters::from(with([](auto& a) { a.midtonesTint = 100; })), grey);
    EXPECT_LT(magenta[1], magenta[0]);
    EXPECT_LT(magenta[1], magenta[2]);
    // A warmth of 0.5 scales to 0.005, below the threshold of 0.01, so white balance stays off.
    EXPECT_TRUE(
        LiveAdjustmentParameters::from(with([](auto& a) { a.midtonesWarmth = 0.5; })).identity);
}

TEST(LiveAdjustmentsTest, ImageMatchesPixelMathsAndKeepsNeutralFramesUntouched) {
    QImage frame(4, 1, QImage::Format_RGB32);
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(10, 200, 30), qRgb(128, 128, 128),
                           qRgb(250, 240, 5)};
    for (int x = 0; x < 4; ++x) frame.setPixel(x, 0, colors[x]);

    const auto neutral = LiveAdjustmentParameters::from({});
    // Equal cache keys mean the same image data: a neutral grade makes no copy.
    EXPECT_EQ(applyLiveAdjustments(frame, neutral).cacheKey(), frame.cacheKey());

    // Saturation, contrast, gamma and white balance are set together, so both the integer step and
    // the tables take part.
    const auto p = LiveAdjustmentParameters::from(with([](auto& a) {
        a.saturation = 40;
        a.contrast = 20;
        a.exposure = 30;
        a.midtonesWarmth = 50;
    }));
    const QImage graded = applyLiveAdjustments(frame, p);
    for (int x = 0; x < 4; ++x) {
        const QRgb in = colors[x];
        const auto want = adjustPixel(p, {qRed(in) / 255.0, qGreen(in) / 255.0, qBlue(in) / 255.0});
        const QRgb got = graded.pixel(x, 0);
        // Three levels of difference are allowed because the image path rounds to 8 bits after
        // saturation, and the later steps can enlarge that error.
        EXPECT_NEAR(qRed(got), want[0] * 255, 3) << x;
        EXPECT_NEAR(qGreen(got), want[1] * 255, 3) << x;
        EXPECT_NEAR(qBlue(got), want[2] * 255, 3) << x;
    }
}

}  // namespace
}  // namespace vantorel::clips
