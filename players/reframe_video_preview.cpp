/*
 * Shows a player's picture through a crop rectangle that is either set directly or follows a
 * clip's shots. With scene framing on, each position change of the player runs showTime(), which
 * resolves the crop for that moment and hands it to setCropRect(); that requests a new layout and
 * a repaint. The hook supplies graded frames separately, and paintEvent() joins the latest frame
 * with the current crop.
 */
#include "players/reframe_video_preview.h"

#include "players/video_frame_hook.h"
#include "treatments/model/reframe_preview_layout.h"
#include "treatments/model/timeline_reframe_resolver.h"

#include <QMediaPlayer>
#include <QPainter>

#include <cmath>

namespace vantorel::players {

void drawReframed(QPainter& painter, const QRectF& target, const QImage& frame, double sourceAspect,
                  const core::CropRect& crop) {
    painter.fillRect(target, Qt::black);
    if (frame.isNull() || target.isEmpty()) return;
    const auto layout = treatments::ReframePreviewLayout::layout(target.width(), target.height(),
                                                                 sourceAspect, crop);
    // The layout's offsets are relative to the target's corner, so the target's own origin is
    // added.
    const QRectF placed(target.x() + layout.offsetX(target.width()),
                        target.y() + layout.offsetY(target.height()), layout.drawnWidth(),
                        layout.drawnHeight());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole frame is drawn, zoomed, so without the clip it would spill past the target.
    painter.setClipRect(target);
    painter.drawImage(placed, frame);
    painter.restore();
}

ReframeVideoPreview::ReframeVideoPreview(QWidget* parent)
    : QWidget(parent), hook_(new VideoFrameHook(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(hook_, &VideoFrameHook::frameChanged, this, qOverload<>(&QWidget::update));
}

ReframeVideoPreview::~ReframeVideoPreview() = default;

void ReframeVideoPreview::setPlayer(QMediaPlayer* player) {
    hook_->attach(player);
    // Dropping the old connection first keeps a former player from moving the crop, and setting
    // the same player twice from connecting twice.
    disconnect(positionConnection_);
    if (player) {
        positionConnection_ = connect(player, &QMediaPlayer::positionChanged, this,
                                      [this](qint64 ms) { showTime(double(ms) / 1000.0); });
    }
}

void ReframeVideoPreview::setReframeData(const core::ClipReframeData& data) {
    // The check for segments also guards the front() call below.
    const bool scene = data.sceneAwareEnabled &&
                       data.layoutMode == core::ReframeLayoutMode::single &&
                       !data.timelineSegments.empty();
    if (!scene) {
        // Cleared so that later position changes leave the primary crop alone.
        sceneFraming_.reset();
        setCropRect(data.primaryCrop);
        return;
    }
    sceneFraming_ = data;
    // Applies the right shot at once; a paused player might send no position change.
    const QMediaPlayer* playing = player();
    showTime(playing ? double(playing->position()) / 1000.0
                     : data.timelineSegments.front().startTime);
}

void ReframeVideoPreview::showTime(double seconds) {
    if (!sceneFraming_) return;
    setCropRect(treatments::TimelineReframeResolver::cropAt(sceneFraming_->timelineSegments,
                                                            seconds, sceneFraming_->easeDuration,
                                                            sceneFraming_->primaryCrop));
}

QMediaPlayer* ReframeVideoPreview::player() const {
    return hook_->player();
}

void ReframeVideoPreview::setCropRect(const core::CropRect& cropRect) {
    // Position changes within a steady shot resolve to the same crop and stop here, without a new
    // layout.
    if (cropRect == cropRect_) return;
    cropRect_ = cropRect;
    // The crop's shape decides heightForWidth(), so the parent layout must ask again.
    updateGeometry();
    update();
}

void ReframeVideoPreview::setSourceAspectRatio(double ratio) {
    // A refused ratio leaves the previous one in place, keeping the divisor in heightForWidth()
    // positive.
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

// A crop 0.25 wide and 1.0 high of a 16:9 source gives 16/9 × 0.25, about 0.444. An unusable crop
// size falls back to 9:16, so heightForWidth(270) is then 480.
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

// The set ratio only shapes the view once frames arrive: drawing uses the frame's own proportions,
// so a wrong ratio does not stretch the picture.
void ReframeVideoPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage frame = hook_->currentFrame();
    // The decoded picture's own shape, once there is one.
    const double aspect = frame.isNull() || frame.height() == 0
                              ? sourceAspectRatio_
                              : double(frame.width()) / double(frame.height());
    drawReframed(painter, rect(), frame, aspect, cropRect_);
}

}  // namespace vantorel::players
