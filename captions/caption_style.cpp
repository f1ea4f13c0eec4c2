#include "captions/caption_style.h"

#include "captions/caption_color.h"
#include "captions/captions_logging.h"
#include "core/json.h"
#include "core/record_coding.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantorel::captions {

namespace {

template <typename E>
struct RawTable {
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
        return {};
    }
};

const RawTable<CaptionFont>& fontTable() {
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

bool missing(const QJsonObject& o, const QString& key) {
    return !o.contains(key) || o.value(key).isNull() || o.value(key).isUndefined();
}

void requirePresent(const QJsonObject& o, const QString& key) {
    if (missing(o, key)) throw core::json::DecodeError(key);
}

void noteUnreadable(const QString& key) {
    qCDebug(lcCaptions) << "[Captions] caption style key" << key
                        << "holds an unreadable value; using its default";
}

bool readBool(const QJsonObject& o, const QString& key, bool fallback) {
    const QJsonValue v = o.value(key);
    if (v.isBool()) return v.toBool();
    if (!missing(o, key)) noteUnreadable(key);
    return fallback;
}

double readDouble(const QJsonObject& o, const QString& key, double fallback) {
    const QJsonValue v = o.value(key);
    if (v.isDouble() && std::isfinite(v.toDouble())) return v.toDouble();
    if (!missing(o, key)) noteUnreadable(key);
    return fallback;
}

std::optional<qint64> readInteger(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) {
            return static_cast<qint64>(d);
        }
    }
    if (!missing(o, key)) noteUnreadable(key);
    return std::nullopt;
}

std::optional<QString> readText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    if (!missing(o, key)) noteUnreadable(key);
    return std::nullopt;
}

QString readColor(const QJsonObject& o, const QString& key, const QString& fallback) {
    const auto text = readText(o, key);
    if (!text) return fallback;
    if (!isValidHexColor(*text)) {
        noteUnreadable(key);
        return fallback;
    }
    return *text;
}

std::optional<QString> readOptionalColor(const QJsonObject& o, const QString& key) {
    const auto text = readText(o, key);
    if (!text) return std::nullopt;
    if (!isValidHexColor(*text)) {
        noteUnreadable(key);
        return std::nullopt;
    }
    return text;
}

template <typename E>
std::optional<E> readEnum(const QJsonObject& o, const QString& key) {
    const auto text = readText(o, key);
    if (!text) return std::nullopt;
    const auto value = caseFromRawValue<E>(*text);
    if (!value) noteUnreadable(key);
    return value;
}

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

double defaultRoundness(CaptionBackdropShape shape) {
    switch (shape) {
        case CaptionBackdropShape::pill:
            return 1.0;
        case CaptionBackdropShape::bar:
            return 0.35;
        case CaptionBackdropShape::box:
            return 0.0;
    }
    return 0.35;
}

}  // namespace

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
    return 78.0;
}

QJsonObject CaptionStyle::toJson() const {
    using core::coding::put;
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
    if (customFontId) o["customFontId"] = core::coding::uuidText(*customFontId);
    if (stylePreset) o["stylePreset"] = rawValue(*stylePreset);
    if (linesPerScreen) o["linesPerScreen"] = static_cast<double>(*linesPerScreen);
    o["isItalic"] = isItalic;
    o["isUnderline"] = isUnderline;
    if (activeWordStyle) o["activeWordStyle"] = rawValue(*activeWordStyle);
    put(o, "keywordHighlightColorHex", keywordHighlightColorHex);
    return o;
}

QString CaptionStyle::toJsonText() const {
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

CaptionStyle CaptionStyle::fromJson(const QJsonObject& o) {
    // Keys every stored style has carried since the first version.
    static const char* const required[] = {
        "fontName",       "textColorHex",        "strokeWidth",
        "shadowEnabled",  "shadowColorHex",      "size",
        "position",       "animation",           "isEnabled",
        "hasEmojiReact",  "emojiReactEnabled",   "smartEmphasisEnabled",
        "verticalOffset", "pillBackdropEnabled", "pillBackdropOpacity",
        "isFontBold"};
    for (const char* key : required) requirePresent(o, QString::fromLatin1(key));

    const CaptionStyle d;
    CaptionStyle s;
    s.fontName = readEnum<CaptionFont>(o, "fontName").value_or(d.fontName);
    s.textColorHex = readColor(o, "textColorHex", d.textColorHex);
    s.strokeWidth = readDouble(o, "strokeWidth", d.strokeWidth);
    s.shadowEnabled = readBool(o, "shadowEnabled", d.shadowEnabled);
    s.shadowColorHex = readColor(o, "shadowColorHex", d.shadowColorHex);
    s.size = readEnum<CaptionSize>(o, "size").value_or(d.size);
    s.position = readEnum<CaptionPosition>(o, "position").value_or(d.position);

    const QString animationText = readText(o, "animation").value_or(QString());
    if (animationText == QLatin1String("Stacked Duo")) {
        s.animation = CaptionAnimation::karaoke;
        s.stackedDuoEnabled = true;
    } else {
        s.animation =
            caseFromRawValue<CaptionAnimation>(animationText).value_or(CaptionAnimation::static_);
        s.stackedDuoEnabled = readBool(o, "stackedDuoEnabled", false);
    }

    s.isEnabled = readBool(o, "isEnabled", d.isEnabled);
    s.hasEmojiReact = readBool(o, "hasEmojiReact", d.hasEmojiReact);
    s.emojiReactEnabled = readBool(o, "emojiReactEnabled", d.emojiReactEnabled);
    s.smartEmphasisEnabled = readBool(o, "smartEmphasisEnabled", d.smartEmphasisEnabled);
    s.verticalOffset = readDouble(o, "verticalOffset", d.verticalOffset);
    s.forceAllCaps = readBool(o, "forceAllCaps", false);
    if (const auto words = readInteger(o, "wordsPerRow")) {
        s.wordsPerRow = std::max<qint64>(1, std::min<qint64>(*words, 4));
    } else {
        s.wordsPerRow = 4;
    }
    s.stackedRowEnterTransition =
        readEnum<CaptionRowEnterTransition>(o, "stackedRowEnterTransition")
            .value_or(CaptionRowEnterTransition::fade);
    s.topRowTextColorHex = readOptionalColor(o, "topRowTextColorHex");
    s.bottomRowTextColorHex = readOptionalColor(o, "bottomRowTextColorHex");
    s.bottomRowInactiveTextColorHex = readOptionalColor(o, "bottomRowInactiveTextColorHex");
    s.outlineColorHex = readOptionalColor(o, "outlineColorHex");
    if (const auto effect = readText(o, "textEffect")) {
        s.textEffect = textEffectFromStored(*effect);
    } else {
        s.textEffect = CaptionTextEffect::none;
    }
    s.textEffectIntensity = std::clamp(readDouble(o, "textEffectIntensity", 0.7), 0.0, 1.0);
    s.pillBackdropEnabled = readBool(o, "pillBackdropEnabled", d.pillBackdropEnabled);
    s.pillBackdropOpacity = readDouble(o, "pillBackdropOpacity", d.pillBackdropOpacity);
    s.backdropShape =
        readEnum<CaptionBackdropShape>(o, "backdropShape").value_or(CaptionBackdropShape::bar);
    s.backdropCornerRoundness = std::clamp(
        readDouble(o, "backdropCornerRoundness", defaultRoundness(s.backdropShape)), 0.0, 1.0);
    s.activeWordBoxed = readBool(o, "activeWordBoxed", false);
    s.activeWordPopEnabled = readBool(o, "activeWordPopEnabled", false);
    s.inactiveTextColorHex = readOptionalColor(o, "inactiveTextColorHex");
    s.isFontBold = readBool(o, "isFontBold", d.isFontBold);
    s.customFontFamilyName = readText(o, "customFontFamilyName");
    s.customFontDisplayName = readText(o, "customFontDisplayName");
    if (const auto idText = readText(o, "customFontId")) {
        s.customFontId = core::coding::parseUuid(*idText);
        if (!s.customFontId) noteUnreadable("customFontId");
    }
    s.stylePreset = readEnum<StylePreset>(o, "stylePreset");
    if (const auto lines = readInteger(o, "linesPerScreen")) {
        s.linesPerScreen = std::max<qint64>(1, std::min<qint64>(*lines, 3));
    }
    s.isItalic = readBool(o, "isItalic", false);
    s.isUnderline = readBool(o, "isUnderline", false);
    s.activeWordStyle = readEnum<ActiveWordStyle>(o, "activeWordStyle");
    s.keywordHighlightColorHex = readOptionalColor(o, "keywordHighlightColorHex");
    return s;
}

std::optional<CaptionStyle> CaptionStyle::decode(const QByteArray& utf8) {
    return core::json::decodeObject<CaptionStyle>(utf8);
}

std::optional<CaptionStyle> CaptionStyle::decode(const QString& text) {
    return decode(text.toUtf8());
}

size_t qHash(const CaptionStyle& s, size_t seed) {
    using core::coding::combine;
    using core::coding::hashDouble;
    size_t h = seed;
    auto text = [&h](const QString& t) { h = combine(h, ::qHash(t)); };
    auto flag = [&h](bool b) { h = combine(h, b ? 1U : 2U); };
    auto number = [&h](double d) { h = hashDouble(d, h); };
    auto optText = [&](const std::optional<QString>& t) {
        flag(t.has_value());
        if (t) text(*t);
    };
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
    flag(s.customFontId.has_value());
    if (s.customFontId) h = combine(h, ::qHash(*s.customFontId));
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
