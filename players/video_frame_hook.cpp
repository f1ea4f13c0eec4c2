#include "players/video_frame_hook.h"

#include "core/cancellation.h"
#include "media/media_probes.h"
#include "players/video_frame_image.h"

#include <QMediaPlayer>
#include <QMutex>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <optional>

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
    // The file the player plays, and the quarter turns its picture is shown
    // turned by, read once per file on the worker.
    QString source;
    QString turnedSource;
    int turn = 0;
    core::CancellationToken closingToken;
};

namespace {

// A phone stores its picture as the sensor saw it and tags the turn that
// shows it upright; the exports, thumbnails and frame grabs (ffmpeg) turn it
// before anything else, and so must every player surface. Qt's ffmpeg
// backend hands the frames on as stored, with no rotation of their own; a
// backend that turns them itself marks the frame, and videoFrameImage() turns it.
QImage upright(const QImage& stored, int counterClockwise) {
    const int quarter = ((counterClockwise % 360) + 360) % 360;
    if (stored.isNull() || quarter == 0) return stored;
    return stored.transformed(QTransform().rotate(-quarter));
}

QString localPath(const QMediaPlayer* player) {
    if (!player) return {};
    const QUrl url = player->source();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

VideoFrameHook::Turn VideoFrameHook::sourceTurn() {
    Turn turn;
    {
        QMutexLocker lock(&flow_->mutex);
        turn.source = flow_->source;
        if (flow_->source == flow_->turnedSource) {
            turn.degrees = flow_->turn;
            return turn;
        }
    }
    if (!turn.source.isEmpty()) {
        try {
            // ffprobe's display matrix angle: counter-clockwise degrees.
            turn.degrees = static_cast<int>(
                std::lround(media::probeMedia(turn.source, flow_->closingToken).rotation / 90.0) *
                90);
        } catch (const std::exception&) {
            // Unreadable here means unreadable to the player too: shown as stored.
            turn.degrees = 0;
        }
    }
    QMutexLocker lock(&flow_->mutex);
    if (flow_->source == turn.source) {
        flow_->turnedSource = turn.source;
        flow_->turn = turn.degrees;
    }
    return turn;
}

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
    flow_->closingToken.cancel();
    // The conversion in flight posts to this object: let it finish first.
    flow_->pool.waitForDone();
}

void VideoFrameHook::attach(QMediaPlayer* player) {
    if (player_ && player_ != player) {
        if (player_->videoSink() == sink_) player_->setVideoSink(nullptr);
        disconnect(player_, &QMediaPlayer::sourceChanged, this, nullptr);
    }
    if (player && player != player_)
        connect(player, &QMediaPlayer::sourceChanged, this, &VideoFrameHook::noteSource);
    player_ = player;
    noteSource();
    if (player_) player_->setVideoSink(sink_);
}

void VideoFrameHook::noteSource() {
    const QString source = localPath(player_);
    QMutexLocker lock(&flow_->mutex);
    flow_->source = source;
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
        // A backend that turned the frame itself says so, and videoFrameImage()
        // turns it.
        const bool turnedAlready = frame.rotationAngle() != QVideoFrame::Rotation0;
        const std::optional<Turn> turn =
            turnedAlready ? std::nullopt : std::optional<Turn>(sourceTurn());
        const QImage raw = upright(videoFrameImage(frame), turn ? turn->degrees : 0);
        const QImage graded = raw.isNull() ? QImage() : applyLiveAdjustments(raw, parameters);
        {
            QMutexLocker lock(&flow_->mutex);
            ++flow_->counts.converted;
        }
        const std::optional<QString> turnedFor =
            turn ? std::optional<QString>(turn->source) : std::nullopt;
        QMetaObject::invokeMethod(
            this,
            [this, frame, raw, graded, generation, turnedFor] {
                onConverted(frame, raw, graded, generation, turnedFor);
            },
            Qt::QueuedConnection);
    });
}

void VideoFrameHook::onConverted(const QVideoFrame& frame, const QImage& raw, const QImage& graded,
                                 quint64 generation, const std::optional<QString>& turnedFor) {
    bool regradeHere = false;
    {
        QMutexLocker lock(&flow_->mutex);
        flow_->counts.inFlight -= 1;
        flow_->inFlight = false;
        regradeHere = generation != flow_->generation;
        // A player may hand on the first frame of a new file before it
        // announces the file: a frame turned for the file before is turned
        // again, unless a newer one waits.
        const QString playing = localPath(player_);
        const bool turnedForAnother = turnedFor && *turnedFor != playing;
        if (turnedForAnother) flow_->source = playing;
        if (flow_->waiting.isValid() && !flow_->closing) {
            const QVideoFrame next = flow_->waiting;
            flow_->waiting = QVideoFrame();
            startConversion(next);
        } else if (turnedForAnother && !flow_->closing) {
            startConversion(frame);
        }
        if (turnedForAnother) return;
        if (!raw.isNull()) ++flow_->counts.shown;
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
