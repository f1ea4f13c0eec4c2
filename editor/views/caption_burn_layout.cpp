#include "editor/views/caption_burn_layout.h"

#include "captions/ass_box_placement.h"
#include "captions/ass_style_values.h"
#include "captions/ass_value_encoding.h"
#include "captions/caption_font.h"
#include "captions/caption_pill_layout.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vantorel::editor {

namespace ass = captions::CoreASSGenerator;
using captions::CaptionPosition;
using captions::CaptionStyle;

namespace {

QColor hexColor(const QString& hex) {
    const QColor c(hex.trimmed());
    return c.isValid() ? c : QColor(Qt::black);
}

// The box colour of the spoken word: the outline colour, else translucent black.
QColor boxColor(const CaptionStyle& style) {
    if (style.outlineColorHex && !style.outlineColorHex->trimmed().isEmpty())
        return hexColor(*style.outlineColorHex);
    return QColor(0, 0, 0, 255 - 0x64);
}

bool gluesToPrevious(const QString& word) {
    const QString t = word.trimmed();
    return t.size() == 1 && t.at(0).isPunct();
}

struct RowColours {
    QColor primary;
    QColor inactive;
    QColor keyword;
};

// One word as the script tags it (see the word events of the burn-in script).
BurnWordPaint wordPaint(const QString& text, bool active, bool emphasised, bool highlighting,
                        bool spokenRow, const CaptionStyle& style, const ass::EffectLook& look,
                        const RowColours& row, const QColor& outline, const QColor& shadow) {
    BurnWordPaint w;
    w.text = text;
    w.outlineColor = outline;
    w.shadowColor = shadow;
    const bool offset = look.shadowX != 0 || look.shadowY != 0;
    auto shade = [&](int depth) {
        w.shadowX = offset ? look.shadowX : depth;
        w.shadowY = offset ? look.shadowY : depth;
    };
    if (active && style.activeWordBoxed) {
        w.fill = row.primary;
        w.boxed = true;
        w.boxColor = boxColor(style);
        w.boxBorder = std::max(look.outlineWidth + 4, 6);
    } else if (active) {
        w.fill = row.primary;
        w.outline = look.outlineWidth;
        shade(look.shadowDepth);
    } else if (highlighting && !spokenRow && emphasised) {
        w.fill = row.keyword;
        w.scale = 1.12;
        w.outline = std::max(look.outlineWidth - 1, 1);
        shade(look.shadowDepth);
    } else if (highlighting && !spokenRow) {
        w.fill = row.inactive;
        w.outline = 1;
        shade(look.shadowDepth / 2);
    } else {
        w.fill = row.primary;
        w.outline = look.outlineWidth;
        shade(look.shadowDepth);
    }
    return w;
}

// The spoken word's pop: up to 112 % in its first 90 ms and back by 180 ms.
double popScale(const CaptionStyle& style, double elapsed) {
    if (!style.activeWordPopEnabled && style.animation != captions::CaptionAnimation::popIn)
        return 1.0;
    if (!std::isfinite(elapsed) || elapsed < 0) return 1.0;
    const double ms = elapsed * 1000.0;
    if (ms < 90) return 1.0 + 0.12 * ms / 90.0;
    if (ms < 180) return 1.12 - 0.12 * (ms - 90) / 90.0;
    return 1.0;
}

// Linear steps of an animated value: `from` until `t0`, `to` from `t1` on.
double ramp(double ms, double t0, double t1, double from, double to) {
    if (ms <= t0) return from;
    if (ms >= t1) return to;
    return from + (to - from) * (ms - t0) / (t1 - t0);
}

// One animated step of the script: from `t0` to `t1` the value moves from
// wherever the earlier steps left it to `to`.
void animate(double& value, double ms, double t0, double t1, double to) {
    value = ramp(ms, t0, t1, value, to);
}

// Opacity of a script transparency `fraction` (0 opaque … 1 clear), written
// in whole steps of 1/255 cut down.
double opacityOf(double fraction) {
    return 1.0 - std::floor(std::clamp(fraction, 0.0, 1.0) * 255.0 + 1e-9) / 255.0;
}

// A copy of `row` as an underlay draws it: every word in the copy's look,
// the boxed spoken word as a plain word (it keeps its pop).
BurnRowPaint underlayCopy(const BurnRowPaint& row,
                          const std::function<void(BurnWordPaint&)>& look) {
    BurnRowPaint copy = row;
    copy.motion = {};
    for (auto& w : copy.words) {
        w.boxed = false;
        w.boxBorder = 0;
        w.blur = 0;
        look(w);
    }
    return copy;
}

// The glitch's three split copies at `ms` into the spoken word: cyan and red
// copies pushed apart sideways and a widened flash copy, each fading on its
// own beat, every word of them in the copy's colour without outline or shadow.
void glitchCopies(const BurnRowPaint& row, double i, double ms,
                  std::vector<BurnRowPaint>& underlays) {
    const double n = 1.0 - i;
    const int p = std::max(ass::roundHalfAway(7 * i + 3), 3);
    const int v = std::max(ass::roundHalfAway(4 * i + 1), 1);
    const double a = std::floor((0.25 * n + 0.35) * 255.0 + 1e-9) / 255.0;
    const double b = std::floor((0.2 * n + 0.55) * 255.0 + 1e-9) / 255.0;
    auto copy = [&](const QColor& colour, double dx, double dy, double transparency,
                    double stretch) {
        BurnRowPaint c = underlayCopy(row, [&](BurnWordPaint& w) {
            w.fill = colour;
            w.outline = 0;
            w.shadowX = w.shadowY = 0;
            w.opacity = opacityOf(transparency);
        });
        c.centerX += dx;
        c.baseline += dy;
        // The flash copy is widened about its own centre.
        c.motion.scaleX = stretch;
        underlays.push_back(c);
    };
    const double f = ramp(ms, 0, 90, 0, 1);
    double cyan = a;
    animate(cyan, ms, 0, 45, 0xAA / 255.0);
    animate(cyan, ms, 45, 90, a);
    double red = a;
    animate(red, ms, 45, 90, 0x90 / 255.0);
    double flash = b;
    animate(flash, ms, 0, 50, 1.0);
    animate(flash, ms, 50, 100, b);
    animate(flash, ms, 100, 150, 1.0);
    const double g = ramp(ms, 40, 130, 0, 1);
    copy(QColor(0x00, 0xE5, 0xFF), p + 2 * f, -v * f, cyan, 1.0);
    copy(QColor(0xFF, 0x2D, 0x55), -p - 2 * f, v * f, red, 1.0);
    copy(QColor(Qt::white), p / 2 * g, v - 2 * v * g, flash, std::floor(12 * i + 108) / 100.0);
}

// The glitch's jolt at `ms` into the spoken word: the row turns and squashes
// over its first 180 ms. The burn turns the row about its anchor: the
// position point of a placed row, else the style's alignment point on the
// row's edge (`anchorDy` below the row's centre). Every glyph of the row,
// the spaces between words included, carries the jolt, so the line's box
// scales with its words and the row scales about the anchor too.
void glitchJolt(double i, double ms, double anchorDy, BurnRowMotion& motion) {
    const double r = std::round((4.5 * i + 1.5) * 10) / 10;
    const double wide = ass::roundHalfAway(10 * i + 102);
    double turn = 0;  // counter-clockwise, as the script turns
    double sx = 100;
    double sy = 100;
    animate(turn, ms, 0, 40, r);
    animate(sx, ms, 0, 40, wide);
    animate(sy, ms, 0, 40, std::max(100 - static_cast<int>(std::floor(8 * i)), 90));
    animate(turn, ms, 40, 80, -r);
    animate(sx, ms, 40, 80, std::max(100 - static_cast<int>(std::floor(12 * i)), 88));
    animate(sy, ms, 40, 80, wide);
    animate(turn, ms, 80, 120, r);
    animate(sx, ms, 80, 120, wide);
    animate(turn, ms, 120, 180, 0);
    animate(sx, ms, 120, 180, 100);
    animate(sy, ms, 120, 180, 100);
    if (turn == 0 && sx == 100 && sy == 100) return;
    // Compose with whatever motion the row already has.
    const double degrees = -turn;
    motion.rotation += degrees;
    motion.scaleX *= sx / 100.0;
    motion.scaleY *= sy / 100.0;
    // The motion turns and scales about the row's centre; shift it so the
    // row turns and scales about its anchor:
    // shift = o + R(b − o) − R·S·b, with o the anchor and b the scaling
    // point (here the anchor as well), both from the centre.
    const double rad = degrees * M_PI / 180.0;
    const double o = anchorDy;
    const double b = anchorDy;
    auto turned = [&](double down) {  // R applied to (0, down)
        return QPointF(-down * std::sin(rad), down * std::cos(rad));
    };
    const QPointF shift = QPointF(0, o) + turned(b - o) - turned(b * sy / 100.0);
    motion.dx += shift.x();
    motion.dy += shift.y();
}

// The text effect on a row as the burn draws it: every word but the boxed
// one takes the effect's edge blur; the glitch jolts the whole row; and with
// a caption box the effect's copies lie beneath the row, every word of them
// in the copy's own look.
void applyTextEffect(const CaptionStyle& style, BurnRowPaint& row,
                     std::vector<BurnRowPaint>& underlays, bool hasBox, double elapsed,
                     double anchorDy) {
    if (row.words.empty()) return;
    const double i = ass::clampedIntensity(style);
    const double n = 1.0 - i;
    const double ms = std::isfinite(elapsed) && elapsed >= 0 ? elapsed * 1000.0 : 1e9;
    int blur = 0;
    switch (style.textEffect) {
        case captions::CaptionTextEffect::glow:
            blur = std::max(ass::roundHalfAway(3 * i + 2), 2);
            break;
        case captions::CaptionTextEffect::neon:
            blur = std::max(ass::roundHalfAway(4 * i + 1), 1);
            break;
        case captions::CaptionTextEffect::glitch:
            glitchJolt(i, ms, anchorDy, row.motion);
            break;
        default:
            break;
    }
    for (auto& w : row.words)
        if (!w.boxed) w.blur = blur;
    if (!hasBox) return;
    const QColor text = hexColor(style.textColorHex);
    switch (style.textEffect) {
        case captions::CaptionTextEffect::glow:
            underlays.push_back(underlayCopy(row, [&](BurnWordPaint& w) {
                w.fill = w.outlineColor = text;
                w.outline = std::max(static_cast<int>(std::floor(6 * i + 7)), 8);
                w.shadowX = w.shadowY = 0;
                w.blur = 3;
                w.opacity = opacityOf(0.2 * n + 0.62);
            }));
            break;
        case captions::CaptionTextEffect::neon: {
            const QColor tube = hexColor(style.outlineColorHex.value_or(style.textColorHex));
            underlays.push_back(underlayCopy(row, [&](BurnWordPaint& w) {
                w.fill = text;
                w.outlineColor = tube;
                w.outline = std::max(static_cast<int>(std::floor(8 * i + 2)), 3);
                w.shadowX = w.shadowY = 0;
                w.blur = std::max(static_cast<int>(std::floor(3 * i + 1)), 1);
                w.opacity = opacityOf(0.55 - 0.35 * i);
            }));
            break;
        }
        case captions::CaptionTextEffect::echo: {
            // Each word keeps its own colour, fainter, offset right and down.
            const int p = std::max(ass::roundHalfAway(6 * i + 5), 5);
            BurnRowPaint copy = underlayCopy(row, [&](BurnWordPaint& w) {
                w.outline = 0;
                w.shadowX = w.shadowY = 0;
                w.opacity = opacityOf(0.25 * n + 0.5);
            });
            copy.centerX += p;
            copy.baseline += p;
            underlays.push_back(copy);
            break;
        }
        case captions::CaptionTextEffect::glitch:
            glitchCopies(row, i, ms, underlays);
            break;
        default:
            break;
    }
}

double rowWidth(const BurnRowPaint& row, const QFontMetricsF& metrics) {
    double width = 0;
    const double space = metrics.horizontalAdvance(u' ');
    for (size_t i = 0; i < row.words.size(); ++i) {
        const auto& w = row.words[i];
        if (i > 0 && w.spaceBefore) width += space;
        width += metrics.horizontalAdvance(w.text) * w.scale;
    }
    return width;
}

// Baseline of the first of `count` rows placed by the script's default style.
double styledBaseline(CaptionPosition position, int margin, int height, double ascent,
                      double descent, int count) {
    const double line = ascent + descent;
    switch (position) {
        case CaptionPosition::bottom:
            return height - margin - descent - line * (count - 1);
        case CaptionPosition::top:
            return margin + ascent;
        case CaptionPosition::center:
            return height / 2.0 - line * count / 2.0 + ascent;
    }
    return height - margin - descent;
}

QPainterPath wordPath(const BurnWordPaint& word, const QFont& font, double x, double baseline) {
    QPainterPath path;
    path.addText(0, 0, font, word.text);
    QTransform t;
    t.translate(x, baseline);
    t.scale(word.scale, word.scale);
    return t.map(path);
}

}  // namespace

QSize burnPlayResolution(double aspect) {
    if (!std::isfinite(aspect) || aspect <= 0) aspect = 9.0 / 16.0;
    // The export renders 1080 pixels on the shorter side, even sizes.
    auto even = [](double v) { return std::max(2, static_cast<int>(std::lround(v / 2.0)) * 2); };
    if (aspect <= 1.0) return {1080, even(1080.0 / aspect)};
    return {even(1080.0 * aspect), 1080};
}

namespace {

struct MeasuredFont {
    QFont font;
    double ascent = 0;
    double descent = 0;
};

MeasuredFont measureBurnFont(QFont font, int size);

}  // namespace

QFont burnFont(const QString& family, bool bold, bool italic, int size, double* ascent,
               double* descent) {
    QFont font = captions::captionMeasureFont(family, size, bold);
    font.setItalic(italic);
    // The preview lays its caption out on every playhead step and animation
    // frame; the font's tables are read once per face actually drawn and size.
    thread_local QHash<QString, MeasuredFont> measured;
    const QFontInfo face(font);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(face.family(), face.styleName())
                            .arg(face.weight())
                            .arg(face.italic())
                            .arg(size);
    auto it = measured.constFind(key);
    if (it == measured.constEnd()) it = measured.insert(key, measureBurnFont(font, size));
    if (ascent) *ascent = it->ascent;
    if (descent) *descent = it->descent;
    return it->font;
}

namespace {

MeasuredFont measureBurnFont(QFont font, int size) {
    MeasuredFont out;
    // The script's renderer sizes a font so that its Windows ascent and
    // descent together measure the script size; the em is smaller than that.
    const QRawFont raw = QRawFont::fromFont(font);
    double winAscent = 0;
    double winDescent = 0;
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    if (os2.size() >= 78) {
        winAscent = qFromBigEndian<qint16>(os2.constData() + 74);
        winDescent = qFromBigEndian<qint16>(os2.constData() + 76);
    }
    const double units = raw.isValid() ? raw.unitsPerEm() : 0;
    double em = size;
    if (units > 0 && winAscent + winDescent > 0) {
        em = size * units / (winAscent + winDescent);
        out.ascent = size * winAscent / (winAscent + winDescent);
        out.descent = size * winDescent / (winAscent + winDescent);
    } else {
        const QFontMetricsF m(font);
        const double total = std::max(m.ascent() + m.descent(), 1.0);
        em = size * size / total;
        out.ascent = size * m.ascent() / total;
        out.descent = size * m.descent() / total;
    }
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    out.font = font;
    return out;
}

}  // namespace

BurnCaptionPaint layoutBurnCaption(const CaptionStyle& style, const BurnCaptionInput& input,
                                   QSize playRes) {
    BurnCaptionPaint out;
    const int W = std::max(playRes.width(), 1);
    const int H = std::max(playRes.height(), 1);
    out.playRes = QSize(W, H);
    const QString fontName = style.layoutFontName();
    const int size = ass::scaledCaptionFontSize(W, ass::baseFontSize(style.size));
    out.font = burnFont(fontName, true, false, size, &out.ascent, &out.descent);
    const QFontMetricsF metrics(out.font);

    const ass::EffectLook look = ass::effectLook(style);
    const ass::ScriptColors colours = ass::scriptColors(style, look);
    const QColor outline = hexColor(colours.outline);
    const QColor shadow = hexColor(colours.shadow);
    const auto count = static_cast<qint64>(input.words.size());
    const bool highlighting = style.highlightsActiveWord();
    const qint64 split = input.firstLineWordCount.value_or(0);
    const bool stacked = style.stackedDuoEnabled && split > 0 && split < count;
    const bool wordRoad = count > 0 && (highlighting || stacked);
    const int margin = ass::captionBox({QStringLiteral("Ag")}, style, fontName, W, H,
                                       look.outlineWidth, std::nullopt)
                           .textMarginV;

    if (!wordRoad) {
        // One styled event: the line's text, wrapped at the margins.
        QString text = input.text;
        if (text.trimmed().isEmpty()) {
            QStringList words;
            for (const auto& w : input.words) words << w.word;
            text = words.join(u' ');
        }
        if (style.forceAllCaps) text = text.toUpper();
        const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) return out;
        const RowColours row{hexColor(colours.primary), hexColor(colours.primary),
                             hexColor(colours.primary)};
        const double room = W - 60.0;
        std::vector<BurnRowPaint> rows(1);
        for (const QString& word : words) {
            BurnWordPaint paint = wordPaint(word, false, false, false, false, style, look, row,
                                            QColor(hexColor(colours.outline)), QColor(Qt::black));
            paint.shadowX = paint.shadowY = look.shadowDepth;
            BurnRowPaint trial = rows.back();
            trial.words.push_back(paint);
            if (!rows.back().words.empty() && rowWidth(trial, metrics) > room) {
                rows.push_back({});
                rows.back().words.push_back(paint);
            } else {
                rows.back() = trial;
            }
        }
        const double first = styledBaseline(style.position, margin, H, out.ascent, out.descent,
                                            static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].centerX = W / 2.0;
            rows[i].baseline = first + i * (out.ascent + out.descent);
        }
        out.rows = std::move(rows);
        return out;
    }

    QStringList shown;
    for (const auto& w : input.words) shown << (style.forceAllCaps ? w.word.toUpper() : w.word);
    std::optional<ass::CaptionBox> box;
    if (style.showsActiveWordPill() || stacked) {
        std::optional<std::vector<qint64>> rowSplit;
        if (stacked) rowSplit = std::vector<qint64>{split, count - split};
        box = ass::captionBox(shown, style, fontName, W, H, look.outlineWidth, rowSplit);
    }
    const int active = input.activeWord;
    const RowColours first{hexColor(colours.primary),
                           hexColor(highlighting ? colours.inactive : colours.primary),
                           hexColor(colours.keyword)};
    const RowColours second{hexColor(colours.bottom),
                            hexColor(highlighting ? colours.bottomInactive : colours.bottom),
                            hexColor(colours.bottom)};
    auto makeRow = [&](qint64 from, qint64 to, const RowColours& colours, bool spokenRow) {
        BurnRowPaint row;
        for (qint64 j = from; j < to; ++j) {
            const QString text = shown.at(j).trimmed();
            if (text.isEmpty()) continue;
            BurnWordPaint w = wordPaint(
                text, highlighting && j == active, input.emphasised.count(static_cast<int>(j)) > 0,
                highlighting, spokenRow, style, look, colours, outline, shadow);
            w.spaceBefore = !row.words.empty() && !gluesToPrevious(input.words[j].word);
            if (highlighting && j == active) w.scale = popScale(style, input.activeElapsed);
            row.words.push_back(w);
        }
        return row;
    };
    const double middle = (out.ascent + out.descent) / 2.0 - out.ascent;
    if (stacked) {
        BurnRowPaint top = makeRow(0, split, first, active >= split);
        BurnRowPaint bottom = makeRow(split, count, second, false);
        top.centerX = bottom.centerX = box->centerX;
        bottom.rowIndex = 1;
        top.baseline = captions::rowCenterY(0, *box) - middle;
        bottom.baseline = captions::rowCenterY(1, *box) - middle;
        applyTextEffect(style, top, out.underlays, true, input.activeElapsed, 0);
        if (!top.words.empty()) out.rows.push_back(top);
        // The bottom row shows once the spoken word reaches it.
        if (!bottom.words.empty() && active >= split) {
            applyTextEffect(style, bottom, out.underlays, true, input.activeElapsed, 0);
            out.rows.push_back(bottom);
        }
    } else {
        BurnRowPaint row = makeRow(0, count, first, false);
        if (row.words.empty()) return out;
        double anchorDy = 0;  // the row's anchor below its centre
        if (box && box->centerX >= 0 && box->centerX <= W) {
            row.centerX = box->centerX;
            row.baseline = box->centerY - middle;
        } else {
            row.centerX = W / 2.0;
            row.baseline = styledBaseline(style.position, margin, H, out.ascent, out.descent, 1);
            // Placed by the style: anchored on its bottom, top or middle.
            const double half = (out.ascent + out.descent) / 2.0;
            if (style.position == CaptionPosition::bottom) anchorDy = half;
            if (style.position == CaptionPosition::top) anchorDy = -half;
        }
        applyTextEffect(style, row, out.underlays, box.has_value(), input.activeElapsed, anchorDy);
        out.rows.push_back(row);
    }
    if (box && style.showsActiveWordPill()) {
        out.backdrop = QRectF(box->x, box->y, box->width, box->height);
        const double r = std::isfinite(style.backdropCornerRoundness)
                             ? std::clamp(style.backdropCornerRoundness, 0.0, 1.0)
                             : 0.0;
        out.backdropRadius = box->height > 0 ? box->height * 0.5 * r : 0.0;
        const double opacity = std::isfinite(style.pillBackdropOpacity)
                                   ? std::clamp(style.pillBackdropOpacity * 0.62, 0.0, 1.0)
                                   : 0.0;
        out.backdropColor = QColor(0, 0, 0, static_cast<int>(std::lround(opacity * 255)));
    }
    return out;
}

namespace {

struct PlacedWord {
    const BurnWordPaint* word;
    QPainterPath glyphs;
    QRectF cell;  // advance box between the line's ascent and descent
};

std::vector<PlacedWord> place(const BurnCaptionPaint& caption,
                              const std::vector<BurnRowPaint>& rows) {
    std::vector<PlacedWord> placed;
    const QFontMetricsF metrics(caption.font);
    const double space = metrics.horizontalAdvance(u' ');
    for (const auto& row : rows) {
        double x = row.centerX - rowWidth(row, metrics) / 2.0;
        for (const auto& word : row.words) {
            if (&word != &row.words.front() && word.spaceBefore) x += space;
            const double advance = metrics.horizontalAdvance(word.text) * word.scale;
            PlacedWord p{&word, wordPath(word, caption.font, x, row.baseline),
                         QRectF(x, row.baseline - caption.ascent * word.scale, advance,
                                (caption.ascent + caption.descent) * word.scale)};
            placed.push_back(p);
            x += advance;
        }
    }
    return placed;
}

QPainterPath outlined(const QPainterPath& glyphs, double width) {
    if (width <= 0) return glyphs;
    QPainterPathStroker stroker;
    stroker.setWidth(width * 2);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(glyphs).united(glyphs);
}

}  // namespace

namespace {

// One pass of the burn's edge blur: a 1-2-1 kernel across and down.
void blurPass(QImage& image) {
    const int w = image.width();
    const int h = image.height();
    std::vector<QRgb> line(static_cast<size_t>(std::max(w, h)));
    auto mix = [](QRgb a, QRgb b, QRgb c) {
        auto ch = [&](int shift) {
            return ((((a >> shift) & 0xff) + 2 * ((b >> shift) & 0xff) + ((c >> shift) & 0xff) +
                     2) >>
                    2)
                   << shift;
        };
        return QRgb(ch(24) | ch(16) | ch(8) | ch(0));
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::copy(row, row + w, line.begin());
        for (int x = 0; x < w; ++x)
            row[x] =
                mix(line[static_cast<size_t>(std::max(x - 1, 0))], line[static_cast<size_t>(x)],
                    line[static_cast<size_t>(std::min(x + 1, w - 1))]);
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            line[static_cast<size_t>(y)] = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                mix(line[static_cast<size_t>(std::max(y - 1, 0))], line[static_cast<size_t>(y)],
                    line[static_cast<size_t>(std::min(y + 1, h - 1))]);
    }
}

void paintShadow(QPainter& painter, const PlacedWord& p) {
    const auto& w = *p.word;
    if (w.boxed || (w.shadowX == 0 && w.shadowY == 0)) return;
    painter.setBrush(w.shadowColor);
    painter.drawPath(outlined(p.glyphs, w.outline).translated(w.shadowX, w.shadowY));
}

void paintEdge(QPainter& painter, const PlacedWord& p) {
    const auto& w = *p.word;
    if (w.boxed) {
        painter.setBrush(w.boxColor);
        painter.drawRect(p.cell.adjusted(-w.boxBorder, -w.boxBorder, w.boxBorder, w.boxBorder));
    } else if (w.outline > 0) {
        painter.setBrush(w.outlineColor);
        painter.drawPath(outlined(p.glyphs, w.outline));
    }
}

void paintFill(QPainter& painter, const PlacedWord& p) {
    painter.setBrush(p.word->fill);
    painter.drawPath(p.glyphs);
}

bool isPlain(const BurnWordPaint& w) {
    return w.blur <= 0 && w.opacity >= 1.0;
}

// A blurred or translucent word: drawn whole on its own layer at the play
// resolution, blurred there, then laid on the frame.
void paintLayered(QPainter& painter, const PlacedWord& p) {
    const auto& w = *p.word;
    const double reach =
        w.outline + std::abs(w.shadowX) + std::abs(w.shadowY) + w.boxBorder + w.blur + 4;
    const QRect area = p.cell.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    if (area.isEmpty()) return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    // With an outline only the outline and its shadow are blurred and the
    // glyphs stay sharp over them; without one the glyphs themselves blur.
    const bool edged = w.outline > 0 || w.boxed;
    auto draw = [&](bool edges, bool fill) {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setPen(Qt::NoPen);
        lp.translate(-area.topLeft());
        if (edges) {
            paintShadow(lp, p);
            paintEdge(lp, p);
        }
        if (fill) paintFill(lp, p);
    };
    draw(true, !edged);
    for (int k = 0; k < std::min(w.blur, 64); ++k) blurPass(layer);
    if (edged) draw(false, true);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * std::clamp(w.opacity, 0.0, 1.0));
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

void paintRowWords(QPainter& painter, const std::vector<PlacedWord>& placed) {
    // Shadows under every outline, outlines under every fill, as the burn draws them.
    for (const auto& p : placed)
        if (isPlain(*p.word)) paintShadow(painter, p);
    for (const auto& p : placed)
        if (isPlain(*p.word)) paintEdge(painter, p);
    for (const auto& p : placed)
        if (isPlain(*p.word)) paintFill(painter, p);
    for (const auto& p : placed)
        if (!isPlain(*p.word)) paintLayered(painter, p);
}

void paintRows(QPainter& painter, const BurnCaptionPaint& caption,
               const std::vector<BurnRowPaint>& rows) {
    const bool still = std::all_of(rows.begin(), rows.end(),
                                   [](const BurnRowPaint& r) { return r.motion.isIdentity(); });
    if (still) {
        paintRowWords(painter, place(caption, rows));
        return;
    }
    for (const auto& row : rows) {
        const BurnRowMotion& m = row.motion;
        if (m.opacity <= 0) continue;
        const std::vector<BurnRowPaint> one{row};
        painter.save();
        const double cy = row.baseline - caption.ascent + (caption.ascent + caption.descent) / 2.0;
        painter.translate(row.centerX + m.dx, cy + m.dy);
        painter.rotate(m.rotation);
        painter.scale(m.scaleX, m.scaleY);
        painter.translate(-row.centerX, -cy);
        painter.setOpacity(painter.opacity() * std::clamp(m.opacity, 0.0, 1.0));
        paintRowWords(painter, place(caption, one));
        painter.restore();
    }
}

}  // namespace

void paintBurnCaption(QPainter& painter, const BurnCaptionPaint& caption, const QRectF& target) {
    if (caption.isEmpty() || caption.playRes.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / caption.playRes.width(),
                  target.height() / caption.playRes.height());
    painter.setPen(Qt::NoPen);
    if (caption.backdrop) {
        painter.setBrush(caption.backdropColor);
        painter.drawRoundedRect(*caption.backdrop, caption.backdropRadius, caption.backdropRadius);
    }
    paintRows(painter, caption, caption.underlays);
    paintRows(painter, caption, caption.rows);
    painter.restore();
}

QRectF burnCaptionBounds(const BurnCaptionPaint& caption, const QRectF& target) {
    if (caption.isEmpty() || caption.playRes.isEmpty()) return {};
    QRectF bounds;
    for (const auto& p : place(caption, caption.rows)) bounds |= p.cell;
    const double sx = target.width() / caption.playRes.width();
    const double sy = target.height() / caption.playRes.height();
    return QRectF(target.left() + bounds.left() * sx, target.top() + bounds.top() * sy,
                  bounds.width() * sx, bounds.height() * sy);
}

}  // namespace vantorel::editor
