#pragma once

#include "captions/ass_box_placement.h"
#include "captions/ass_style_values.h"
#include "captions/caption_line.h"
#include "captions/caption_style.h"

#include <QString>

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

// Joined spans of words [from, to) with `activeIndex` as the active word.
QString rowText(const std::vector<core::WordTiming>& words, int activeIndex, int from, int to,
                const CaptionStyle& style, const EffectLook& look, const ScriptColors& tagColours,
                const RowColors& row, const std::set<int>& emphasised, bool highlighting,
                bool spokenRow);

// All words as one row in first-row colours, highlighting on, never spoken.
QString lineText(const std::vector<core::WordTiming>& words, int activeIndex,
                 const CaptionStyle& style, const EffectLook& look, const ScriptColors& tagColours,
                 const std::set<int>& emphasised);

QString effectTag(CaptionTextEffect effect, double intensity);

// Zero to three underlay event lines beneath the text, or nothing.
std::optional<QString> effectUnderlayEvents(const CaptionStyle& style,
                                            const std::optional<CaptionBox>& box,
                                            const QString& start, const QString& end,
                                            const QString& text, const QString& fade,
                                            const QString& extra, int x, int y);

QString rowEnterTag(CaptionRowEnterTransition transition, int x, int y);

// Appends the events of one line (n ≥ 1 words) to the script.
void appendWordRoadEvents(QString& script, const CaptionLine& line, const WordRoadContext& context);

}  // namespace vantorel::captions::CoreASSGenerator
