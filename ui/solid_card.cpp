/*
 * Paints a rounded card with a thin border behind whatever children it holds.
 */
#include "ui/solid_card.h"

#include "ui/design_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel::ui {

SolidCard::SolidCard(int cornerRadius, QWidget* parent) : QFrame(parent), radius_(cornerRadius) {
    // The corners outside the rounded path stay unpainted, so the parent shows through there.
    setAttribute(Qt::WA_TranslucentBackground);
}

void SolidCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);  // stroke inside the edge
    QPainterPath path;
    path.addRoundedRect(r, radius_, radius_);
    p.fillPath(path, DS::controlBackground());
    // Stroked after the fill, which would otherwise cover the inner half of the line.
    p.setPen(QPen(DS::separator(), 1.0));
    p.drawPath(path);
}

}  // namespace vantorel::ui
