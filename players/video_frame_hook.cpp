#include "players/video_frame_hook.h"

#include <QMediaPlayer>
#include <QMutex>
#include <QPainter>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace vantorel::players {

struct VideoFrameHook::Flow {
    mutable QMutex mutex;
    // One thread of its own: a busy shared pool (an export's work) would
    // otherwise hold the picture back.
    QThreadPool pool;
    QVideoFrame waiting;  // the newest frame not yet taken; invalid when none
    bool inFlight = false;
    bool closing = false;
    // The worker's copy of the grade, and its revision: a picture graded
    // with an older grade is graded again when it arrives.
    LiveAdjustmentParameters parameters;
    quint64 generation = 0;
    FrameCounts counts;
};

VideoFrameHook::VideoFrameHook(QObject* parent)
    : QObject(parent), flow_(std::make_unique<Flow>()), sink_(new QVideoSink(this)) {
    flow_->pool.setMaxThreadCount(1);
    // Direct: the frame is taken on the renderer's thread, so none queue up
    // behind a busy GUI thread.
    connect(sink_, &QVideoSink::videoFrameChanged, this, &VideoFrameHook::takeFrame,
            Qt::DirectConnection);
}

VideoFrameHook::~VideoFrameHook() {
    if (player_ && player_->videoSink() == sink_) player_->setVideoSink(nullptr);
    disconnect(sink_, nullptr, this, nullptr);
    {
        QMutexLocker lock(&flow_->mutex);
        flow_->closing = true;
        flow_->waiting = QVideoFrame();
    }
    // The conversion in flight posts to this object: let it finish first.
    flow_->pool.waitForDone();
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
    {
        QMutexLocker lock(&flow_->mutex);
        flow_->parameters = parameters_;
        ++flow_->generation;
    }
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

VideoFrameHook::FrameCounts VideoFrameHook::frameCounts() const {
    QMutexLocker lock(&flow_->mutex);
    return flow_->counts;
}

void VideoFrameHook::takeFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    QMutexLocker lock(&flow_->mutex);
    if (flow_->closing) return;
    ++flow_->counts.delivered;
    if (!flow_->inFlight) {
        startConversion(frame);
        return;
    }
    if (flow_->waiting.isValid()) ++flow_->counts.dropped;
    flow_->waiting = frame;
}

void VideoFrameHook::startConversion(const QVideoFrame& frame) {
    Flow& flow = *flow_;
    flow.inFlight = true;
    flow.counts.inFlight += 1;
    flow.counts.maxInFlight = std::max(flow.counts.maxInFlight, flow.counts.inFlight);
    const LiveAdjustmentParameters parameters = flow.parameters;
    const quint64 generation = flow.generation;
    flow.pool.start([this, frame, parameters, generation] {
        const QImage raw = frame.toImage();
        const QImage graded = raw.isNull() ? QImage() : applyLiveAdjustments(raw, parameters);
        {
            QMutexLocker lock(&flow_->mutex);
            ++flow_->counts.converted;
        }
        QMetaObject::invokeMethod(
            this, [this, raw, graded, generation] { onConverted(raw, graded, generation); },
            Qt::QueuedConnection);
    });
}

void VideoFrameHook::onConverted(const QImage& raw, const QImage& graded, quint64 generation) {
    bool regradeHere = false;
    {
        QMutexLocker lock(&flow_->mutex);
        flow_->counts.inFlight -= 1;
        flow_->inFlight = false;
        regradeHere = generation != flow_->generation;
        if (!raw.isNull()) ++flow_->counts.shown;
        if (flow_->waiting.isValid() && !flow_->closing) {
            const QVideoFrame next = flow_->waiting;
            flow_->waiting = QVideoFrame();
            startConversion(next);
        }
    }
    if (raw.isNull()) return;
    raw_ = raw;
    graded_ = regradeHere ? applyLiveAdjustments(raw_, parameters_) : graded;
    emit frameChanged();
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

}  // namespace vantorel::players
