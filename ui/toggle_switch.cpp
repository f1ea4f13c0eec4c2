/*
 * Draws a check box as a sliding switch, leaving state, signals and keyboard handling to
 * QCheckBox. Painting reads the checked, enabled and focus states afresh each time, so nothing
 * about them is stored here.
 */
#include "ui/toggle_switch.h"

#include "ui/design_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel::ui {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QCheckBox(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setTint(const QColor& color) {
    tint_ = color;
    update();
}

QColor ToggleSwitch::tint() const {
    // Looked up on each call while no tint is set, so a changed accent colour shows at the next
    // paint.
    return tint_.value_or(DS::accent());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    p.setPen(isChecked() ? Qt::NoPen : QPen(DS::separator(), 1));
    const QColor on = tint();
    p.setBrush(isChecked() ? on : DS::controlHover());
    p.drawRoundedRect(track, r, r);
    if (hasFocus()) {  // the keyboard focus ring, visible on the accent track too
        // On a checked track the ring is a darker shade of the fill, as the plain accent would
        // blend in.
        p.setPen(QPen(isChecked() ? on.darker(150) : DS::accent(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track, r, r);
    }
    const double knob = track.height() - 4;
    // The knob keeps 2 pixels from the track's end. At 38 by 22 the track is 36 by 20 and the knob
    // 16, so x is 3 when off and 19 when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    QPainterPath shadow;
    shadow.addEllipse(QRectF(x, track.top() + 2.6, knob, knob));
    p.fillPath(shadow, QColor(0, 0, 0, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}  // namespace vantorel::ui
