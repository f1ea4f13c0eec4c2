/*
 * Decides how the spoken word is marked in a caption style and makes the edits that must move
 * several fields together. An explicit activeWordStyle outranks the separate marking flags, and
 * setActiveWordStyle writes both, then adjusts the animation where the marking needs it. The text
 * effect and aspect ratio edits overwrite fields in place, so earlier stroke, shadow, outline or
 * size values are not kept for undoing.
 */
#include "captions/caption_style.h"

#include <algorithm>
#include <cmath>

namespace vantorel::captions {

namespace {
bool isWordAnimation(CaptionAnimation a) {
    return a == CaptionAnimation::wordByWord || a == CaptionAnimation::karaoke;
}
}  // namespace

bool CaptionStyle::highlightsActiveWord() const {
    return isWordAnimation(animation);
}

bool CaptionStyle::showsActiveWordPill() const {
    return pillBackdropEnabled && isWordAnimation(animation);
}

// Flags are tried in a fixed order, so a style with both pop and box on reports pop.
ActiveWordStyle CaptionStyle::effectiveActiveWordStyle() const {
    if (activeWordStyle) return *activeWordStyle;
    if (emojiReactEnabled) return ActiveWordStyle::emojiReact;
    if (activeWordPopEnabled) return ActiveWordStyle::pop;
    if (activeWordBoxed) return ActiveWordStyle::box;
    if (smartEmphasisEnabled || isWordAnimation(animation)) return ActiveWordStyle::colorFill;
    return ActiveWordStyle::none;
}

// Tests the same conditions as effectiveActiveWordStyle; a new marking flag has to be added to
// both.
bool CaptionStyle::hasActiveWordEffect() const {
    if (activeWordStyle) return *activeWordStyle != ActiveWordStyle::none;
    return emojiReactEnabled || activeWordPopEnabled || activeWordBoxed || smartEmphasisEnabled ||
           isWordAnimation(animation);
}

void CaptionStyle::setActiveWordStyle(ActiveWordStyle style) {
    activeWordStyle = style;
    // Clearing all four first leaves at most one marking flag on. hasEmojiReact is not reset.
    activeWordBoxed = false;
    activeWordPopEnabled = false;
    emojiReactEnabled = false;
    smartEmphasisEnabled = false;

    switch (style) {
        case ActiveWordStyle::none:
            if (isWordAnimation(animation)) animation = CaptionAnimation::static_;
            return;
        case ActiveWordStyle::colorFill:
            // Colour fill sets no flag and relies on a word animation, so static and popIn are
            // both replaced below.
            if (isWordAnimation(animation)) return;
            break;
        case ActiveWordStyle::box:
        case ActiveWordStyle::pop:
        case ActiveWordStyle::emojiReact:
            if (style == ActiveWordStyle::box) activeWordBoxed = true;
            if (style == ActiveWordStyle::pop) activeWordPopEnabled = true;
            if (style == ActiveWordStyle::emojiReact) {
                hasEmojiReact = true;
                emojiReactEnabled = true;
            }
            // These markings keep popIn; only a static caption gets a new animation.
            if (animation != CaptionAnimation::static_) return;
            break;
    }
    // The inference runs even when stylePreset is set, and sees the updated flags with the old
    // animation.
    const StylePreset family = stylePreset.value_or(inferredStylePreset());
    animation =
        family == StylePreset::karaoke ? CaptionAnimation::karaoke : CaptionAnimation::wordByWord;
}

void CaptionStyle::setTextEffect(CaptionTextEffect effect) {
    textEffect = effect;
    // Reset on each call, even for none, which leaves stroke, shadow and outline as they were.
    textEffectIntensity = 0.75;
    auto clampStroke = [this](double lo, double hi) {
        strokeWidth = std::max(lo, std::min(strokeWidth, hi));
    };
    switch (effect) {
        case CaptionTextEffect::none:
            break;
        case CaptionTextEffect::shadow:
            shadowEnabled = true;
            shadowColorHex = "#000000";
            clampStroke(1.5, 2.5);
            outlineColorHex = "#000000";
            break;
        case CaptionTextEffect::glow:
            shadowEnabled = true;
            // Copies the colour as it is now; a later text colour change does not carry over.
            shadowColorHex = textColorHex;
            clampStroke(1.0, 2.0);
            outlineColorHex.reset();
            break;
        case CaptionTextEffect::neon:
            shadowEnabled = true;
            shadowColorHex = textColorHex;
            strokeWidth = std::max(strokeWidth, 4.0);
            outlineColorHex = textColorHex;
            break;
        case CaptionTextEffect::outline:
            shadowEnabled = false;
            strokeWidth = std::max(strokeWidth, 5.0);
            outlineColorHex = "#000000";
            break;
        case CaptionTextEffect::echo:
            shadowEnabled = false;
            clampStroke(2.0, 3.0);
            outlineColorHex = "#000000";
            break;
        case CaptionTextEffect::glitch:
            shadowEnabled = false;
            strokeWidth = std::max(strokeWidth, 2.0);
            outlineColorHex = "#FF2D55";
            break;
    }
}

void CaptionStyle::adaptToAspectRatio(double ratio) {
    // The negated test also sends NaN, zero and negative ratios here. At 0.5625, 4 words become 2.
    if (!(ratio > 0.0) || ratio <= 0.72) {
        wordsPerRow = std::max<qint64>(1, std::min<qint64>(wordsPerRow, 2));
    } else if (ratio <= 1.15) {
        wordsPerRow = std::max<qint64>(1, std::min<qint64>(wordsPerRow, 3));
    } else {
        return;
    }
    if (size == CaptionSize::extraLarge) size = CaptionSize::large;
}

}  // namespace vantorel::captions
