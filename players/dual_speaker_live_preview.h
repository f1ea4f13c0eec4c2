#pragma once

#include "core/clip_framing.h"
#include "treatments/model/video_adjustments.h"
#include "treatments/reframing_service.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QMediaPlayer;

namespace vantorel::players {

class DualPlayerSync;
class VideoFrameHook;

// The editor's two-speaker preview: speaker A's crop from the primary player
// and speaker B's from a muted follower player kept in step by DualPlayerSync,
// side by side or stacked. Drags, wheel or pinch zooms and clicks on a panel
// are reported through the callbacks; drag deltas are fractions of the source
// frame, signed so the picture follows the pointer.
class DualSpeakerLivePreview : public QWidget {
    Q_OBJECT
public:
    explicit DualSpeakerLivePreview(QWidget* parent = nullptr);
    ~DualSpeakerLivePreview() override;

    std::function<void(bool isA, double dx, double dy)> onPan;
    // A drag that moved a panel has ended.
    std::function<void(bool isA)> onPanEnded;
    std::function<void(bool isA, double magnification)> onZoom;
    std::function<void(bool isA)> onSelect;

    void setPrimaryPlayer(QMediaPlayer* player);
    QMediaPlayer* primaryPlayer() const;
    QMediaPlayer* followerPlayer() const { return follower_.get(); }
    DualPlayerSync& playerSync() const { return *sync_; }

    void setLayoutMode(core::ReframeLayoutMode mode);
    core::ReframeLayoutMode layoutMode() const { return layoutMode_; }
    // The clip's two-speaker framing: layout, each speaker's crop zoomed by its
    // stored zoom (as the render draws it), names and colours.
    void setReframeData(const core::ClipReframeData& data);
    // Crops found by the speaker detection.
    void setSpeakerCrops(const treatments::SpeakerCrops& crops);
    core::CropRect speakerA() const { return speakerA_; }
    core::CropRect speakerB() const { return speakerB_; }
    void setSpeakerA(const core::CropRect& rect);
    void setSpeakerB(const core::CropRect& rect);
    void setSpeakerNames(const QString& a, const QString& b);
    void setSpeakerColors(const QString& aHex, const QString& bHex);
    void setSourceAspectRatio(double ratio);
    void setItemRevision(const QUuid& revision);
    void setColorAdjustments(const treatments::VideoAdjustments& adjustments);
    void setSelectedA(bool selectedA);

    // The panel rectangles in widget coordinates.
    QRectF panelRect(bool isA) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<bool> panelAt(const QPointF& point) const;
    void paintPanel(QPainter& painter, bool isA);

    std::unique_ptr<QMediaPlayer> follower_;
    DualPlayerSync* sync_;
    VideoFrameHook* hookA_;
    VideoFrameHook* hookB_;
    core::ReframeLayoutMode layoutMode_ = core::ReframeLayoutMode::sideBySide;
    core::CropRect speakerA_ = core::CropRect::speakerDefault();
    core::CropRect speakerB_ = core::CropRect::speakerDefault();
    QString nameA_, nameB_, colorA_, colorB_;
    double sourceAspectRatio_ = 16.0 / 9.0;
    QUuid itemRevision_;
    bool selectedA_ = true;

    std::optional<bool> dragPanel_;
    QPointF dragLast_;
    bool dragMoved_ = false;
};

}  // namespace vantorel::players
