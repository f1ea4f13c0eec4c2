#pragma once

#include "editor/editor_values.h"

#include <QString>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace vantorel::ui {
class CompactColorWell;
}

namespace vantorel::editor {

class ClipEditorViewModel;

// The hint under the speaker zoom: how to move the chosen speaker's crop, or
// that there is nothing to move at 1× (up to 1.05×).
QString speakerZoomHint(double zoom, SpeakerLayer layer);
// "1.0×", "2.5×".
QString speakerZoomText(double zoom);

// Where the chosen speaker's crop lies in the source frame, as a schematic on
// a 16:9 canvas. Dragging moves the crop's centre to the pointer (drags under
// ten points move nothing); the crop never leaves the frame.
class SpeakerCropCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SpeakerCropCanvas(ClipEditorViewModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {256, 144}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moveTo(const QPointF& point);

    ClipEditorViewModel& model_;
    QPointF pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};

// The controls of the two-speaker layouts: swap and re-detect the speakers,
// each speaker's colour, and the crop, nudges and zoom of the speaker chosen.
class SplitLayoutControls : public QWidget {
    Q_OBJECT
public:
    explicit SplitLayoutControls(ClipEditorViewModel& model, QWidget* parent = nullptr);

    QPushButton* swapButton() const { return swap_; }
    QPushButton* redetectButton() const { return redetect_; }
    ui::CompactColorWell* colorWell(SpeakerLayer layer) const;
    QLabel* speakerLabel(SpeakerLayer layer) const;
    QPushButton* speakerButton(SpeakerLayer layer) const;
    SpeakerCropCanvas* canvas() const { return canvas_; }
    // up, left, down, right
    QToolButton* nudgeButton(int index) const { return nudges_[index]; }
    QSlider* zoomSlider() const { return zoom_; }
    QLabel* zoomTitle() const { return zoomTitle_; }
    QLabel* zoomReadout() const { return zoomReadout_; }
    QLabel* hint() const { return hint_; }

    void refresh();

signals:
    // The picker chose the other speaker for the crop tools.
    void speakerSelectionChanged();

private:
    ClipEditorViewModel& model_;
    QPushButton* swap_ = nullptr;
    QPushButton* redetect_ = nullptr;
    ui::CompactColorWell* wells_[2] = {};
    QLabel* names_[2] = {};
    QButtonGroup* picker_ = nullptr;
    SpeakerCropCanvas* canvas_ = nullptr;
    QToolButton* nudges_[4] = {};
    QSlider* zoom_ = nullptr;
    QLabel* zoomTitle_ = nullptr;
    QLabel* zoomReadout_ = nullptr;
    QLabel* hint_ = nullptr;
};

}  // namespace vantorel::editor
