#pragma once

#include "captions/ass_box_placement.h"
#include "captions/ass_style_values.h"
#include "captions/caption_line.h"
#include "captions/caption_style.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

// The word road of the burn-in script: lines whose words light up one by one
// (word-by-word or karaoke) and lines stacked into two rows get one event per
// word, with per-word spans, text-effect tags, underlay events and row
// entrances. Every word text is escaped before it enters the script.
namespace vantorel::captions::CoreASSGenerator {

// Colours one row's spans use, in override form.
struct RowColors {
    QString primary;
    QString inactive;
    QString keyword;
};

// What the word road needs besides the line, computed once per script.
struct WordRoadContext {
    CaptionStyle style;
    EffectLook look;
    ScriptColors tagColours;  // override form
    QString fontName;
    QString fullText;  // texts of all lines, for keyword emphasis
    int width = 0;
    int height = 0;
    double timeOffset = 0;
    bool drawBackdrops = false;
};

// Tags every span of a row carries besides its own. Each span ends in a
// reset to the Default style, so a tag meant for the whole row has to be
// written again in every span and before every space between spans.
struct SpanCarry {
    QString tags;  // a tag body, without braces
    // The row is a copy drawn beneath the text: `tags` come after the span's
    // own so its colours, border and transparency win, and the boxed spoken
    // word is drawn as a plain spoken word (keeping its pop) with no box.
    bool underlay = false;
    // On a text row, whether the boxed spoken word takes `tags` as well
    // (a motion of the whole row does; a blur would soften the box).
    bool reachesBox = false;
    // A movement of the whole row (a zoom entrance), also a tag body: it
    // reaches every word, the boxed one included, before the word's own tags.
    QString motion;
};

// Joined spans of words [from, to) with `activeIndex` as the active word.
QString rowText(const std::vector<core::WordTiming>& words, int activeIndex, int from, int to,
                const CaptionStyle& style, const EffectLook& look, const ScriptColors& tagColours,
                const RowColors& row, const std::set<int>& emphasised, bool highlighting,
                bool spokenRow, const SpanCarry& carry = {});

// All words as one row in first-row colours, highlighting on, never spoken.
QString lineText(const std::vector<core::WordTiming>& words, int activeIndex,
                 const CaptionStyle& style, const EffectLook& look, const ScriptColors& tagColours,
                 const std::set<int>& emphasised, const SpanCarry& carry = {});

// The text effect's tag block ("{...}", empty for effects without one) and
// the span carry that puts it on every word of a text row.
QString effectTag(CaptionTextEffect effect, double intensity);
SpanCarry effectCarry(CaptionTextEffect effect, double intensity);

// A row's joined spans with the given carry.
using RowSpans = std::function<QString(const SpanCarry&)>;

// Zero to three underlay event lines beneath the text, or nothing. Every
// word of an underlay carries the underlay's tags.
std::optional<QString> effectUnderlayEvents(const CaptionStyle& style,
                                            const std::optional<CaptionBox>& box,
                                            const QString& start, const QString& end,
                                            const RowSpans& spans, const QString& fade,
                                            const QString& extra, int x, int y);

QString rowEnterTag(CaptionRowEnterTransition transition, int x, int y);

// Appends the events of one line (n ≥ 1 words) to the script.
void appendWordRoadEvents(QString& script, const CaptionLine& line, const WordRoadContext& context);

}  // namespace vantorel::captions::CoreASSGenerator
