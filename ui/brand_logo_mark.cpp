/*
 * Paints the logo in layers from back to front: glow, soft shadow, the picture clipped to rounded
 * corners, then a thin border. Every measure is a fraction of size_, and the widget is fixed at
 * the glow's width, so the logo sits centred with room around it even when the glow is off.
 */
#include "ui/brand_logo_mark.h"

#include "ui/icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vantorel::ui {

BrandLogoMark::BrandLogoMark(int size, std::optional<double> cornerRadius, bool showGlow,
                             double glowIntensity, QWidget* parent)
    : QWidget(parent),
      size_(size),
      cornerRadius_(cornerRadius),
      showGlow_(showGlow),
      glowIntensity_(glowIntensity) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Widgets clip to their rectangle, so the widget spans the glow.
    setFixedSize(glowSize(), glowSize());
    setAccessibleName(QStringLiteral("Vantorel.ai"));
}

// Without an explicit radius the corners scale with the logo: size 100 gives 22.
double BrandLogoMark::radius() const {
    return cornerRadius_.value_or(size_ * 0.22);
}
// Never thinner than one unit: size 100 would give 0.6 and gets 1, size 200 gets 1.2.
double BrandLogoMark::borderWidth() const {
    return std::max(size_ * 0.006, 1.0);
}
int BrandLogoMark::frameSize() const {
    return static_cast<int>(std::lround(size_ * 1.18));
}
// Sets both the fixed size and the size hint; a logo of 100 makes a widget of 128.
int BrandLogoMark::glowSize() const {
    return static_cast<int>(std::lround(size_ * 1.28));
}
QSize BrandLogoMark::sizeHint() const {
    return {glowSize(), glowSize()};
}

void BrandLogoMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = QRectF(rect()).center();
    const double r = radius();

    if (showGlow_) {
        // The glow is wider than the frame; what falls outside is faint by then.
        QRadialGradient g(c, size_ * 0.72);
        g.setFocalPoint(c);
        // Stops are fractions of the gradient radius, so blue holds steady out to 0.15 of the
        // logo's size. The widget ends at 0.64 of the size, stop 0.89, where violet has already
        // lost most of its alpha.
        const double inner = 0.15 / 0.72;
        QColor blue = QColor::fromRgbF(0.35f, 0.55f, 1.0f);
        QColor violet = QColor::fromRgbF(0.55f, 0.2f, 1.0f);
        blue.setAlphaF(std::clamp(glowIntensity_ * 0.22, 0.0, 1.0));
        violet.setAlphaF(std::clamp(glowIntensity_ * 0.10, 0.0, 1.0));
        g.setColorAt(0.0, blue);
        g.setColorAt(inner, blue);
        g.setColorAt(0.6, violet);
        g.setColorAt(1.0, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        const double gs = glowSize();
        p.drawRoundedRect(QRectF(c.x() - gs / 2, c.y() - gs / 2, gs, gs), gs / 2, gs / 2);
    }

    const QRectF logoRect(c.x() - size_ / 2.0, c.y() - size_ / 2.0, size_, size_);
    // Soft shadow: the shape drawn small and scaled up smoothly reads as a blur.
    {
        // The area adds two blur widths on each side and drops by a twentieth of the size. For
        // size 120 it is 168 wide, the small image is 14 pixels, and the shape covers pixels 2 to
        // 12 of it.
        const double blur = size_ * 0.1;
        const QRectF area =
            logoRect.adjusted(-2 * blur, -2 * blur, 2 * blur, 2 * blur).translated(0, size_ * 0.05);
        const int scale = 12;
        // Tiny logos would round down to an empty image, hence the minimum of one pixel.
        QImage small(std::max(1, static_cast<int>(area.width() / scale)),
                     std::max(1, static_cast<int>(area.height() / scale)),
                     QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        QPainter sp(&small);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.scale(1.0 / scale, 1.0 / scale);
        sp.setPen(Qt::NoPen);
        sp.setBrush(QColor(0, 0, 0, 90));
        sp.drawRoundedRect(QRectF(2 * blur, 2 * blur, size_, size_), r, r);
        // Painting on the image has to end before it is read for scaling.
        sp.end();
        p.drawImage(area, small.scaled(area.size().toSize(), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation));
    }
    QPainterPath clip;
    clip.addRoundedRect(logoRect, r, r);
    // Save and restore confine the clip to the picture, leaving the border unclipped.
    p.save();
    p.setClipPath(clip);
    p.drawPixmap(logoRect.toRect(), Icons::logo(size_, devicePixelRatioF()));
    p.restore();
    // A pen straddles its path, so moving the path in by half the width keeps the whole stroke
    // inside the logo's edge.
    const double bw = borderWidth();
    QPainterPath border;
    border.addRoundedRect(logoRect.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), r, r);
    p.setPen(QPen(QColor(255, 255, 255, 26), bw));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
}

}  // namespace vantorel::ui
