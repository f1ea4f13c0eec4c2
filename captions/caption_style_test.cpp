/*
 * Checks the caption style as a value: defaults, stored names, presets, JSON decoding, preset
 * inference and the edits that change several fields. The decoding tests start from one minimal
 * valid document and change a key or two, so a different result can be traced to that change. The
 * behaviour tests build a style in memory, set the fields that matter and call one method. Many
 * expected texts and numbers here are also the stored format, so changing one affects how saved
 * documents read.
 */
#include "captions/caption_style.h"
#include "captions/caption_gallery_look.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vantorel::captions;

namespace {

// Several values differ from the member defaults, such as position Top and shadowEnabled false, so
// a test can tell a value read from the document from one filled in. Keys left out here are the
// ones a document may lack.
QJsonObject minimalDocument() {
    // The sixteen keys every stored style carries.
    return QJsonObject{{"fontName", "Impact"},        {"textColorHex", "#FFE600"},
                       {"strokeWidth", 3.0},          {"shadowEnabled", false},
                       {"shadowColorHex", "#000000"}, {"size", "Large"},
                       {"position", "Top"},           {"animation", "Word-by-Word Highlight"},
                       {"isEnabled", true},           {"hasEmojiReact", false},
                       {"emojiReactEnabled", false},  {"smartEmphasisEnabled", false},
                       {"verticalOffset", 0.25},      {"pillBackdropEnabled", true},
                       {"pillBackdropOpacity", 0.8},  {"isFontBold", true}};
}

// Goes through JSON bytes, so parsing is covered as well as fromJson. The expectation is not
// fatal: on a failed decode the test is marked failed and carries on with a default style instead
// of reading an empty optional.
CaptionStyle decodeObject(const QJsonObject& o) {
    const auto style = CaptionStyle::decode(QJsonDocument(o).toJson());
    EXPECT_TRUE(style.has_value());
    return style.value_or(CaptionStyle{});
}

}  // namespace

// Pins the member initialisers. The decoding test below expects several of the same numbers for
// absent keys, so changing a default here usually means looking at both places.
TEST(CaptionStyle, DefaultsMatchTheRecord) {
    const CaptionStyle s;
    EXPECT_EQ(s.fontName, CaptionFont::sfProBold);
    EXPECT_EQ(s.textColorHex, "#FFFFFF");
    EXPECT_EQ(s.strokeWidth, 3.0);
    EXPECT_TRUE(s.shadowEnabled);
    EXPECT_EQ(s.size, CaptionSize::medium);
    EXPECT_EQ(s.animation, CaptionAnimation::static_);
    EXPECT_EQ(s.wordsPerRow, 4);
    EXPECT_EQ(s.backdropShape, CaptionBackdropShape::bar);
    EXPECT_DOUBLE_EQ(s.backdropCornerRoundness, 0.35);
    // This is the value of an untouched style; setTextEffect writes 0.75 instead.
    EXPECT_DOUBLE_EQ(s.textEffectIntensity, 0.7);
    EXPECT_TRUE(s.pillBackdropEnabled);
    EXPECT_TRUE(s.isFontBold);
}

TEST(CaptionStyle, RawValuesAndCases) {
    // Raw values need not resemble the enumerator names, so the stored texts are spelled out.
    // Changing one would stop documents that hold the old text from matching it.
    EXPECT_EQ(rawValue(CaptionAnimation::wordByWord), "Word-by-Word Highlight");
    EXPECT_EQ(rawValue(CaptionSize::extraLarge), "XL");
    EXPECT_EQ(rawValue(CaptionBackdropShape::bar), "Full Bar");
    EXPECT_EQ(rawValue(CaptionFont::montserrat), "Montserrat Bold");
    EXPECT_EQ(rawValue(CaptionPreset::emoji), QString::fromUtf8("😂 Emoji React"));
    // The counts catch a case that was added to or dropped from the enumeration's list without
    // updating the test.
    EXPECT_EQ(allCases<CaptionFont>().size(), 10U);
    EXPECT_EQ(allCases<CaptionPreset>().size(), 18U);
    EXPECT_EQ(vantorel::core::fromRawValue<CaptionRowEnterTransition>("Fly Left"),
              CaptionRowEnterTransition::flyFromLeft);
    // Lookup is exact in letter case: "XL" is the stored text, so "xl" finds nothing.
    EXPECT_FALSE(vantorel::core::fromRawValue<CaptionSize>("xl").has_value());
}

// Compares whole styles after encoding and decoding, so a field that is written but not read back,
// or the reverse, shows up as soon as a preset or look gives it a value other than its default.
TEST(CaptionStyle, EveryPresetAndLookSurvivesJson) {
    for (CaptionPreset p : allCases<CaptionPreset>()) {
        const CaptionStyle s = CaptionStyle::preset(p);
        EXPECT_EQ(CaptionStyle::decode(s.toJsonText()), s) << rawValue(p).toStdString();
        // Building the same preset twice must give equal styles, so a preset may not contain
        // anything generated per call.
        EXPECT_EQ(CaptionStyle::preset(p), s);
    }
    for (const auto& look : CaptionGalleryLook::all()) {
        EXPECT_EQ(CaptionStyle::decode(look.style.toJsonText()), look.style)
            << look.id.toStdString();
    }
    // Fills optional fields that the presets may leave empty; stylePreset and activeWordStyle, for
    // instance, are unset in every preset. Without this style their round trip would go untested.
    CaptionStyle custom;
    custom.customFontFamilyName = "Brand Sans";
    custom.customFontDisplayName = "Brand";
    custom.customFontId = QUuid::createUuid();
    custom.linesPerScreen = 2;
    custom.stylePreset = StylePreset::neon;
    custom.activeWordStyle = ActiveWordStyle::emojiReact;
    custom.keywordHighlightColorHex = "#12AB34";
    EXPECT_EQ(CaptionStyle::decode(custom.toJsonText()), custom);
}

// Holds the expected look of each preset as one row. The loop walks these rows and not allCases,
// so a new preset needs its own row to be checked.
TEST(CaptionStyle, PresetTable) {
    struct Row {
        CaptionPreset preset;
        CaptionFont font;
        const char* color;
        double stroke;
        bool shadow;
        CaptionSize size;
        CaptionAnimation animation;
        bool enabled;
        bool backdrop;
        bool inactiveWhite;
        const char* badge;
    };
    using A = CaptionAnimation;
    using F = CaptionFont;
    using P = CaptionPreset;
    using S = CaptionSize;
    // The last three flags of a row are enabled, backdrop and inactiveWhite, in that order. Only
    // none is disabled, and only outline and none go without a backdrop.
    const Row rows[] = {
        {P::viral, F::impact, "#FFE600", 3, false, S::medium, A::wordByWord, true, true, true,
         "VIRAL"},
        {P::beast, F::impact, "#39FF14", 3, false, S::medium, A::wordByWord, true, true, true,
         "BEAST"},
        {P::bold, F::impact, "#FFE600", 4, true, S::medium, A::wordByWord, true, true, true,
         "BOLD"},
        {P::neon, F::impact, "#00FFE5", 3, false, S::medium, A::wordByWord, true, true, true,
         "CYAN"},
        {P::fire, F::impact, "#FFB300", 3, false, S::medium, A::wordByWord, true, true, true,
         "FIRE"},
        {P::green, F::impact, "#00E676", 3, false, S::medium, A::wordByWord, true, true, true,
         "CASH"},
        {P::pink, F::impact, "#FF2D87", 3, false, S::medium, A::wordByWord, true, true, true,
         "TIKTOK"},
        {P::purple, F::impact, "#B47FFF", 3, false, S::medium, A::wordByWord, true, true, true,
         "CREATOR"},
        {P::pop, F::impact, "#FFE600", 4, false, S::medium, A::popIn, true, true, true, "POP"},
        {P::outline, F::arialBlack, "#FFFFFF", 8, false, S::medium, A::static_, true, false, false,
         "OUTLINE"},
        {P::karaoke, F::sfProBold, "#FFEE00", 3, false, S::medium, A::karaoke, true, true, true,
         "SING"},
        {P::clean, F::sfProBold, "#FFFFFF", 2, false, S::medium, A::static_, true, true, false,
         "CLEAN"},
        {P::minimal, F::sfProRoundedBold, "#FFFFFF", 2, false, S::medium, A::static_, true, true,
         false, "MINIMAL"},
        {P::horror, F::impact, "#CC0000", 4, false, S::medium, A::popIn, true, true, true, "DARK"},
        {P::retro, F::georgia, "#FFD700", 3, false, S::medium, A::static_, true, true, true,
         "RETRO"},
        {P::custom, F::sfProBold, "#FFFFFF", 3, false, S::large, A::wordByWord, true, true, true,
         "CUSTOM"},
        {P::none, F::sfProBold, "#FFFFFF", 0, false, S::medium, A::static_, false, false, false,
         "NONE"},
        {P::emoji, F::sfProRoundedBold, "#FFFFFF", 3, true, S::medium, A::wordByWord, true, true,
         true, "😂 LOL"},
    };
    for (const Row& r : rows) {
        // Adds the preset's name to each failure message, since all rows share the same
        // expectations.
        SCOPED_TRACE(rawValue(r.preset).toStdString());
        const CaptionStyle s = CaptionStyle::preset(r.preset);
        EXPECT_EQ(s.fontName, r.font);
        EXPECT_EQ(s.textColorHex, r.color);
        EXPECT_DOUBLE_EQ(s.strokeWidth, r.stroke);
        EXPECT_EQ(s.shadowEnabled, r.shadow);
        EXPECT_EQ(s.size, r.size);
        EXPECT_EQ(s.animation, r.animation);
        EXPECT_EQ(s.isEnabled, r.enabled);
        EXPECT_EQ(s.pillBackdropEnabled, r.backdrop);
        // Presets without a white inactive colour must leave the optional empty, not hold an empty
        // string; the two compare as different.
        EXPECT_EQ(s.inactiveTextColorHex,
                  r.inactiveWhite ? std::optional<QString>("#FFFFFF") : std::nullopt);
        EXPECT_EQ(badgeTitle(r.preset), QString::fromUtf8(r.badge));
        // Shared values.
        EXPECT_EQ(s.shadowColorHex, "#000000");
        EXPECT_EQ(s.wordsPerRow, 4);
        EXPECT_FALSE(s.emojiReactEnabled);
        // Presets leave both explicit choices unset, so the preset family is inferred and the word
        // marking comes from the flags and the animation.
        EXPECT_FALSE(s.stylePreset.has_value());
        EXPECT_FALSE(s.activeWordStyle.has_value());
        EXPECT_TRUE(s.isFontBold);
    }
}

// Covers keys that may be absent, texts that are translated, and numbers outside their range.
// These cases still decode, unlike those in the two rejection tests that follow.
TEST(CaptionStyle, DecodingRulesForOldAndPartialDocuments) {
    QJsonObject o = minimalDocument();
    const CaptionStyle base = decodeObject(o);
    EXPECT_EQ(base.position, CaptionPosition::top);
    // From here on the keys are absent from the minimal document, so the expected values are the
    // decoder's defaults.
    EXPECT_EQ(base.wordsPerRow, 4);
    EXPECT_EQ(base.backdropShape, CaptionBackdropShape::bar);
    EXPECT_DOUBLE_EQ(base.backdropCornerRoundness, 0.35);
    EXPECT_DOUBLE_EQ(base.textEffectIntensity, 0.7);
    EXPECT_FALSE(base.isItalic);
    EXPECT_FALSE(base.linesPerScreen.has_value());
    EXPECT_FALSE(base.stackedDuoEnabled);

    // "Stacked Duo" is no animation of its own: it decodes as karaoke with the stacked layout
    // switched on. The explicit false shows that the animation text wins over the stored flag.
    o["animation"] = "Stacked Duo";
    o["stackedDuoEnabled"] = false;
    const CaptionStyle duo = decodeObject(o);
    EXPECT_EQ(duo.animation, CaptionAnimation::karaoke);
    EXPECT_TRUE(duo.stackedDuoEnabled);

    o = minimalDocument();
    // The minimal document holds the word-by-word animation, so static can only come from the
    // fallback for unknown texts.
    o["animation"] = "Typewriter";
    EXPECT_EQ(decodeObject(o).animation, CaptionAnimation::static_);

    struct IntCase {
        const char* key;
        double stored;
        qint64 expected;
    };
    // Whole numbers out of range are clamped, not rejected: words per row to 1 through 4, lines
    // per screen to 1 through 3. So 9 words become 4 and 7 lines become 3.
    for (const IntCase& c : {IntCase{"wordsPerRow", 0, 1}, IntCase{"wordsPerRow", 9, 4},
                             IntCase{"linesPerScreen", 7, 3}, IntCase{"linesPerScreen", 0, 1}}) {
        o = minimalDocument();
        o[c.key] = c.stored;
        const CaptionStyle s = decodeObject(o);
        // The -1 stands for an absent linesPerScreen; no case expects it, so a dropped value
        // fails.
        EXPECT_EQ(QString(c.key) == "wordsPerRow" ? s.wordsPerRow : s.linesPerScreen.value_or(-1),
                  c.expected)
            << c.key << " " << c.stored;
    }

    // Intensity is clamped to 0 through 1, so -0.2 gives 0 and 1.4 gives 1.
    for (auto [stored, expected] : {std::pair{-0.2, 0.0}, std::pair{1.4, 1.0}}) {
        o = minimalDocument();
        o["textEffectIntensity"] = stored;
        EXPECT_DOUBLE_EQ(decodeObject(o).textEffectIntensity, expected);
    }

    o = minimalDocument();
    // With no roundness key the default follows the shape: 1.0 for a pill, 0.0 for a box and 0.35
    // for the bar checked above.
    o["backdropShape"] = "Pill";
    EXPECT_DOUBLE_EQ(decodeObject(o).backdropCornerRoundness, 1.0);
    o["backdropShape"] = "Box";
    EXPECT_DOUBLE_EQ(decodeObject(o).backdropCornerRoundness, 0.0);
    // A stored roundness replaces the shape's default and is clamped: the box would give 0.0, but
    // 1.7 is read and becomes 1.0.
    o["backdropCornerRoundness"] = 1.7;
    EXPECT_DOUBLE_EQ(decodeObject(o).backdropCornerRoundness, 1.0);

    // "Hollow" is accepted for outline. Matching is exact, so lower-case "shadow" is unknown and
    // falls back to none, just like "Splice".
    for (auto [stored, expected] : {std::pair{"Hollow", CaptionTextEffect::outline},
                                    std::pair{"Drop Shadow", CaptionTextEffect::shadow},
                                    std::pair{"shadow", CaptionTextEffect::none},
                                    std::pair{"Splice", CaptionTextEffect::none},
                                    std::pair{"Glitch", CaptionTextEffect::glitch}}) {
        o = minimalDocument();
        o["textEffect"] = stored;
        EXPECT_EQ(decodeObject(o).textEffect, expected) << stored;
    }
}

TEST(CaptionStyle, MissingRequiredKeyRejectsTheDocument) {
    QJsonObject o = minimalDocument();
    o.remove("isFontBold");
    EXPECT_FALSE(CaptionStyle::decode(QJsonDocument(o).toJson()).has_value());
    // A null counts as missing for a required key, so this document is rejected although the key
    // is there.
    o = minimalDocument();
    o["textColorHex"] = QJsonValue::Null;
    EXPECT_FALSE(CaptionStyle::decode(QJsonDocument(o).toJson()).has_value());
    // The first text does not parse at all; the second is valid JSON but its root is an array, not
    // an object.
    EXPECT_FALSE(CaptionStyle::decode(QByteArray("not json")).has_value());
    EXPECT_FALSE(CaptionStyle::decode(QByteArray("[1,2]")).has_value());
}

// Each case puts one bad value into an otherwise valid document, so the rejection is due to that
// key alone.
TEST(CaptionStyle, AWrongTypeOrUnknownValueRejectsTheDocument) {
    struct Case {
        const char* key;
        QJsonValue value;
    };
    // Optional keys are held to the same rule: absent is fine, a wrong type is not. Values are not
    // converted either, so 1 is no boolean, "3" is no number and 2.5 words is refused instead of
    // rounded.
    const Case cases[] = {
        {"fontName", "Comic Sans Ultra"},
        {"size", 3},
        {"size", "Huge"},
        {"position", "Left"},
        {"stackedRowEnterTransition", "Spin"},
        {"backdropShape", "Hexagon"},
        {"stylePreset", "Vapor"},
        {"activeWordStyle", "Sparkle"},
        {"textColorHex", 16777215},
        {"strokeWidth", "3"},
        {"shadowEnabled", 1},
        {"animation", 2},
        {"stackedDuoEnabled", "yes"},
        {"verticalOffset", true},
        {"forceAllCaps", "false"},
        {"wordsPerRow", 2.5},
        {"wordsPerRow", "2"},
        {"outlineColorHex", 0},
        {"textEffect", QJsonArray{}},
        {"textEffectIntensity", "high"},
        {"pillBackdropOpacity", QJsonObject{}},
        {"backdropCornerRoundness", "round"},
        {"customFontFamilyName", 7},
        {"customFontId", "not-a-uuid"},
        {"linesPerScreen", "two"},
        {"isItalic", 0},
        {"keywordHighlightColorHex", false},
    };
    for (const Case& c : cases) {
        QJsonObject o = minimalDocument();
        o[c.key] = c.value;
        // The value is wrapped in an object for the message because QJsonDocument can hold only an
        // object or an array at its root.
        EXPECT_FALSE(CaptionStyle::decode(QJsonDocument(o).toJson()).has_value())
            << c.key << " " << QJsonDocument(QJsonObject{{"v", c.value}}).toJson().constData();
    }
    // Unknown animation and effect texts are the two that still decode.
    QJsonObject o = minimalDocument();
    o["animation"] = "Typewriter";
    o["textEffect"] = "Sparkle";
    const CaptionStyle s = decodeObject(o);
    EXPECT_EQ(s.animation, CaptionAnimation::static_);
    EXPECT_EQ(s.textEffect, CaptionTextEffect::none);
}

TEST(CaptionStyle, ColoursAreValidatedWhenDecoded) {
    QJsonObject o = minimalDocument();
    // A malformed colour of the right JSON type does not reject the document. It takes the key's
    // default, so the text becomes white and not the minimal document's "#FFE600".
    o["textColorHex"] = "red; drawbox=x";
    o["shadowColorHex"] = "#12345";
    o["outlineColorHex"] = "#GGGGGG";
    o["inactiveTextColorHex"] = "#abcdef";
    const CaptionStyle s = decodeObject(o);
    EXPECT_EQ(s.textColorHex, "#FFFFFF");
    EXPECT_EQ(s.shadowColorHex, "#000000");
    // The outline colour is optional, so its default is no colour at all.
    EXPECT_FALSE(s.outlineColorHex.has_value());
    // A valid lower-case colour keeps its spelling; decoding does not change it to upper case.
    EXPECT_EQ(s.inactiveTextColorHex, std::optional<QString>("#abcdef"));
}

TEST(CaptionStyle, EqualityAndEncodingDetails) {
    CaptionStyle a;
    CaptionStyle b;
    // Equality compares colour strings letter by letter, so "#ffffff" and "#FFFFFF" make different
    // styles even though they name the same colour.
    b.textColorHex = "#ffffff";
    EXPECT_NE(a, b);
    // Equal styles must hash alike, or lookups in a QHash keyed by style would miss.
    EXPECT_EQ(qHash(a), qHash(CaptionStyle{}));
    const QJsonObject json = a.toJson();
    // Unset optionals are left out of the object, not written as null. Plain members such as
    // stackedDuoEnabled are written even at their default.
    EXPECT_FALSE(json.contains("customFontFamilyName"));
    EXPECT_FALSE(json.contains("customFontDisplayName"));
    EXPECT_FALSE(json.contains("customFontId"));
    EXPECT_FALSE(json.contains("stylePreset"));
    EXPECT_TRUE(json.contains("stackedDuoEnabled"));
    EXPECT_EQ(json.value("animation").toString(), "Static");
}

// Inference folds the eighteen presets into the eight families of StylePreset, so viral, bold and
// pop all come out as bold, and retro as clean.
TEST(CaptionStyle, PresetInference) {
    using P = CaptionPreset;
    EXPECT_EQ(CaptionStyle::preset(P::viral).inferredStylePreset(), StylePreset::bold);
    EXPECT_EQ(CaptionStyle::preset(P::bold).inferredStylePreset(), StylePreset::bold);
    EXPECT_EQ(CaptionStyle::preset(P::pop).inferredStylePreset(), StylePreset::bold);
    EXPECT_EQ(CaptionStyle::preset(P::retro).inferredStylePreset(), StylePreset::clean);
    EXPECT_EQ(CaptionStyle::preset(P::minimal).inferredStylePreset(), StylePreset::minimal);
    EXPECT_EQ(CaptionStyle::preset(P::neon).inferredStylePreset(), StylePreset::neon);
    EXPECT_EQ(CaptionStyle::preset(P::custom).inferredStylePreset(), StylePreset::custom);
    EXPECT_EQ(CaptionStyle::preset(P::none).inferredStylePreset(), StylePreset::none);

    // Small edits must not move a style out of its family: the colour in lower case and strokes of
    // 3.005 and 3.02 instead of 3 all stay bold.
    CaptionStyle viral = CaptionStyle::preset(P::viral);
    viral.textColorHex = "#ffe600";
    EXPECT_EQ(viral.inferredStylePreset(), StylePreset::bold);
    viral.strokeWidth = 3.005;
    EXPECT_EQ(viral.inferredStylePreset(), StylePreset::bold);
    viral.strokeWidth = 3.02;
    EXPECT_EQ(viral.inferredStylePreset(), StylePreset::bold);

    // The animation does count: the same Impact look made static no longer belongs to bold and is
    // reported as custom.
    CaptionStyle staticImpact = CaptionStyle::preset(P::viral);
    staticImpact.animation = CaptionAnimation::static_;
    EXPECT_EQ(staticImpact.inferredStylePreset(), StylePreset::custom);

    // An exact preset match is not needed. The outline preset is static with stroke 8, yet Arial
    // Black at stroke 6 with popIn is still outline.
    CaptionStyle heavy;
    heavy.fontName = CaptionFont::arialBlack;
    heavy.strokeWidth = 6.0;
    heavy.animation = CaptionAnimation::popIn;
    EXPECT_EQ(heavy.inferredStylePreset(), StylePreset::outline);

    CaptionStyle karaoke;
    karaoke.fontName = CaptionFont::futuraBold;
    karaoke.animation = CaptionAnimation::karaoke;
    EXPECT_EQ(karaoke.inferredStylePreset(), StylePreset::karaoke);

    // A disabled style infers none whatever else it holds, and the stored stylePreset is not
    // consulted. captionPreset does use the stored family, so the same style answers bold there.
    CaptionStyle disabled = CaptionStyle::preset(P::clean);
    disabled.isEnabled = false;
    disabled.stylePreset = StylePreset::bold;
    EXPECT_EQ(disabled.inferredStylePreset(), StylePreset::none);
    EXPECT_EQ(disabled.captionPreset(), P::bold);
}

// Covers reading the marking first, then setting it, where the expected animation depends on the
// one the style started with.
TEST(CaptionStyle, ActiveWordMarking) {
    CaptionStyle old;
    // Both flags are on to show their order: pop is tested before box.
    old.activeWordPopEnabled = true;
    old.activeWordBoxed = true;
    EXPECT_EQ(old.effectiveActiveWordStyle(), ActiveWordStyle::pop);
    CaptionStyle emphasis;
    emphasis.smartEmphasisEnabled = true;
    EXPECT_EQ(emphasis.effectiveActiveWordStyle(), ActiveWordStyle::colorFill);
    CaptionStyle karaoke;
    karaoke.animation = CaptionAnimation::karaoke;
    EXPECT_EQ(karaoke.effectiveActiveWordStyle(), ActiveWordStyle::colorFill);
    EXPECT_EQ(CaptionStyle{}.effectiveActiveWordStyle(), ActiveWordStyle::none);

    // An explicit none hides the emoji flag that is still set, so an unset activeWordStyle and one
    // set to none mean different things.
    CaptionStyle explicitNone;
    explicitNone.emojiReactEnabled = true;
    explicitNone.activeWordStyle = ActiveWordStyle::none;
    EXPECT_FALSE(explicitNone.hasActiveWordEffect());

    // Starting from popIn separates the two rules: box leaves the animation alone, while colour
    // fill needs a word animation and replaces it.
    CaptionStyle pop;
    pop.animation = CaptionAnimation::popIn;
    CaptionStyle boxed = pop;
    boxed.setActiveWordStyle(ActiveWordStyle::box);
    EXPECT_EQ(boxed.animation, CaptionAnimation::popIn);
    EXPECT_TRUE(boxed.activeWordBoxed);
    CaptionStyle filled = pop;
    filled.setActiveWordStyle(ActiveWordStyle::colorFill);
    EXPECT_EQ(filled.animation, CaptionAnimation::wordByWord);
    // The same edit gives karaoke instead of word-by-word once the stored family is karaoke.
    CaptionStyle filledKaraoke = pop;
    filledKaraoke.stylePreset = StylePreset::karaoke;
    filledKaraoke.setActiveWordStyle(ActiveWordStyle::colorFill);
    EXPECT_EQ(filledKaraoke.animation, CaptionAnimation::karaoke);

    // Starts with a word animation and all four flags on. Choosing none has to turn off each of
    // them, since a remaining word animation would still highlight words.
    CaptionStyle k = karaoke;
    k.smartEmphasisEnabled = k.activeWordBoxed = k.activeWordPopEnabled = k.emojiReactEnabled =
        true;
    k.setActiveWordStyle(ActiveWordStyle::none);
    EXPECT_EQ(k.animation, CaptionAnimation::static_);
    EXPECT_FALSE(k.smartEmphasisEnabled || k.activeWordBoxed || k.activeWordPopEnabled ||
                 k.emojiReactEnabled);

    // Here the start is static, so the emoji marking has to pick an animation, and the stored
    // family selects karaoke. Without a stored family the default style gets word-by-word.
    CaptionStyle emojiKaraoke;
    emojiKaraoke.stylePreset = StylePreset::karaoke;
    emojiKaraoke.setActiveWordStyle(ActiveWordStyle::emojiReact);
    EXPECT_EQ(emojiKaraoke.animation, CaptionAnimation::karaoke);
    EXPECT_TRUE(emojiKaraoke.hasEmojiReact && emojiKaraoke.emojiReactEnabled);
    CaptionStyle emojiPlain;
    emojiPlain.setActiveWordStyle(ActiveWordStyle::emojiReact);
    EXPECT_EQ(emojiPlain.animation, CaptionAnimation::wordByWord);
}

// While the backdrop is on, which is the default, both methods give the same answer; popIn
// animates the text but does not count as a word animation.
TEST(CaptionStyle, BackdropOnlyForWordAnimations) {
    CaptionStyle s;
    for (auto [animation, shows] :
         {std::pair{CaptionAnimation::static_, false}, std::pair{CaptionAnimation::popIn, false},
          std::pair{CaptionAnimation::wordByWord, true},
          std::pair{CaptionAnimation::karaoke, true}}) {
        s.animation = animation;
        EXPECT_EQ(s.showsActiveWordPill(), shows);
        EXPECT_EQ(s.highlightsActiveWord(), shows);
    }
    // The style still has the karaoke animation from the last loop pass, so only the switch can
    // turn the backdrop off.
    s.pillBackdropEnabled = false;
    EXPECT_FALSE(s.showsActiveWordPill());
}

TEST(CaptionStyle, TextEffects) {
    CaptionStyle s;
    // Shadow keeps the stroke within 1.5 to 2.5: 6 is lowered to 2.5 here, and 0 is raised to 1.5
    // below.
    s.strokeWidth = 6;
    s.setTextEffect(CaptionTextEffect::shadow);
    EXPECT_DOUBLE_EQ(s.strokeWidth, 2.5);
    EXPECT_DOUBLE_EQ(s.textEffectIntensity, 0.75);
    EXPECT_EQ(s.outlineColorHex, std::optional<QString>("#000000"));
    s.strokeWidth = 0;
    s.setTextEffect(CaptionTextEffect::shadow);
    EXPECT_DOUBLE_EQ(s.strokeWidth, 1.5);

    // Neon sets only a lower bound of 4, so a stroke of 6 stays. The text colour is copied to both
    // shadow and outline.
    CaptionStyle neon;
    neon.strokeWidth = 6;
    neon.textColorHex = "#FF4DFF";
    neon.setTextEffect(CaptionTextEffect::neon);
    EXPECT_DOUBLE_EQ(neon.strokeWidth, 6);
    EXPECT_EQ(neon.shadowColorHex, "#FF4DFF");
    EXPECT_EQ(neon.outlineColorHex, std::optional<QString>("#FF4DFF"));

    CaptionStyle glow;
    glow.outlineColorHex = "#123456";
    glow.textColorHex = "#FFC2D4";
    glow.setTextEffect(CaptionTextEffect::glow);
    EXPECT_FALSE(glow.outlineColorHex.has_value());
    // Choosing none does not undo the previous effect: the glow's shadow stays on in the copied
    // text colour.
    glow.setTextEffect(CaptionTextEffect::none);
    EXPECT_TRUE(glow.shadowEnabled);
    EXPECT_EQ(glow.shadowColorHex, "#FFC2D4");
}

TEST(CaptionStyle, AdaptToAspectRatio) {
    struct Case {
        double ratio;
        qint64 words;
        qint64 expectedWords;
        CaptionSize expectedSize;
    };
    // Covers the bands on both sides of the limits: up to 0.72 allows 2 words, up to 1.15 allows
    // 3, and wider frames change nothing. A ratio of 0 counts as narrow, and a single word is not
    // raised to 2.
    const Case cases[] = {
        {0.5625, 4, 2, CaptionSize::large}, {1.0, 4, 3, CaptionSize::large},
        {0.8, 4, 3, CaptionSize::large},    {1.7778, 4, 4, CaptionSize::extraLarge},
        {0.0, 4, 2, CaptionSize::large},    {0.5625, 1, 1, CaptionSize::large}};
    for (const Case& c : cases) {
        // Each case needs a fresh style, because the adaptation only lowers values and a later
        // wide ratio would not restore them.
        CaptionStyle s;
        s.size = CaptionSize::extraLarge;
        s.wordsPerRow = c.words;
        s.adaptToAspectRatio(c.ratio);
        EXPECT_EQ(s.wordsPerRow, c.expectedWords) << c.ratio;
        EXPECT_EQ(s.size, c.expectedSize) << c.ratio;
    }
}
