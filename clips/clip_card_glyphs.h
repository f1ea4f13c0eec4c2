#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// Small line glyphs the clip cards draw on their buttons and badges.
namespace vantorel::clips::glyphs {

enum class Glyph {
    play,
    pause,
    edit,
    exportShare,
    star,
    starFilled,
    trash,
    sparkles,
    checkmark,
    film,
    speaker,
    speakerMuted
};

// Draws `glyph` centred in `box` with strokes and fills of `color`.
void draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color);

}  // namespace vantorel::clips::glyphs
