#include "captions/ass_style_values.h"

#include "captions/ass_value_encoding.h"
#include "captions/caption_pill_layout.h"

#include <algorithm>
#include <cmath>

namespace vantorel::captions::CoreASSGenerator {

namespace {

const QString kBlack = QStringLiteral("#000000");
const QString kWhite = QStringLiteral("#FFFFFF");

}  // namespace

double clampedIntensity(const CaptionStyle& style) {
    const double i = style.textEffectIntensity;
    if (!std::isfinite(i)) return 0.0;
    return std::clamp(i, 0.0, 1.0);
}

EffectLook effectLook(const CaptionStyle& style) {
    const double i = clampedIntensity(style);
    const int w = roundHalfAway(style.strokeWidth);
    EffectLook look;
    switch (style.textEffect) {
        case CaptionTextEffect::none: {
            look.outlineWidth = std::clamp(w, 2, 6);
            const double half =
                std::isfinite(style.strokeWidth) ? std::trunc(style.strokeWidth * 0.5) : 0;
            look.shadowDepth = style.shadowEnabled
                                   ? std::clamp(static_cast<int>(std::clamp(half, -1e6, 1e6)), 1, 4)
                                   : 0;
            look.outlineHex = kBlack;
            look.shadowHex = style.shadowColorHex;
            break;
        }
        case CaptionTextEffect::shadow:
            look.outlineWidth = std::clamp(w, 1, 2);
            look.shadowDepth = std::max(roundHalfAway(3 * i + 2), 3);
            look.outlineHex = kBlack;
            look.shadowHex = style.shadowColorHex;
            look.shadowX = std::max(roundHalfAway(2 * i + 2), 2);
            look.shadowY = std::max(roundHalfAway(2 * i + 3), 3);
            break;
        case CaptionTextEffect::glow:
            look.outlineWidth = 1;
            look.shadowDepth = std::max(roundHalfAway(2 * i + 2), 2);
            look.outlineHex = kBlack;
            look.shadowHex = style.textColorHex;
            break;
        case CaptionTextEffect::neon:
            look.outlineWidth = std::max(roundHalfAway(7 * i + 2), 3);
            look.shadowDepth = std::max(roundHalfAway(6 * i + 2), 2);
            look.outlineHex = style.outlineColorHex.value_or(style.textColorHex);
            look.shadowHex = style.textColorHex;
            break;
        case CaptionTextEffect::outline:
            look.outlineWidth = std::max(roundHalfAway(3 * i + 4), 5);
            look.shadowDepth = 0;
            look.outlineHex = style.outlineColorHex.value_or(kBlack);
            look.shadowHex = kBlack;
            break;
        case CaptionTextEffect::echo:
        case CaptionTextEffect::glitch:
            look.outlineWidth = std::clamp(w, 2, 6);
            look.shadowDepth = 0;
            look.outlineHex = kBlack;
            look.shadowHex = kBlack;
            break;
    }
    return look;
}

ScriptColors scriptColors(const CaptionStyle& style, const EffectLook& look) {
    ScriptColors c;
    c.primary = style.topRowTextColorHex.value_or(style.textColorHex);
    c.inactive = style.inactiveTextColorHex.value_or(kWhite);
    c.keyword = style.keywordHighlightColorHex.value_or(style.textColorHex);
    c.bottom =
        style.bottomRowTextColorHex.value_or(style.topRowTextColorHex.value_or(style.textColorHex));
    c.bottomInactive =
        style.bottomRowInactiveTextColorHex.value_or(style.inactiveTextColorHex.value_or(kWhite));
    c.outline = look.outlineHex;
    c.shadow = look.shadowHex;
    return c;
}

ScriptColors tagColors(const ScriptColors& colors) {
    return ScriptColors{tagColor(colors.primary),        tagColor(colors.inactive),
                        tagColor(colors.keyword),        tagColor(colors.bottom),
                        tagColor(colors.bottomInactive), tagColor(colors.outline),
                        tagColor(colors.shadow)};
}

int baseFontSize(CaptionSize size) {
    switch (size) {
        case CaptionSize::small:
            return 60;
        case CaptionSize::medium:
            return 78;
        case CaptionSize::large:
            return 96;
        case CaptionSize::extraLarge:
            return 112;
    }
    return 78;
}

int scaledCaptionFontSize(int frameWidth, int baseSize) {
    return captionExportFontSize(frameWidth, static_cast<double>(baseSize));
}

int alignment(CaptionPosition position) {
    switch (position) {
        case CaptionPosition::bottom:
            return 2;
        case CaptionPosition::center:
            return 5;
        case CaptionPosition::top:
            return 8;
    }
    return 2;
}

}  // namespace vantorel::captions::CoreASSGenerator
