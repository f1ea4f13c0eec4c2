#include "transcript/views/source_range_timeline.h"

#include "transcript/transcript_text.h"
#include "ui/design_tokens.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::transcript {

namespace DS = ui::DS;

namespace TimelineMath {

std::pair<double, double> visibleWindow(double in, double out, double duration, double zoom) {
    double start = 0.0;
    double end = std::max(duration, 1.0);
    if (out - in < kZoomThreshold) {
        start = std::max(in - kZoomPad, 0.0);
        end = std::min(out + kZoomPad, duration);
    }
    if (zoom > 1.0) {
        const double centre = (in + out) / 2.0;
        const double half = (end - start) / zoom / 2.0;
        start = std::max(centre - half, 0.0);
        end = std::min(centre + half, duration);
    }
    return {start, end};
}

std::optional<int> waveformIndex(int bar, std::pair<double, double> window, double duration,
                                 int sampleCount) {
    if (sampleCount <= 0) return std::nullopt;
    const double span = std::max(window.second - window.first, 1.0);
    const double t = window.first + span * bar / double(kWaveformBars - 1);
    const int m = sampleCount >= 2 ? sampleCount - 1 : 1;
    const double raw = std::floor(t / std::max(duration, 1.0) * m);
    return int(std::clamp(raw, 0.0, double(sampleCount - 1)));
}

double zoomedIn(double zoom) {
    return std::min(zoom * kZoomStep, kMaxZoom);
}
double zoomedOut(double zoom) {
    return std::max(zoom / kZoomStep, 1.0);
}

double clampIn(double value, double out, double duration, bool independent) {
    const double upper = independent ? duration : out - 1.0;
    return std::clamp(std::max(std::min(value, upper), 0.0), 0.0, std::max(duration, 0.0));
}

double clampOut(double value, double in, double duration, bool independent) {
    const double lower = independent ? 0.0 : in + 1.0;
    // A source shorter than the 1 s minimum still ends at its own end.
    return std::clamp(std::max(std::min(value, duration), lower), 0.0, std::max(duration, 0.0));
}

double slideIn(double value, double length, double duration) {
    return std::max(std::min(value, duration - length), 0.0);
}

}  // namespace TimelineMath

namespace {

constexpr int kTimelineH = SourceRangeTimelineView::kRulerH + SourceRangeTimelineView::kTrackH;

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QPushButton* pill(const QString& text, const QColor& colour, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border-radius:12px;"
                                    "padding:6px 12px;font-weight:600;}")
                         .arg(colour.name(), alpha(colour, 0.12).name(QColor::HexArgb)));
    // Tab reaches it; a click leaves the focus with the sheet's keys.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

SourceRangeTimelineView::SourceRangeTimelineView(bool independentEndpoints, QWidget* parent)
    : QWidget(parent), independent_(independentEndpoints) {
    setMouseTracking(true);
    setMinimumHeight(kTimelineH + 80);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, kTimelineH + 8, 0, 0);
    column->setSpacing(8);
    auto* labels = new QHBoxLayout;
    startLabel_ = new QLabel(this);
    endLabel_ = new QLabel(this);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QLabel* l : {startLabel_, endLabel_}) {
        l->setFont(mono);
        l->setStyleSheet(QStringLiteral("color:%1").arg(DS::textSecondary().name()));
    }
    labels->addWidget(startLabel_);
    labels->addStretch();
    labels->addWidget(endLabel_);
    column->addLayout(labels);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    setIn_ = pill(QStringLiteral("Set In"), DS::success(), this);
    setIn_->setToolTip(QStringLiteral("Set In to playhead"));
    setOut_ = pill(QStringLiteral("Set Out"), DS::danger(), this);
    setOut_->setToolTip(QStringLiteral("Set Out to playhead"));
    zoomOut_ = new QPushButton(QStringLiteral("−"), this);
    zoomOut_->setToolTip(QStringLiteral("Zoom out"));
    zoomIn_ = new QPushButton(QStringLiteral("+"), this);
    zoomIn_->setToolTip(QStringLiteral("Zoom in"));
    for (QPushButton* b : {zoomOut_, zoomIn_}) {
        b->setFixedSize(40, 36);
        b->setFocusPolicy(Qt::TabFocus);
    }
    // The controls keep the arrow whatever the timeline above last showed.
    for (QPushButton* b : {setIn_, setOut_, zoomOut_, zoomIn_}) b->setCursor(Qt::ArrowCursor);
    lengthLabel_ = new QLabel(this);
    lengthLabel_->setFont(mono);
    lengthLabel_->setMinimumWidth(40);
    lengthLabel_->setAlignment(Qt::AlignCenter);
    controls->addStretch();
    controls->addWidget(setIn_);
    controls->addWidget(zoomOut_);
    controls->addWidget(lengthLabel_);
    controls->addWidget(zoomIn_);
    controls->addWidget(setOut_);
    controls->addStretch();
    column->addLayout(controls);

    connect(setIn_, &QPushButton::clicked, this, &SourceRangeTimelineView::setInToPlayhead);
    connect(setOut_, &QPushButton::clicked, this, &SourceRangeTimelineView::setOutToPlayhead);
    connect(zoomIn_, &QPushButton::clicked, this, &SourceRangeTimelineView::zoomIn);
    connect(zoomOut_, &QPushButton::clicked, this, &SourceRangeTimelineView::zoomOut);
    auto* in = new QShortcut(QKeySequence::ZoomIn, this);
    auto* plus = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this);
    auto* out = new QShortcut(QKeySequence::ZoomOut, this);
    auto* reset = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
    for (QShortcut* s : {in, plus, out, reset}) s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(in, &QShortcut::activated, this, &SourceRangeTimelineView::zoomIn);
    connect(plus, &QShortcut::activated, this, &SourceRangeTimelineView::zoomIn);
    connect(out, &QShortcut::activated, this, &SourceRangeTimelineView::zoomOut);
    connect(reset, &QShortcut::activated, this, &SourceRangeTimelineView::resetZoom);
    sync();
}

void SourceRangeTimelineView::setTotalDuration(double seconds) {
    duration_ = std::max(seconds, 0.0);
    sync();
}

void SourceRangeTimelineView::setRange(double in, double out) {
    in_ = in;
    out_ = out;
    sync();
}

void SourceRangeTimelineView::setPlayheadTime(double seconds) {
    playhead_ = seconds;
    update();
}

void SourceRangeTimelineView::setWaveform(std::vector<float> levels) {
    waveform_ = std::move(levels);
    update();
}

std::pair<double, double> SourceRangeTimelineView::window() const {
    return TimelineMath::visibleWindow(in_, out_, duration_, zoom_);
}

double SourceRangeTimelineView::xAt(double time) const {
    const auto [start, end] = window();
    return width() * (time - start) / std::max(end - start, 1.0);
}

double SourceRangeTimelineView::timeAt(double x) const {
    const auto [start, end] = window();
    return start + std::max(end - start, 1.0) * std::clamp(x / std::max(width(), 1), 0.0, 1.0);
}

void SourceRangeTimelineView::zoomIn() {
    if (zoom_ >= TimelineMath::kMaxZoom) return;
    zoom_ = TimelineMath::zoomedIn(zoom_);
    sync();
}

void SourceRangeTimelineView::zoomOut() {
    if (zoom_ <= 1.0) return;
    zoom_ = TimelineMath::zoomedOut(zoom_);
    sync();
}

void SourceRangeTimelineView::resetZoom() {
    zoom_ = 1.0;
    sync();
}

void SourceRangeTimelineView::setInToPlayhead() {
    const double prevIn = in_;
    const double prevOut = out_;
    in_ = TimelineMath::clampIn(playhead_, out_, duration_, independent_);
    writePoints();
    if (onRangeChanged) onRangeChanged(prevIn, prevOut);
    if (onInHandleReleased) onInHandleReleased();
}

void SourceRangeTimelineView::setOutToPlayhead() {
    const double prevIn = in_;
    const double prevOut = out_;
    out_ = TimelineMath::clampOut(playhead_, in_, duration_, independent_);
    writePoints();
    if (onRangeChanged) onRangeChanged(prevIn, prevOut);
    if (onOutHandleReleased) onOutHandleReleased();
}

void SourceRangeTimelineView::writePoints() {
    sync();
    if (onPointsWritten) onPointsWritten(in_, out_);
}

double SourceRangeTimelineView::playheadX() const {
    return xAt(std::clamp(playhead_, 0.0, std::max(duration_, 0.0)));
}

void SourceRangeTimelineView::sync() {
    const auto [start, end] = window();
    startLabel_->setText(windowTimeText(start));
    endLabel_->setText(windowTimeText(end));
    lengthLabel_->setText(QString::asprintf("%.1fs", out_ - in_));
    zoomOut_->setEnabled(zoom_ > 1.0);
    update();
}

void SourceRangeTimelineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width();
    // Ruler ticks.
    p.setPen(Qt::NoPen);
    for (int i = 0; i <= 20; ++i) {
        const double x = 2.0 + (W - 4.0) * i / 20.0;
        const double h = i % 5 == 0 ? 8.0 : 4.0;
        p.setBrush(alpha(DS::textSecondary(), i % 5 == 0 ? 0.35 : 0.14));
        p.drawRect(QRectF(x - 0.5, kRulerH - h - 2, 1.0, h));
    }
    const QRectF track(0, kRulerH, W, kTrackH);
    const double r = kTrackH / 2.0;
    p.setBrush(DS::controlBackground());
    p.drawRoundedRect(track, r, r);
    const double lo = xAt(std::min(in_, out_));
    const double hi = xAt(std::max(in_, out_));
    p.setBrush(alpha(DS::textPrimary(), 0.06));
    p.drawRoundedRect(QRectF(0, kRulerH, std::max(lo, 0.0), kTrackH), r, r);
    p.drawRoundedRect(QRectF(hi, kRulerH, std::max(W - hi, 0.0), kTrackH), r, r);
    p.setBrush(alpha(DS::accent(), independent_ ? 0.08 : 0.16));
    p.setPen(independent_ ? QPen(Qt::NoPen) : QPen(alpha(DS::accent(), 0.28), 1.0));
    p.drawRoundedRect(
        QRectF(lo, kRulerH, std::max(hi - lo, 0.0), kTrackH).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    // Waveform.
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(DS::accent(), 0.28));
    const auto win = window();
    const double barW = std::max((W - 48.0) / TimelineMath::kWaveformBars, 1.5);
    const double usable = W - 20.0;
    for (int i = 0; i < TimelineMath::kWaveformBars; ++i) {
        const auto index = TimelineMath::waveformIndex(i, win, duration_, int(waveform_.size()));
        const double level = index ? double(waveform_[std::size_t(*index)]) * 28.0 : 7.84;
        const double h = std::max(level, 3.0);
        const double x = 10.0 + usable * i / TimelineMath::kWaveformBars;
        p.drawRoundedRect(QRectF(x, kRulerH + (kTrackH - h) / 2.0, barW, h), barW / 2, barW / 2);
    }
    // Handles.
    const auto handle = [&](double x, const QColor& colour) {
        p.setBrush(QColor(0, 0, 0, 46));
        p.drawRoundedRect(QRectF(x - 3, kRulerH + 5.5, 6, 34), 3, 3);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(x - 3, kRulerH + 5, 6, 34), 3, 3);
    };
    handle(std::max(xAt(in_), 11.0), DS::success());
    handle(std::min(xAt(out_), W - 11.0), DS::danger());
    // Playhead: a downward chevron over a thin line. Outside the shown
    // stretch it lies off the track rather than on an edge, where it would
    // read as a playhead at the window's start or end.
    const double px = playheadX();
    const QColor yellow(0xFF, 0xCC, 0x00);
    p.setBrush(yellow);
    QPainterPath chevron;
    chevron.moveTo(px - 6, 0);
    chevron.lineTo(px + 6, 0);
    chevron.lineTo(px, 9);
    chevron.closeSubpath();
    p.drawPath(chevron);
    p.drawRoundedRect(QRectF(px - 1, 8, 2, kTimelineH - 8), 1, 1);
}

void SourceRangeTimelineView::seek(double x) {
    if (onSeek) onSeek(timeAt(x));
}

SourceRangeTimelineView::Drag SourceRangeTimelineView::grabAt(const QPointF& pos) const {
    if (pos.y() < 0 || pos.y() > kTimelineH) return Drag::none;
    if (std::abs(pos.x() - playheadX()) <= kPlayheadHit / 2.0) return Drag::seek;
    if (pos.y() < kRulerH) return Drag::seek;
    const double inX = std::max(xAt(in_) - kHandleHit / 2.0, 0.0);
    const double outX = std::min(xAt(out_) - kHandleHit / 2.0, width() - double(kHandleHit));
    if (pos.x() >= outX && pos.x() <= outX + kHandleHit) return Drag::outHandle;
    if (pos.x() >= inX && pos.x() <= inX + kHandleHit) return Drag::inHandle;
    const double lo = xAt(std::min(in_, out_));
    const double hi = xAt(std::max(in_, out_));
    if (!independent_ && pos.x() >= lo && pos.x() <= hi) return Drag::band;
    return Drag::seek;
}

Qt::CursorShape SourceRangeTimelineView::hoverCursor(const QPointF& pos) const {
    switch (grabAt(pos)) {
        case Drag::seek:
            // The dimmed areas seek too, but only the ruler, the handles and
            // the playhead say so with the resize cursor.
            return pos.y() < kRulerH || std::abs(pos.x() - playheadX()) <= kPlayheadHit / 2.0
                       ? Qt::SizeHorCursor
                       : Qt::ArrowCursor;
        case Drag::inHandle:
        case Drag::outHandle:
            return Qt::SizeHorCursor;
        case Drag::band:
            return Qt::OpenHandCursor;
        case Drag::none:
            break;
    }
    return Qt::ArrowCursor;
}

void SourceRangeTimelineView::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const Drag grab = event->button() == Qt::LeftButton ? grabAt(pos) : Drag::none;
    if (grab == Drag::none) return QWidget::mousePressEvent(event);
    pressPos_ = pos;
    drag_ = grab;
    sliding_ = false;
    if (grab == Drag::seek || grab == Drag::band) seek(pos.x());
    dragStartIn_ = in_;
    dragStartOut_ = out_;
}

void SourceRangeTimelineView::leaveEvent(QEvent* event) {
    if (drag_ == Drag::none) setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void SourceRangeTimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const double tx = pos.x() - pressPos_.x();
    const double ty = pos.y() - pressPos_.y();
    const auto [start, end] = window();
    const double perPixel = std::max(end - start, 1.0) / std::max(width(), 1);
    switch (drag_) {
        case Drag::none:
            setCursor(hoverCursor(pos));
            return;
        case Drag::seek:
            seek(pos.x());
            return;
        case Drag::inHandle:
            in_ =
                TimelineMath::clampIn(dragStartIn_ + perPixel * tx, out_, duration_, independent_);
            break;
        case Drag::outHandle:
            out_ =
                TimelineMath::clampOut(dragStartOut_ + perPixel * tx, in_, duration_, independent_);
            break;
        case Drag::band:
            if (!sliding_) {
                if (std::abs(tx) >= kBandSlipThreshold && std::abs(ty) < std::abs(tx)) {
                    sliding_ = true;
                    slipOriginX_ = tx;
                    setCursor(Qt::ClosedHandCursor);
                } else {
                    seek(pos.x());
                    return;
                }
            }
            {
                const double length = dragStartOut_ - dragStartIn_;
                in_ = TimelineMath::slideIn(dragStartIn_ + perPixel * (tx - slipOriginX_), length,
                                            duration_);
                out_ = in_ + length;
            }
            break;
    }
    writePoints();
}

void SourceRangeTimelineView::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = std::exchange(drag_, Drag::none);
    const double x = event->position().x();
    switch (drag) {
        case Drag::none:
            return QWidget::mouseReleaseEvent(event);
        case Drag::seek:
            seek(x);
            if (onSeekEnded) onSeekEnded();
            return;
        case Drag::band:
            if (!sliding_) {
                seek(x);
                if (onSeekEnded) onSeekEnded();
                return;
            }
            sliding_ = false;
            slipOriginX_ = 0.0;
            setCursor(Qt::ArrowCursor);
            if (onRangeChanged) onRangeChanged(dragStartIn_, dragStartOut_);
            return;
        case Drag::inHandle:
            if (onRangeChanged) onRangeChanged(dragStartIn_, out_);
            if (onInHandleReleased) onInHandleReleased();
            return;
        case Drag::outHandle:
            if (onRangeChanged) onRangeChanged(in_, dragStartOut_);
            if (onOutHandleReleased) onOutHandleReleased();
            return;
    }
}

}  // namespace vantorel::transcript
