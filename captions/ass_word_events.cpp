#include "captions/ass_word_events.h"

#include "captions/ass_value_encoding.h"
#include "captions/keyword_emphasis.h"
#include "core/number_format.h"

#include <algorithm>
#include <cmath>

namespace vantorel::captions::CoreASSGenerator {

namespace {

QString n(int v) {
    return QString::number(v);
}

QString shadowOffsetTag(const EffectLook& look) {
    if (look.shadowX == 0 && look.shadowY == 0) return {};
    return QStringLiteral("\\xshad") + n(look.shadowX) + QStringLiteral("\\yshad") +
           n(look.shadowY);
}

QString popTag(const CaptionStyle& style) {
    if (!style.activeWordPopEnabled && style.animation != CaptionAnimation::popIn) return {};
    return QStringLiteral("\\t(0,90,\\fscx112\\fscy112)\\t(90,180,\\fscx100\\fscy100)");
}

QString boxColour(const CaptionStyle& style) {
    if (style.outlineColorHex) {
        QString t = *style.outlineColorHex;
        if (!t.trimmed().isEmpty()) return tagColor(t);
    }
    return QStringLiteral("&H64000000&");
}

bool gluesToPrevious(const QString& transcribed) {
    const QString t = transcribed.trimmed();
    return t.size() == 1 && t.at(0).isPunct();
}

int floorInt(double v) {
    return static_cast<int>(std::floor(v));
}

QString alphaOf(double fraction) {
    return alphaHex(fraction * 255.0);
}

QString eventLine(const QString& layer, const QString& start, const QString& end,
                  const QString& body) {
    return QStringLiteral("Dialogue: ") + layer + u',' + start + u',' + end +
           QStringLiteral(",Default,,0,0,0,,") + body + u'\n';
}

QString posTag(int x, int y) {
    return QStringLiteral("{\\an5\\pos(%1,%2)}").arg(x).arg(y);
}

// The inside of a "{...}" block.
QString tagBody(const QString& block) {
    if (block.size() < 2 || !block.startsWith(u'{') || !block.endsWith(u'}')) return {};
    return block.mid(1, block.size() - 2);
}

// A row entrance written once before the spans would end at the first word's
// reset, so a zoom is carried on every word. Fades and moves belong to the
// whole event and need no carrying.
QString entranceMotion(const QString& entrance) {
    return entrance.contains(QStringLiteral("\\fscx")) ? tagBody(entrance) : QString();
}

SpanCarry withMotion(SpanCarry carry, const QString& entrance) {
    carry.motion = entranceMotion(entrance);
    return carry;
}

QString moveTag(int x1, int y1, int x2, int y2, int t1, int t2) {
    return QStringLiteral("{\\an5\\move(%1,%2,%3,%4,%5,%6)}")
        .arg(x1)
        .arg(y1)
        .arg(x2)
        .arg(y2)
        .arg(t1)
        .arg(t2);
}

}  // namespace

QString rowText(const std::vector<core::WordTiming>& words, int activeIndex, int from, int to,
                const CaptionStyle& style, const EffectLook& look, const ScriptColors& tagColours,
                const RowColors& row, const std::set<int>& emphasised, bool highlighting,
                bool spokenRow, const SpanCarry& carry) {
    const QString ow = n(look.outlineWidth);
    const QString sd = n(look.shadowDepth);
    const QString offset = shadowOffsetTag(look);
    QString joined;
    bool first = true;
    // Every span ends in a reset; the space after it is drawn in the row's
    // own look again, so a zoom or jolt scales and turns the whole row and
    // not only its words.
    const QString between = carry.motion + carry.tags;
    const QString space =
        between.isEmpty() ? QStringLiteral(" ") : u'{' + between + QStringLiteral("} ");
    to = std::min(to, static_cast<int>(words.size()));
    for (int j = std::max(from, 0); j < to; ++j) {
        const auto& word = words[static_cast<size_t>(j)];
        const QString text = escapeText(word.word, style.forceAllCaps);
        if (text.isEmpty()) continue;
        const bool active = highlighting && j == activeIndex;
        QString body;
        if (active && style.activeWordBoxed && !carry.underlay) {
            body = QStringLiteral("\\rActiveBox") + carry.motion +
                   (carry.reachesBox ? carry.tags : QString()) + QStringLiteral("\\1c") +
                   row.primary + QStringLiteral("\\3c") + boxColour(style) +
                   QStringLiteral("\\bord") + n(std::max(look.outlineWidth + 4, 6)) +
                   QStringLiteral("\\shad0") + popTag(style);
        } else {
            if (active) {
                body = QStringLiteral("\\1c") + row.primary + QStringLiteral("\\3c") +
                       tagColours.outline + QStringLiteral("\\bord") + ow + QStringLiteral("\\4c") +
                       tagColours.shadow + QStringLiteral("\\shad") + sd + offset + popTag(style);
            } else if (highlighting && !spokenRow && emphasised.count(j) > 0) {
                body = QStringLiteral("\\fscx112\\fscy112\\1c") + row.keyword +
                       QStringLiteral("\\3c") + tagColours.outline + QStringLiteral("\\bord") +
                       n(std::max(look.outlineWidth - 1, 1)) + QStringLiteral("\\4c") +
                       tagColours.shadow + QStringLiteral("\\shad") + sd + offset;
            } else if (highlighting && !spokenRow) {
                body = QStringLiteral("\\1c") + row.inactive + QStringLiteral("\\3c") +
                       tagColours.outline + QStringLiteral("\\bord1\\4c") + tagColours.shadow +
                       QStringLiteral("\\shad") + n(look.shadowDepth / 2);
            } else {
                body = QStringLiteral("\\1c") + row.primary + QStringLiteral("\\3c") +
                       tagColours.outline + QStringLiteral("\\bord") + ow + QStringLiteral("\\4c") +
                       tagColours.shadow + QStringLiteral("\\shad") + sd + offset;
            }
            // A copy's own look wins over the word's; a text effect comes
            // first so the word's own scale tags still hold.
            body = carry.motion + (carry.underlay ? body + carry.tags : carry.tags + body);
        }
        const QString span = u'{' + body + u'}' + text + QStringLiteral("{\\r}");
        if (!first && !gluesToPrevious(word.word)) joined += space;
        joined += span;
        first = false;
    }
    return joined;
}

QString lineText(const std::vector<core::WordTiming>& words, int activeIndex,
                 const CaptionStyle& style, const EffectLook& look, const ScriptColors& tagColours,
                 const std::set<int>& emphasised, const SpanCarry& carry) {
    const RowColors row{tagColours.primary, tagColours.inactive, tagColours.keyword};
    return rowText(words, activeIndex, 0, static_cast<int>(words.size()), style, look, tagColours,
                   row, emphasised, true, false, carry);
}

SpanCarry effectCarry(CaptionTextEffect effect, double intensity) {
    const double i = std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 0.0;
    switch (effect) {
        case CaptionTextEffect::glitch: {
            const QString r = core::fixed(4.5 * i + 1.5, 1);
            const QString sx = n(roundHalfAway(10 * i + 102));
            // The jolt turns the whole row, the boxed word with it.
            return {QStringLiteral("\\t(0,40,\\frz") + r + QStringLiteral("\\fscx") + sx +
                        QStringLiteral("\\fscy") + n(std::max(100 - floorInt(8 * i), 90)) +
                        QStringLiteral(")\\t(40,80,\\frz-") + r + QStringLiteral("\\fscx") +
                        n(std::max(100 - floorInt(12 * i), 88)) + QStringLiteral("\\fscy") + sx +
                        QStringLiteral(")\\t(80,120,\\frz") + r + QStringLiteral("\\fscx") + sx +
                        QStringLiteral(")\\t(120,180,\\frz0\\fscx100\\fscy100)"),
                    false,
                    true,
                    {}};
        }
        case CaptionTextEffect::neon:
            return {QStringLiteral("\\be%1").arg(std::max(roundHalfAway(4 * i + 1), 1)),
                    false,
                    false,
                    {}};
        case CaptionTextEffect::glow:
            return {QStringLiteral("\\be%1").arg(std::max(roundHalfAway(3 * i + 2), 2)),
                    false,
                    false,
                    {}};
        default:
            return {};
    }
}

QString effectTag(CaptionTextEffect effect, double intensity) {
    const SpanCarry carry = effectCarry(effect, intensity);
    return carry.tags.isEmpty() ? QString() : u'{' + carry.tags + u'}';
}

std::optional<QString> effectUnderlayEvents(const CaptionStyle& style,
                                            const std::optional<CaptionBox>& box,
                                            const QString& start, const QString& end,
                                            const RowSpans& spans, const QString& fade,
                                            const QString& extra, int x, int y) {
    if (!box) return std::nullopt;
    const double i = std::isfinite(style.textEffectIntensity)
                         ? std::clamp(style.textEffectIntensity, 0.0, 1.0)
                         : 0.0;
    const double nn = 1.0 - i;
    const QString tc = tagColor(style.textColorHex);
    const QString layer = QStringLiteral("0");
    auto copy = [&](const QString& tags, const QString& motion = {}) {
        return spans(SpanCarry{tags, true, false, motion});
    };
    switch (style.textEffect) {
        case CaptionTextEffect::glow: {
            const QString tags = QStringLiteral("\\1c") + tc + QStringLiteral("\\3c") + tc +
                                 QStringLiteral("\\bord") + n(std::max(floorInt(6 * i + 7), 8)) +
                                 QStringLiteral("\\shad0\\be3\\alpha&H") +
                                 alphaOf(0.2 * nn + 0.62) + u'&';
            return eventLine(layer, start, end, posTag(x, y) + fade + copy(tags));
        }
        case CaptionTextEffect::neon: {
            const QString outline = tagColor(style.outlineColorHex.value_or(style.textColorHex));
            const QString tags = QStringLiteral("\\1c") + tc + QStringLiteral("\\3c") + outline +
                                 QStringLiteral("\\bord") + n(std::max(floorInt(8 * i + 2), 3)) +
                                 QStringLiteral("\\shad0\\be") +
                                 n(std::max(floorInt(3 * i + 1), 1)) + QStringLiteral("\\alpha&H") +
                                 alphaOf(0.55 - 0.35 * i) + u'&';
            return eventLine(layer, start, end, posTag(x, y) + fade + copy(tags));
        }
        case CaptionTextEffect::echo: {
            const int p = std::max(roundHalfAway(6 * i + 5), 5);
            const QString tags = QStringLiteral("\\alpha&H") + alphaOf(0.25 * nn + 0.5) +
                                 QStringLiteral("&\\bord0\\shad0");
            return eventLine(
                layer, start, end,
                posTag(x + p, y + p) + fade + extra + copy(tags, entranceMotion(extra)));
        }
        case CaptionTextEffect::glitch: {
            const int p = std::max(roundHalfAway(7 * i + 3), 3);
            const int v = std::max(roundHalfAway(4 * i + 1), 1);
            const QString a = alphaOf(0.25 * nn + 0.35);
            const QString b = alphaOf(0.2 * nn + 0.55);
            const QString one = QStringLiteral("\\1c") + tagColor(QStringLiteral("#00E5FF")) +
                                QStringLiteral("\\bord0\\shad0\\alpha&H") + a +
                                QStringLiteral("&\\t(0,45,\\alpha&HAA&)\\t(45,90,\\alpha&H") + a +
                                QStringLiteral("&)");
            const QString two = QStringLiteral("\\1c") + tagColor(QStringLiteral("#FF2D55")) +
                                QStringLiteral("\\bord0\\shad0\\alpha&H") + a +
                                QStringLiteral("&\\t(0,45,\\alpha&H") + a +
                                QStringLiteral("&)\\t(45,90,\\alpha&H90&)");
            const QString three = QStringLiteral("\\1c") + tagColor(QStringLiteral("#FFFFFF")) +
                                  QStringLiteral("\\bord0\\shad0\\alpha&H") + b +
                                  QStringLiteral("&\\fscx") + n(floorInt(12 * i + 108)) +
                                  QStringLiteral("\\t(0,50,\\alpha&HFF&)\\t(50,100,\\alpha&H") + b +
                                  QStringLiteral("&)\\t(100,150,\\alpha&HFF&)");
            return eventLine(layer, start, end,
                             moveTag(x + p, y, x + p + 2, y - v, 0, 90) + fade + copy(one)) +
                   eventLine(layer, start, end,
                             moveTag(x - p, y, x - p - 2, y + v, 0, 90) + fade + copy(two)) +
                   eventLine(layer, start, end,
                             moveTag(x, y + v, x + p / 2, y - v, 40, 130) + fade + copy(three));
        }
        default:
            return std::nullopt;
    }
}

QString rowEnterTag(CaptionRowEnterTransition transition, int x, int y) {
    switch (transition) {
        case CaptionRowEnterTransition::fade:
            return QStringLiteral("{\\fad(320,0)}");
        case CaptionRowEnterTransition::zoom:
            return QStringLiteral(
                "{\\fscx78\\fscy78\\t(0,160,\\fscx104\\fscy104)\\t(160,320,\\fscx100\\fscy100)}");
        case CaptionRowEnterTransition::flyFromLeft:
            return QStringLiteral("{\\move(%1,%2,%3,%4,0,320)}").arg(x - 96).arg(y).arg(x).arg(y);
        case CaptionRowEnterTransition::flyFromRight:
            return QStringLiteral("{\\move(%1,%2,%3,%4,0,320)}").arg(x + 96).arg(y).arg(x).arg(y);
    }
    return {};
}

void appendWordRoadEvents(QString& script, const CaptionLine& line, const WordRoadContext& ctx) {
    const auto& words = line.wordTimings;
    const int count = static_cast<int>(words.size());
    if (count == 0) return;
    const CaptionStyle& style = ctx.style;
    const bool highlighting = style.highlightsActiveWord();
    const qint64 s64 = line.firstLineWordCount.value_or(0);
    const bool stacked =
        style.stackedDuoEnabled && line.firstLineWordCount && s64 > 0 && s64 < count;
    const int s = stacked ? static_cast<int>(s64) : 0;

    std::set<int> emphasised;
    if (style.smartEmphasisEnabled) {
        QStringList transcribed;
        for (const auto& w : words) transcribed << w.word;
        emphasised =
            SmartEmphasisService::shared().emphasizedWordIndices(transcribed, ctx.fullText);
    }

    std::optional<CaptionBox> box;
    if (style.showsActiveWordPill() || stacked) {
        QStringList texts;
        for (const auto& w : words) texts << (style.forceAllCaps ? w.word.toUpper() : w.word);
        std::optional<std::vector<qint64>> split;
        if (stacked) split = std::vector<qint64>{s, count - s};
        box = captionBox(texts, style, ctx.fontName, ctx.width, ctx.height, ctx.look.outlineWidth,
                         split);
    }
    const double lineDuration = line.endTime - line.startTime;
    const SpanCarry effect = effectCarry(style.textEffect, style.textEffectIntensity);
    const RowColors firstRow{ctx.tagColours.primary,
                             highlighting ? ctx.tagColours.inactive : ctx.tagColours.primary,
                             ctx.tagColours.keyword};
    const RowColors secondRow{ctx.tagColours.bottom,
                              highlighting ? ctx.tagColours.bottomInactive : ctx.tagColours.bottom,
                              ctx.tagColours.bottom};
    const QString pillTag = stacked ? QString() : pillPositionTag(box, ctx.width);
    const bool flies = style.stackedRowEnterTransition == CaptionRowEnterTransition::flyFromLeft ||
                       style.stackedRowEnterTransition == CaptionRowEnterTransition::flyFromRight;
    const int cx = box ? box->centerX : 0;

    for (int k = 0; k < count; ++k) {
        const double startSec = words[static_cast<size_t>(k)].start;
        const double endSec =
            k + 1 < count ? words[static_cast<size_t>(k) + 1].start : line.endTime;
        const QString start = assTime(startSec, ctx.timeOffset);
        const QString end = assTime(endSec, ctx.timeOffset);
        if (ctx.drawBackdrops) {
            if (auto backdrop =
                    backdropEvent(box, style, ctx.width, startSec, endSec, ctx.timeOffset))
                script += *backdrop;
        }
        if (!stacked) {
            const RowSpans spans = [&](const SpanCarry& carry) {
                return lineText(words, k, style, ctx.look, ctx.tagColours, emphasised, carry);
            };
            const QString text = spans(effect);
            if (text.isEmpty()) continue;
            const QString fade = fadeTag(k == 0, k == count - 1, lineDuration);
            script += eventLine(QStringLiteral("1"), start, end, pillTag + fade + text);
            if (box) {
                if (auto under = effectUnderlayEvents(style, box, start, end, spans, fade, {},
                                                      box->centerX, box->centerY))
                    script += *under;
            }
            continue;
        }
        const int y0 = rowCenterY(0, *box);
        const int y1 = rowCenterY(1, *box);
        const RowSpans firstSpans = [&](const SpanCarry& carry) {
            return rowText(words, k, 0, s, style, ctx.look, ctx.tagColours, firstRow, emphasised,
                           highlighting, k >= s, carry);
        };
        QString entrance;
        QString fade;
        if (k == 0) {
            entrance = rowEnterTag(style.stackedRowEnterTransition, cx, y0);
            fade = fadeTag(style.stackedRowEnterTransition != CaptionRowEnterTransition::fade,
                           false, lineDuration);
        }
        const QString firstText = firstSpans(withMotion(effect, entrance));
        if (firstText.isEmpty()) continue;
        const QString position = (k == 0 && flies) ? QStringLiteral("{\\an5}") : posTag(cx, y0);
        script +=
            eventLine(QStringLiteral("1"), start, end, position + fade + entrance + firstText);
        if (auto under = effectUnderlayEvents(style, box, start, end, firstSpans, fade,
                                              flies ? QString() : entrance, cx, y0))
            script += *under;
        if (k < s) continue;
        const RowSpans secondSpans = [&](const SpanCarry& carry) {
            return rowText(words, k, s, count, style, ctx.look, ctx.tagColours, secondRow,
                           emphasised, highlighting, false, carry);
        };
        const QString entrance2 =
            k == s ? rowEnterTag(style.stackedRowEnterTransition, cx, y1) : QString();
        const QString secondText = secondSpans(withMotion(effect, entrance2));
        if (secondText.isEmpty()) continue;
        const QString fade2 = fadeTag(false, k == count - 1, lineDuration);
        const QString position2 = (k == s && flies) ? QStringLiteral("{\\an5}") : posTag(cx, y1);
        script +=
            eventLine(QStringLiteral("1"), start, end, position2 + fade2 + entrance2 + secondText);
        if (auto under = effectUnderlayEvents(style, box, start, end, secondSpans, fade2,
                                              flies ? QString() : entrance2, cx, y1))
            script += *under;
    }
}

}  // namespace vantorel::captions::CoreASSGenerator
