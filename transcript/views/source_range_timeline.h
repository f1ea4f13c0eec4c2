#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace vantorel::transcript {

// The arithmetic of the source range timeline, kept apart from the widget.
namespace TimelineMath {

inline constexpr double kZoomThreshold = 15.0;
inline constexpr double kZoomPad = 8.0;
inline constexpr double kZoomStep = 1.5;
inline constexpr double kMaxZoom = 20.0;
inline constexpr int kWaveformBars = 72;

// The stretch of the source the track shows: short selections get 8 s either
// side, longer ones the whole video; a manual zoom narrows it around the
// selection's middle.
std::pair<double, double> visibleWindow(double in, double out, double duration, double zoom);
// The waveform sample drawn by bar `bar` (0…71) for a window, or none
// without samples.
std::optional<int> waveformIndex(int bar, std::pair<double, double> window, double duration,
                                 int sampleCount);
double zoomedIn(double zoom);
double zoomedOut(double zoom);

// Where a moved in or out point lands. Joined endpoints keep the range at
// least 1 s long where the video allows; both stay inside [0, duration].
double clampIn(double value, double out, double duration, bool independent);
double clampOut(double value, double in, double duration, bool independent);
// The new in point of a band of `length` slid to `value`.
double slideIn(double value, double length, double duration);

}  // namespace TimelineMath

// An in/out band over the whole source video with its waveform, a ruler, the
// playhead, handles to drag, a band to slide (joined endpoints), zoom and
// Set In/Set Out at the playhead. The caller owns the points; the view writes
// them through setRange and reports finished changes through the callbacks.
class SourceRangeTimelineView : public QWidget {
public:
    static constexpr int kRulerH = 18;
    static constexpr int kTrackH = 44;
    static constexpr int kHandleHit = 22;
    static constexpr int kPlayheadHit = 18;
    static constexpr int kBandSlipThreshold = 8;

    explicit SourceRangeTimelineView(bool independentEndpoints = false, QWidget* parent = nullptr);

    void setTotalDuration(double seconds);
    void setRange(double in, double out);
    void setPlayheadTime(double seconds);
    void setWaveform(std::vector<float> levels);

    double inPoint() const { return in_; }
    double outPoint() const { return out_; }
    double zoomFactor() const { return zoom_; }
    std::pair<double, double> window() const;
    // The x of a time inside the track, and the time under an x.
    double xAt(double time) const;
    double timeAt(double x) const;
    // The playhead's centre line; off the track when the playhead lies
    // outside the shown stretch.
    double playheadX() const;
    QPushButton* setInButton() const { return setIn_; }
    QPushButton* setOutButton() const { return setOut_; }
    QPushButton* zoomInButton() const { return zoomIn_; }
    QPushButton* zoomOutButton() const { return zoomOut_; }
    QLabel* startLabel() const { return startLabel_; }
    QLabel* endLabel() const { return endLabel_; }
    QLabel* lengthLabel() const { return lengthLabel_; }

    void zoomIn();
    void zoomOut();
    void resetZoom();
    void setInToPlayhead();
    void setOutToPlayhead();

    // Every write of the points by a drag, a slide or Set In/Set Out, as it
    // happens: a caller that binds them to its own range follows live.
    std::function<void(double in, double out)> onPointsWritten;
    std::function<void(double previousIn, double previousOut)> onRangeChanged;
    std::function<void(double time)> onSeek;
    std::function<void()> onSeekEnded;
    std::function<void()> onInHandleReleased;
    std::function<void()> onOutHandleReleased;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Drag { none, seek, inHandle, outHandle, band };
    void sync();
    void seek(double x);
    void writePoints();
    // What a press at a point would grab, topmost first: the playhead, the
    // out handle, the in handle, then the band (joined) or a seek.
    Drag grabAt(const QPointF& pos) const;
    Qt::CursorShape hoverCursor(const QPointF& pos) const;

    bool independent_;
    double duration_ = 0.0;
    double in_ = 0.0;
    double out_ = 0.0;
    double playhead_ = 0.0;
    double zoom_ = 1.0;
    std::vector<float> waveform_;
    Drag drag_ = Drag::none;
    QPointF pressPos_;
    double dragStartIn_ = 0.0;
    double dragStartOut_ = 0.0;
    bool sliding_ = false;
    double slipOriginX_ = 0.0;
    QLabel* startLabel_ = nullptr;
    QLabel* endLabel_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QPushButton* setIn_ = nullptr;
    QPushButton* setOut_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
};

}  // namespace vantorel::transcript
