#pragma once

#include "captions/clip_border_style.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace vantorel::editor {

// The clip's border drawn live over the preview: a solid or revolving ring,
// stroked inside the overlay's edge, with optional soft glow rings under it.
// Takes no mouse input.
class ClipBorderPreviewOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ClipBorderPreviewOverlay(QWidget* parent = nullptr);

    const captions::ClipBorderStyle& style() const { return style_; }
    void setStyle(const captions::ClipBorderStyle& style);

    // One ring of the drawing, back to front.
    struct Ring {
        double lineWidth = 0.0;
        double blur = 0.0;
        double opacity = 1.0;  // layer opacity (revolving) or colour alpha (solid)
    };
    // The rings for an overlay `height` points high: main width
    // max(width × H / 1080, 1); glow g = max(1.6 w, 4) when on.
    static std::vector<Ring> rings(const captions::ClipBorderStyle& style, double height);
    // The revolving gradient's start angle in degrees (clockwise from the
    // right) at `seconds` since 1 January 2001 UTC.
    static double revolvingAngle(const captions::ClipBorderStyle& style, double seconds);
    // The revolving gradient's colours, in order.
    static std::vector<QColor> revolvingColors(const captions::ClipBorderStyle& style);
    // The drawing at a given clock, for tests and screenshots.
    QImage renderAt(double seconds) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintRings(QPainter& painter, const QRectF& bounds, double seconds) const;

    captions::ClipBorderStyle style_;
    QTimer tick_;
};

}  // namespace vantorel::editor
