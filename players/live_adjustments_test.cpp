/*
 * Checks the preview grade on three levels: the factors derived from the settings, single pixels
 * and images, and agreement with ffmpeg running the export's filters. Table-driven cases each
 * change a few fields of a default adjustment and name themselves through SCOPED_TRACE when they
 * fail. The ffmpeg test writes a picture of flat patches, grades it both ways and compares the
 * patch centres.
 */
#include "players/live_adjustments.h"

#include "testing/media_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vantorel::players {
namespace {

using treatments::VideoAdjustments;
using Rgb = std::array<double, 3>;

// Starts from the defaults, so a case lists just the fields it changes.
VideoAdjustments with(const std::function<void(VideoAdjustments&)>& change) {
    VideoAdjustments a;
    change(a);
    return a;
}

// Rec. 709 weights, used here to judge whether a colour became lighter or darker. The grade itself
// uses a different luma.
double luma(const Rgb& c) {
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

TEST(LiveAdjustmentsTest, NeutralGradesLeavePixelsAlone) {
    struct Case {
        const char* name;
        VideoAdjustments adjustments;
    };
    // Neutral is reached in different ways: a zero mix multiplies each change away, so contrast 80
    // still gives a factor of exactly 1, while exposure 1.5 moves the power by only 0.0075 and is
    // dropped.
    const Case cases[] = {
        {"neutral", {}},
        {"mix zero", with([](auto& a) {
             a.saturation = -100;
             a.contrast = 80;
             a.highlights = 50;
             a.blackPoint = 40;
             a.mix = 0;
         })},
        {"below every threshold", with([](auto& a) {
             a.exposure = 1.5;
             a.midtonesTint = 0.9;
         })},
        {"fields no rendering reads", with([](auto& a) {
             a.highlights = -60;
             a.shadows = 50;
             a.blackPoint = 40;
             a.highlightsWarmth = 60;
             a.highlightsTint = 60;
             a.shadowsWarmth = -60;
             a.shadowsTint = -60;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = LiveAdjustmentParameters::from(c.adjustments);
        EXPECT_TRUE(p.identity);
        const Rgb in{0.9, 0.1, 0.4};
        // Exact equality shows that the pixel bypassed the 8-bit path: 0.9 * 255 is 229.5, which
        // could not survive rounding to a whole code.
        EXPECT_EQ(adjustPixel(p, in), in);
    }
}

// Every control the renderings read moves the preview the way it moves the
// export: brighter, darker, warmer, greener, flatter.
TEST(LiveAdjustmentsTest, EveryRenderedControlMovesThePreview) {
    struct Case {
        const char* name;
        VideoAdjustments adjustments;
        Rgb input;
        std::function<bool(const Rgb& in, const Rgb& out)> moved;
    };
    // The margin of 0.02 is about five code values, so a rounding step of one code cannot pass as
    // a real change.
    const auto brighter = [](const Rgb& in, const Rgb& out) { return luma(out) > luma(in) + 0.02; };
    const auto darker = [](const Rgb& in, const Rgb& out) { return luma(out) < luma(in) - 0.02; };
    // Warmth is judged by how far red pulls away from blue compared with the input, so an overall
    // change in brightness does not count.
    const auto warmer = [](const Rgb& in, const Rgb& out) {
        return out[0] - out[2] > in[0] - in[2] + 0.02;
    };
    const auto cooler = [](const Rgb& in, const Rgb& out) {
        return out[2] - out[0] > in[2] - in[0] + 0.02;
    };
    const auto greener = [](const Rgb& in, const Rgb& out) { return out[1] > in[1] + 0.02; };
    const auto lessGreen = [](const Rgb& in, const Rgb& out) { return out[1] < in[1] - 0.02; };
    // This grey suits both steps. It lies below the contrast pivot, and its max + min of 0.6 falls
    // inside the midtone mask with a weight of about 0.54. A grey of 0.5 would sum to 1, where the
    // mask is zero and the midtone cases would not move.
    const Rgb mid{0.3, 0.3, 0.3};
    const Rgb bright{0.85, 0.85, 0.85};
    // Contrast appears twice because it pushes values away from 0.5: at a factor of 1.5 the curve
    // takes 0.3 down to 0.2 and 0.85 past 1. Full desaturation is tested on red, since a grey
    // input would pass without any change.
    const Case cases[] = {
        {"exposure up", with([](auto& a) { a.exposure = 50; }), mid, brighter},
        {"exposure down", with([](auto& a) { a.exposure = -50; }), mid, darker},
        {"brightness up", with([](auto& a) { a.brightness = 30; }), mid, brighter},
        {"contrast up darkens below grey", with([](auto& a) { a.contrast = 50; }), mid, darker},
        {"contrast up brightens above grey", with([](auto& a) { a.contrast = 50; }), bright,
         brighter},
        {"saturation down greys red",
         with([](auto& a) { a.saturation = -100; }),
         {0.8, 0.2, 0.2},
         [](const Rgb&, const Rgb& out) { return std::abs(out[0] - out[2]) < 0.03; }},
        {"midtone warmth", with([](auto& a) { a.midtonesWarmth = 60; }), mid, warmer},
        {"midtone coolness", with([](auto& a) { a.midtonesWarmth = -60; }), mid, cooler},
        {"midtone green tint", with([](auto& a) { a.midtonesTint = -60; }), mid, greener},
        {"midtone magenta tint", with([](auto& a) { a.midtonesTint = 60; }), mid, lessGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgb out = adjustPixel(LiveAdjustmentParameters::from(c.adjustments), c.input);
        EXPECT_TRUE(c.moved(c.input, out))
            << out[0] << " " << out[1] << " " << out[2] << " from " << c.input[0];
    }
}

// Contrast, brightness and saturation take any value that is not neutral; only
// the exposure power waits for a change beyond 0.01.
TEST(LiveAdjustmentsTest, ColorControlsApplyWithoutThreshold) {
    // Expected factors at full mix: brightness -0.8 gives -0.008, and exposure 4 gives 1 - 4 / 200
    // = 0.98. Exposure 1.5 would give 0.9925 but has to stay at exactly 1.
    const struct {
        const char* name;
        VideoAdjustments adjustments;
        double contrast, brightness, saturation, power;
    } cases[] = {
        {"small contrast", with([](auto& a) { a.contrast = 0.5; }), 1.005, 0, 1, 1},
        {"small brightness", with([](auto& a) { a.brightness = -0.8; }), 1, -0.008, 1, 1},
        {"small saturation", with([](auto& a) { a.saturation = 0.9; }), 1, 0, 1.009, 1},
        {"small exposure", with([](auto& a) { a.exposure = 1.5; }), 1, 0, 1, 1},
        {"exposure beyond the threshold", with([](auto& a) { a.exposure = 4; }), 1, 0, 1, 0.98},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = LiveAdjustmentParameters::from(c.adjustments);
        // The tolerance covers floating-point error only; the smallest expected change, 0.005, is
        // far larger.
        EXPECT_NEAR(p.contrast, c.contrast, 1e-12);
        EXPECT_NEAR(p.brightness, c.brightness, 1e-12);
        EXPECT_NEAR(p.saturation, c.saturation, 1e-12);
        EXPECT_NEAR(p.power, c.power, 1e-12);
        // No case sets a midtone, so the eq factors alone decide whether the grade is neutral. The
        // small exposure therefore has to come out as identity.
        const bool neutral =
            c.contrast == 1 && c.brightness == 0 && c.saturation == 1 && c.power == 1;
        EXPECT_EQ(p.identity, neutral);
    }
}

TEST(LiveAdjustmentsTest, ImageMatchesPixelMathsAndKeepsNeutralFramesUntouched) {
    QImage frame(4, 1, QImage::Format_RGB32);
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(10, 200, 30), qRgb(128, 128, 128),
                           qRgb(250, 240, 5)};
    for (int x = 0; x < 4; ++x) frame.setPixel(x, 0, colors[x]);

    const auto neutral = LiveAdjustmentParameters::from({});
    // Equal cache keys mean that both images share the same data, so the neutral path made no
    // copy.
    EXPECT_EQ(applyLiveAdjustments(frame, neutral).cacheKey(), frame.cacheKey());

    // Both steps are active here: saturation, contrast and exposure feed eq, and the warmth feeds
    // the balance. Shadows and the black point are set as well, although the grade does not read
    // them.
    const auto p = LiveAdjustmentParameters::from(with([](auto& a) {
        a.saturation = 40;
        a.contrast = 20;
        a.exposure = 30;
        a.midtonesWarmth = 50;
        a.shadows = 20;
        a.blackPoint = -10;
    }));
    const QImage graded = applyLiveAdjustments(frame, p);
    for (int x = 0; x < 4; ++x) {
        const QRgb in = colors[x];
        // The expected value takes the single-pixel route from the original colour, so a fault in
        // the image loop, such as swapped channels, would show up as a difference.
        const auto want = adjustPixel(p, {qRed(in) / 255.0, qGreen(in) / 255.0, qBlue(in) / 255.0});
        const QRgb got = graded.pixel(x, 0);
        EXPECT_NEAR(qRed(got), want[0] * 255, 1) << x;
        EXPECT_NEAR(qGreen(got), want[1] * 255, 1) << x;
        EXPECT_NEAR(qBlue(got), want[2] * 255, 1) << x;
    }
}

// The preview and ffmpeg grade the same patches to within a few code values.
TEST(LiveAdjustmentsTest, PreviewAgreesWithTheExportFilters) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Greys from near black to near white follow the luma curve and the midtone mask, and the
    // coloured patches bring in chroma.
    const QRgb patches[] = {qRgb(12, 12, 12),    qRgb(40, 40, 40),    qRgb(75, 75, 75),
                            qRgb(128, 128, 128), qRgb(190, 190, 190), qRgb(235, 235, 235),
                            qRgb(200, 60, 50),   qRgb(60, 90, 200),   qRgb(220, 170, 130)};
    // Patches are wide enough to be sampled 8 px from their edges, so blending between neighbours
    // during colour conversion stays out of the comparison.
    constexpr int kSide = 16;
    const int count = int(std::size(patches));
    QImage source(kSide * count, kSide, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) source.setPixel(i * kSide + x, y, patches[i]);
    }
    // PNG is lossless, so ffmpeg starts from the same pixel values that the preview grades in
    // memory.
    const QString in = dir.filePath("patches.png");
    ASSERT_TRUE(source.save(in));

    struct Case {
        const char* name;
        VideoAdjustments adjustments;
    };
    // The first cases isolate one or two controls, so a failure points at a step. The last
    // combines many at a mix of 0.8, where exposure 12.3 gives a power of 1 - 0.8 * 12.3 / 200,
    // about 0.951.
    const Case cases[] = {
        {"exposure", with([](auto& a) { a.exposure = 40; })},
        {"contrast and brightness", with([](auto& a) {
             a.contrast = 30;
             a.brightness = -10;
         })},
        {"saturation", with([](auto& a) { a.saturation = -60; })},
        {"midtones", with([](auto& a) {
             a.midtonesWarmth = 50;
             a.midtonesTint = 30;
         })},
        {"an automatic grade", with([](auto& a) {
             a.exposure = 12.3;
             a.contrast = 6;
             a.brightness = 4.2;
             a.highlights = -8.4;
             a.blackPoint = -13.2;
             a.shadows = -4;
             a.saturation = 5.5;
             a.midtonesWarmth = 4;
             a.highlightsWarmth = 1.4;
             a.shadowsWarmth = -1.2;
             a.mix = 0.8;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath("graded.png");
        const QStringList filters = c.adjustments.ffmpegFilters();
        // Without filters ffmpeg would pass the picture through ungraded, and the comparison would
        // say nothing about the export.
        ASSERT_FALSE(filters.isEmpty());
        QString error;
        // Each case writes to the same output name, hence -y. The closing format filter brings the
        // result back to 8-bit RGB, whatever format the grading filters worked in.
        ASSERT_TRUE(testing::runFFmpeg({"-y", "-v", "error", "-i", in, "-vf",
                                        filters.join(',') + ",format=rgb24", "-frames:v", "1", out},
                                       &error))
            << error.toStdString();
        const QImage exported(out);
        ASSERT_FALSE(exported.isNull());
        const QImage preview =
            applyLiveAdjustments(source, LiveAdjustmentParameters::from(c.adjustments));
        for (int i = 0; i < count; ++i) {
            // Patch i is read at its centre: x is 8 for the first and 24 for the second, and y is
            // 8 throughout.
            const QRgb e = exported.pixel(i * kSide + kSide / 2, kSide / 2);
            const QRgb p = preview.pixel(i * kSide + kSide / 2, kSide / 2);
            SCOPED_TRACE(i);
            // Six codes leave room for the two sides rounding differently in their colour
            // conversions and tables.
            EXPECT_NEAR(qRed(p), qRed(e), 6);
            EXPECT_NEAR(qGreen(p), qGreen(e), 6);
            EXPECT_NEAR(qBlue(p), qBlue(e), 6);
        }
    }
}

}  // namespace
}  // namespace vantorel::players
