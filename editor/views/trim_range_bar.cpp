#include "editor/views/trim_range_bar.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/editor_time.h"
#include "ui/design_tokens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;

namespace {

constexpr double kMinimumDragLength = 1.0;
constexpr double kHandleWidth = 10.0;
constexpr double kRulerHeight = 18.0;
// A source this many times longer than the clip is shown zoomed to the clip,
// with at least this many seconds either side.
constexpr double kZoomThreshold = 15.0;
constexpr double kZoomPadSeconds = 8.0;

// Round label steps in seconds and how many small ticks split each.
struct RulerStep {
    double seconds;
    int divisions;
};
constexpr RulerStep kRulerSteps[] = {
    {1, 2},   {2, 2},   {5, 5},   {10, 2},   {15, 3},   {30, 3},   {60, 2},    {120, 2},
    {300, 5}, {600, 2}, {900, 3}, {1800, 3}, {3600, 2}, {7200, 2}, {14400, 4}, {21600, 3}};

}  // namespace

std::vector<RulerMark> rulerMarks(double visibleStart, double visibleDuration, double pixelWidth,
                                  double minLabelSpacing) {
    std::vector<RulerMark> marks;
    if (!(visibleDuration > 0) || !(pixelWidth > 0) || !std::isfinite(visibleStart) ||
        !std::isfinite(visibleDuration))
        return marks;
    const double pointsPerSecond = pixelWidth / visibleDuration;
    RulerStep step = kRulerSteps[std::size(kRulerSteps) - 1];
    bool found = false;
    for (const RulerStep& candidate : kRulerSteps) {
        if (candidate.seconds * pointsPerSecond >= minLabelSpacing) {
            step = candidate;
            found = true;
            break;
        }
    }
    // Beyond the table: whole multiples of the largest step.
    while (!found && step.seconds * pointsPerSecond < minLabelSpacing) step.seconds *= 2;
    const double minor = step.seconds / step.divisions;
    const double end = visibleStart + visibleDuration;
    const auto first =
        static_cast<long long>(std::ceil(std::max(visibleStart, 0.0) / minor - 1e-9));
    for (long long k = first;; ++k) {
        const double time = static_cast<double>(k) * minor;
        if (time > end + 1e-9) break;
        RulerMark mark{time, {}};
        if (k % step.divisions == 0) {
            const long long majorIndex = k / step.divisions;
            mark.time = static_cast<double>(majorIndex) * step.seconds;
            mark.label = formatTime(mark.time);
        }
        marks.push_back(mark);
    }
    return marks;
}

TrimRangeBar::TrimRangeBar(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("trimRangeBar"));
    setMinimumHeight(64);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    connect(&model_, &ClipEditorViewModel::rangeChanged, this, [this] {
        if (drag_ == Drag::none) updateVisibleWindow();
        update();
    });
    connect(&model_, &ClipEditorViewModel::playbackChanged, this, qOverload<>(&QWidget::update));
    updateVisibleWindow();
}

double TrimRangeBar::totalDuration() const {
    const double duration = model_.project().duration;
    return std::isfinite(duration) ? std::max(duration, 1.0) : 1.0;
}

void TrimRangeBar::updateVisibleWindow() {
    const double total = totalDuration();
    const double start = std::clamp(model_.startTime(), 0.0, total);
    const double end = std::clamp(model_.endTime(), start, total);
    const double length = std::max(end - start, 0.1);
    if (total / length <= kZoomThreshold) {
        visibleStart_ = 0.0;
        visibleDuration_ = total;
        return;
    }
    const double pad = std::max(kZoomPadSeconds, length);
    double from = start - pad;
    double to = end + pad;
    if (from < 0) {
        to -= from;
        from = 0;
    }
    if (to > total) {
        from = std::max(from - (to - total), 0.0);
        to = total;
    }
    visibleStart_ = from;
    visibleDuration_ = std::max(to - from, 1.0);
}

QRectF TrimRangeBar::track() const {
    return QRectF(kHandleWidth, kRulerHeight + 2, width() - 2 * kHandleWidth,
                  height() - kRulerHeight - 4);
}

double TrimRangeBar::xForTime(double seconds) const {
    const QRectF t = track();
    return t.left() +
           std::clamp((seconds - visibleStart_) / visibleDuration_, 0.0, 1.0) * t.width();
}

double TrimRangeBar::timeForX(double x) const {
    const QRectF t = track();
    if (t.width() <= 0) return visibleStart_;
    return visibleStart_ + std::clamp((x - t.left()) / t.width(), 0.0, 1.0) * visibleDuration_;
}

double TrimRangeBar::unclampedTimeForX(double x) const {
    const QRectF t = track();
    if (t.width() <= 0) return visibleStart_;
    return visibleStart_ + (x - t.left()) / t.width() * visibleDuration_;
}

std::vector<RulerMark> TrimRangeBar::currentRulerMarks() const {
    const QFontMetricsF metrics(DS::fontCaption());
    const double labelWidth =
        metrics.horizontalAdvance(formatTime(visibleStart_ + visibleDuration_));
    return rulerMarks(visibleStart_, visibleDuration_, track().width(), labelWidth + 16);
}

void TrimRangeBar::setWaveform(std::vector<float> peaks, double start, double end) {
    peaks_ = std::move(peaks);
    peaksStart_ = start;
    peaksEnd_ = end;
    update();
}

// One bar per column of points: the loudest peak that falls in it, mirrored
// around the track's middle.
void TrimRangeBar::drawWaveform(QPainter& p, const QRectF& t) const {
    const double span = peaksEnd_ - peaksStart_;
    if (peaks_.empty() || !(span > 0)) return;
    const double n = static_cast<double>(peaks_.size());
    const double middle = t.center().y();
    const double half = t.height() / 2 - 3;
    QPainterPath path;
    for (double x = t.left(); x < t.right(); x += 2.0) {
        const double from = timeForX(x);
        const double to = timeForX(x + 2.0);
        if (to <= peaksStart_ || from >= peaksEnd_) continue;
        auto first = static_cast<long long>(std::floor((from - peaksStart_) / span * n));
        auto last = static_cast<long long>(std::ceil((to - peaksStart_) / span * n));
        first = std::clamp<long long>(first, 0, static_cast<long long>(n) - 1);
        last = std::clamp<long long>(last, first + 1, static_cast<long long>(n));
        float peak = 0.0f;
        for (long long i = first; i < last; ++i) peak = std::max(peak, peaks_[size_t(i)]);
        const double h = std::max(0.5, std::clamp(double(peak), 0.0, 1.0) * half);
        path.addRect(QRectF(x, middle - h, 1.2, 2 * h));
    }
    p.drawPath(path);
}

void TrimRangeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF t = track();
    const double start = model_.startTime();
    const double end = model_.endTime();

    // Ruler: labelled ticks on round times, small ticks between.
    p.setFont(DS::fontCaption());
    const QFontMetricsF metrics(p.font());
    QColor tick = DS::textSecondary();
    for (const RulerMark& mark : currentRulerMarks()) {
        const double x = xForTime(mark.time);
        const bool major = !mark.label.isEmpty();
        tick.setAlphaF(major ? 0.9 : 0.45);
        p.setPen(QPen(tick, 1));
        p.drawLine(QPointF(x, major ? kRulerHeight - 7 : kRulerHeight - 4),
                   QPointF(x, kRulerHeight));
        if (major && x + 3 + metrics.horizontalAdvance(mark.label) <= width())
            p.drawText(QPointF(x + 3, kRulerHeight - 7), mark.label);
    }

    QColor trackColour = DS::separator();
    trackColour.setAlphaF(0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(t, 6, 6);

    const QRectF band(QPointF(xForTime(start), t.top()), QPointF(xForTime(end), t.bottom()));
    // The sound, faint outside the range and in the accent colour inside it.
    QColor quiet = DS::textSecondary();
    quiet.setAlphaF(0.4);
    p.setBrush(quiet);
    drawWaveform(p, t);
    QColor fill = DS::accent();
    fill.setAlphaF(0.16);
    p.setBrush(fill);
    p.drawRect(band);
    p.save();
    p.setClipRect(band);
    QColor loud = DS::accent();
    loud.setAlphaF(0.85);
    p.setBrush(loud);
    drawWaveform(p, t);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(DS::accent(), 2));
    p.drawRect(band.adjusted(0, 1, 0, -1));

    // The handles, with a grip line.
    p.setPen(Qt::NoPen);
    const QRectF inHandle(band.left() - kHandleWidth, t.top(), kHandleWidth, t.height());
    const QRectF outHandle(band.right(), t.top(), kHandleWidth, t.height());
    p.setBrush(DS::success());
    p.drawRoundedRect(inHandle, 3, 3);
    p.setBrush(DS::danger());
    p.drawRoundedRect(outHandle, 3, 3);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
    for (const QRectF& handle : {inHandle, outHandle}) {
        const double x = handle.center().x();
        p.drawLine(QPointF(x, t.center().y() - 6), QPointF(x, t.center().y() + 6));
    }

    const double playhead = xForTime(model_.currentTime());
    p.setPen(QPen(DS::textPrimary(), 2));
    p.drawLine(QPointF(playhead, t.top() - 4), QPointF(playhead, t.bottom() + 2));
}

TrimRangeBar::Drag TrimRangeBar::dragAt(const QPointF& at) const {
    const double x = at.x();
    const double inX = xForTime(model_.startTime());
    const double outX = xForTime(model_.endTime());
    const bool onTrack = at.y() >= track().top();
    if (onTrack && x >= inX - kHandleWidth - 2 && x <= inX + 2) return Drag::in;
    if (onTrack && x >= outX - 2 && x <= outX + kHandleWidth + 2) return Drag::out;
    if (onTrack && x > inX && x < outX) return Drag::band;
    return Drag::playhead;
}

Qt::CursorShape TrimRangeBar::hoverCursor(const QPointF& at) const {
    switch (dragAt(at)) {
        case Drag::in:
        case Drag::out:
            return Qt::SizeHorCursor;
        case Drag::band:
            return Qt::OpenHandCursor;
        default:
            return Qt::PointingHandCursor;
    }
}

void TrimRangeBar::mousePressEvent(QMouseEvent* event) {
    pressStart_ = model_.startTime();
    pressEnd_ = model_.endTime();
    drag_ = dragAt(event->position());
    // A handle sits on the track's edge when the range starts or ends at the
    // source's: grabbed just outside it, the pointer still says where the
    // drag began, so it can carry the handle all the way to the edge.
    pressTime_ = drag_ == Drag::playhead ? timeForX(event->position().x())
                                         : unclampedTimeForX(event->position().x());
    if (drag_ == Drag::band) setCursor(Qt::ClosedHandCursor);
    if (drag_ == Drag::playhead) model_.seek(pressTime_);
    update();
}

void TrimRangeBar::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::none) {
        setCursor(hoverCursor(event->position()));
        return;
    }
    const double time = drag_ == Drag::playhead ? timeForX(event->position().x())
                                                : unclampedTimeForX(event->position().x());
    const double total = totalDuration();
    const double s = model_.startTime();
    const double e = model_.endTime();
    switch (drag_) {
        // A handle keeps its distance from the pointer, so grabbing it a
        // little off its edge does not make it jump.
        case Drag::in: {
            const double in = pressStart_ + (time - pressTime_);
            model_.trim().setTrimRangeLive(
                std::clamp(in, 0.0, std::max(e - kMinimumDragLength, 0.0)), e);
            break;
        }
        case Drag::out: {
            const double out = pressEnd_ + (time - pressTime_);
            model_.trim().setTrimRangeLive(
                s, std::clamp(out, std::min(s + kMinimumDragLength, total), total));
            break;
        }
        case Drag::band: {
            const double shift =
                std::clamp(time - pressTime_, -pressStart_, std::max(total - pressEnd_, 0.0));
            model_.trim().setTrimRangeLive(pressStart_ + shift, pressEnd_ + shift);
            break;
        }
        case Drag::playhead:
            model_.scrubToSourceTime(time);
            break;
        case Drag::none:
            break;
    }
    update();
}

void TrimRangeBar::mouseReleaseEvent(QMouseEvent* event) {
    mouseMoveEvent(event);
    const Drag finished = drag_;
    drag_ = Drag::none;
    if (finished == Drag::playhead) model_.endScrub();
    if (finished == Drag::in || finished == Drag::out || finished == Drag::band) {
        model_.trim().finishTrimRangeLive({pressStart_, pressEnd_});
    }
    updateVisibleWindow();
    setCursor(hoverCursor(event->position()));
    update();
}

}  // namespace vantorel::editor
