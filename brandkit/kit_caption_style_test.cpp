/*
 * Pins the caption style a kit produces in three situations: with no base, with a base that
 * differs from the kit's look, and with custom fonts in the kit. Each case sets the kit or base to
 * values unlike the expected defaults, so a field taken from the wrong source shows up as a
 * mismatch. No font file is needed, because building the style only copies ids and names.
 */
#include "brandkit/brand_kit.h"

#include <gtest/gtest.h>

using namespace vantorel::brandkit;
using namespace vantorel::captions;

namespace {

// The family doubles as display name, while the id is new on each call, so the id tells which font
// was picked even if the names were alike.
BrandCustomFont font(const char* family, bool isDefault) {
    return BrandCustomFont{QUuid::createUuid(), family, QString("/fonts/%1.ttf").arg(family),
                           family, isDefault};
}

}  // namespace

TEST(KitCaptionStyle, WithoutABase) {
    BrandKit kit = BrandKit::makeDefault();
    kit.primaryColorHex = "#123456";
    kit.secondaryColorHex = "#654321";
    kit.defaultFont = CaptionFont::futuraBold;
    kit.keywordHighlightColorHex = "#00FF00";
    for (const bool emojis : {false, true}) {
        SCOPED_TRACE(emojis);
        kit.aiEmojisEnabled = emojis;
        // The two switches are set opposite to each other, so a style that mixed them up would
        // fail in both passes.
        kit.keywordHighlighterEnabled = !emojis;
        const CaptionStyle s = kit.makeCaptionStyle();
        EXPECT_EQ(s.size, CaptionSize::medium);
        EXPECT_EQ(s.position, CaptionPosition::bottom);
        EXPECT_EQ(s.animation, CaptionAnimation::wordByWord);
        EXPECT_TRUE(s.isEnabled);
        EXPECT_DOUBLE_EQ(s.verticalOffset, 0.0);
        EXPECT_EQ(s.textColorHex, "#123456");
        EXPECT_EQ(s.inactiveTextColorHex, QString("#654321"));
        EXPECT_EQ(s.fontName, CaptionFont::futuraBold);
        EXPECT_EQ(s.hasEmojiReact, emojis);
        EXPECT_EQ(s.emojiReactEnabled, emojis);
        EXPECT_EQ(s.smartEmphasisEnabled, !emojis);
        EXPECT_EQ(s.keywordHighlightColorHex, QString("#00FF00"));
        EXPECT_DOUBLE_EQ(s.strokeWidth, 3.0);
        EXPECT_FALSE(s.shadowEnabled);
        EXPECT_EQ(s.shadowColorHex, "#000000");
        EXPECT_FALSE(s.outlineColorHex.has_value());
        EXPECT_EQ(s.backdropShape, CaptionBackdropShape::bar);
        EXPECT_TRUE(s.pillBackdropEnabled);
        EXPECT_FALSE(s.stylePreset.has_value());
        // One expression covers all three custom font fields: it fails as soon as one of them is
        // set.
        EXPECT_FALSE(s.customFontFamilyName || s.customFontDisplayName || s.customFontId);
    }
}

TEST(KitCaptionStyle, BaseKeepsOnlyItsPlacement) {
    const BrandKit kit = BrandKit::makeDefault();
    CaptionStyle base = CaptionStyle::preset(CaptionPreset::neon);
    base.position = CaptionPosition::top;
    base.animation = CaptionAnimation::popIn;
    base.verticalOffset = 0.1;
    base.size = CaptionSize::extraLarge;
    base.isEnabled = false;
    // The five values set above must survive; those from here on must be replaced by the kit's, so
    // a stroke of 9.0 comes back as 3.0 and the pill as a bar.
    base.textColorHex = "#ABCDEF";
    base.strokeWidth = 9.0;
    base.fontName = CaptionFont::impact;
    base.backdropShape = CaptionBackdropShape::pill;
    base.forceAllCaps = true;
    const CaptionStyle s = kit.makeCaptionStyle(base);
    EXPECT_EQ(s.position, CaptionPosition::top);
    EXPECT_EQ(s.animation, CaptionAnimation::popIn);
    EXPECT_DOUBLE_EQ(s.verticalOffset, 0.1);
    EXPECT_EQ(s.size, CaptionSize::extraLarge);
    EXPECT_FALSE(s.isEnabled);
    EXPECT_EQ(s.textColorHex, kit.primaryColorHex);
    EXPECT_DOUBLE_EQ(s.strokeWidth, 3.0);
    EXPECT_EQ(s.fontName, kit.defaultFont);
    EXPECT_EQ(s.backdropShape, CaptionBackdropShape::bar);
    EXPECT_FALSE(s.forceAllCaps);
    // The kit's own stored style is not read unless passed.
    BrandKit other = kit;
    other.defaultCaptionStyle.position = CaptionPosition::top;
    EXPECT_EQ(other.makeCaptionStyle().position, CaptionPosition::bottom);
}

TEST(KitCaptionStyle, DefaultCustomFont) {
    BrandKit kit = BrandKit::makeDefault();
    kit.defaultFont = CaptionFont::georgia;
    const BrandCustomFont plain = font("Plain", false);
    const BrandCustomFont first = font("First", true);
    const BrandCustomFont second = font("Second", true);
    // The order matters: the unflagged font in front must be skipped, and of the two flagged ones
    // the earlier must win.
    kit.customFonts = {plain, first, second};
    const CaptionStyle s = kit.makeCaptionStyle();
    // The kit's georgia gives way to sfProBold, the built-in value that a style with a custom font
    // carries.
    EXPECT_EQ(s.fontName, CaptionFont::sfProBold);
    EXPECT_EQ(s.customFontFamilyName, QString("First"));
    EXPECT_EQ(s.customFontDisplayName, QString("First"));
    EXPECT_EQ(s.customFontId, first.id);

    // A custom font without the flag has no effect, so the kit's built-in font returns.
    kit.customFonts = {plain};
    const CaptionStyle none = kit.makeCaptionStyle();
    EXPECT_EQ(none.fontName, CaptionFont::georgia);
    EXPECT_FALSE(none.customFontId.has_value());
}
