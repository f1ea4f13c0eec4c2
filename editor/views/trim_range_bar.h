#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace vantorel::editor {

class ClipEditorViewModel;

// One tick of the time ruler; `label` is empty on the small ticks between.
struct RulerMark {
    double time = 0.0;
    QString label;
};

// Ticks for a ruler showing `visibleStart`...`visibleStart + visibleDuration`
// over `pixelWidth` points: labels on whole multiples of a round step (1 s,
// 2 s, 5 s, 10 s, 15 s, 30 s, 1 min ... 1 h ...) chosen so neighbouring labels
// stand at least `minLabelSpacing` points apart, with unlabelled ticks between.
// The step is never under a second, so no two labels read the same.
std::vector<RulerMark> rulerMarks(double visibleStart, double visibleDuration, double pixelWidth,
                                  double minLabelSpacing);

// The Trim tab's strip under the preview: the clip's range as a band over the
// source's sound, with a time ruler. A long source is shown zoomed to the clip
// and its surroundings. Dragging a handle or the band moves the model's range
// live (at least one second long, inside the source); the release is one
// "Trim Range" undo step when something moved. A press elsewhere moves the
// playhead there.
class TrimRangeBar : public QWidget {
    Q_OBJECT
public:
    explicit TrimRangeBar(ClipEditorViewModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {400, 64}; }
    QSize minimumSizeHint() const override { return {200, 64}; }
    // The source length (the project's, at least one second).
    double totalDuration() const;
    // The stretch of the source the bar shows now.
    double visibleStart() const { return visibleStart_; }
    double visibleDuration() const { return visibleDuration_; }
    // Horizontal position of a source time, and back.
    double xForTime(double seconds) const;
    double timeForX(double x) const;
    // The ruler as drawn at the current width.
    std::vector<RulerMark> currentRulerMarks() const;

    // Sound peaks (0...1) spread evenly over source times start...end, drawn
    // under the range.
    void setWaveform(std::vector<float> peaks, double start, double end);
    const std::vector<float>& waveformPeaks() const { return peaks_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, in, out, band, playhead };
    QRectF track() const;
    // Like timeForX, but past the track's ends it keeps counting, so a drag
    // is measured by how far the pointer travelled.
    double unclampedTimeForX(double x) const;
    Drag dragAt(const QPointF& at) const;
    Qt::CursorShape hoverCursor(const QPointF& at) const;
    void updateVisibleWindow();
    void drawWaveform(QPainter& p, const QRectF& track) const;

    ClipEditorViewModel& model_;
    Drag drag_ = Drag::none;
    double pressTime_ = 0.0;
    double pressStart_ = 0.0;  // the range when the drag began
    double pressEnd_ = 0.0;
    double visibleStart_ = 0.0;
    double visibleDuration_ = 1.0;
    std::vector<float> peaks_;
    double peaksStart_ = 0.0;
    double peaksEnd_ = 0.0;
};

}  // namespace vantorel::editor
