#include "clips/players/reframe_video_preview.h"

#include "clips/players/video_frame_hook.h"

#include <QPainter>

#include <cmath>

namespace vantorel::clips {

ReframeVideoPreview::ReframeVideoPreview(QWidget* parent)
    : QWidget(parent), hook_(new VideoFrameHook(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(hook_, &VideoFrameHook::frameChanged, this, qOverload<>(&QWidget::update));
}

ReframeVideoPreview::~ReframeVideoPreview() = default;

void ReframeVideoPreview::setPlayer(QMediaPlayer* player) {
    hook_->attach(player);
}

QMediaPlayer* ReframeVideoPreview::player() const {
    return hook_->player();
}

void ReframeVideoPreview::setCropRect(const core::CropRect& cropRect) {
    if (cropRect == cropRect_) return;
    cropRect_ = cropRect;
    updateGeometry();
    update();
}

void ReframeVideoPreview::setSourceAspectRatio(double ratio) {
    if (!std::isfinite(ratio) || ratio <= 0) return;
    sourceAspectRatio_ = ratio;
    updateGeometry();
    update();
}

void ReframeVideoPreview::setItemRevision(const QUuid& revision) {
    if (revision == itemRevision_) return;
    itemRevision_ = revision;
    hook_->reattach();
}

void ReframeVideoPreview::setColorAdjustments(const treatments::VideoAdjustments& adjustments) {
    applyVideoAdjustments(*hook_, adjustments);
}

double ReframeVideoPreview::cropAspectRatio() const {
    const double h = cropRect_.height;
    if (!std::isfinite(h) || h <= 0 || !std::isfinite(cropRect_.width) || cropRect_.width <= 0)
        return 9.0 / 16.0;
    return sourceAspectRatio_ * cropRect_.width / h;
}

QSize ReframeVideoPreview::sizeHint() const {
    return {270, heightForWidth(270)};
}

int ReframeVideoPreview::heightForWidth(int width) const {
    return static_cast<int>(std::lround(width / cropAspectRatio()));
}

void ReframeVideoPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF source(cropRect_.x, cropRect_.y, cropRect_.width, cropRect_.height);
    drawAspectFill(painter, rect(), hook_->currentFrame(), source);
}

}  // namespace vantorel::clips
