#pragma once

#include "core/clip_framing.h"

#include <QString>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QSlider;

namespace vantorel::editor {

class BorderSection;
class ClipEditorViewModel;
class ShotStrip;
class SplitLayoutControls;

// One output shape of the reframe tab; "custom" has no target size.
struct AspectPreset {
    QString label;
    QString ratio;
    double targetWidth;
    double targetHeight;
};
const std::vector<AspectPreset>& aspectPresets();

// "16/9" for a full-frame crop (whatever the source's shape), else the preset
// whose picture shape lies within 0.06 of the crop's, else "custom".
QString aspectRatioKey(const core::CropRect& crop, double sourceAspect);

// The zoom option shown for a zoom level: the nearest of 1, 1.2 and 1.5, the
// smaller on a tie.
double nearestZoomPreset(double zoom);

// The 16:9 canvas on which the crop window and the focal point are dragged.
class CropEditorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CropEditorCanvas(ClipEditorViewModel& model, QWidget* parent = nullptr);
    QPointF focus() const { return focus_; }
    QSize sizeHint() const override { return {256, 144}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, window, focus };
    void dragTo(const QPointF& point);

    ClipEditorViewModel& model_;
    QPointF focus_{0.5, 0.5};
    Drag drag_ = Drag::none;
    QPointF pressAt_;
    bool dragging_ = false;
};

// How the clip is cut out of its source: border, output shape, crop window and
// focal point, zoom, layout and the two speakers' panels, and a copy of the
// framing to every other clip of the project.
class ReframeTab : public QWidget {
    Q_OBJECT
public:
    explicit ReframeTab(ClipEditorViewModel& model, QWidget* parent = nullptr);

    BorderSection* borderSection() const { return border_; }
    QPushButton* presetButton(const QString& label) const;
    QPushButton* applyToAllButton() const { return applyAll_; }
    QMessageBox* applyToAllAlert() const { return alert_; }
    // What the last copy missed; hidden while every clip was written.
    QLabel* applyToAllShortfallLabel() const { return shortfall_; }
    CropEditorCanvas* canvas() const { return canvas_; }
    QPushButton* zoomButton(const QString& label) const;
    QPushButton* layoutButton(core::ReframeLayoutMode mode) const;
    QLabel* layoutDescription() const { return layoutDescription_; }
    QWidget* cropWindowSection() const { return cropSection_; }
    QWidget* speakerControls() const { return speakerSection_; }
    SplitLayoutControls* splitControls() const { return splitControls_; }
    QSlider* speakerZoomSlider() const;
    QPushButton* autoReframeButton() const { return autoReframe_; }
    QCheckBox* perShotToggle() const { return perShot_; }
    QWidget* sceneFramingSection() const { return sceneSection_; }
    QPushButton* lockShotButton() const { return lockShot_; }
    QPushButton* resetShotsButton() const { return resetShots_; }
    QLabel* shotCaptionLabel() const { return shotCaption_; }
    QLabel* shotCountLabel() const { return shotCount_; }
    // What the last Auto-Reframe said when it changed nothing.
    QLabel* reframeMessageLabel() const { return reframeMessage_; }
    ShotStrip* shotStrip() const { return shotStrip_; }

    void choosePreset(const AspectPreset& preset);
    // The speaker chosen elsewhere (on the preview) changed.
    void showSpeakerSelection();

signals:
    void speakerSelectionChanged();

private:
    void refresh();
    void askApplyToAll();

    ClipEditorViewModel& model_;
    BorderSection* border_ = nullptr;
    std::vector<QPushButton*> presetButtons_;
    QPushButton* applyAll_ = nullptr;
    QMessageBox* alert_ = nullptr;
    QLabel* shortfall_ = nullptr;
    QWidget* cropSection_ = nullptr;
    CropEditorCanvas* canvas_ = nullptr;
    QButtonGroup* zoomGroup_ = nullptr;
    QButtonGroup* layoutGroup_ = nullptr;
    QLabel* layoutDescription_ = nullptr;
    QWidget* speakerSection_ = nullptr;
    SplitLayoutControls* splitControls_ = nullptr;
    QPushButton* autoReframe_ = nullptr;
    QWidget* sceneSection_ = nullptr;
    QCheckBox* perShot_ = nullptr;
    QWidget* shotControls_ = nullptr;
    QPushButton* lockShot_ = nullptr;
    QPushButton* resetShots_ = nullptr;
    QLabel* shotCaption_ = nullptr;
    QLabel* shotCount_ = nullptr;
    QLabel* reframeMessage_ = nullptr;
    ShotStrip* shotStrip_ = nullptr;
};

// "Hard cut · ease in · Locked": what started the shot, how the crop enters
// it and whether it is locked.
QString shotCaption(const core::ReframeTimelineSegment& shot);

}  // namespace vantorel::editor
