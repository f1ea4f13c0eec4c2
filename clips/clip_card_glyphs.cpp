/*
 * Draws small icons as vector strokes and fills from one entry point, so the same shapes serve at
 * different sizes. draw() squares the box, derives a pen width from it, and places points through
 * a lambda that turns fractions of that square into painter coordinates. One switch then builds
 * the shape, using the two path helpers for the star and the sparkles. Painter changes last only
 * between the save at the top and the restore after the switch, so a case must break rather than
 * return.
 */
#include "clips/clip_card_glyphs.h"

#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace vantorel::clips::glyphs {

namespace {

// Steps 36 degrees at a time from straight up, clockwise because y grows downward, alternating
// outer and inner radius; ten points give five tips. Even steps must stay the outer ones, or the
// star stands on a tip.
QPainterPath starPath(const QPointF& c, qreal outer, qreal inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// Uses the centre as control point of all four curves, which pulls the sides inward: halfway along
// a side the edge is only r/4 from the centre on each axis.
QPainterPath sparkle(const QPointF& c, qreal r) {
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c, QPointF(c.x() + r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() + r));
    path.quadTo(c, QPointF(c.x() - r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() - r));
    return path;
}

}  // namespace

void draw(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QRectF b(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The stroke grows with the glyph above 15.4 units and stays at 1.4 below that, so small
    // glyphs keep a visible line: a 40 by 22 box gives s = 22 and w = 2.
    const qreal w = std::max<qreal>(1.4, s / 11);
    QPen pen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto at = [&](qreal x, qreal y) { return QPointF(b.left() + x * s, b.top() + y * s); };

    switch (glyph) {
        case Glyph::play: {
            QPainterPath path;
            // The triangle's bounds are centred at x 0.57, but its centroid is at 0.48, close to
            // the middle of the square.
            path.moveTo(at(0.3, 0.18));
            path.lineTo(at(0.84, 0.5));
            path.lineTo(at(0.3, 0.82));
            path.closeSubpath();
            p.setBrush(color);
            p.drawPath(path);
            break;
        }
        case Glyph::pause:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(QRectF(at(0.24, 0.18), at(0.42, 0.82)), w / 2, w / 2);
            p.drawRoundedRect(QRectF(at(0.58, 0.18), at(0.76, 0.82)), w / 2, w / 2);
            break;
        case Glyph::edit: {
            QPainterPath path;
            path.moveTo(at(0.2, 0.8));
            path.lineTo(at(0.24, 0.62));
            path.lineTo(at(0.66, 0.2));
            path.lineTo(at(0.8, 0.34));
            path.lineTo(at(0.38, 0.76));
            path.closeSubpath();
            p.drawPath(path);
            p.drawLine(at(0.58, 0.28), at(0.72, 0.42));
            break;
        }
        case Glyph::exportShare: {
            QPainterPath tray;
            tray.moveTo(at(0.36, 0.42));
            tray.lineTo(at(0.22, 0.42));
            tray.lineTo(at(0.22, 0.84));
            tray.lineTo(at(0.78, 0.84));
            tray.lineTo(at(0.78, 0.42));
            tray.lineTo(at(0.64, 0.42));
            p.drawPath(tray);
            p.drawLine(at(0.5, 0.14), at(0.5, 0.6));
            p.drawLine(at(0.36, 0.28), at(0.5, 0.14));
            p.drawLine(at(0.64, 0.28), at(0.5, 0.14));
            break;
        }
        case Glyph::star:
        case Glyph::starFilled:
            if (glyph == Glyph::starFilled) p.setBrush(color);
            // Centred at 0.54 since the star reaches 0.4 up but only about 0.32 down, so it spans
            // 0.14 to 0.86 of the height.
            p.drawPath(starPath(at(0.5, 0.54), s * 0.4, s * 0.17));
            break;
        case Glyph::trash:
            p.drawLine(at(0.18, 0.28), at(0.82, 0.28));
            p.drawLine(at(0.4, 0.28), at(0.42, 0.16));
            p.drawLine(at(0.42, 0.16), at(0.58, 0.16));
            p.drawLine(at(0.58, 0.16), at(0.6, 0.28));
            {
                // Needs its own braces, as a later case label may not jump past the initialisation
                // of a local.
                QPainterPath can;
                can.moveTo(at(0.26, 0.28));
                can.lineTo(at(0.3, 0.84));
                can.lineTo(at(0.7, 0.84));
                can.lineTo(at(0.74, 0.28));
                p.drawPath(can);
            }
            p.drawLine(at(0.44, 0.42), at(0.45, 0.7));
            p.drawLine(at(0.56, 0.42), at(0.55, 0.7));
            break;
        case Glyph::sparkles:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(sparkle(at(0.42, 0.56), s * 0.32));
            p.drawPath(sparkle(at(0.76, 0.24), s * 0.16));
            break;
        case Glyph::checkmark:
            p.drawLine(at(0.22, 0.52), at(0.42, 0.72));
            p.drawLine(at(0.42, 0.72), at(0.8, 0.3));
            break;
        case Glyph::film:
            p.drawRoundedRect(QRectF(at(0.18, 0.22), at(0.82, 0.78)), w * 1.5, w * 1.5);
            p.drawLine(at(0.34, 0.22), at(0.34, 0.78));
            p.drawLine(at(0.66, 0.22), at(0.66, 0.78));
            p.drawLine(at(0.18, 0.5), at(0.34, 0.5));
            p.drawLine(at(0.66, 0.5), at(0.82, 0.5));
            break;
        case Glyph::speaker:
        case Glyph::speakerMuted: {
            QPainterPath body;
            body.moveTo(at(0.14, 0.38));
            body.lineTo(at(0.3, 0.38));
            body.lineTo(at(0.5, 0.2));
            body.lineTo(at(0.5, 0.8));
            body.lineTo(at(0.3, 0.62));
            body.lineTo(at(0.14, 0.62));
            body.closeSubpath();
            p.setBrush(color);
            p.drawPath(body);
            p.setBrush(Qt::NoBrush);
            if (glyph == Glyph::speakerMuted) {
                p.drawLine(at(0.62, 0.38), at(0.84, 0.62));
                p.drawLine(at(0.84, 0.38), at(0.62, 0.62));
            } else {
                // Arc angles are in sixteenths of a degree from three o'clock, so both waves run
                // from 50 degrees below to 50 above.
                p.drawArc(QRectF(at(0.42, 0.34), at(0.72, 0.66)), -50 * 16, 100 * 16);
                p.drawArc(QRectF(at(0.4, 0.2), at(0.88, 0.8)), -50 * 16, 100 * 16);
            }
            break;
        }
    }
    p.restore();
}

}  // namespace vantorel::clips::glyphs
