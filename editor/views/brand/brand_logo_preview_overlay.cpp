#include "editor/views/brand/brand_logo_preview_overlay.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace {

QImage readImage(bool enabled, const std::optional<QString>& path) {
    if (!enabled || !path || path->isEmpty()) return {};
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // An image without width or height has no place on the frame.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    return image;
}

double opacityOf(double value) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0;
}

}  // namespace

BrandLogoPreviewOverlay::BrandLogoPreviewOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("brandLogoPreviewOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void BrandLogoPreviewOverlay::setBrandKit(const brandkit::BrandKit& kit) {
    kit_ = kit;
    logo_ = readImage(kit.isEnabled, kit.logoPath);
    cta_ = readImage(kit.ctaEnabled, kit.ctaPath);
    update();
}

std::optional<QRectF> BrandLogoPreviewOverlay::placedRect(QSizeF frame, QSizeF imageSize,
                                                          double sizeFraction, double x, double y) {
    const double w = imageSize.width();
    const double h = imageSize.height();
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(sizeFraction)) return std::nullopt;
    const double fw = sizeFraction * frame.width();
    const double fh = fw / (w / (h > 1.0 ? h : 1.0));
    if (!std::isfinite(fh) || fw <= 0.0) return std::nullopt;
    const double cx = (std::isfinite(x) ? x : 0.5) * frame.width();
    const double cy = (std::isfinite(y) ? y : 0.5) * frame.height();
    return QRectF(cx - fw / 2.0, cy - fh / 2.0, fw, fh);
}

std::optional<QRectF> BrandLogoPreviewOverlay::logoRect(const brandkit::BrandKit& kit, QSizeF frame,
                                                        QSizeF imageSize, double outputShortEdge) {
    auto rect =
        placedRect(frame, imageSize, kit.logoSizeFraction, kit.logoOffsetX, kit.logoOffsetY);
    if (!rect || kit.useCustomPosition) return rect;
    const double margin =
        10.0 * std::min(frame.width(), frame.height()) / std::max(outputShortEdge, 1.0);
    const bool left = kit.watermarkPosition == brandkit::WatermarkPosition::topLeft ||
                      kit.watermarkPosition == brandkit::WatermarkPosition::bottomLeft;
    const bool top = kit.watermarkPosition == brandkit::WatermarkPosition::topLeft ||
                     kit.watermarkPosition == brandkit::WatermarkPosition::topRight;
    rect->moveLeft(left ? margin : frame.width() - rect->width() - margin);
    rect->moveTop(top ? margin : frame.height() - rect->height() - margin);
    return rect;
}

std::optional<QRectF> BrandLogoPreviewOverlay::callToActionRect(const brandkit::BrandKit& kit,
                                                                QSizeF frame, QSizeF imageSize) {
    return placedRect(frame, imageSize, kit.ctaSizeFraction, kit.ctaOffsetX, kit.ctaOffsetY);
}

void BrandLogoPreviewOverlay::paintEvent(QPaintEvent*) {
    if (logo_.isNull() && cta_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF frame = size();
    if (!logo_.isNull()) {
        if (const auto r = logoRect(kit_, frame, logo_.size())) {
            p.setOpacity(opacityOf(kit_.watermarkOpacity));
            p.drawImage(*r, logo_);
        }
    }
    if (!cta_.isNull()) {
        if (const auto r = callToActionRect(kit_, frame, cta_.size())) {
            p.setOpacity(opacityOf(kit_.ctaOpacity));
            p.drawImage(*r, cta_);
        }
    }
}

}  // namespace vantorel::editor
