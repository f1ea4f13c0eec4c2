#pragma once

#include "clips/players/live_adjustments.h"
#include "treatments/model/video_adjustments.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <QMediaPlayer>
class QPainter;
class QVideoFrame;
class QVideoSink;

namespace vantorel::clips {

// Receives a player's frames through a video sink and keeps the latest one,
// graded by the live adjustments. The player views draw from it. A player has
// one video output, so the hook attached last is the one that shows it.
class VideoFrameHook : public QObject {
    Q_OBJECT
public:
    explicit VideoFrameHook(QObject* parent = nullptr);
    ~VideoFrameHook() override;

    // Routes `player`'s frames here; nullptr detaches. Attaching the same
    // player again re-routes its frames (after it was shown elsewhere).
    void attach(QMediaPlayer* player);
    QMediaPlayer* player() const { return player_; }
    QVideoSink* sink() const { return sink_; }

    // The neutral default grades nothing; a change regrades the frame on
    // screen at once, so a paused picture follows the sliders.
    void setAdjustments(const treatments::VideoAdjustments& adjustments);
    const treatments::VideoAdjustments& adjustments() const { return adjustments_; }
    // Grades the frame on screen again with the current adjustments.
    void regrade();
    // Re-routes the player's current item here and regrades (a new item
    // revision: the player's item was replaced or shown elsewhere).
    void reattach();

    QImage currentFrame() const { return graded_; }
    bool hasFrame() const { return !graded_.isNull(); }
    // Hands a frame in directly (what the sink does for each decoded frame).
    void present(const QImage& frame);

signals:
    void frameChanged();

private:
    void onVideoFrame(const QVideoFrame& frame);

    QPointer<QMediaPlayer> player_;
    QVideoSink* sink_;
    treatments::VideoAdjustments adjustments_;
    LiveAdjustmentParameters parameters_;
    QImage raw_;
    QImage graded_;
};

// Grades `hook`'s picture live with `adjustments`; the default removes the grade.
void applyVideoAdjustments(VideoFrameHook& hook, const treatments::VideoAdjustments& adjustments);

// Draws the part `source` (fractions of the frame, 0…1) of `frame` scaled to
// cover `target` (cropping what overflows, centred), or black without a frame.
void drawAspectFill(QPainter& painter, const QRectF& target, const QImage& frame,
                    const QRectF& source = QRectF(0, 0, 1, 1));

}  // namespace vantorel::clips
