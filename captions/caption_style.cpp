/*
 * Converts caption styles and their enumerations to and from stored text. Each enumeration has one
 * table of cases and raw texts, which feeds rawValue and allCases, and through rawValue the JSON
 * writer and the hash. fromJson goes the other way: it insists on some keys, fills in defaults for
 * others, limits several numbers and replaces unusable colours. A new style field has to be added
 * to toJson, fromJson and qHash together, or it is lost on saving or ignored by the hash.
 */
#include "captions/caption_style.h"

#include "captions/caption_color.h"
#include "captions/captions_logging.h"
#include "core/json.h"
#include "core/record_coding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantorel::captions {

namespace {

// Pairs enumeration cases with their stored texts. Lookup is a linear scan, which is fine for
// tables this small.
template <typename E>
struct RawTable {
    // Row order is also the order in which allCases lists the values. The texts are part of the
    // saved format: changing one makes documents that hold the old text fail to decode, or fall
    // back to a default where the reader allows it.
    std::vector<std::pair<E, const char*>> rows;
    std::vector<E> cases() const {
        std::vector<E> out;
        for (const auto& row : rows) out.push_back(row.first);
        return out;
    }
    QString text(E value) const {
        for (const auto& row : rows) {
            if (row.first == value) return QString::fromUtf8(row.second);
        }
        // A value without a row gives a null string, which would be saved as a text that matches
        // no case.
        return {};
    }
};

// The names fonts are stored under in saved styles and kits. They are keys,
// never shown: a person sees the face actually drawn here (`displayName`,
// e.g. Inter for the first), since those families are not on this system.
const RawTable<CaptionFont>& fontTable() {
    // Built on first call and kept for the life of the program, so returning a reference is fine;
    // the other tables work the same way.
    static const RawTable<CaptionFont> t{{
        {CaptionFont::sfProBold, "SF Pro Bold"},
        {CaptionFont::sfProRoundedBold, "SF Pro Rounded Bold"},
        {CaptionFont::impact, "Impact"},
        {CaptionFont::bebasNeue, "Bebas Neue"},
        {CaptionFont::montserrat, "Montserrat Bold"},
        {CaptionFont::arialBlack, "Arial Black"},
        {CaptionFont::georgia, "Georgia Bold"},
        {CaptionFont::avenirNextHeavy, "Avenir Next Heavy"},
        {CaptionFont::futuraBold, "Futura Bold"},
        {CaptionFont::helveticaNeueBold, "Helvetica Neue Bold"},
    }};
    return t;
}
const RawTable<CaptionSize>& sizeTable() {
    // The stored text need not resemble the case name: extraLarge is saved as "XL".
    static const RawTable<CaptionSize> t{{{CaptionSize::small, "Small"},
                                          {CaptionSize::medium, "Medium"},
                                          {CaptionSize::large, "Large"},
                                          {CaptionSize::extraLarge, "XL"}}};
    return t;
}
const RawTable<CaptionPosition>& positionTable() {
    static const RawTable<CaptionPosition> t{{{CaptionPosition::bottom, "Bottom"},
                                              {CaptionPosition::center, "Center"},
                                              {CaptionPosition::top, "Top"}}};
    return t;
}
const RawTable<CaptionAnimation>& animationTable() {
    // "Stacked Duo" is accepted as an animation when reading but has no row here, because fromJson
    // turns it into karaoke plus a flag.
    static const RawTable<CaptionAnimation> t{
        {{CaptionAnimation::static_, "Static"},
         {CaptionAnimation::wordByWord, "Word-by-Word Highlight"},
         {CaptionAnimation::popIn, "Pop-In"},
         {CaptionAnimation::karaoke, "Karaoke"}}};
    return t;
}
const RawTable<CaptionRowEnterTransition>& transitionTable() {
    static const RawTable<CaptionRowEnterTransition> t{
        {{CaptionRowEnterTransition::fade, "Fade"},
         {CaptionRowEnterTransition::zoom, "Zoom"},
         {CaptionRowEnterTransition::flyFromLeft, "Fly Left"},
         {CaptionRowEnterTransition::flyFromRight, "Fly Right"}}};
    return t;
}
const RawTable<CaptionTextEffect>& effectTable() {
    // Used for writing only as far as styles are concerned. Reading goes through
    // textEffectFromStored, so a new effect has to be added there as well, or it would come back
    // as none.
    static const RawTable<CaptionTextEffect> t{{{CaptionTextEffect::none, "None"},
                                                {CaptionTextEffect::shadow, "Shadow"},
                                                {CaptionTextEffect::glow, "Glow"},
                                                {CaptionTextEffect::neon, "Neon"},
                                                {CaptionTextEffect::outline, "Outline"},
                                                {CaptionTextEffect::echo, "Echo"},
                                                {CaptionTextEffect::glitch, "Glitch"}}};
    return t;
}
const RawTable<CaptionBackdropShape>& shapeTable() {
    // bar is stored as "Full Bar"; it is also the shape assumed when a style has no such key.
    static const RawTable<CaptionBackdropShape> t{{{CaptionBackdropShape::pill, "Pill"},
                                                   {CaptionBackdropShape::bar, "Full Bar"},
                                                   {CaptionBackdropShape::box, "Box"}}};
    return t;
}
const RawTable<StylePreset>& stylePresetTable() {
    static const RawTable<StylePreset> t{{{StylePreset::bold, "Bold"},
                                          {StylePreset::neon, "Neon"},
                                          {StylePreset::outline, "Outline"},
                                          {StylePreset::karaoke, "Karaoke"},
                                          {StylePreset::clean, "Clean"},
                                          {StylePreset::minimal, "Minimal"},
                                          {StylePreset::custom, "Custom"},
                                          {StylePreset::none, "None"}}};
    return t;
}
const RawTable<ActiveWordStyle>& activeWordTable() {
    static const RawTable<ActiveWordStyle> t{{{ActiveWordStyle::none, "None"},
                                              {ActiveWordStyle::colorFill, "Color Fill"},
                                              {ActiveWordStyle::box, "Box"},
                                              {ActiveWordStyle::pop, "Pop"},
                                              {ActiveWordStyle::emojiReact, "Emoji React"}}};
    return t;
}
const RawTable<CaptionFontWeight>& weightTable() {
    static const RawTable<CaptionFontWeight> t{{{CaptionFontWeight::regular, "Regular"},
                                                {CaptionFontWeight::bold, "Bold"},
                                                {CaptionFontWeight::black, "Black"}}};
    return t;
}
const RawTable<CaptionPreset>& presetTable() {
    // badgeTitle builds some badges by upper-casing these texts, so a change to bold, clean or
    // minimal changes their badges too.
    static const RawTable<CaptionPreset> t{{
        {CaptionPreset::viral, "Viral"},
        {CaptionPreset::beast, "Beast"},
        {CaptionPreset::bold, "Bold"},
        {CaptionPreset::neon, "Neon"},
        {CaptionPreset::fire, "Fire"},
        {CaptionPreset::green, "Green"},
        {CaptionPreset::pink, "Pink"},
        {CaptionPreset::purple, "Purple"},
        {CaptionPreset::pop, "Pop"},
        {CaptionPreset::outline, "Outline"},
        {CaptionPreset::karaoke, "Karaoke"},
        {CaptionPreset::clean, "Clean"},
        {CaptionPreset::minimal, "Minimal"},
        {CaptionPreset::horror, "Horror"},
        {CaptionPreset::retro, "Retro"},
        {CaptionPreset::custom, "Custom"},
        {CaptionPreset::none, "None"},
        {CaptionPreset::emoji, "😂 Emoji React"},
    }};
    return t;
}

// --- decoding helpers ---------------------------------------------------------
// Decoding is strict: a value of the wrong JSON type, or an enumeration text
// that is none of its raw values, makes the whole document undecodable.

// A colour that is not "#RRGGBB" takes `fallback`: colours are written into
// burn-in scripts and filter arguments.
QString checkedColor(const QString& key, const QString& text, const QString& fallback) {
    // Only the format is checked, and a bad colour is replaced and logged instead of failing the
    // whole style.
    if (isValidHexColor(text)) return text;
    qCDebug(lcCaptions) << "[Captions] caption style key" << key
                        << "holds no #RRGGBB colour; using its default";
    return fallback;
}

// The key itself is still required; the fallback covers a text that is not a colour, not a missing
// key.
QString readColor(const QJsonObject& o, const QString& key, const QString& fallback) {
    return checkedColor(key, core::json::requireString(o, key), fallback);
}

std::optional<QString> readOptionalColor(const QJsonObject& o, const QString& key) {
    const auto text = core::json::optionalString(o, key);
    if (!text) return std::nullopt;
    if (!isValidHexColor(*text)) {
        // Called only for its log message. The result is dropped because an optional colour has no
        // default: a bad one counts as not set.
        checkedColor(key, *text, QString());
        return std::nullopt;
    }
    return text;
}

// Tells two cases apart: a missing key gives no value, while a text that matches no case throws. A
// default added by the caller therefore applies to missing keys only.
template <typename E>
std::optional<E> readOptionalEnum(const QJsonObject& o, const QString& key) {
    const auto text = core::json::optionalString(o, key);
    if (!text) return std::nullopt;
    const auto value = caseFromRawValue<E>(*text);
    if (!value) throw core::json::DecodeError(key);
    return value;
}

// Builds on readOptionalEnum and turns a missing key into an error as well.
template <typename E>
E readEnum(const QJsonObject& o, const QString& key) {
    const auto value = readOptionalEnum<E>(o, key);
    if (!value) throw core::json::DecodeError(key);
    return *value;
}

// More lenient than the enumeration readers: an unknown text gives none and does not throw. "Drop
// Shadow" and "Hollow" are accepted as other names for shadow and outline, and are written back as
// "Shadow" and "Outline".
CaptionTextEffect textEffectFromStored(const QString& text) {
    if (text == "None") return CaptionTextEffect::none;
    if (text == "Shadow" || text == "Drop Shadow") return CaptionTextEffect::shadow;
    if (text == "Glow") return CaptionTextEffect::glow;
    if (text == "Neon") return CaptionTextEffect::neon;
    if (text == "Outline" || text == "Hollow") return CaptionTextEffect::outline;
    if (text == "Echo") return CaptionTextEffect::echo;
    if (text == "Glitch") return CaptionTextEffect::glitch;
    return CaptionTextEffect::none;
}

// Used when a stored style has no roundness. The scale runs from 0.0 for square corners to 1.0 for
// fully round ends.
double defaultRoundness(CaptionBackdropShape shape) {
    switch (shape) {
        case CaptionBackdropShape::pill:
            return 1.0;
        case CaptionBackdropShape::bar:
            return 0.35;
        case CaptionBackdropShape::box:
            return 0.0;
    }
    // The same value as for a bar, for values outside the enumeration.
    return 0.35;
}

}  // namespace

// These overloads let templates and callers use one name for any caption enumeration; each looks
// in its own table.
QString rawValue(CaptionFont v) {
    return fontTable().text(v);
}
QString rawValue(CaptionSize v) {
    return sizeTable().text(v);
}
QString rawValue(CaptionPosition v) {
    return positionTable().text(v);
}
QString rawValue(CaptionAnimation v) {
    return animationTable().text(v);
}
QString rawValue(CaptionRowEnterTransition v) {
    return transitionTable().text(v);
}
QString rawValue(CaptionTextEffect v) {
    return effectTable().text(v);
}
QString rawValue(CaptionBackdropShape v) {
    return shapeTable().text(v);
}
QString rawValue(StylePreset v) {
    return stylePresetTable().text(v);
}
QString rawValue(ActiveWordStyle v) {
    return activeWordTable().text(v);
}
QString rawValue(CaptionFontWeight v) {
    return weightTable().text(v);
}
QString rawValue(CaptionPreset v) {
    return presetTable().text(v);
}

// Defines the allCases specialisation for one enumeration. The list is copied from the table once,
// on first call, so callers can hold on to the reference, and it keeps the table's row order.
#define VANTOREL_ALL_CASES(E, table)                     \
    template <>                                          \
    const std::vector<E>& allCases<E>() {                \
        static const std::vector<E> v = table().cases(); \
        return v;                                        \
    }
VANTOREL_ALL_CASES(CaptionFont, fontTable)
VANTOREL_ALL_CASES(CaptionSize, sizeTable)
VANTOREL_ALL_CASES(CaptionPosition, positionTable)
VANTOREL_ALL_CASES(CaptionAnimation, animationTable)
VANTOREL_ALL_CASES(CaptionRowEnterTransition, transitionTable)
VANTOREL_ALL_CASES(CaptionTextEffect, effectTable)
VANTOREL_ALL_CASES(CaptionBackdropShape, shapeTable)
VANTOREL_ALL_CASES(StylePreset, stylePresetTable)
VANTOREL_ALL_CASES(ActiveWordStyle, activeWordTable)
VANTOREL_ALL_CASES(CaptionFontWeight, weightTable)
VANTOREL_ALL_CASES(CaptionPreset, presetTable)
#undef VANTOREL_ALL_CASES

double exportPointSize(CaptionSize size) {
    // Sizes are meant for a frame 1080 wide, where captionExportFontSize turns them into 71, 92,
    // 113 and 132 pixels.
    switch (size) {
        case CaptionSize::small:
            return 60.0;
        case CaptionSize::medium:
            return 78.0;
        case CaptionSize::large:
            return 96.0;
        case CaptionSize::extraLarge:
            return 112.0;
    }
    // An unknown size counts as medium.
    return 78.0;
}

// Writes the fields as they stand, without applying limits. A wordsPerRow of 9 is saved as 9 and
// becomes 4 only when fromJson reads it, so such a style does not come back equal.
QJsonObject CaptionStyle::toJson() const {
    using core::json::put;
    QJsonObject o;
    o["fontName"] = rawValue(fontName);
    o["textColorHex"] = textColorHex;
    o["strokeWidth"] = strokeWidth;
    o["shadowEnabled"] = shadowEnabled;
    o["shadowColorHex"] = shadowColorHex;
    o["size"] = rawValue(size);
    o["position"] = rawValue(position);
    o["animation"] = rawValue(animation);
    o["isEnabled"] = isEnabled;
    o["hasEmojiReact"] = hasEmojiReact;
    o["emojiReactEnabled"] = emojiReactEnabled;
    o["smartEmphasisEnabled"] = smartEmphasisEnabled;
    o["verticalOffset"] = verticalOffset;
    o["forceAllCaps"] = forceAllCaps;
    o["stackedDuoEnabled"] = stackedDuoEnabled;
    // Stored as a double, which holds whole numbers of this size exactly.
    o["wordsPerRow"] = static_cast<double>(wordsPerRow);
    o["stackedRowEnterTransition"] = rawValue(stackedRowEnterTransition);
    put(o, "topRowTextColorHex", topRowTextColorHex);
    put(o, "bottomRowTextColorHex", bottomRowTextColorHex);
    put(o, "bottomRowInactiveTextColorHex", bottomRowInactiveTextColorHex);
    put(o, "outlineColorHex", outlineColorHex);
    o["textEffect"] = rawValue(textEffect);
    o["textEffectIntensity"] = textEffectIntensity;
    o["pillBackdropEnabled"] = pillBackdropEnabled;
    o["pillBackdropOpacity"] = pillBackdropOpacity;
    o["backdropShape"] = rawValue(backdropShape);
    o["backdropCornerRoundness"] = backdropCornerRoundness;
    o["activeWordBoxed"] = activeWordBoxed;
    o["activeWordPopEnabled"] = activeWordPopEnabled;
    put(o, "inactiveTextColorHex", inactiveTextColorHex);
    o["isFontBold"] = isFontBold;
    put(o, "customFontFamilyName", customFontFamilyName);
    put(o, "customFontDisplayName", customFontDisplayName);
    // This and the other guarded fields are written only when set, so that a missing key can stand
    // for "not set" on reading; a placeholder text would make the enumeration readers throw.
    if (customFontId) o["customFontId"] = core::coding::uuidText(*customFontId);
    if (stylePreset) o["stylePreset"] = rawValue(*stylePreset);
    if (linesPerScreen) o["linesPerScreen"] = static_cast<double>(*linesPerScreen);
    o["isItalic"] = isItalic;
    o["isUnderline"] = isUnderline;
    if (activeWordStyle) o["activeWordStyle"] = rawValue(*activeWordStyle);
    put(o, "keywordHighlightColorHex", keywordHighlightColorHex);
    return o;
}

// The text form that a clip keeps in captionStyleJSON; decode reads it back.
QString CaptionStyle::toJsonText() const {
    return core::json::toText(toJson());
}

// Throws DecodeError when a required key is missing or an enumeration text is unknown, apart from
// animation and textEffect, which have fallbacks. Keys read through the optional helpers may be
// absent. A newly added key should be read that way too, since styles saved without it would
// otherwise no longer decode.
CaptionStyle CaptionStyle::fromJson(const QJsonObject& o) {
    namespace json = core::json;
    // A default style, used as the source of the replacement colours.
    const CaptionStyle d;
    CaptionStyle s;
    s.fontName = readEnum<CaptionFont>(o, "fontName");
    s.textColorHex = readColor(o, "textColorHex", d.textColorHex);
    s.strokeWidth = json::requireNumber(o, "strokeWidth");
    s.shadowEnabled = json::requireBool(o, "shadowEnabled");
    s.shadowColorHex = readColor(o, "shadowColorHex", d.shadowColorHex);
    s.size = readEnum<CaptionSize>(o, "size");
    s.position = readEnum<CaptionPosition>(o, "position");

    const QString animationText = json::requireString(o, "animation");
    // This one text stands for two settings. The stackedDuoEnabled key is not looked at in this
    // case, and the style is saved afterwards as "Karaoke" with the flag on.
    if (animationText == QLatin1String("Stacked Duo")) {
        s.animation = CaptionAnimation::karaoke;
        s.stackedDuoEnabled = true;
    } else {
        // Unlike most enumerations here, an unknown animation becomes static instead of failing
        // the document. The key must still be present.
        s.animation =
            caseFromRawValue<CaptionAnimation>(animationText).value_or(CaptionAnimation::static_);
        s.stackedDuoEnabled = json::optionalBool(o, "stackedDuoEnabled").value_or(false);
    }

    s.isEnabled = json::requireBool(o, "isEnabled");
    s.hasEmojiReact = json::requireBool(o, "hasEmojiReact");
    s.emojiReactEnabled = json::requireBool(o, "emojiReactEnabled");
    s.smartEmphasisEnabled = json::requireBool(o, "smartEmphasisEnabled");
    s.verticalOffset = json::requireNumber(o, "verticalOffset");
    s.forceAllCaps = json::optionalBool(o, "forceAllCaps").value_or(false);
    if (const auto words = json::optionalInt64(o, "wordsPerRow")) {
        // Limited to 1 to 4: 0 becomes 1 and 9 becomes 4. A missing key gives 4.
        s.wordsPerRow = std::max<qint64>(1, std::min<qint64>(*words, 4));
    } else {
        s.wordsPerRow = 4;
    }
    // The default applies only when the key is missing; an unknown transition text has already
    // thrown inside readOptionalEnum.
    s.stackedRowEnterTransition =
        readOptionalEnum<CaptionRowEnterTransition>(o, "stackedRowEnterTransition")
            .value_or(CaptionRowEnterTransition::fade);
    // For these colours a bad text has the same effect as a missing key: the field ends up without
    // a value.
    s.topRowTextColorHex = readOptionalColor(o, "topRowTextColorHex");
    s.bottomRowTextColorHex = readOptionalColor(o, "bottomRowTextColorHex");
    s.bottomRowInactiveTextColorHex = readOptionalColor(o, "bottomRowInactiveTextColorHex");
    s.outlineColorHex = readOptionalColor(o, "outlineColorHex");
    if (const auto effect = json::optionalString(o, "textEffect")) {
        s.textEffect = textEffectFromStored(*effect);
    } else {
        s.textEffect = CaptionTextEffect::none;
    }
    // A missing intensity is 0.7, and a stored one is held within 0 to 1, so 1.5 becomes 1.0.
    s.textEffectIntensity =
        std::clamp(json::optionalNumber(o, "textEffectIntensity").value_or(0.7), 0.0, 1.0);
    s.pillBackdropEnabled = json::requireBool(o, "pillBackdropEnabled");
    s.pillBackdropOpacity = json::requireNumber(o, "pillBackdropOpacity");
    // Has to be read before the roundness, whose default depends on the shape.
    s.backdropShape = readOptionalEnum<CaptionBackdropShape>(o, "backdropShape")
                          .value_or(CaptionBackdropShape::bar);
    // With the key missing, a pill gets 1.0, a bar 0.35 and a box 0.0. A stored value wins over
    // these but is limited to 0 to 1.
    s.backdropCornerRoundness = std::clamp(json::optionalNumber(o, "backdropCornerRoundness")
                                               .value_or(defaultRoundness(s.backdropShape)),
                                           0.0, 1.0);
    s.activeWordBoxed = json::optionalBool(o, "activeWordBoxed").value_or(false);
    s.activeWordPopEnabled = json::optionalBool(o, "activeWordPopEnabled").value_or(false);
    s.inactiveTextColorHex = readOptionalColor(o, "inactiveTextColorHex");
    s.isFontBold = json::requireBool(o, "isFontBold");
    s.customFontFamilyName = json::optionalString(o, "customFontFamilyName");
    s.customFontDisplayName = json::optionalString(o, "customFontDisplayName");
    if (const auto idText = json::optionalString(o, "customFontId")) {
        s.customFontId = core::coding::parseUuid(*idText);
        // An ID that is present but malformed fails the whole style, so a broken font reference is
        // not mistaken for a style without a custom font.
        if (!s.customFontId) throw json::DecodeError("customFontId");
    }
    s.stylePreset = readOptionalEnum<StylePreset>(o, "stylePreset");
    if (const auto lines = json::optionalInt64(o, "linesPerScreen")) {
        // Limited to 1 to 3. Unlike wordsPerRow, a missing key leaves the field as a default style
        // has it, so no number is made up here.
        s.linesPerScreen = std::max<qint64>(1, std::min<qint64>(*lines, 3));
    }
    s.isItalic = json::optionalBool(o, "isItalic").value_or(false);
    s.isUnderline = json::optionalBool(o, "isUnderline").value_or(false);
    // Stays without a value when missing, which is different from a stored "None".
    s.activeWordStyle = readOptionalEnum<ActiveWordStyle>(o, "activeWordStyle");
    s.keywordHighlightColorHex = readOptionalColor(o, "keywordHighlightColorHex");
    return s;
}

// Wraps fromJson so that callers get an optional to test instead of handling the decoding
// themselves.
std::optional<CaptionStyle> CaptionStyle::decode(const QByteArray& utf8) {
    return core::json::decodeObject<CaptionStyle>(utf8);
}

std::optional<CaptionStyle> CaptionStyle::decode(const QString& text) {
    // Both forms share one path, so text and bytes of the same document decode alike.
    return decode(text.toUtf8());
}

// Styles that compare equal must hash equal, so a field may be added here only if the comparison
// looks at it too. Leaving a field out stays correct, but styles that differ only in that field
// would then collide.
size_t qHash(const CaptionStyle& s, size_t seed) {
    using core::coding::combine;
    using core::coding::hashDouble;
    size_t h = seed;
    // The small helpers below all update the same h, each starting from the value the previous one
    // left.
    auto text = [&h](const QString& t) { h = combine(h, ::qHash(t)); };
    auto flag = [&h](bool b) { h = combine(h, b ? 1U : 2U); };
    auto number = [&h](double d) { h = hashDouble(d, h); };
    // The presence flag goes in first, so an unset text and a set but empty one feed different
    // input into the hash.
    auto optText = [&](const std::optional<QString>& t) {
        flag(t.has_value());
        if (t) text(*t);
    };
    // Enumerations are hashed through their raw texts, so renaming a text in a table changes the
    // hash. The value suits lookups in memory rather than storage.
    text(rawValue(s.fontName));
    text(s.textColorHex);
    number(s.strokeWidth);
    flag(s.shadowEnabled);
    text(s.shadowColorHex);
    text(rawValue(s.size));
    text(rawValue(s.position));
    text(rawValue(s.animation));
    flag(s.isEnabled);
    flag(s.hasEmojiReact);
    flag(s.emojiReactEnabled);
    flag(s.smartEmphasisEnabled);
    number(s.verticalOffset);
    flag(s.forceAllCaps);
    flag(s.stackedDuoEnabled);
    h = combine(h, ::qHash(s.wordsPerRow));
    text(rawValue(s.stackedRowEnterTransition));
    optText(s.topRowTextColorHex);
    optText(s.bottomRowTextColorHex);
    optText(s.bottomRowInactiveTextColorHex);
    optText(s.outlineColorHex);
    text(rawValue(s.textEffect));
    number(s.textEffectIntensity);
    flag(s.pillBackdropEnabled);
    number(s.pillBackdropOpacity);
    text(rawValue(s.backdropShape));
    number(s.backdropCornerRoundness);
    flag(s.activeWordBoxed);
    flag(s.activeWordPopEnabled);
    optText(s.inactiveTextColorHex);
    flag(s.isFontBold);
    optText(s.customFontFamilyName);
    optText(s.customFontDisplayName);
    // Same pattern as optText, written out because an ID is not text: first whether it is set,
    // then its value.
    flag(s.customFontId.has_value());
    if (s.customFontId) h = combine(h, ::qHash(*s.customFontId));
    // Turned into an optional text so that optText can add the presence flag here as well.
    optText(s.stylePreset ? std::optional<QString>(rawValue(*s.stylePreset)) : std::nullopt);
    flag(s.linesPerScreen.has_value());
    if (s.linesPerScreen) h = combine(h, ::qHash(*s.linesPerScreen));
    flag(s.isItalic);
    flag(s.isUnderline);
    optText(s.activeWordStyle ? std::optional<QString>(rawValue(*s.activeWordStyle))
                              : std::nullopt);
    optText(s.keywordHighlightColorHex);
    return h;
}

}  // namespace vantorel::captions
