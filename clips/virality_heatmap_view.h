#pragma once

#include "core/clip.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::media {
class ThumbnailGenerator;
}

namespace vantorel::clips {

// The highlight graph of a whole source video: each clip is a peak over its
// range, as high as its virality score and coloured by it; optional sampled
// scores draw a curve behind. A small key explains the colours; hover shows
// the time and score under the pointer and the video's frame there; a click
// reports that time.
class ViralityHeatmapView : public QWidget {
    Q_OBJECT
public:
    ViralityHeatmapView(std::vector<core::Clip> clips, double videoDuration,
                        std::vector<double> heatmapScores, QString videoPath,
                        std::function<void(double)> onSeekTo = {}, QWidget* parent = nullptr);

    void setClips(std::vector<core::Clip> clips);
    void setVideoDuration(double seconds);
    void setHeatmapScores(std::vector<double> scores);
    void setOnSeekTo(std::function<void(double)> onSeekTo) { onSeekTo_ = std::move(onSeekTo); }
    // Asked before a frame of the video is taken for the pointer, since the
    // file may be written over while the graph is shown: once it answers
    // false no frame is taken or drawn again.
    void setVideoCheck(std::function<bool()> readable) { videoCheck_ = std::move(readable); }
    // What a click does, as the header says it beside the clip count
    // ("click to play a moment" unless told).
    void setClickHint(const QString& hint);
    // The header's right-hand text: the clip count, and the click hint when
    // a click does something.
    QString headerText() const;
    const QString& videoPath() const { return videoPath_; }
    double videoDuration() const { return duration_; }

    // Where the graph is drawn, and the time (seconds) under an x inside it,
    // clamped to the video.
    QRectF graphRect() const;
    double timeAtX(double x) const;
    // The score under a time: the best clip covering it, else the sampled
    // score there (0…100), else nothing.
    std::optional<qint64> scoreAt(double seconds) const;
    // The tooltip text for a time.
    QString hoverText(double seconds) const;
    // What the peak colours mean, as the tooltip spells it out.
    static QString legendText();
    // Where the small colour key is drawn, in the header row.
    QRectF legendRect() const;
    // The frame of the video under the pointer while the pointer is over the
    // graph and a frame has arrived; null otherwise, and once the video was
    // refused.
    QImage hoverFrame() const;
    // Where that frame is drawn: over the graph, centred on the pointer.
    QRectF hoverFrameRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double xAtTime(double seconds) const;
    std::optional<double> sampledScoreAt(double seconds) const;
    void paintSamples(QPainter& painter, const QRectF& graph);
    void paintClips(QPainter& painter, const QRectF& graph);
    void paintAxis(QPainter& painter, const QRectF& graph);
    void paintLegend(QPainter& painter);
    void paintHoverFrame(QPainter& painter);

    std::vector<core::Clip> clips_;
    double duration_ = 1.0;
    std::vector<double> scores_;
    QString videoPath_;
    std::function<void(double)> onSeekTo_;
    std::function<bool()> videoCheck_;
    bool videoRefused_ = false;
    QString clickHint_;
    std::optional<double> hoverX_;
    // Frames under the pointer, taken in the background; nearby positions
    // share one frame.
    media::ThumbnailGenerator* hoverFrames_;
};

}  // namespace vantorel::clips
