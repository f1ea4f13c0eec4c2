/*
 * Paints the graded picture held by the frame hook and repaints whenever the hook signals a
 * change. Player, revision and colour changes go through the hook. The fit matters only when
 * painting, so setFit() requests its own repaint.
 */
#include "players/player_layer_view.h"

#include "players/video_frame_hook.h"

#include <QPainter>

namespace vantorel::players {

PlayerLayerView::PlayerLayerView(QWidget* parent)
    : QWidget(parent), hook_(new VideoFrameHook(this)) {
    // Both paint paths cover the whole rect, so Qt need not clear it first; an unpainted area
    // would keep stale pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(hook_, &VideoFrameHook::frameChanged, this, qOverload<>(&QWidget::update));
}

PlayerLayerView::~PlayerLayerView() = default;

void PlayerLayerView::setPlayer(QMediaPlayer* player) {
    hook_->attach(player);
}

QMediaPlayer* PlayerLayerView::player() const {
    return hook_->player();
}

void PlayerLayerView::setItemRevision(const QUuid& revision) {
    if (revision == itemRevision_) return;
    itemRevision_ = revision;
    // Sets this view's sink on the player again, taking the picture back from a view that attached
    // later.
    hook_->reattach();
}

void PlayerLayerView::setColorAdjustments(const treatments::VideoAdjustments& adjustments) {
    applyVideoAdjustments(*hook_, adjustments);
}

void PlayerLayerView::setFit(Fit fit) {
    if (fit == fit_) return;
    fit_ = fit;
    update();
}

void PlayerLayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage frame = hook_->currentFrame();
    // A null frame takes this path in either fit, as drawAspectFill() then just paints black.
    if (fit_ == Fit::cover || frame.isNull()) {
        drawAspectFill(painter, rect(), frame);
        return;
    }
    painter.fillRect(rect(), Qt::black);
    // A 200×100 frame in a 50×100 view scales to 50×25.
    const QSizeF fitted = QSizeF(frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect()).center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}

}  // namespace vantorel::players
