/*
 * Shows a player's video in a plain widget: the frame hook follows the player and announces new
 * frames, and each repaint draws the hook's current one.
 */
#include "clips/players/player_layer_view.h"

#include "clips/players/video_frame_hook.h"

#include <QPainter>

namespace vantorel::clips {

PlayerLayerView::PlayerLayerView(QWidget* parent)
    : QWidget(parent), hook_(new VideoFrameHook(this)) {
    // Qt no longer clears the background first, so paintEvent() has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // update() only schedules a repaint, so frames arriving close together can share one.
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
    // An unchanged revision must not reattach the hook.
    if (revision == itemRevision_) return;
    itemRevision_ = revision;
    hook_->reattach();
}

void PlayerLayerView::setColorAdjustments(const treatments::VideoAdjustments& adjustments) {
    applyVideoAdjustments(*hook_, adjustments);
}

void PlayerLayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawAspectFill(painter, rect(), hook_->currentFrame());
}

}  // namespace vantorel::clips
