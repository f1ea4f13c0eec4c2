/*
 * Builds caption styles from a fixed table of presets and works out in reverse which preset a
 * style resembles. CaptionStyle::preset copies a row into a default style, and inferredStylePreset
 * compares a style with the same rows before falling back to rules on animation and font. Because
 * several presets share one family, the way back is coarser: a style made from fire is recognised
 * as bold. The table is built on first use and not changed afterwards.
 */
#include "captions/caption_style.h"

#include <cmath>

namespace vantorel::captions {

namespace {

// Holds only the fields in which presets differ, plus those needed to recognise them again; what
// all presets share comes from a default CaptionStyle.
struct PresetRow {
    CaptionPreset preset;
    CaptionFont font;
    const char* textColor;
    double stroke;
    bool shadow;
    CaptionSize size;
    CaptionAnimation animation;
    bool enabled;
    bool backdrop;
    const char* inactiveColor;  // nullptr: absent
};

using A = CaptionAnimation;
using F = CaptionFont;
using P = CaptionPreset;
using S = CaptionSize;

// The order matters twice: the first row is the fallback for an unknown preset, and
// inferredStylePreset takes the first row that matches. A new preset needs a row here and a case
// in familyOf and badgeTitle.
const std::vector<PresetRow>& presetRows() {
    static const std::vector<PresetRow> rows = {
        {P::viral, F::impact, "#FFE600", 3.0, false, S::medium, A::wordByWord, true, true,
         "#FFFFFF"},
        {P::beast, F::impact, "#39FF14", 3.0, false, S::medium, A::wordByWord, true, true,
         "#FFFFFF"},
        {P::bold, F::impact, "#FFE600", 4.0, true, S::medium, A::wordByWord, true, true, "#FFFFFF"},
        {P::neon, F::impact, "#00FFE5", 3.0, false, S::medium, A::wordByWord, true, true,
         "#FFFFFF"},
        {P::fire, F::impact, "#FFB300", 3.0, false, S::medium, A::wordByWord, true, true,
         "#FFFFFF"},
        {P::green, F::impact, "#00E676", 3.0, false, S::medium, A::wordByWord, true, true,
         "#FFFFFF"},
        {P::pink, F::impact, "#FF2D87", 3.0, false, S::medium, A::wordByWord, true, true,
         "#FFFFFF"},
        {P::purple, F::impact, "#B47FFF", 3.0, false, S::medium, A::wordByWord, true, true,
         "#FFFFFF"},
        {P::pop, F::impact, "#FFE600", 4.0, false, S::medium, A::popIn, true, true, "#FFFFFF"},
        {P::outline, F::arialBlack, "#FFFFFF", 8.0, false, S::medium, A::static_, true, false,
         nullptr},
        {P::karaoke, F::sfProBold, "#FFEE00", 3.0, false, S::medium, A::karaoke, true, true,
         "#FFFFFF"},
        {P::clean, F::sfProBold, "#FFFFFF", 2.0, false, S::medium, A::static_, true, true, nullptr},
        {P::minimal, F::sfProRoundedBold, "#FFFFFF", 2.0, false, S::medium, A::static_, true, true,
         nullptr},
        {P::horror, F::impact, "#CC0000", 4.0, false, S::medium, A::popIn, true, true, "#FFFFFF"},
        {P::retro, F::georgia, "#FFD700", 3.0, false, S::medium, A::static_, true, true, "#FFFFFF"},
        {P::custom, F::sfProBold, "#FFFFFF", 3.0, false, S::large, A::wordByWord, true, true,
         "#FFFFFF"},
        {P::none, F::sfProBold, "#FFFFFF", 0.0, false, S::medium, A::static_, false, false,
         nullptr},
        {P::emoji, F::sfProRoundedBold, "#FFFFFF", 3.0, true, S::medium, A::wordByWord, true, true,
         "#FFFFFF"},
    };
    return rows;
}

const PresetRow& rowOf(CaptionPreset preset) {
    for (const auto& row : presetRows()) {
        if (row.preset == preset) return row;
    }
    // A preset without a row gets the first one, viral, so the returned reference is valid for any
    // value.
    return presetRows().front();
}

// Groups the presets into the smaller set of families. No value means that the preset must not be
// recognised from its looks; inferredStylePreset skips such rows.
std::optional<StylePreset> familyOf(CaptionPreset preset) {
    switch (preset) {
        case P::viral:
        case P::beast:
        case P::bold:
        case P::fire:
        case P::green:
        case P::pink:
        case P::purple:
        case P::pop:
        case P::horror:
            return StylePreset::bold;
        case P::neon:
            return StylePreset::neon;
        case P::outline:
            return StylePreset::outline;
        case P::karaoke:
            return StylePreset::karaoke;
        case P::clean:
        case P::retro:
            return StylePreset::clean;
        case P::minimal:
            return StylePreset::minimal;
        // These have no family of their own. For example, custom differs from clean in stroke and
        // animation, and its look ends up as custom through the font rules anyway.
        case P::custom:
        case P::none:
        case P::emoji:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// A badge is display text and can differ from the stored raw value: neon shows CYAN and green
// shows CASH. It must not be used as a key for saving or lookup.
QString badgeTitle(CaptionPreset preset) {
    switch (preset) {
        case P::viral:
            return "VIRAL";
        case P::beast:
            return "BEAST";
        case P::neon:
            return "CYAN";
        case P::fire:
            return "FIRE";
        case P::green:
            return "CASH";
        case P::pink:
            return "TIKTOK";
        case P::purple:
            return "CREATOR";
        case P::pop:
            return "POP";
        case P::outline:
            return "OUTLINE";
        case P::karaoke:
            return "SING";
        case P::horror:
            return "DARK";
        case P::retro:
            return "RETRO";
        case P::custom:
            return "CUSTOM";
        case P::none:
            return "NONE";
        case P::emoji:
            return QString::fromUtf8("😂 LOL");
        case P::bold:
        case P::clean:
        case P::minimal:
            return rawValue(preset).toUpper();
    }
    // Covers values outside the enumeration. The switch has no default on purpose of none being
    // needed, so a compiler can warn when a new case is left out.
    return rawValue(preset).toUpper();
}

CaptionStyle CaptionStyle::preset(CaptionPreset preset) {
    const PresetRow& row = rowOf(preset);
    CaptionStyle s;
    s.fontName = row.font;
    s.textColorHex = QString::fromLatin1(row.textColor);
    s.strokeWidth = row.stroke;
    s.shadowEnabled = row.shadow;
    s.shadowColorHex = "#000000";
    s.size = row.size;
    s.position = CaptionPosition::bottom;
    s.animation = row.animation;
    s.isEnabled = row.enabled;
    s.pillBackdropEnabled = row.backdrop;
    // Without this check a null pointer would become an empty colour text, and the field would
    // count as set. Outline, clean, minimal and none leave it unset.
    if (row.inactiveColor) s.inactiveTextColorHex = QString::fromLatin1(row.inactiveColor);
    // Every other field keeps the value of a default style, which matches the
    // values all presets share.
    return s;
}

// Tries the strongest evidence first: a disabled style is none whatever it stores, then the stored
// family counts, then an exact table match, then looser rules. An impact font with a colour from
// no row and pop-in animation therefore still becomes bold.
StylePreset CaptionStyle::inferredStylePreset() const {
    if (!isEnabled) return StylePreset::none;
    if (stylePreset) return *stylePreset;
    for (const auto& row : presetRows()) {
        const auto family = familyOf(row.preset);
        if (!family) continue;
        // Font, colour, animation and stroke must all agree. Colour ignores case, so "#ffe600"
        // matches "#FFE600", and stroke allows a difference below 0.01 because it is a
        // floating-point value.
        if (row.font == fontName &&
            QString::fromLatin1(row.textColor).compare(textColorHex, Qt::CaseInsensitive) == 0 &&
            row.animation == animation && std::fabs(row.stroke - strokeWidth) < 0.01) {
            return *family;
        }
    }
    // Comes before the font rules, so karaoke animation decides the family for any font.
    if (animation == CaptionAnimation::karaoke) return StylePreset::karaoke;
    switch (fontName) {
        case F::sfProBold:
            return animation == A::static_ ? StylePreset::clean : StylePreset::custom;
        case F::sfProRoundedBold:
            return animation == A::static_ ? StylePreset::minimal : StylePreset::custom;
        case F::impact:
            return (animation == A::wordByWord || animation == A::popIn) ? StylePreset::bold
                                                                         : StylePreset::custom;
        case F::arialBlack:
            // Animation plays no part for this font. A stroke of 6 or more is enough, so the
            // outline preset's look survives moderate changes from its stroke of 8.
            return strokeWidth >= 6.0 ? StylePreset::outline : StylePreset::custom;
        default:
            return StylePreset::custom;
    }
}

CaptionPreset CaptionStyle::captionPreset() const {
    // A stored family wins here even when the style is disabled, unlike in inferredStylePreset: a
    // disabled style that stores bold gives bold, and one that stores nothing gives none.
    switch (stylePreset.value_or(inferredStylePreset())) {
        case StylePreset::bold:
            return P::bold;
        case StylePreset::neon:
            return P::neon;
        case StylePreset::outline:
            return P::outline;
        case StylePreset::karaoke:
            return P::karaoke;
        case StylePreset::clean:
            return P::clean;
        case StylePreset::minimal:
            return P::minimal;
        case StylePreset::custom:
            return P::custom;
        case StylePreset::none:
            return P::none;
    }
    // Reached only for a value outside the enumeration.
    return P::custom;
}

}  // namespace vantorel::captions
