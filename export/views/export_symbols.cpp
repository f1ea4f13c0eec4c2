/*
 * Draws a few line symbols, chosen by name, straight into a pixmap and wraps the result in an
 * icon.
 */
#include "export/views/export_symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vantorel::exporting::views {

QIcon exportSymbol(const QString& name, const QColor& color, int size) {
    const qreal scale = 2.0;  // drawn at twice the size for sharp scaling
    QPixmap pixmap(QSize(size, size) * scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below are laid out on a 16 by 16 grid. For size 32 the pixmap is 64 wide and the
    // factor is 4, so the grid fills it exactly.
    p.scale(scale * size / 16.0, scale * size / 16.0);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("arrow.up.circle")) {
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 11.5), QPointF(8, 4.8));
        p.drawPolyline(QPolygonF({QPointF(5.2, 7.4), QPointF(8, 4.6), QPointF(10.8, 7.4)}));
    } else if (name == QLatin1String("chevron.down")) {
        p.drawPolyline(QPolygonF({QPointF(3.5, 6), QPointF(8, 10.5), QPointF(12.5, 6)}));
    } else if (name == QLatin1String("chevron.up")) {
        p.drawPolyline(QPolygonF({QPointF(3.5, 10), QPointF(8, 5.5), QPointF(12.5, 10)}));
    } else if (name == QLatin1String("slider.horizontal.3")) {
        for (int i = 0; i < 3; ++i) {
            const qreal y = 3.5 + i * 4.5;
            p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
            // The middle knob sits to the right, the outer two to the left.
            const qreal x = i == 1 ? 10.5 : 5.0;
            p.setBrush(color);
            p.drawEllipse(QPointF(x, y), 1.8, 1.8);
            p.setBrush(Qt::NoBrush);
        }
    } else {
        return {};
    }
    p.end();
    // A ratio of 2 makes the doubled pixmap count as size logical pixels again.
    pixmap.setDevicePixelRatio(scale);
    return QIcon(pixmap);
}

}  // namespace vantorel::exporting::views
