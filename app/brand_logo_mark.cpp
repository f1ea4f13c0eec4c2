#include "app/brand_logo_mark.h"

#include "app/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vantorel::app {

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

double BrandLogoMark::radius() const {
    return cornerRadius_.value_or(size_ * 0.22);
}
double BrandLogoMark::borderWidth() const {
    return std::max(size_ * 0.006, 1.0);
}
int BrandLogoMark::frameSize() const {
    return static_cast<int>(std::lround(size_ * 1.18));
}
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
    // Soft shadow: a few offset translucent layers stand in for a blur.
    for (int i = 6; i >= 1; --i) {
        QPainterPath shadow;
        const double grow = size_ * 0.1 * i / 6.0;
        shadow.addRoundedRect(logoRect.adjusted(-grow / 2, -grow / 2 + size_ * 0.05, grow / 2,
                                                grow / 2 + size_ * 0.05),
                              r + grow / 2, r + grow / 2);
        p.fillPath(shadow, QColor(0, 0, 0, static_cast<int>(0.5 * 255 / 10)));
    }
    QPainterPath clip;
    clip.addRoundedRect(logoRect, r, r);
    p.save();
    p.setClipPath(clip);
    p.drawPixmap(logoRect.toRect(), Icons::logo(size_, devicePixelRatioF()));
    p.restore();
    const double bw = borderWidth();
    QPainterPath border;
    border.addRoundedRect(logoRect.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), r, r);
    p.setPen(QPen(QColor(255, 255, 255, 26), bw));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
}

}  // namespace vantorel::app
