#pragma once

#include "players/live_adjustments.h"
#include "treatments/model/video_adjustments.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>

#include <QMediaPlayer>
class QPainter;
class QVideoFrame;
class QVideoSink;

namespace vantorel::players {

// Receives a player's frames through a video sink and keeps the latest one,
// upright and graded by the live adjustments. The player views draw from it.
// A player has one video output, so the hook attached last is the one that
// shows it.
//
// The player's renderer hands frames in on its own thread, at the video's
// rate, whether or not the GUI thread keeps up. So at most one frame is
// converted and graded at a time, on a worker thread; a frame that arrives
// meanwhile waits in the one waiting place, replacing (dropping) the frame
// that waited there. The GUI thread only takes finished pictures.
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
    // Shows a picture at once, graded here on the calling (GUI) thread.
    void present(const QImage& frame);

    // What became of the frames the sink delivered; safe from any thread.
    struct FrameCounts {
        int delivered = 0;    // frames the sink handed in
        int converted = 0;    // frames converted and graded
        int dropped = 0;      // replaced while waiting, never converted
        int shown = 0;        // finished pictures taken on the GUI thread
        int inFlight = 0;     // conversions running now (0 or 1)
        int maxInFlight = 0;  // the most that ever ran at once
    };
    FrameCounts frameCounts() const;

signals:
    void frameChanged();

private:
    struct Flow;
    // Any thread: the frame waits, or goes to the worker when none is in flight.
    void takeFrame(const QVideoFrame& frame);
    // Starts converting `frame` on the worker; the flow's lock is held.
    void startConversion(const QVideoFrame& frame);
    // GUI thread: the attached player's file changed (or the player did).
    void noteSource();
    // Worker: the counter-clockwise degrees (a multiple of 90) the player's
    // file is shown turned by, read once per file, and the file it is for.
    struct Turn {
        QString source;
        int degrees = 0;
    };
    Turn sourceTurn();
    // GUI thread: a converted picture arrived, turned for the file
    // `turnedFor` (none: the frame came turned).
    void onConverted(const QVideoFrame& frame, const QImage& raw, const QImage& graded,
                     quint64 generation, const std::optional<QString>& turnedFor);

    std::unique_ptr<Flow> flow_;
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

}  // namespace vantorel::players
