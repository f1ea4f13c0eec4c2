// The caption layout the preview draws, checked word by word against what
// the burn-in script tags: text effects and their copies reach every word.
#include "editor/views/caption_burn_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantorel::editor {
namespace {

using captions::CaptionStyle;
using captions::CaptionTextEffect;

CaptionStyle effectStyle(CaptionTextEffect effect) {
    CaptionStyle style;
    style.animation = captions::CaptionAnimation::wordByWord;
    style.pillBackdropEnabled = true;
    style.textColorHex = "#FF0000";
    style.inactiveTextColorHex = "#FFFFFF";
    style.outlineColorHex = "#00FF00";
    style.activeWordBoxed = true;
    style.activeWordPopEnabled = true;
    style.textEffect = effect;
    style.textEffectIntensity = 1.0;
    return style;
}

BurnCaptionInput threeWords(double elapsed) {
    BurnCaptionInput input;
    input.words = {core::WordTiming::make("alpha", 0, 0.5), core::WordTiming::make("beta", 0.5, 1),
                   core::WordTiming::make("gamma", 1, 1.5)};
    input.activeWord = 0;
    input.activeElapsed = elapsed;
    input.emphasised = {2};
    return input;
}

// Every word of the row but the boxed one blurs; every word of every copy is
// drawn in the copy's look, the boxed word as a plain word of the same size.
TEST(CaptionBurnLayout, EffectsAndTheirCopiesReachEveryWord) {
    struct Copy {
        QColor fill;  // invalid: the word's own
        QColor outline;
        double outlineWidth;
        int blur;
        double opacity;
    };
    struct Case {
        CaptionTextEffect effect;
        int rowBlur;
        std::vector<Copy> copies;  // glitch: after its fades, 300 ms in
    };
    const Case cases[] = {
        {CaptionTextEffect::glow,
         5,
         {{QColor(255, 0, 0), QColor(255, 0, 0), 13, 3, 1 - 158 / 255.}}},
        {CaptionTextEffect::neon,
         5,
         {{QColor(255, 0, 0), QColor(0, 255, 0), 10, 4, 1 - 51 / 255.}}},
        {CaptionTextEffect::echo, 0, {{QColor(), QColor(), 0, 0, 1 - 127 / 255.}}},
        {CaptionTextEffect::glitch,
         0,
         {{QColor(0x00, 0xE5, 0xFF), QColor(), 0, 0, 1 - 89 / 255.},
          {QColor(0xFF, 0x2D, 0x55), QColor(), 0, 0, 1 - 0x90 / 255.},
          {QColor(Qt::white), QColor(), 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        const auto paint =
            layoutBurnCaption(effectStyle(c.effect), threeWords(0.3), QSize(1080, 1920));
        ASSERT_EQ(paint.rows.size(), 1u);
        const auto& row = paint.rows.front();
        ASSERT_EQ(row.words.size(), 3u);
        EXPECT_TRUE(row.words[0].boxed);
        EXPECT_EQ(row.words[0].blur, 0);
        for (size_t k = 1; k < row.words.size(); ++k) EXPECT_EQ(row.words[k].blur, c.rowBlur);
        ASSERT_EQ(paint.underlays.size(), c.copies.size());
        for (size_t u = 0; u < c.copies.size(); ++u) {
            const Copy& e = c.copies[u];
            const auto& copy = paint.underlays[u];
            ASSERT_EQ(copy.words.size(), row.words.size());
            for (size_t k = 0; k < copy.words.size(); ++k) {
                SCOPED_TRACE(k);
                const auto& w = copy.words[k];
                EXPECT_FALSE(w.boxed);
                EXPECT_EQ(w.fill, e.fill.isValid() ? e.fill : row.words[k].fill);
                if (e.outline.isValid()) {
                    EXPECT_EQ(w.outlineColor, e.outline);
                }
                EXPECT_EQ(w.outline, e.outlineWidth);
                EXPECT_EQ(w.shadowX, 0);
                EXPECT_EQ(w.shadowY, 0);
                EXPECT_EQ(w.blur, e.blur);
                EXPECT_NEAR(w.opacity, e.opacity, 1e-9);
                EXPECT_EQ(w.scale, row.words[k].scale);
            }
        }
    }
    // The emphasised word keeps its size in the copies.
    const auto echo =
        layoutBurnCaption(effectStyle(CaptionTextEffect::echo), threeWords(0.3), QSize(1080, 1920));
    EXPECT_NEAR(echo.underlays.front().words[2].scale, 1.12, 1e-9);
}

// The jolt turns the row (counter-clockwise in the script, so a negative
// clockwise rotation), widens and flattens it, then settles; the copies
// never jolt, and only the flash copy is widened.
TEST(CaptionBurnLayout, GlitchJoltsTheRowNotItsCopies) {
    struct Case {
        double ms;
        double rotation;
        double scaleX;
        double scaleY;
    };
    const Case cases[] = {
        {40, -6.0, 1.12, 0.92},
        {60, 0.0, 1.0, 1.02},  // halfway to the opposite turn
        {300, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        const auto paint = layoutBurnCaption(effectStyle(CaptionTextEffect::glitch),
                                             threeWords(c.ms / 1000.0), QSize(1080, 1920));
        ASSERT_EQ(paint.rows.size(), 1u);
        const auto& m = paint.rows.front().motion;
        EXPECT_NEAR(m.rotation, c.rotation, 1e-9);
        EXPECT_NEAR(m.scaleX, c.scaleX, 1e-9);
        EXPECT_NEAR(m.scaleY, c.scaleY, 1e-9);
        ASSERT_EQ(paint.underlays.size(), 3u);
        for (size_t u = 0; u < 3; ++u) {
            EXPECT_EQ(paint.underlays[u].motion.rotation, 0);
            EXPECT_EQ(paint.underlays[u].motion.scaleY, 1.0);
            EXPECT_NEAR(paint.underlays[u].motion.scaleX, u == 2 ? 1.2 : 1.0, 1e-9);
        }
    }
}

}  // namespace
}  // namespace vantorel::editor
