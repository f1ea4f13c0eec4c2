/*
 * Builds a complete caption style from a kit by filling a fresh style field by field and settling
 * the font last. A base supplies five fields: size, position, animation, the enabled switch and
 * the vertical offset. Whatever else it holds is dropped.
 */
#include "brandkit/brand_kit.h"

// The kit caption style: the kit's colours, font and switches over a fixed
// look; only the placement choices of a base style survive.
namespace vantorel::brandkit {

// The first flagged font in list order wins, so a list with several flags still gives one answer.
std::optional<BrandCustomFont> BrandKit::defaultCustomFont() const {
    for (const auto& font : customFonts) {
        if (font.isDefault) return font;
    }
    return std::nullopt;
}

captions::CaptionStyle BrandKit::makeCaptionStyle(
    const std::optional<captions::CaptionStyle>& base) const {
    using namespace captions;
    CaptionStyle s;
    s.fontName = defaultFont;
    s.textColorHex = primaryColorHex;
    s.strokeWidth = 3.0;
    s.shadowEnabled = false;
    s.shadowColorHex = QStringLiteral("#000000");
    // Without a base the captions are medium, at the bottom, word by word, enabled and not
    // shifted.
    s.size = base ? base->size : CaptionSize::medium;
    s.position = base ? base->position : CaptionPosition::bottom;
    s.animation = base ? base->animation : CaptionAnimation::wordByWord;
    s.isEnabled = base ? base->isEnabled : true;
    // One kit switch drives both emoji fields, so they cannot disagree in a kit's style.
    s.hasEmojiReact = aiEmojisEnabled;
    s.emojiReactEnabled = aiEmojisEnabled;
    s.smartEmphasisEnabled = keywordHighlighterEnabled;
    s.verticalOffset = base ? base->verticalOffset : 0.0;
    s.forceAllCaps = false;
    s.stackedDuoEnabled = false;
    s.wordsPerRow = 4;
    s.stackedRowEnterTransition = CaptionRowEnterTransition::fade;
    s.topRowTextColorHex.reset();
    s.bottomRowTextColorHex.reset();
    s.bottomRowInactiveTextColorHex.reset();
    s.outlineColorHex.reset();
    s.textEffect = CaptionTextEffect::none;
    s.textEffectIntensity = 0.7;
    s.pillBackdropEnabled = true;
    s.pillBackdropOpacity = 1.0;
    s.backdropShape = CaptionBackdropShape::bar;
    s.backdropCornerRoundness = 0.35;
    s.activeWordBoxed = false;
    s.activeWordPopEnabled = false;
    s.inactiveTextColorHex = secondaryColorHex;
    s.isFontBold = true;
    s.stylePreset.reset();
    s.linesPerScreen.reset();
    s.isItalic = false;
    s.isUnderline = false;
    s.activeWordStyle.reset();
    s.keywordHighlightColorHex = keywordHighlightColorHex;

    // The caption model stores a custom font as the default built-in value plus its family.
    if (const auto font = defaultCustomFont()) {
        // This overrides the fontName set at the top: a kit with georgia as its built-in default
        // and a flagged custom font ends up with sfProBold plus the custom font's id and names.
        s.applyCustomFont(CaptionCustomFontRef{font->id, font->displayName, font->familyName});
    } else {
        s.applyBuiltinFont(defaultFont);
    }
    return s;
}

}  // namespace vantorel::brandkit
