/*
 * Paints the pieces of an export's progress card and decides what they show. exportStepStates
 * turns a phase, a completion flag, a detail text and a clip fraction into three pairs of state
 * and text, in the form that ExportStepRow::setState takes. A row's mark has two sources:
 * paintEvent draws the pending ring and the done tick, while the active mark is a child widget
 * that setState shows and runs. The bar keeps its target in fraction_ and the drawn value in
 * shown_, which an animation moves towards the target. Colours are read while painting, so a theme
 * change needs little more than a repaint.
 */
#include "export/views/export_progress_widgets.h"

#include "export/views/export_symbols.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/theme_binding.h"
#include "ui/turning_indicator.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantorel::exporting::views {

namespace DS = ui::DS;

ExportStepRow::ExportStepRow(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 12, 12, 12);
    h->setSpacing(12);
    // A box of fixed size that holds the mark's place, so the labels don't shift when the state
    // changes. paintEvent reads its geometry to know where to draw the ring or the tick.
    mark_ = new QWidget(this);
    mark_->setFixedSize(20, 20);
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* markBox = new QHBoxLayout(mark_);
    markBox->setContentsMargins(0, 0, 0, 0);
    turning_ = new ui::TurningIndicator(ui::TurningIndicator::Size::small, mark_);
    markBox->addWidget(turning_, 0, Qt::AlignCenter);
    h->addWidget(mark_);
    auto* labels = new QVBoxLayout();
    labels->setSpacing(2);
    QFont titleFont = DS::fontBody();
    titleFont.setWeight(QFont::DemiBold);
    title_ = new QLabel(title, this);
    title_->setFont(titleFont);
    detail_ = ui::makeLabel({}, DS::fontCaption(), &DS::textSecondary, this);
    labels->addWidget(title_);
    labels->addWidget(detail_);
    h->addLayout(labels, 1);
    setMinimumWidth(300);
    // The title's colour is stored in its palette, so a repaint alone would keep the old theme's
    // colour. The null detail leaves the current text in place.
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, [this] { setState(state_, {}); });
    setState(State::pending, {});
}

void ExportStepRow::setState(State state, const QString& detail) {
    state_ = state;
    // Null means "keep the text"; an empty string that is not null clears the line.
    if (!detail.isNull()) detail_->setText(detail);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText,
                 state == State::pending ? DS::textSecondary() : DS::textPrimary());
    title_->setPalette(pal);
    turning_->setVisible(state == State::active);
    turning_->setRunning(state == State::active);
    update();
}

QString ExportStepRow::detail() const {
    return detail_->text();
}

void ExportStepRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so that the 1-pixel pen, centred on the path, covers whole
    // pixels and isn't cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 6, 6);
    p.fillPath(shape, state_ == State::active ? DS::surface() : DS::controlBackground());
    QColor border = DS::separator();
    if (state_ == State::active) {
        border = DS::accentStrong();
        border.setAlphaF(0.5);
    }
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
    // mark_ is a direct child, so its geometry is already in this widget's coordinates. Its 20
    // pixels become 18 here, and the pending ring below takes off 2 more, to 16.
    const QRectF markRect = QRectF(mark_->geometry()).adjusted(1, 1, -1, -1);
    switch (state_) {
        case State::pending:
            p.setPen(QPen(DS::textSecondary(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(markRect.adjusted(1, 1, -1, -1));
            break;
        case State::active:  // the turning indicator
            break;
        case State::done:
            ui::Icons::icon(QStringLiteral("checkmark.circle.fill"),
                            QColor::fromRgbF(0.0f, 0.9f, 0.5f), 20)
                .paint(&p, markRect.toRect());
            break;
    }
}

ExportProgressBar::ExportProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedSize(300, 8);
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, [this] { update(); });
}

void ExportProgressBar::setFraction(double fraction) {
    // Finiteness is tested first because std::clamp hands NaN straight through. Infinity also
    // becomes 0, not 1.
    const double target = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Compares with the last target, not with the drawn value, so setting the same fraction again
    // leaves a running spring alone.
    if (target == fraction_) return;
    fraction_ = target;
    // Starts from what is drawn now: with shown_ at 0.3 on its way to 0.4, a new target of 0.6
    // runs from 0.3 to 0.6 without a jump.
    ui::animateValue(this, "fill", shown_, target, ui::MotionCurve::spring(0.5, 0.825),
                     [this](const QVariant& value) {
                         shown_ = value.toDouble();
                         update();
                     });
}

int ExportProgressBar::fillWidth() const {
    // A spring's overshoot never draws past the track.
    const double shown = std::clamp(shown_, 0.0, 1.0);
    // At a width of 300, 0.5 gives 150 pixels and 0.01 gives 3, raised to 8, twice the corner
    // radius, so both round ends fit. The inner max keeps the upper bound from falling below 8,
    // which std::clamp requires.
    return std::clamp(static_cast<int>(std::lround(shown * width())), 8, std::max(width(), 8));
}

void ExportProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(track, DS::surface());
    QPainterPath fill;
    const QRectF fillRect(0, 0, fillWidth(), height());
    fill.addRoundedRect(fillRect, 4, 4);
    // The gradient spans the fill, not the track, so its second colour sits at the tip at any
    // progress.
    QLinearGradient g(fillRect.topLeft(), fillRect.topRight());
    g.setColorAt(0, DS::accent());
    g.setColorAt(1, DS::purple());
    p.fillPath(fill, g);
}

// isComplete outranks the phase in all three steps. Encoding with an empty detail and a clip
// progress of 0.456 gives done, then active with "Rendering… 45%", then pending.
ExportStepStates exportStepStates(ExportViewModel::Phase phase, bool isComplete,
                                  const QString& phaseDetail, double clipProgress) {
    using Phase = ExportViewModel::Phase;
    using S = ExportStepRow::State;
    ExportStepStates out;
    // The first step has no pending state: it is active while preparing and done in any other
    // phase.
    out.state[0] = phase == Phase::preparing && !isComplete ? S::active : S::done;
    out.detail[0] =
        out.state[0] == S::done ? QObject::tr("Captions & settings loaded") : phaseDetail;
    if (isComplete || phase == Phase::finalizing)
        out.state[1] = S::done;
    else
        out.state[1] = phase == Phase::encoding ? S::active : S::pending;
    if (out.state[1] == S::active) {
        const double p = std::isfinite(clipProgress) ? std::clamp(clipProgress, 0.0, 1.0) : 0.0;
        // The phase's own text wins over the percentage. The cast cuts decimals off, so 0.999
        // reads 99% and 100% appears at 1.0.
        out.detail[1] = !phaseDetail.isEmpty()
                            ? phaseDetail
                            : QObject::tr("Rendering… %1%").arg(static_cast<int>(p * 100));
    } else {
        out.detail[1] = out.state[1] == S::done ? QObject::tr("Video encoded")
                                                : QObject::tr("Waiting to encode…");
    }
    if (isComplete) {
        out.state[2] = S::done;
        out.detail[2] = QObject::tr("Export complete");
    } else if (phase == Phase::finalizing) {
        out.state[2] = S::active;
        out.detail[2] = phaseDetail;
    } else {
        out.state[2] = S::pending;
        out.detail[2] = QObject::tr("Writing sidecars & metadata");
    }
    return out;
}

}  // namespace vantorel::exporting::views
