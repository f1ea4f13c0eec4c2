#include "clips/players/video_frame_hook.h"

#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

VideoFrameHook::VideoFrameHook(QObject* parent) : QObject(parent), sink_(new QVideoSink(this)) {
    connect(sink_, &QVideoSink::videoFrameChanged, this, &VideoFrameHook::onVideoFrame);
}

VideoFrameHook::~VideoFrameHook() {
    if (player_ && player_->videoSink() == sink_) player_->setVideoSink(nullptr);
}

void VideoFrameHook::attach(QMediaPlayer* player) {
    if (player_ && player_ != player && player_->videoSink() == sink_)
        player_->setVideoSink(nullptr);
    player_ = player;
    if (player_) player_->setVideoSink(sink_);
}

void VideoFrameHook::setAdjustments(const treatments::VideoAdjustments& adjustments) {
    if (adjustments == adjustments_) return;
    adjustments_ = adjustments;
    parameters_ = LiveAdjustmentParameters::from(adjustments);
    if (!raw_.isNull()) {
        graded_ = applyLiveAdjustments(raw_, parameters_);
        emit frameChanged();
    }
}

void VideoFrameHook::regrade() {
    if (raw_.isNull()) return;
    graded_ = applyLiveAdjustments(raw_, parameters_);
    emit frameChanged();
}

void VideoFrameHook::reattach() {
    attach(player_);
    regrade();
}

void VideoFrameHook::present(const QImage& frame) {
    raw_ = frame;
    graded_ = applyLiveAdjustments(raw_, parameters_);
    emit frameChanged();
}

void VideoFrameHook::onVideoFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    const QImage image = frame.toImage();
    if (image.isNull()) return;
    present(image);
}

void applyVideoAdjustments(VideoFrameHook& hook, const treatments::VideoAdjustments& adjustments) {
    hook.setAdjustments(adjustments);
}

void drawAspectFill(QPainter& painter, const QRectF& target, const QImage& frame,
                    const QRectF& source) {
    painter.fillRect(target, Qt::black);
    if (frame.isNull() || target.isEmpty()) return;
    const QRectF unit(0, 0, 1, 1);
    QRectF part = source.intersected(unit);
    if (part.isEmpty() || !std::isfinite(part.width()) || !std::isfinite(part.height()))
        part = unit;
    QRectF pixels(part.x() * frame.width(), part.y() * frame.height(), part.width() * frame.width(),
                  part.height() * frame.height());
    // Cover the target: trim the longer side of the source part.
    const double targetAspect = target.width() / target.height();
    const double sourceAspect = pixels.width() / pixels.height();
    if (sourceAspect > targetAspect) {
        const double w = pixels.height() * targetAspect;
        pixels = QRectF(pixels.center().x() - w / 2, pixels.y(), w, pixels.height());
    } else if (sourceAspect < targetAspect) {
        const double h = pixels.width() / targetAspect;
        pixels = QRectF(pixels.x(), pixels.center().y() - h / 2, pixels.width(), h);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(target);
    painter.drawImage(target, frame, pixels);
    painter.restore();
}

}  // namespace vantorel::clips
