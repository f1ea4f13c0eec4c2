#include "brandkit/views/brand_symbols.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace vantorel::brandkit::views {

namespace {
const QHash<QString, QString>& bodies() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("paintbrush"),
         QStringLiteral(
             R"(<path d="M20 3.5c-3.8 2.2-7.4 5.5-9.6 8.6l1.5 1.5c3.1-2.2 6.4-5.8 8.6-9.6z" stroke="C"/><path d="M9.6 13.2c-2 0-3.4 1.4-3.4 3.2 0 1.3-.9 2.3-2.2 2.6 1 .9 2.4 1.3 3.8 1.3 2.6 0 4.3-1.8 4.3-4z" stroke="C"/>)")},
        {QStringLiteral("trash"),
         QStringLiteral(
             R"(<path d="M4.5 6.5h15M9.5 6.5V4.5h5v2M6.5 6.5l.9 12.2a1.8 1.8 0 0 0 1.8 1.8h5.6a1.8 1.8 0 0 0 1.8-1.8l.9-12.2M10.2 10.5v6M13.8 10.5v6" stroke="C"/>)")},
    };
    return table;
}
}  // namespace

QIcon brandSymbol(const QString& name, const QColor& color, int size) {
    const auto it = bodies().constFind(name);
    if (it == bodies().constEnd()) return {};
    QString body = it.value();
    body.replace(QStringLiteral("\"C\""),
                 QLatin1Char('"') + color.name(QColor::HexRgb) + QLatin1Char('"'));
    const QString svg = QStringLiteral(
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" "
                            "fill=\"none\" stroke-width=\"1.8\" stroke-linecap=\"round\" "
                            "stroke-linejoin=\"round\">%1</svg>")
                            .arg(body);
    constexpr qreal kScale = 2.0;  // sharp on high-density screens
    QPixmap pixmap(QSize(size, size) * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return QIcon(pixmap);
}

}  // namespace vantorel::brandkit::views
