/*
 * Shows a turning arc while work runs. Changes of the running flag and of visibility all lead to
 * updateTurning, which starts or stops one keyed motion; that motion updates the angle and asks
 * for a repaint.
 */
#include "ui/turning_indicator.h"

#include "ui/design_tokens.h"
#include "ui/motion.h"

#include <QPainter>

#include <algorithm>

namespace vantorel::ui {

namespace {
constexpr const char* kTurnKey = "turn";
constexpr double kSecondsPerTurn = 1.0;
}  // namespace

int TurningIndicator::sideFor(Size size) {
    switch (size) {
        case Size::mini:
            return 12;
        case Size::small:
            return 16;
        case Size::large:
            return 32;
        case Size::regular:
            break;
    }
    // The regular size ends up here, as would a value outside the enum.
    return 20;
}

TurningIndicator::TurningIndicator(Size size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(sideFor(size), sideFor(size));
    // Clicks pass through to whatever lies beneath the indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TurningIndicator::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    updateTurning();
    update();
}

bool TurningIndicator::isTurning() const {
    // The cast is needed because this method is const while isMoving is handed a non-const widget.
    return isMoving(const_cast<TurningIndicator*>(this), kTurnKey);
}

void TurningIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void TurningIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTurning();
}

void TurningIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTurning();
}

void TurningIndicator::updateTurning() {
    const bool turn = running_ && isVisible();
    // Acts on a change alone, so repeated show events do not restart a turn already under way.
    if (turn == isTurning()) return;
    if (!turn) {
        stopMotion(this, kTurnKey);
        return;
    }
    repeatValue(
        this, kTurnKey, 0.0, 360.0, MotionCurve::linearFor(kSecondsPerTurn),
        [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        },
        false);
}

void TurningIndicator::paintEvent(QPaintEvent*) {
    // A stopped indicator draws nothing but keeps its fixed size, so the layout around it does not
    // shift.
    if (!running_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // A tenth of the side, but at least 1.5: a side of 12 gives 1.2 and is raised, while 32 gives
    // 3.2.
    const double pen = std::max(1.5, side / 10.0);
    const QRectF arc = QRectF(0, 0, side, side).adjusted(pen, pen, -pen, -pen);
    p.setPen(
        QPen(color_.isValid() ? color_ : DS::textSecondary(), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the minus sign turns it
    // clockwise. At 90 degrees the start is -1440; the span of 270 leaves a quarter open.
    p.drawArc(arc, static_cast<int>(-angle_ * 16), 270 * 16);
}

}  // namespace vantorel::ui
