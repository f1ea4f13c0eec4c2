/*
 * Checks the caption script from two sides: makeScript is run end to end and its text split into
 * lines and fields, while the word-event helpers are called directly with a context like the one
 * makeScript builds. Small builders at the top produce evenly timed words, lines and styles. Later
 * helpers take an event's text apart into word spans and read the tag value that wins in a span,
 * so the effect tests can compare a text event with its underlay copies. Layer 1 holds the text
 * and layer 0 the underlays.
 */
#include "captions/core_ass_generator.h"

#include "captions/ass_box_placement.h"
#include "captions/ass_style_values.h"
#include "captions/ass_word_events.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace vantorel;
using namespace vantorel::captions;
using namespace vantorel::captions::CoreASSGenerator;

namespace {

// Word i runs from start + i * step to start + (i + 1) * step, so neighbours touch without a gap:
// two words from 1.0 with step 0.5 cover 1.0 to 1.5 and 1.5 to 2.0.
std::vector<core::WordTiming> wordsAt(const QStringList& texts, double start, double step) {
    std::vector<core::WordTiming> words;
    for (int i = 0; i < texts.size(); ++i)
        words.push_back(core::WordTiming::make(texts[i], start + i * step, start + (i + 1) * step));
    return words;
}

// The line spans exactly its words, so the last word's end is also the line's end. firstRow is the
// word count of the upper row for stacked lines; left out, the line has no split.
CaptionLine lineOf(const QStringList& texts, double start, double step,
                   std::optional<qint64> firstRow = std::nullopt) {
    auto words = wordsAt(texts, start, step);
    return CaptionLine::make(texts.join(u' '), start, start + texts.size() * step, words, firstRow);
}

QStringList linesStartingWith(const QString& script, const QString& prefix) {
    QStringList out;
    for (const auto& l : script.split(u'\n'))
        if (l.startsWith(prefix)) out << l;
    return out;
}

// Word-by-word highlighting without a pill, the base for the word event tests. Tests that need
// underlays or positions on a single row turn the pill back on.
CaptionStyle wordStyle() {
    CaptionStyle style;
    style.animation = CaptionAnimation::wordByWord;
    style.pillBackdropEnabled = false;
    style.wordsPerRow = 4;
    return style;
}

// Derives look, colours and tag colours in the same order as makeScript, since each builds on the
// one before. Call it after the style is fully set, as they are worked out here. The remaining
// context fields stay at their defaults.
WordRoadContext contextFor(const CaptionStyle& style, int w = 1080, int h = 1920) {
    WordRoadContext c;
    c.style = style;
    c.look = effectLook(style);
    c.tagColours = tagColors(scriptColors(style, c.look));
    c.fontName = style.layoutFontName();
    c.width = w;
    c.height = h;
    return c;
}

}  // namespace

TEST(CoreASSGenerator, EmptyInputGivesHeaderOnly) {
    // No lines and a single blank line must give the same result: the blank one is dropped and
    // leaves no event.
    for (const auto& lines :
         {std::vector<CaptionLine>{}, std::vector<CaptionLine>{CaptionLine::make("  ", 0, 1)}}) {
        const QString script =
            makeScript(lines, CaptionStyle{}, 1080, 1920, false, std::nullopt, 0);
        EXPECT_TRUE(script.endsWith(u'\n'));
        // Eight lines of script info with its closing blank, six for the styles with theirs, and
        // two for the events heading and format.
        EXPECT_EQ(script.count(u'\n'), 16);
        EXPECT_EQ(dialogueCount(script), 0);
        const auto result = validate(script);
        EXPECT_FALSE(result.isValid);
        EXPECT_EQ(result.problems, QStringList{"No dialogue events found"});
    }
}

TEST(CoreASSGenerator, HeaderAndStyles) {
    CaptionStyle style;
    style.position = CaptionPosition::top;
    style.textColorHex = "#FF8800";
    const QString script = makeScript({CaptionLine::make("hi there", 0, 2)}, style, 1080, 1920,
                                      false, std::nullopt, 0);
    // The indexes below count from the script's first line: 8 opens the styles, 10 to 12 hold the
    // three style lines and 14 opens the events.
    const QStringList lines = script.split(u'\n');
    EXPECT_EQ(lines[0], "[Script Info]");
    EXPECT_EQ(lines[1], "Title: Vantorel.ai Frame-Snapped Captions");
    EXPECT_EQ(lines[3], "PlayResX: 1080");
    EXPECT_EQ(lines[4], "PlayResY: 1920");
    EXPECT_EQ(lines[8], "[V4+ Styles]");
    EXPECT_EQ(lines[14], "[Events]");
    const QStringList def = lines[10].split(u',');
    const QStringList box = lines[11].split(u',');
    ASSERT_EQ(def.size(), 23);
    ASSERT_EQ(box.size(), 23);
    EXPECT_EQ(def[0], "Style: Default");
    // ASS stores colours as alpha, blue, green, red, so #FF8800 becomes 0088FF after the 00 alpha
    // byte.
    EXPECT_EQ(def[3], "&H000088FF");
    EXPECT_EQ(def[7], "1");
    EXPECT_EQ(def[15], "1");
    EXPECT_EQ(def[18], "8");
    EXPECT_EQ(box[0], "Style: ActiveBox");
    EXPECT_EQ(box[5], "&H64000000");
    EXPECT_EQ(box[15], "3");
    EXPECT_EQ(box[16], "8");
    EXPECT_EQ(box[18], "8");
    EXPECT_EQ(lines[12],
              "Style: Backdrop,Arial,20,&H00000000,&H00000000,&H00000000,&H00000000,0,0,0,0,100,"
              "100,0,0,1,0,0,5,0,0,0,1");
    style.position = CaptionPosition::center;
    const QString centred =
        makeScript({CaptionLine::make("hi", 0, 2)}, style, 1080, 1920, false, std::nullopt, 0);
    EXPECT_EQ(centred.split(u'\n')[10].split(u',')[18], "5");
    EXPECT_EQ(centred.split(u'\n')[11].split(u',')[18], "5");
}

TEST(CoreASSGenerator, BandMarginV) {
    struct Case {
        int top, height, expected;
    };
    // The 40-high band takes the fixed gap of 8 plus the 380 pixels below it.
    for (const Case c : {Case{1500, 40, 388}, Case{1200, 300, 470}}) {
        const QString script = makeScript({CaptionLine::make("x", 0, 1)}, CaptionStyle{}, 1080,
                                          1920, false, CaptionBand{c.top, c.height}, 0);
        EXPECT_EQ(script.split(u'\n')[10].split(u',')[21], QString::number(c.expected));
    }
}

TEST(CoreASSGenerator, StaticLineEvent) {
    CaptionStyle style;  // static animation
    style.textColorHex = "#00FF00";
    const auto line = CaptionLine::make("hello {world}", 1.0, 3.0);
    const QString script = makeScript({line}, style, 1080, 1920, false, std::nullopt, 0.5);
    const auto events = linesStartingWith(script, "Dialogue:");
    ASSERT_EQ(events.size(), 1);
    const auto look = effectLook(style);
    // The 0.5 offset moves 1.0 to 1.50 and 3.0 to 3.50. The opening brace alone is escaped, and
    // the outline and shadow numbers are taken from effectLook, so a change to that table does not
    // break this test.
    EXPECT_EQ(events[0], QString("Dialogue: 1,0:00:01.50,0:00:03.50,Default,,0,0,0,,{\\fad(12,10)}"
                                 "{\\1c&H00FF00&\\3c&H000000&\\bord%1\\shad%2}hello \\{world}")
                             .arg(look.outlineWidth)
                             .arg(look.shadowDepth));
    style.animation = CaptionAnimation::popIn;
    // A line of 0.27 seconds is too short for the fade, while the pop tag is still written.
    const QString popped =
        makeScript({CaptionLine::make("hey", 0, 0.27)}, style, 1080, 1920, false, std::nullopt, 0);
    const auto popEvents = linesStartingWith(popped, "Dialogue:");
    ASSERT_EQ(popEvents.size(), 1);
    EXPECT_FALSE(popEvents[0].contains("\\fad"));
    EXPECT_TRUE(popEvents[0].contains("{\\t(0,120,\\fscx110\\fscy110)}hey"));
}

TEST(CoreASSGenerator, WordlessLineUnderWordStyleIsStatic) {
    const QString script = makeScript({CaptionLine::make("no words here", 0, 2)}, wordStyle(), 1080,
                                      1920, false, std::nullopt, 0);
    EXPECT_EQ(dialogueCount(script), 1);
}

TEST(CoreASSGenerator, WordRoadOneEventPerWordWithFadesAtEnds) {
    const auto line = lineOf({"one", "two", "three"}, 0.0, 0.5);
    const QString script = makeScript({line}, wordStyle(), 1080, 1920, false, std::nullopt, 0);
    const auto events = linesStartingWith(script, "Dialogue: 1,");
    // One event per word, with the whole line repeated in each. The fade is split between the
    // ends: 12 ms in on the first and 10 ms out on the last, so the text does not blink at each
    // word change.
    ASSERT_EQ(events.size(), 3);
    EXPECT_TRUE(events[0].contains("{\\fad(12,0)}"));
    EXPECT_FALSE(events[1].contains("\\fad"));
    EXPECT_TRUE(events[2].contains("{\\fad(0,10)}"));
    EXPECT_TRUE(events[0].startsWith("Dialogue: 1,0:00:00.00,0:00:00.50,Default,,0,0,0,,"));
    // No pill: no position tag and no underlays.
    EXPECT_FALSE(script.contains("\\pos("));
    EXPECT_EQ(linesStartingWith(script, "Dialogue: 0,").size(), 0);
}

TEST(CoreASSGenerator, WordSpansInactiveBeforeActive) {
    CaptionStyle style = wordStyle();
    style.textColorHex = "#FF0000";
    style.inactiveTextColorHex = "#00FF00";
    const auto words = wordsAt({"alpha", "beta", "gamma"}, 0, 0.5);
    const auto c = contextFor(style);
    const QString text = lineText(words, 1, style, c.look, c.tagColours, {});
    // alpha inactive, beta active, gamma inactive.
    const QStringList spans = text.split("{\\r}");
    ASSERT_GE(spans.size(), 3);
    // Each span closes with a reset, so the split gives one piece per word; later pieces begin
    // with the space between words, hence contains instead of startsWith. Green #00FF00 reads the
    // same in both byte orders, while red #FF0000 turns into 0000FF.
    EXPECT_TRUE(spans[0].startsWith("{\\1c&H00FF00&") && spans[0].contains("\\bord1"));
    EXPECT_TRUE(spans[1].contains("{\\1c&H0000FF&"));
    EXPECT_TRUE(spans[2].contains("&H00FF00&"));
}

TEST(CoreASSGenerator, PunctuationTokenGluedToPreviousSpan) {
    CaptionStyle style = wordStyle();
    const auto c = contextFor(style);
    const auto comma = wordsAt({"well", ",", "ok"}, 0, 0.5);
    const QString t1 = lineText(comma, 0, style, c.look, c.tagColours, {});
    // A glued token shows as a reset followed directly by the next tag block; a real gap has a
    // space between them. The comma takes one of the two gaps away, leaving the one before ok.
    EXPECT_TRUE(t1.contains("{\\r}{")) << t1.toStdString();
    EXPECT_EQ(t1.count("{\\r} {"), 1);
    const auto dots = wordsAt({"well", "..", "ok"}, 0, 0.5);
    EXPECT_EQ(lineText(dots, 0, style, c.look, c.tagColours, {}).count("{\\r} {"), 2);
}

TEST(CoreASSGenerator, StackedLineRowsAndEntrances) {
    CaptionStyle style = wordStyle();
    style.stackedDuoEnabled = true;
    style.stackedRowEnterTransition = CaptionRowEnterTransition::zoom;
    style.textColorHex = "#FF0000";
    style.inactiveTextColorHex = "#00FF00";
    const auto line = lineOf({"a1", "b2", "c3", "d4", "e5"}, 0, 0.5, 2);
    QString script;
    // The first row stays on screen for the whole line, giving five events; the second appears
    // with its first word, the third of five, and gets three.
    appendWordRoadEvents(script, line, contextFor(style));
    const auto events = linesStartingWith(script, "Dialogue: 1,");
    ASSERT_EQ(events.size(), 8);  // 5 first-row + 3 second-row events
    const auto box = captionBox({"a1", "b2", "c3", "d4", "e5"}, style, style.layoutFontName(), 1080,
                                1920, effectLook(style).outlineWidth, std::vector<qint64>{2, 3});
    const QString y0 = QString("\\pos(%1,%2)").arg(box.centerX).arg(rowCenterY(0, box));
    const QString y1 = QString("\\pos(%1,%2)").arg(box.centerX).arg(rowCenterY(1, box));
    int first = 0;
    int second = 0;
    for (const auto& e : events) {
        if (e.contains(y0)) ++first;
        if (e.contains(y1)) ++second;
    }
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 3);
    // Zoom entrance with a short fade-in on the first word.
    EXPECT_TRUE(events[0].contains("{\\fad(12,0)}{\\fscx78\\fscy78"));
    // From k = s the first row is spoken: primary colour, never the inactive one.
    const QString lastFirstRow = events[events.size() - 2];
    EXPECT_TRUE(lastFirstRow.contains(y0));
    EXPECT_FALSE(lastFirstRow.contains("&H00FF00&"));
    // A stacked line whose first row holds all words is not split.
    CaptionStyle plain = style;
    plain.animation = CaptionAnimation::static_;
    // A first-row count equal to the word count leaves nothing for a second row, and the static
    // animation gives no other reason for word events.
    const auto whole = lineOf({"a", "b", "c"}, 0, 0.5, 3);
    const QString wholeScript = makeScript({whole}, plain, 1080, 1920, false, std::nullopt, 0);
    EXPECT_LE(dialogueCount(wholeScript), 1 + 0);
}

TEST(CoreASSGenerator, RowEnterTags) {
    EXPECT_EQ(rowEnterTag(CaptionRowEnterTransition::fade, 10, 20), "{\\fad(320,0)}");
    // The fly-in starts 96 pixels beside the final centre, 540 - 96 = 444 from the left and 540 +
    // 96 = 636 from the right, and ends on it after 320 ms. The height does not change.
    EXPECT_EQ(rowEnterTag(CaptionRowEnterTransition::flyFromLeft, 540, 1500),
              "{\\move(444,1500,540,1500,0,320)}");
    EXPECT_EQ(rowEnterTag(CaptionRowEnterTransition::flyFromRight, 540, 1500),
              "{\\move(636,1500,540,1500,0,320)}");
}

TEST(CoreASSGenerator, EffectTagsAndGlitchUnderlays) {
    // Intensity 0 still jolts, by 1.5 degrees; intensity 1 reaches 6. Both end at 180 ms with no
    // turn and full scale, so the word comes to rest in its normal shape.
    EXPECT_EQ(effectTag(CaptionTextEffect::glitch, 0),
              "{\\t(0,40,\\frz1.5\\fscx102\\fscy100)\\t(40,80,\\frz-1.5\\fscx100\\fscy102)\\t(80,"
              "120,\\frz1.5\\fscx102)\\t(120,180,\\frz0\\fscx100\\fscy100)}");
    EXPECT_EQ(effectTag(CaptionTextEffect::glitch, 1),
              "{\\t(0,40,\\frz6.0\\fscx112\\fscy92)\\t(40,80,\\frz-6.0\\fscx88\\fscy112)\\t(80,"
              "120,\\frz6.0\\fscx112)\\t(120,180,\\frz0\\fscx100\\fscy100)}");
    EXPECT_EQ(effectTag(CaptionTextEffect::neon, 0.5), "{\\be3}");
    EXPECT_EQ(effectTag(CaptionTextEffect::glow, 0.75), "{\\be4}");
    EXPECT_EQ(effectTag(CaptionTextEffect::outline, 1), "");

    CaptionStyle style;
    style.textEffect = CaptionTextEffect::glitch;
    const CaptionBox box;
    // Shows the carried tags in a block before one letter, so the copy's look can be read straight
    // from the event without building real words.
    const RowSpans plainT = [](const SpanCarry& c) { return "{" + c.tags + "}T"; };
    // Alpha runs from 00 opaque to FF transparent, so a stronger effect gives lower numbers: 99
    // drops to 59 for the first copy and BF to 8C for the third.
    for (const auto& [intensity, a, b] :
         {std::tuple{0.0, "99", "BF"}, std::tuple{1.0, "59", "8C"}}) {
        style.textEffectIntensity = intensity;
        const auto under =
            effectUnderlayEvents(style, box, "0:00:00.00", "0:00:01.00", plainT, "", "", 100, 100);
        ASSERT_TRUE(under);
        const QStringList lines = under->split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].contains(QString("\\alpha&H%1&").arg(a)));
        EXPECT_TRUE(lines[2].contains(QString("\\alpha&H%1&").arg(b)));
        EXPECT_TRUE(lines[0].startsWith("Dialogue: 0,"));
    }
    style.textEffect = CaptionTextEffect::glow;
    style.textEffectIntensity = 0.75;
    const auto glow =
        effectUnderlayEvents(style, box, "0:00:00.00", "0:00:01.00", plainT, "", "", 5, 6);
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->contains("\\bord11\\shad0\\be3\\alpha&HAA&"));
    // Without a measured box no underlay is produced, even though the glow effect is on.
    EXPECT_FALSE(effectUnderlayEvents(style, std::nullopt, "a", "b", plainT, "", "", 0, 0));
}

TEST(CoreASSGenerator, BoxedActiveWordColour) {
    CaptionStyle style = wordStyle();
    style.activeWordBoxed = true;
    // A blank outline colour counts as not set, so the box keeps the colour of the ActiveBox
    // style.
    style.outlineColorHex = "   ";
    const auto c = contextFor(style);
    const QString text = lineText(wordsAt({"go"}, 0, 1), 0, style, c.look, c.tagColours, {});
    EXPECT_TRUE(text.startsWith("{\\rActiveBox\\1c"));
    EXPECT_TRUE(text.contains("\\3c&H64000000&"));
}

TEST(CoreASSGenerator, EffectLookTable) {
    CaptionStyle style;
    style.textEffect = CaptionTextEffect::outline;
    // Intensities on both sides of 0...1 are tried on purpose; the outline expects 7 above and 5
    // below, the shadow 5 and 3.
    style.textEffectIntensity = 1.5;
    EXPECT_EQ(effectLook(style).outlineWidth, 7);
    style.textEffectIntensity = -0.2;
    EXPECT_EQ(effectLook(style).outlineWidth, 5);
    style.textEffect = CaptionTextEffect::shadow;
    style.textEffectIntensity = 1.5;
    EXPECT_EQ(effectLook(style).shadowDepth, 5);
    style.textEffectIntensity = -0.2;
    EXPECT_EQ(effectLook(style).shadowDepth, 3);
    style.textEffect = CaptionTextEffect::neon;
    style.textColorHex = "#123456";
    style.outlineColorHex.reset();
    EXPECT_EQ(effectLook(style).outlineHex, "#123456");
    style.textEffect = CaptionTextEffect::none;
    style.outlineColorHex = "#FF0000";
    EXPECT_EQ(effectLook(style).outlineHex, "#000000");
    // Primary comes from the top-row colour when set.
    style.topRowTextColorHex = "#0000FF";
    const auto colours = scriptColors(style, effectLook(style));
    EXPECT_EQ(colours.primary, "#0000FF");
    // The keyword colour stays with the text colour, while the bottom row follows the top-row
    // colour here.
    EXPECT_EQ(colours.keyword, "#123456");
    EXPECT_EQ(colours.bottom, "#0000FF");
    EXPECT_EQ(colours.inactive, "#FFFFFF");
}

TEST(CoreASSGenerator, BrandFontNameCannotAddStyleFields) {
    CaptionStyle style;
    // Not installed, so the layout falls back; the sanitiser is what protects
    // the script when an installed family has such a name.
    style.customFontFamilyName = "Evil,Font\nDialogue: 1";
    const QString script =
        makeScript({CaptionLine::make("x", 0, 1)}, style, 1080, 1920, false, std::nullopt, 0);
    const QStringList lines = script.split(u'\n');
    // A comma let through would raise the field count above 23, and the line break would start a
    // line that dialogueCount counts.
    EXPECT_EQ(lines[10].split(u',').size(), 23);
    EXPECT_EQ(lines[11].split(u',').size(), 23);
    EXPECT_EQ(dialogueCount(script), 1);
}

namespace {

struct Span {
    QString tags;  // the span's tag block without braces
    QString text;
};

// The word spans of an event's text: "{tags}word{\r}".
std::vector<Span> spansOf(const QString& event) {
    // Wants a block that starts with a backslash, then text without an opening brace, then the
    // reset. Blocks at the front of an event, such as a fade, are skipped because another block
    // follows them and not a reset. An escaped brace in a word would not match, so test words used
    // with it must avoid braces.
    static const QRegularExpression span(R"(\{(\\[^}]*)\}([^{]*)\{\\r\})");
    std::vector<Span> out;
    for (auto it = span.globalMatch(event); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(1), m.captured(2)});
    }
    return out;
}

// The value a tag ends up with in a block: its last occurrence outside
// animations, e.g. lastValue("\\1c&H0000FF&\\bord2\\1c&HFFFFFF&", "1c").
QString lastValue(const QString& tags, const QString& name) {
    QString flat = tags;
    // Animated values are removed first, as they are targets reached later and not the value the
    // block sets.
    flat.remove(QRegularExpression(R"(\\t\([^)]*\))"));
    const QRegularExpression re("\\\\" + QRegularExpression::escape(name) +
                                "(&H[0-9A-F]+&|-?\\d+)");
    QString value;
    // A later tag overrides an earlier one in the same block. A tag that is absent gives an empty
    // text, which the underlay test uses to check that there is no blur.
    for (auto it = re.globalMatch(flat); it.hasNext();) value = it.next().captured(1);
    return value;
}

QStringList eventsOf(const QString& script, const QString& layer) {
    return linesStartingWith(script, "Dialogue: " + layer + ",");
}

}  // namespace

// Each span resets to the Default style, so the effect must be written into
// every word: all words of a row blur or jolt alike, on single and stacked
// rows; the boxed spoken word keeps a crisp box but turns with the row.
TEST(CoreASSGenerator, EveryWordOfARowCarriesTheTextEffect) {
    struct Case {
        const char* name;
        CaptionTextEffect effect;
        bool boxed;
        bool stacked;
    };
    const Case cases[] = {
        {"glow", CaptionTextEffect::glow, false, false},
        {"neon boxed", CaptionTextEffect::neon, true, false},
        {"glitch boxed", CaptionTextEffect::glitch, true, false},
        {"neon stacked", CaptionTextEffect::neon, false, true},
        {"glitch stacked boxed", CaptionTextEffect::glitch, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptionStyle style = wordStyle();
        style.pillBackdropEnabled = true;
        style.textEffect = c.effect;
        style.textEffectIntensity = 0.5;
        style.activeWordBoxed = c.boxed;
        style.stackedDuoEnabled = c.stacked;
        const QStringList texts{"one", "two", "three", "four"};
        const auto line =
            lineOf(texts, 0, 0.5, c.stacked ? std::optional<qint64>(2) : std::nullopt);
        QString script;
        appendWordRoadEvents(script, line, contextFor(style));
        const QString body = effectCarry(c.effect, 0.5).tags;
        // startsWith accepts an empty prefix, so an empty body would make the check below pass
        // without testing anything.
        ASSERT_FALSE(body.isEmpty());
        const QStringList events = eventsOf(script, "1");
        // Stacked, the upper row has four events and the lower one two, as it appears with the
        // third word; a single row has one per word.
        ASSERT_EQ(events.size(), c.stacked ? 6 : 4);
        int boxedSpans = 0;
        for (const auto& event : events) {
            const auto spans = spansOf(event);
            ASSERT_EQ(spans.size(), c.stacked ? 2u : 4u) << event.toStdString();
            for (const auto& span : spans) {
                // The boxed word opens with the switch to the ActiveBox style, so its effect tags
                // come later and are checked by content.
                if (span.tags.startsWith("\\rActiveBox")) {
                    ++boxedSpans;
                    EXPECT_FALSE(span.tags.contains("\\be")) << span.tags.toStdString();
                    EXPECT_EQ(span.tags.contains("\\frz"), c.effect == CaptionTextEffect::glitch);
                    continue;
                }
                // First, so the word's own scale tags still hold.
                EXPECT_TRUE(span.tags.startsWith(body)) << span.tags.toStdString();
            }
        }
        // Each of the four words is spoken once, and while the lower row is spoken the upper one
        // has no boxed word, so stacked and single rows both give 4.
        EXPECT_EQ(boxedSpans, c.boxed ? 4 : 0);
    }
}

// A stacked row's zoom entrance is a movement of the whole row: written once
// before the spans it would end at the first word's reset, so every word of
// the entering row (the boxed one too) and of its echo copy carries it, and
// only in the event where the row enters.
TEST(CoreASSGenerator, ZoomEntranceReachesEveryWordOfTheEnteringRow) {
    CaptionStyle style = wordStyle();
    style.pillBackdropEnabled = true;
    style.stackedDuoEnabled = true;
    style.stackedRowEnterTransition = CaptionRowEnterTransition::zoom;
    style.textEffect = CaptionTextEffect::echo;
    style.activeWordBoxed = true;
    const auto line = lineOf({"one", "two", "three", "four"}, 0, 0.5, 2);
    QString script;
    appendWordRoadEvents(script, line, contextFor(style));
    const QString zoom = "\\fscx78\\fscy78";
    const QStringList text = eventsOf(script, "1");
    const QStringList echo = eventsOf(script, "0");
    // Word 0: first row enters; word 2: second row enters; words 1 and 3: none.
    ASSERT_EQ(text.size(), 6);
    ASSERT_EQ(echo.size(), 6);
    // Event order is upper row at words 0, 1 and 2, lower row at 2, upper at 3, lower at 3, so the
    // entrances fall on events 0 and 3.
    const bool entering[] = {true, false, false, true, false, false};
    for (int e = 0; e < 6; ++e) {
        SCOPED_TRACE(e);
        for (const QStringList* events : {&text, &echo}) {
            const auto spans = spansOf(events->at(e));
            ASSERT_EQ(spans.size(), 2u) << events->at(e).toStdString();
            for (const auto& span : spans)
                EXPECT_EQ(span.tags.contains(zoom), entering[e]) << span.tags.toStdString();
        }
    }
}

// Underlay copies: every word of a copy is drawn in the copy's own look
// (colours, border, blur, transparency), not the word's; echo keeps each
// word's colour. The boxed spoken word appears as a plain word with its pop,
// and emphasised words keep their size, so the copy lines up with the text.
TEST(CoreASSGenerator, EveryWordOfAnUnderlayTakesTheUnderlayLook) {
    CaptionStyle style = wordStyle();
    // Text, inactive, outline and keyword get four different colours, so a copy that picks up the
    // wrong one is noticed.
    style.textColorHex = "#FF0000";
    style.inactiveTextColorHex = "#FFFFFF";
    style.outlineColorHex = "#00FF00";
    style.keywordHighlightColorHex = "#FFFF00";
    style.activeWordBoxed = true;
    style.activeWordPopEnabled = true;
    style.textEffectIntensity = 0.75;
    struct Expect {
        QString primary, outline, border, blur, alpha;  // empty: the word's own
    };
    struct Case {
        CaptionTextEffect effect;
        std::vector<Expect> lines;
    };
    // One entry per expected copy, with colours in blue, green, red order: the red text reads
    // 0000FF. Glow outlines with the text colour, neon with the style's outline colour, and glitch
    // makes three copies in colours that are not among the style's text or outline colours.
    const Case cases[] = {
        {CaptionTextEffect::glow, {{"&H0000FF&", "&H0000FF&", "11", "3", "&HAA&"}}},
        {CaptionTextEffect::neon, {{"&H0000FF&", "&H00FF00&", "8", "3", "&H49&"}}},
        {CaptionTextEffect::echo, {{"", "", "0", "", "&H8F&"}}},
        {CaptionTextEffect::glitch,
         {{"&HFFE500&", "", "0", "", "&H69&"},
          {"&H552DFF&", "", "0", "", "&H69&"},
          {"&HFFFFFF&", "", "0", "", "&H99&"}}},
    };
    const auto words = wordsAt({"big", "red", "fox", "."}, 0, 0.5);
    const CaptionBox box;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        style.textEffect = c.effect;
        const auto ctx = contextFor(style);
        // Text and copies use the same words with word 0 spoken and word 2 emphasised; the carry
        // alone differs.
        const RowSpans spans = [&](const SpanCarry& carry) {
            return lineText(words, 0, style, ctx.look, ctx.tagColours, {2}, carry);
        };
        const auto text = spansOf(spans({}));
        const auto under = effectUnderlayEvents(style, box, "0:00:00.00", "0:00:00.50", spans,
                                                "{\\fad(12,0)}", "", 100, 100);
        ASSERT_TRUE(under);
        const QStringList lines = under->split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.lines.size()));
        for (size_t l = 0; l < c.lines.size(); ++l) {
            const Expect& e = c.lines[l];
            EXPECT_TRUE(lines[l].contains("{\\fad(12,0)}"));
            EXPECT_FALSE(lines[l].contains("ActiveBox"));
            const auto copy = spansOf(lines[l]);
            ASSERT_EQ(copy.size(), text.size());
            for (size_t k = 0; k < copy.size(); ++k) {
                SCOPED_TRACE(copy[k].tags.toStdString());
                EXPECT_EQ(copy[k].text, text[k].text);
                // The copy draws the boxed word as a plain one, so the text event holds no
                // matching colour for it and the copy's own value is used. The other words are
                // compared with their colour in the text.
                const QString ownPrimary = lastValue(
                    text[k].tags.startsWith("\\rActiveBox") ? copy[k].tags : text[k].tags, "1c");
                EXPECT_EQ(lastValue(copy[k].tags, "1c"),
                          e.primary.isEmpty() ? ownPrimary : e.primary);
                if (!e.outline.isEmpty()) {
                    EXPECT_EQ(lastValue(copy[k].tags, "3c"), e.outline);
                }
                EXPECT_EQ(lastValue(copy[k].tags, "bord"), e.border);
                EXPECT_EQ(lastValue(copy[k].tags, "shad"), "0");
                EXPECT_EQ(lastValue(copy[k].tags, "be"), e.blur);
                EXPECT_EQ(lastValue(copy[k].tags, "alpha"), e.alpha);
            }
            // The spoken word keeps its pop, the emphasised word its size.
            EXPECT_TRUE(copy[0].tags.contains("\\t(0,90,\\fscx112\\fscy112)"));
            EXPECT_TRUE(copy[2].tags.contains("\\fscx112\\fscy112"));
        }
    }
}

// The script writer end to end: the underlay events of every word event
// hold all the row's words in the underlay look.
TEST(CoreASSGenerator, UnderlayEventsOfAStackedLineCoverEveryWord) {
    CaptionStyle style = wordStyle();
    style.pillBackdropEnabled = true;
    style.stackedDuoEnabled = true;
    style.stackedRowEnterTransition = CaptionRowEnterTransition::fade;
    style.textEffect = CaptionTextEffect::echo;
    style.textEffectIntensity = 1.0;
    const auto line = lineOf({"a1", "b2", "c3", "d4", "e5"}, 0, 0.5, 2);
    QString script;
    appendWordRoadEvents(script, line, contextFor(style));
    const QStringList under = eventsOf(script, "0");
    ASSERT_EQ(under.size(), 8);
    for (const auto& event : under) {
        const auto spans = spansOf(event);
        ASSERT_TRUE(spans.size() == 2 || spans.size() == 3) << event.toStdString();
        // The copy's tags come last in the block, so they override the word's own border, shadow
        // and alpha.
        for (const auto& span : spans)
            EXPECT_TRUE(span.tags.endsWith("\\alpha&H7F&\\bord0\\shad0"));
    }
    // The first row's entrance rides on its echo too.
    EXPECT_TRUE(under[0].contains("{\\fad(320,0)}"));
}
