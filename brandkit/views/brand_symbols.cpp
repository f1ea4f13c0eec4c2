/*
 * Turns a symbol name into an icon by taking an SVG fragment from a fixed table, putting the
 * wanted colour into it, wrapping it in a 24 by 24 drawing and rendering that to a pixmap. Nothing
 * is cached except the table, so each call parses and draws again.
 */
#include "brandkit/views/brand_symbols.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace vantorel::brandkit::views {

namespace {
// Built on the first call and then kept. Inside a fragment the attribute value "C" marks where the
// caller's colour goes; parts with a fixed white fill keep it whatever colour is asked for.
const QHash<QString, QString>& bodies() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("paintbrush"),
         QStringLiteral(
             R"(<path d="M20 3.5c-3.8 2.2-7.4 5.5-9.6 8.6l1.5 1.5c3.1-2.2 6.4-5.8 8.6-9.6z" stroke="C"/><path d="M9.6 13.2c-2 0-3.4 1.4-3.4 3.2 0 1.3-.9 2.3-2.2 2.6 1 .9 2.4 1.3 3.8 1.3 2.6 0 4.3-1.8 4.3-4z" stroke="C"/>)")},
        {QStringLiteral("trash"),
         QStringLiteral(
             R"(<path d="M4.5 6.5h15M9.5 6.5V4.5h5v2M6.5 6.5l.9 12.2a1.8 1.8 0 0 0 1.8 1.8h5.6a1.8 1.8 0 0 0 1.8-1.8l.9-12.2M10.2 10.5v6M13.8 10.5v6" stroke="C"/>)")},
        {QStringLiteral("photo.fill"),
         QStringLiteral(
             R"(<rect x="3" y="5" width="18" height="14" rx="2.5" fill="C" stroke="none"/><path d="M5.5 17l4.5-5.5 3.2 3.6 2.3-2.4 3 4.3z" fill="#ffffff" fill-opacity="0.85" stroke="none"/><circle cx="16.5" cy="9" r="1.6" fill="#ffffff" fill-opacity="0.85" stroke="none"/>)")},
        {QStringLiteral("photo.badge.plus"),
         QStringLiteral(
             R"(<path d="M15 5.5H5.5a2.5 2.5 0 0 0-2.5 2.5v10a2.5 2.5 0 0 0 2.5 2.5h12a2.5 2.5 0 0 0 2.5-2.5V12" stroke="C"/><path d="M5.5 18l4.5-5.5 3.2 3.6 2.3-2.4 2.5 3.6" stroke="C"/><path d="M19.5 2.5v6M16.5 5.5h6" stroke="C"/>)")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"),
         QStringLiteral(R"(<path d="M5 5l14 14M5 11V5h6M19 13v6h-6" stroke="C"/>)")},
        {QStringLiteral("circle.lefthalf.filled"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="8" stroke="C"/><path d="M12 4a8 8 0 0 0 0 16z" fill="C" stroke="none"/>)")},
        {QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"),
         QStringLiteral(
             R"(<path d="M12 3v18M3 12h18M9 6l3-3 3 3M9 18l3 3 3-3M6 9l-3 3 3 3M18 9l3 3-3 3" stroke="C"/>)")},
    };
    return table;
}
}  // namespace

QIcon brandSymbol(const QString& name, const QColor& color, int size) {
    const auto it = bodies().constFind(name);
    if (it == bodies().constEnd()) return {};
    QString body = it.value();
    // The quotes belong to the search text, so a letter C elsewhere in the fragment, such as a
    // path command, is left alone. HexRgb writes no alpha.
    body.replace(QStringLiteral("\"C\""),
                 QLatin1Char('"') + color.name(QColor::HexRgb) + QLatin1Char('"'));
    const QString svg = QStringLiteral(
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" "
                            "fill=\"none\" stroke-width=\"1.8\" stroke-linecap=\"round\" "
                            "stroke-linejoin=\"round\">%1</svg>")
                            .arg(body);
    constexpr qreal kScale = 2.0;  // sharp on high-density screens
    // For size 16 this gives 32 by 32 device pixels. With the ratio set before painting starts,
    // the painter still works in 16 by 16 units, so the render rectangle below fills the pixmap.
    QPixmap pixmap(QSize(size, size) * kScale);
    pixmap.setDevicePixelRatio(kScale);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return QIcon(pixmap);
}

}  // namespace vantorel::brandkit::views
