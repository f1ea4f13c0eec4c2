#pragma once

#include <QWidget>

namespace vantorel::editor {

class ClipEditorViewModel;

// The Trim tab's strip under the preview: the whole source with the clip's
// range as a band. Dragging a handle or the band sets a new range (at least
// one second long, inside the source) as one "Trim Range" undo step when the
// pointer is released; a press elsewhere moves the playhead there.
class TrimRangeBar : public QWidget {
    Q_OBJECT
public:
    explicit TrimRangeBar(ClipEditorViewModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {400, 56}; }
    // The source length the bar spans (the project's, at least one second).
    double totalDuration() const;
    // Horizontal position of a source time, and back.
    double xForTime(double seconds) const;
    double timeForX(double x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, in, out, band, playhead };
    QRectF track() const;

    ClipEditorViewModel& model_;
    Drag drag_ = Drag::none;
    double pressTime_ = 0.0;
    double start_ = 0.0;  // the range shown while dragging
    double end_ = 0.0;
};

}  // namespace vantorel::editor
