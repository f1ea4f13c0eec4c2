#pragma once

#include <QByteArray>
#include <QFont>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "core/raw_value.h"

#include <cstddef>
#include <optional>
#include <vector>

// The one caption style format: font, size, colours, position, animation,
// backdrop, active-word marking, text effect, stacked two-row layout and the
// brand custom font. A plain value, stored as JSON in clips, templates, brand
// kits and gallery looks.
namespace vantorel::captions {

// Built-in caption fonts. Raw values are the names stored in JSON and shown in
// pickers; each maps to an installed free family (see caption_font.h).
enum class CaptionFont {
    sfProBold,
    sfProRoundedBold,
    impact,
    bebasNeue,
    montserrat,
    arialBlack,
    georgia,
    avenirNextHeavy,
    futuraBold,
    helveticaNeueBold,
};

enum class CaptionSize { small, medium, large, extraLarge };
enum class CaptionPosition { bottom, center, top };
enum class CaptionAnimation { static_, wordByWord, popIn, karaoke };
enum class CaptionRowEnterTransition { fade, zoom, flyFromLeft, flyFromRight };
enum class CaptionTextEffect { none, shadow, glow, neon, outline, echo, glitch };
enum class CaptionBackdropShape { pill, bar, box };
enum class StylePreset { bold, neon, outline, karaoke, clean, minimal, custom, none };
enum class ActiveWordStyle { none, colorFill, box, pop, emojiReact };
enum class CaptionFontWeight { regular, bold, black };

// The eighteen ready-made styles of the preset grid (not stored in documents).
enum class CaptionPreset {
    viral,
    beast,
    bold,
    neon,
    fire,
    green,
    pink,
    purple,
    pop,
    outline,
    karaoke,
    clean,
    minimal,
    horror,
    retro,
    custom,
    none,
    emoji,
};

// Raw values (stored and shown texts) of the enumerations.
QString rawValue(CaptionFont v);
QString rawValue(CaptionSize v);
QString rawValue(CaptionPosition v);
QString rawValue(CaptionAnimation v);
QString rawValue(CaptionRowEnterTransition v);
QString rawValue(CaptionTextEffect v);
QString rawValue(CaptionBackdropShape v);
QString rawValue(StylePreset v);
QString rawValue(ActiveWordStyle v);
QString rawValue(CaptionFontWeight v);
QString rawValue(CaptionPreset v);

// Every case in declaration order, for pickers.
template <typename E>
const std::vector<E>& allCases();

// The case whose raw value equals `text` exactly (letter case included);
// core::fromRawValue<E> is specialised with it for every enumeration here.
template <typename E>
std::optional<E> caseFromRawValue(const QString& text) {
    return core::caseWithRawValue(allCases<E>(), text);
}

// Short label a preset tile draws ("VIRAL", "CYAN", "😂 LOL", ...).
QString badgeTitle(CaptionPreset preset);

// A brand kit's custom font as the caption style needs it.
struct CaptionCustomFontRef {
    QUuid id;
    QString displayName;
    QString familyName;
};

struct CaptionStyle {
    CaptionFont fontName = CaptionFont::sfProBold;
    QString textColorHex = "#FFFFFF";
    double strokeWidth = 3.0;
    bool shadowEnabled = true;
    QString shadowColorHex = "#000000";
    CaptionSize size = CaptionSize::medium;
    CaptionPosition position = CaptionPosition::bottom;
    CaptionAnimation animation = CaptionAnimation::static_;
    bool isEnabled = true;
    bool hasEmojiReact = false;
    bool emojiReactEnabled = false;
    bool smartEmphasisEnabled = false;
    double verticalOffset = 0.0;
    bool forceAllCaps = false;
    bool stackedDuoEnabled = false;
    qint64 wordsPerRow = 4;
    CaptionRowEnterTransition stackedRowEnterTransition = CaptionRowEnterTransition::fade;
    std::optional<QString> topRowTextColorHex;
    std::optional<QString> bottomRowTextColorHex;
    std::optional<QString> bottomRowInactiveTextColorHex;
    std::optional<QString> outlineColorHex;
    CaptionTextEffect textEffect = CaptionTextEffect::none;
    double textEffectIntensity = 0.7;
    bool pillBackdropEnabled = true;
    double pillBackdropOpacity = 1.0;
    CaptionBackdropShape backdropShape = CaptionBackdropShape::bar;
    double backdropCornerRoundness = 0.35;
    bool activeWordBoxed = false;
    bool activeWordPopEnabled = false;
    std::optional<QString> inactiveTextColorHex;
    bool isFontBold = true;
    std::optional<QString> customFontFamilyName;
    std::optional<QString> customFontDisplayName;
    std::optional<QUuid> customFontId;
    std::optional<StylePreset> stylePreset;
    std::optional<qint64> linesPerScreen;
    bool isItalic = false;
    bool isUnderline = false;
    std::optional<ActiveWordStyle> activeWordStyle;
    std::optional<QString> keywordHighlightColorHex;

    bool operator==(const CaptionStyle&) const = default;

    // --- JSON ---------------------------------------------------------------
    QJsonObject toJson() const;
    // Compact UTF-8 JSON text.
    QString toJsonText() const;
    // Throws core::json::DecodeError when a required key is missing or null,
    // when any key holds a value of the wrong JSON type, or when an
    // enumeration other than `animation` and `textEffect` holds a text that is
    // none of its raw values: no partial style comes out. An unknown
    // animation reads as static, an unknown effect as none, and a colour that
    // is not "#RRGGBB" takes that key's default.
    static CaptionStyle fromJson(const QJsonObject& object);
    // Nothing when the text is not a JSON object or fromJson throws.
    static std::optional<CaptionStyle> decode(const QByteArray& utf8);
    static std::optional<CaptionStyle> decode(const QString& text);

    // --- presets -----------------------------------------------------------
    static CaptionStyle preset(CaptionPreset preset);
    StylePreset inferredStylePreset() const;
    CaptionPreset captionPreset() const;

    // --- behaviour ---------------------------------------------------------
    bool highlightsActiveWord() const;
    // The line backdrop is drawn: backdrop on and a word-by-word or karaoke animation.
    bool showsActiveWordPill() const;
    ActiveWordStyle effectiveActiveWordStyle() const;
    bool hasActiveWordEffect() const;
    void setActiveWordStyle(ActiveWordStyle style);
    void setTextEffect(CaptionTextEffect effect);
    // ratio = frame width / frame height (9:16 gives 0.5625).
    void adaptToAspectRatio(double ratio);

    // --- fonts -------------------------------------------------------------
    // The trimmed custom family when one is set (and not blank).
    std::optional<QString> effectiveCustomFamily() const;
    // Font for live previews at `pointSize`.
    QFont previewFont(bool bold, double pointSize) const;
    // Installed family written into the burn-in script and used to measure text.
    QString layoutFontName(bool bold) const;
    QString layoutFontName() const { return layoutFontName(isFontBold); }
    // Switches to a built-in font, clearing the custom font fields.
    void applyBuiltinFont(CaptionFont font);
    // Switches to a brand custom font; `font` is absent when the brand kit has
    // no custom font with the chosen id (then falls back to the default font).
    void applyCustomFont(const std::optional<CaptionCustomFontRef>& font);
};

size_t qHash(const CaptionStyle& style, size_t seed = 0);

}  // namespace vantorel::captions

namespace vantorel::core {
#define VANTOREL_CAPTION_RAW(E)                                                        \
    template <>                                                                        \
    inline std::optional<captions::E> fromRawValue<captions::E>(const QString& text) { \
        return captions::caseFromRawValue<captions::E>(text);                          \
    }
VANTOREL_CAPTION_RAW(CaptionFont)
VANTOREL_CAPTION_RAW(CaptionSize)
VANTOREL_CAPTION_RAW(CaptionPosition)
VANTOREL_CAPTION_RAW(CaptionAnimation)
VANTOREL_CAPTION_RAW(CaptionRowEnterTransition)
VANTOREL_CAPTION_RAW(CaptionTextEffect)
VANTOREL_CAPTION_RAW(CaptionBackdropShape)
VANTOREL_CAPTION_RAW(StylePreset)
VANTOREL_CAPTION_RAW(ActiveWordStyle)
VANTOREL_CAPTION_RAW(CaptionFontWeight)
VANTOREL_CAPTION_RAW(CaptionPreset)
#undef VANTOREL_CAPTION_RAW
}  // namespace vantorel::core

namespace vantorel::captions {

// Export point size of a caption size: small 60, medium 78, large 96, XL 112.
double exportPointSize(CaptionSize size);

}  // namespace vantorel::captions
