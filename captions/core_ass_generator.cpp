/*
 * Builds a complete ASS caption script as text: a fixed header, three styles and the dialogue
 * events of the caption lines. makeScript resolves font, colours, effect look and margin once,
 * regroups the incoming lines for the output width, then sends a line with usable word timings
 * down the word road and the others to a single static event. Both roads append to the same
 * string, so event order follows the regrouped lines. validate looks no further than the count of
 * dialogue lines. The functions keep no state between calls.
 */
#include "captions/core_ass_generator.h"

#include "captions/ass_box_placement.h"
#include "captions/ass_caption_timing.h"
#include "captions/ass_logging.h"
#include "captions/ass_style_values.h"
#include "captions/ass_word_events.h"
#include "core/number_format.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace vantorel::captions::CoreASSGenerator {

namespace {

QString n(int v) {
    return QString::number(v);
}

int marginV(const CaptionStyle& style, const QString& fontName, int width, int height,
            int outlineWidth, const std::optional<CaptionBand>& band) {
    // Measured up from the frame's bottom edge: the space under the band plus an inner gap of 8
    // for bands lower than 48, else a sixth of the height. On a 1920 frame, a band at 1200 with
    // height 300 gives 50 + 420 = 470. A band reaching past the bottom adds no negative space.
    if (band) {
        const int h = band->height;
        return (h < 48 ? 8 : h / 6) + std::max(height - (h + band->top), 0);
    }
    // Without a band the margin is that of a one-row box measured with sample text, so it does not
    // depend on the captions' words.
    return captionBox({QStringLiteral("Ag")}, style, fontName, width, height, outlineWidth,
                      std::nullopt)
        .textMarginV;
}

// Writes the 23 fields in the order of the Format line in makeScript; the two must change
// together. Primary and inactive colours are converted here, while outlineColour must arrive
// already in script form.
QString textStyleLine(const QString& name, const QString& font, int size, const ScriptColors& c,
                      const QString& outlineColour, int borderStyle, int outline, int shadow,
                      int align, int margin) {
    return QStringLiteral("Style: ") + name + u',' + font + u',' + n(size) + u',' +
           styleColor(c.primary) + u',' + styleColor(c.inactive) + u',' + outlineColour +
           QStringLiteral(",&H00000000,1,0,0,0,100,100,0,0,") + n(borderStyle) + u',' + n(outline) +
           u',' + n(shadow) + u',' + n(align) + QStringLiteral(",30,30,") + n(margin) +
           QStringLiteral(",1\n");
}

void appendStaticEvent(QString& script, const CaptionLine& line, const CaptionStyle& style,
                       const EffectLook& look, const ScriptColors& tags, double timeOffset) {
    const QString text = escapeText(line.text, style.forceAllCaps);
    if (text.isEmpty()) return;
    const QString fade = fadeTag(true, true, line.endTime - line.startTime);
    const QString colour = QStringLiteral("{\\1c") + tags.primary + QStringLiteral("\\3c") +
                           tags.outline + QStringLiteral("\\bord") + n(look.outlineWidth) +
                           QStringLiteral("\\shad") + n(look.shadowDepth) + u'}';
    // Grows the text to 110 percent over the first 120 ms and leaves it there, since no second
    // step shrinks it.
    const QString pop = (style.activeWordPopEnabled || style.animation == CaptionAnimation::popIn)
                            ? QStringLiteral("{\\t(0,120,\\fscx110\\fscy110)}")
                            : QString();
    script += QStringLiteral("Dialogue: 1,") + assTime(line.startTime, timeOffset) + u',' +
              assTime(line.endTime, timeOffset) + QStringLiteral(",Default,,0,0,0,,") + fade +
              colour + pop + text + u'\n';
}

// A line needs word timings plus a reason to treat words separately: a highlighted word, or a
// stacked split that leaves words for both rows. With five words a first-row count of 2 splits,
// while 0 or 5 does not.
bool takesWordRoad(const CaptionLine& line, const CaptionStyle& style) {
    const auto count = static_cast<qint64>(line.wordTimings.size());
    if (count == 0) return false;
    const bool stacked = style.stackedDuoEnabled && line.firstLineWordCount &&
                         *line.firstLineWordCount > 0 && *line.firstLineWordCount < count;
    return style.highlightsActiveWord() || stacked;
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

std::vector<CaptionLine> makeDialogueEvents(const std::vector<CaptionLine>& lines,
                                            const CaptionStyle& style, int width) {
    return rechunkLines(lines, style, width);
}

QString makeScript(const std::vector<CaptionLine>& lines, const CaptionStyle& style, int width,
                   int height, bool drawBackdrops, std::optional<CaptionBand> band,
                   double timeOffset) {
    QElapsedTimer timer;
    timer.start();
    // Keeps later scaling and the play resolution from working with zero or negative sizes.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A NaN or infinite offset would spoil the time stamps.
    timeOffset = finiteOr(timeOffset, 0.0);

    const QString fontName = style.layoutFontName();
    // The style lines take the sanitised name, because a comma or line break there would shift the
    // fields; measuring uses the real name.
    const QString scriptFont = sanitizeFontName(fontName);
    const int fontSize = scaledCaptionFontSize(width, baseFontSize(style.size));
    const EffectLook look = effectLook(style);
    const ScriptColors colours = scriptColors(style, look);
    const ScriptColors tags = tagColors(colours);
    const int align = alignment(style.position);
    const int margin = marginV(style, fontName, width, height, look.outlineWidth, band);

    QString script;
    script.reserve(4096);
    script += QStringLiteral("[Script Info]\n");
    script += QStringLiteral("Title: Vantorel.ai Frame-Snapped Captions\n");
    script += QStringLiteral("ScriptType: v4.00+\n");
    script += QStringLiteral("PlayResX: ") + n(width) + u'\n';
    script += QStringLiteral("PlayResY: ") + n(height) + u'\n';
    script += QStringLiteral("WrapStyle: 1\n");
    script += QStringLiteral("ScaledBorderAndShadow: yes\n");
    script += u'\n';
    script += QStringLiteral("[V4+ Styles]\n");
    script += QStringLiteral(
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
        "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n");
    script += textStyleLine(QStringLiteral("Default"), scriptFont, fontSize, colours,
                            styleColor(colours.outline), 1, look.outlineWidth, look.shadowDepth,
                            align, margin);
    // Same font and position as Default, but border style 3 draws a box behind the text, with the
    // outline width of 8 as its padding.
    script += textStyleLine(QStringLiteral("ActiveBox"), scriptFont, fontSize, colours,
                            QStringLiteral("&H64000000"), 3, 8, 0, align, margin);
    script += QStringLiteral(
        "Style: Backdrop,Arial,20,&H00000000,&H00000000,&H00000000,&H00000000,0,0,0,0,100,100,0,"
        "0,1,0,0,5,0,0,0,1\n");
    script += u'\n';
    script += QStringLiteral("[Events]\n");
    script += QStringLiteral(
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");

    // The same regrouping as makeDialogueEvents, so its result matches the lines burned in here.
    const CaptionLines regrouped = rechunkLines(lines, style, width);
    QStringList texts;
    for (const auto& line : regrouped) texts << line.text;

    WordRoadContext context;
    context.style = style;
    context.look = look;
    context.tagColours = tags;
    context.fontName = fontName;
    context.fullText = texts.join(u' ');
    context.width = width;
    context.height = height;
    context.timeOffset = timeOffset;
    context.drawBackdrops = drawBackdrops;

    for (const auto& line : regrouped) {
        if (takesWordRoad(line, style)) {
            appendWordRoadEvents(script, line, context);
        } else {
            appendStaticEvent(script, line, style, look, tags, timeOffset);
        }
    }

    qCInfo(lcASSGenerator).noquote()
        << QStringLiteral("[ASSGenerator] Created %1 dialogues in %2s")
               .arg(dialogueCount(script))
               .arg(core::fixed(static_cast<double>(timer.nsecsElapsed()) / 1e9, 4));
    return script;
}

int dialogueCount(const QString& script) {
    int count = 0;
    // Looks at line starts, so the word inside a caption's text is not counted.
    for (const auto& line : QStringView(script).split(u'\n'))
        if (line.startsWith(QLatin1String("Dialogue:"))) ++count;
    return count;
}

ValidationResult validate(const QString& script) {
    if (dialogueCount(script) > 0) return {true, {}};
    return {false, {QStringLiteral("No dialogue events found")}};
}

}  // namespace vantorel::captions::CoreASSGenerator
