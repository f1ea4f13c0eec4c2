#include "editor/views/trim_range_bar.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/editor_time.h"
#include "ui/design_tokens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;

namespace {

constexpr double kMinimumDragLength = 1.0;
constexpr double kHandleWidth = 10.0;

// One finished range edit; the range is already applied when it is pushed.
class TrimRangeStep : public QUndoCommand {
public:
    TrimRangeStep(ClipEditorViewModel* model, TrimRange before, TrimRange after)
        : QUndoCommand(QStringLiteral("Trim Range")),
          model_(model),
          before_(before),
          after_(after) {}
    void undo() override {
        if (model_) model_->applyTrimRange(before_.start, before_.end);
    }
    void redo() override {
        if (pushed_ && model_) model_->applyTrimRange(after_.start, after_.end);
        pushed_ = true;
    }

private:
    QPointer<ClipEditorViewModel> model_;
    TrimRange before_;
    TrimRange after_;
    bool pushed_ = false;
};

}  // namespace

TrimRangeBar::TrimRangeBar(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("trimRangeBar"));
    setMinimumHeight(56);
    setCursor(Qt::PointingHandCursor);
    connect(&model_, &ClipEditorViewModel::rangeChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &ClipEditorViewModel::playbackChanged, this, qOverload<>(&QWidget::update));
}

double TrimRangeBar::totalDuration() const {
    return std::max(model_.project().duration, 1.0);
}

QRectF TrimRangeBar::track() const {
    return QRectF(kHandleWidth, 18, width() - 2 * kHandleWidth, height() - 24);
}

double TrimRangeBar::xForTime(double seconds) const {
    const QRectF t = track();
    return t.left() + std::clamp(seconds / totalDuration(), 0.0, 1.0) * t.width();
}

double TrimRangeBar::timeForX(double x) const {
    const QRectF t = track();
    return t.width() > 0 ? std::clamp((x - t.left()) / t.width(), 0.0, 1.0) * totalDuration() : 0.0;
}

void TrimRangeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF t = track();
    const double start = drag_ == Drag::none ? model_.startTime() : start_;
    const double end = drag_ == Drag::none ? model_.endTime() : end_;

    // Ruler: a tick and a time every tenth of the source.
    p.setFont(DS::fontCaption());
    p.setPen(DS::textSecondary());
    for (int i = 0; i <= 10; ++i) {
        const double seconds = totalDuration() * i / 10.0;
        const double x = xForTime(seconds);
        p.drawLine(QPointF(x, 12), QPointF(x, 16));
        if (i % 2 == 0 && i < 10) p.drawText(QPointF(x + 2, 10), formatTime(seconds));
    }
    QColor trackColour = DS::separator();
    trackColour.setAlphaF(0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(t, 6, 6);

    const QRectF band(QPointF(xForTime(start), t.top()), QPointF(xForTime(end), t.bottom()));
    QColor fill = DS::accent();
    fill.setAlphaF(0.22);
    p.setBrush(fill);
    p.setPen(QPen(DS::accent(), 2));
    p.drawRect(band);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::success());
    p.drawRoundedRect(QRectF(band.left() - kHandleWidth, t.top(), kHandleWidth, t.height()), 3, 3);
    p.setBrush(DS::danger());
    p.drawRoundedRect(QRectF(band.right(), t.top(), kHandleWidth, t.height()), 3, 3);

    const double playhead = xForTime(model_.currentTime());
    p.setPen(QPen(DS::textPrimary(), 2));
    p.drawLine(QPointF(playhead, t.top() - 4), QPointF(playhead, t.bottom() + 2));
}

void TrimRangeBar::mousePressEvent(QMouseEvent* event) {
    const double x = event->position().x();
    const QRectF t = track();
    const double inX = xForTime(model_.startTime());
    const double outX = xForTime(model_.endTime());
    start_ = model_.startTime();
    end_ = model_.endTime();
    pressTime_ = timeForX(x);
    if (x >= inX - kHandleWidth - 2 && x <= inX + 2)
        drag_ = Drag::in;
    else if (x >= outX - 2 && x <= outX + kHandleWidth + 2)
        drag_ = Drag::out;
    else if (x > inX && x < outX && event->position().y() >= t.top())
        drag_ = Drag::band;
    else {
        drag_ = Drag::playhead;
        model_.seek(pressTime_);
    }
    update();
}

void TrimRangeBar::mouseMoveEvent(QMouseEvent* event) {
    const double time = timeForX(event->position().x());
    const double total = totalDuration();
    const double s = model_.startTime();
    const double e = model_.endTime();
    switch (drag_) {
        case Drag::in:
            start_ = std::clamp(time, 0.0, std::max(e - kMinimumDragLength, 0.0));
            break;
        case Drag::out:
            end_ = std::clamp(time, std::min(s + kMinimumDragLength, total), total);
            break;
        case Drag::band: {
            const double shift = std::clamp(time - pressTime_, -s, total - e);
            start_ = s + shift;
            end_ = e + shift;
            break;
        }
        case Drag::playhead:
            model_.seek(time);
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
    if (finished == Drag::in || finished == Drag::out || finished == Drag::band) {
        const TrimRange before{model_.startTime(), model_.endTime()};
        const TrimRange after{start_, end_};
        model_.applyTrimRange(after.start, after.end);
        if (rangeMoved(before, after))
            model_.trimUndoStack()->push(new TrimRangeStep(&model_, before, after));
    }
    update();
}

}  // namespace vantorel::editor
