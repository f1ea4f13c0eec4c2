#pragma once

#include "captions/caption_style.h"

#include <QString>

// Values the burn-in script derives once from a caption style: the outline
// and shadow look of its text effect, its colours, and the font values and
// alignment of its text styles.
namespace vantorel::captions::CoreASSGenerator {

struct EffectLook {
    int outlineWidth = 2;
    int shadowDepth = 0;
    QString outlineHex = QStringLiteral("#000000");
    QString shadowHex = QStringLiteral("#000000");
    int shadowX = 0;
    int shadowY = 0;

    bool operator==(const EffectLook&) const = default;
};

EffectLook effectLook(const CaptionStyle& style);

// The colours of a script as "#RRGGBB" texts (first present source wins).
struct ScriptColors {
    QString primary;
    QString inactive;
    QString keyword;
    QString bottom;
    QString bottomInactive;
    QString outline;
    QString shadow;
};

ScriptColors scriptColors(const CaptionStyle& style, const EffectLook& look);

// The same colours in override-tag form ("&HBBGGRR&").
ScriptColors tagColors(const ScriptColors& colors);

// Base size of the caption size: small 60, medium 78, large 96, extraLarge 112.
int baseFontSize(CaptionSize size);

// Font size of the text styles at a frame width.
int scaledCaptionFontSize(int frameWidth, int baseSize);

// Numeric-keypad alignment: bottom 2, center 5, top 8.
int alignment(CaptionPosition position);

// Intensity of the text effect clamped to 0…1 (non-finite counts as 0).
double clampedIntensity(const CaptionStyle& style);

}  // namespace vantorel::captions::CoreASSGenerator
