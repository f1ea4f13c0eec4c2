#include "editor/views/brand/clip_border_preview_overlay.h"

#include "ui/color_helpers.h"

#include <QConicalGradient>
#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace {

// Seconds between 1970 and 2001, the clock the ring's turn is counted on.
constexpr double kReferenceDateOffset = 978307200.0;
constexpr int kSoftSteps = 6;

double clockNow() {
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - kReferenceDateOffset;
}

// A rectangle border `lineWidth` wide whose outer edge lies on `bounds`.
void strokeInside(QPainter& p, const QRectF& bounds, double lineWidth, const QBrush& brush) {
    const double half = lineWidth / 2.0;
    const QRectF r = bounds.adjusted(half, half, -half, -half);
    if (r.width() < 0 || r.height() < 0) return;
    QPen pen(brush, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// A blurred band: the same stroke widened in steps, each adding a share of
// the opacity, so the edge fades over about the blur radius.
void softStroke(QPainter& p, const QRectF& bounds, double lineWidth, double blur,
                const QBrush& brush, double opacity) {
    if (blur <= 0.0) {
        p.setOpacity(opacity);
        strokeInside(p, bounds, lineWidth, brush);
        return;
    }
    for (int k = kSoftSteps; k >= 0; --k) {
        const double width = lineWidth + 2.0 * blur * k / kSoftSteps;
        p.setOpacity(opacity / (kSoftSteps + 1) * 1.6);
        strokeInside(p, bounds, width, brush);
    }
}

}  // namespace

ClipBorderPreviewOverlay::ClipBorderPreviewOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clipBorderPreviewOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    tick_.setInterval(1000 / 30);
    connect(&tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ClipBorderPreviewOverlay::setStyle(const captions::ClipBorderStyle& style) {
    style_ = style;
    const bool turning = style_.isEnabled && style_.mode == captions::ClipBorderMode::revolving;
    if (turning && !tick_.isActive()) tick_.start();
    if (!turning) tick_.stop();
    update();
}

std::vector<ClipBorderPreviewOverlay::Ring> ClipBorderPreviewOverlay::rings(
    const captions::ClipBorderStyle& style, double height) {
    if (!style.isEnabled) return {};
    const double width = std::isfinite(style.width) ? style.width : 24.0;
    const double w = std::max(width * height / 1080.0, 1.0);
    const double g = style.glowEnabled ? std::max(1.6 * w, 4.0) : 0.0;
    std::vector<Ring> out;
    const bool revolving = style.mode == captions::ClipBorderMode::revolving;
    if (style.glowEnabled) {
        out.push_back({w + g, 0.55 * g, revolving ? 0.55 : 0.45});
        if (revolving)
            out.push_back({w + 0.45 * g, 0.22 * g, 0.4});
        else
            out.push_back({w + 0.5 * g, 0.25 * g, 0.25});
    }
    out.push_back({w, 0.0, 1.0});
    return out;
}

double ClipBorderPreviewOverlay::revolvingAngle(const captions::ClipBorderStyle& style,
                                                double seconds) {
    const double cycle =
        std::isfinite(style.revolvingCycleSeconds) ? style.revolvingCycleSeconds : 3.0;
    const double period = std::max(cycle, 0.5);
    const double turns = seconds / period;
    return (turns - std::floor(turns)) * 360.0;
}

std::vector<QColor> ClipBorderPreviewOverlay::revolvingColors(
    const captions::ClipBorderStyle& style) {
    std::vector<QColor> colours;
    if (style.revolvingPalette == captions::RevolvingBorderPalette::rainbow) {
        for (int k = 0; k < 12; ++k) colours.push_back(QColor::fromHsvF(k / 12.0f, 1.0f, 1.0f));
        return colours;
    }
    const QColor c = ui::colorFromHex(style.colorHex);
    QColor soft = c;
    soft.setAlphaF(0.85f);
    return {c, soft, QColor(Qt::white), soft, c};
}

void ClipBorderPreviewOverlay::paintRings(QPainter& p, const QRectF& bounds, double seconds) const {
    const auto list = rings(style_, bounds.height());
    if (list.empty()) return;
    p.setRenderHint(QPainter::Antialiasing);
    const bool revolving = style_.mode == captions::ClipBorderMode::revolving;
    QBrush paint;
    if (revolving) {
        // Qt turns its conical gradient counter-clockwise; the ring turns
        // clockwise, so the angle and the colour order are mirrored.
        QConicalGradient gradient(bounds.center(), -revolvingAngle(style_, seconds));
        const auto colours = revolvingColors(style_);
        const int n = static_cast<int>(colours.size());
        for (int k = 0; k < n; ++k) gradient.setColorAt(1.0 - double(k) / n, colours[size_t(k)]);
        gradient.setColorAt(0.0, colours.front());
        paint = QBrush(gradient);
    } else {
        paint = QBrush(ui::colorFromHex(style_.colorHex));
    }
    for (const Ring& ring : list)
        softStroke(p, bounds, ring.lineWidth, ring.blur, paint, ring.opacity);
    p.setOpacity(1.0);
}

QImage ClipBorderPreviewOverlay::renderAt(double seconds) const {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintRings(p, QRectF(QPointF(0, 0), QSizeF(size())), seconds);
    return image;
}

void ClipBorderPreviewOverlay::paintEvent(QPaintEvent*) {
    if (!style_.isEnabled) return;
    QPainter p(this);
    paintRings(p, QRectF(rect()), clockNow());
}

}  // namespace vantorel::editor
