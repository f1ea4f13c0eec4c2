#pragma once

#include "brandkit/brand_kit.h"

#include <QWidget>

class QLabel;
class QMediaPlayer;
class QToolButton;

namespace vantorel::players {
class DualSpeakerLivePreview;
class ReframeVideoPreview;
}  // namespace vantorel::players

namespace vantorel::editor {

class BrandPreviewLayers;
class ClipEditorViewModel;
class LiveCaptionOverlay;
class PreviewOverlay;
class TrimRangeBar;

// The playback scrubber under the transport: elapsed time, a draggable track
// over the clip (over the joined kept stretches when a cut is in effect) and
// the remaining time, with the clip's in and out times below.
class ScrubBar : public QWidget {
    Q_OBJECT
public:
    explicit ScrubBar(ClipEditorViewModel& model, QWidget* parent = nullptr);
    // Playhead inside the clip, 0...limit.
    static double playheadOffsetInClip(const ClipEditorViewModel& model, double limit);
    QLabel* elapsedLabel() const { return elapsed_; }
    QLabel* remainingLabel() const { return remaining_; }
    QLabel* inLabel() const { return in_; }
    QLabel* outLabel() const { return out_; }
    QWidget* track() const { return track_; }
    void refresh();

private:
    ClipEditorViewModel& model_;
    QLabel* elapsed_;
    QLabel* remaining_;
    QLabel* in_;
    QLabel* out_;
    QWidget* track_;
};

// The preview column: the clip's picture framed as it will be exported with
// the captions, border and hook drawn over it, the transport row and the
// scrubber.
class PreviewStage : public QWidget {
    Q_OBJECT
public:
    PreviewStage(ClipEditorViewModel& model, QMediaPlayer* player, QWidget* parent = nullptr);

    QWidget* card() const { return card_; }
    QWidget* surface() const { return surface_; }
    players::ReframeVideoPreview* singlePreview() const { return single_; }
    players::DualSpeakerLivePreview* dualPreview() const { return dual_; }
    PreviewOverlay* overlay() const { return overlay_; }
    // The logo, border and hook card over the picture.
    BrandPreviewLayers* brandLayers() const { return brandLayers_; }
    LiveCaptionOverlay* captionOverlay() const { return captionOverlay_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* loopButton() const { return loop_; }
    QToolButton* jumpStartButton() const { return jumpStart_; }
    QToolButton* jumpEndButton() const { return jumpEnd_; }
    QLabel* elapsedLabel() const { return elapsedTotal_[0]; }
    QLabel* totalLabel() const { return elapsedTotal_[1]; }
    ScrubBar* scrubBar() const { return scrub_; }
    TrimRangeBar* trimRangeBar() const { return rangeBar_; }
    // The Trim tab shows the source range under the transport instead of the scrubber.
    void setTrimFace(bool trim);
    void setBrandKit(const brandkit::BrandKit& kit);

    // Panel handlers of the two-speaker surface.
    void panSpeakerCrop(bool isA, double dx, double dy);
    void zoomSpeakerPanel(bool isA, double magnification);
    // Marks the speaker chosen elsewhere (the reframe tab's picker).
    void showSpeakerSelection();

signals:
    // A panel of the two-speaker surface was chosen (touched or zoomed).
    void speakerSelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncSurfaces();
    void syncTransport();
    void layoutSurface();

    ClipEditorViewModel& model_;
    QMediaPlayer* player_;
    QWidget* card_;
    QWidget* surface_;
    players::ReframeVideoPreview* single_;
    players::DualSpeakerLivePreview* dual_;
    PreviewOverlay* overlay_;
    BrandPreviewLayers* brandLayers_;
    LiveCaptionOverlay* captionOverlay_;
    QToolButton* jumpStart_;
    QToolButton* play_;
    QToolButton* jumpEnd_;
    QToolButton* loop_;
    QLabel* elapsedTotal_[2];
    ScrubBar* scrub_;
    TrimRangeBar* rangeBar_;
};

// A clear layer over the picture that names the caption line at the playhead
// (the captions, logo, border and hook card draw in layers of their own).
class PreviewOverlay : public QWidget {
    Q_OBJECT
public:
    PreviewOverlay(ClipEditorViewModel& model, QWidget* parent = nullptr);
    // The caption text drawn now; empty when none.
    QString shownCaption() const;

private:
    ClipEditorViewModel& model_;
};

}  // namespace vantorel::editor
