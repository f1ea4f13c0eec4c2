#include "render/hook_card_renderer.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vantorel::render {

namespace {

QColor colorOr(const QString& hex, const QColor& fallback) {
    const QColor color = QColor::fromString(hex.trimmed());
    return color.isValid() ? color : fallback;
}

}  // namespace

QImage drawHookCard(int width, int height, const QString& text,
                    const brandkit::BrandHeadlineStyle& style) {
    const int w = std::max(width, 2);
    const int h = std::max(height, 2);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 0, 115));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const double scale =
        std::isfinite(style.sizeScale) ? std::clamp(style.sizeScale, 0.5, 2.0) : 1.0;
    QFont font;
    font.setFamilies(
        {QStringLiteral("Inter"), QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(std::max(8, static_cast<int>(w * 0.062 * scale)));
    font.setWeight(style.isBold ? QFont::Bold : QFont::Normal);
    painter.setFont(font);

    const double boxFraction =
        std::isfinite(style.textBoxWidth) ? std::clamp(style.textBoxWidth, 0.3, 1.0) : 0.88;
    const double panelW = w * boxFraction;
    const double padding = font.pixelSize() * 0.8;
    const QRectF textArea(0, 0, panelW - 2 * padding, h);
    const QRectF bounds = painter.fontMetrics().boundingRect(
        textArea.toRect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    const double panelH = std::min(bounds.height() + 2 * padding, h * 0.9);
    const QRectF panel((w - panelW) / 2.0, (h - panelH) / 2.0, panelW, panelH);
    const double radiusFraction =
        std::isfinite(style.cornerRadius) ? std::clamp(style.cornerRadius, 0.0, 0.5) : 0.35;
    const double radius = std::min(panel.width(), panel.height()) * radiusFraction;

    QPainterPath path;
    path.addRoundedRect(panel, radius, radius);
    painter.fillPath(path, colorOr(style.backgroundColorHex, QColor(0x52, 0x52, 0x52)));
    painter.setPen(colorOr(style.textColorHex, Qt::white));
    painter.drawText(panel.adjusted(padding, padding, -padding, -padding),
                     Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.end();
    return image.convertToFormat(QImage::Format_RGBA8888);
}

std::optional<QString> renderHookCardPNG(int width, int height, const QString& text,
                                         const brandkit::BrandHeadlineStyle& style,
                                         const QString& folder) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const QString path =
        QDir(folder).filePath(QStringLiteral("vantorel_hookcard_%1.png")
                                  .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (!drawHookCard(width, height, text, style).save(path, "PNG")) return std::nullopt;
    return path;
}

void removeHookCardFile(const std::optional<QString>& path) {
    if (path) QFile::remove(*path);
}

}  // namespace vantorel::render
