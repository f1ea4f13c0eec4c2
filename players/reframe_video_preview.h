#pragma once

#include "core/clip_framing.h"
#include "treatments/model/video_adjustments.h"

#include <QMetaObject>
#include <QUuid>
#include <QWidget>

#include <optional>

class QMediaPlayer;
class QPainter;

namespace vantorel::players {

class VideoFrameHook;

// Draws `frame` the way the reframe previews do (ReframePreviewLayout): the
// whole frame zoomed and shifted so that `crop` covers `target` with its
// centre at the target's centre; black without a frame.
void drawReframed(QPainter& painter, const QRectF& target, const QImage& frame, double sourceAspect,
                  const core::CropRect& crop);

// The editor's single-subject preview: the player's picture framed by the crop
// rectangle (fractions of the source frame), covering the view, with the
// colour adjustments applied live. Given a clip's reframe data with scene
// framing, the crop follows the shots as the player plays, eased entries
// blended exactly as the render's windows.
class ReframeVideoPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReframeVideoPreview(QWidget* parent = nullptr);
    ~ReframeVideoPreview() override;

    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const;
    void setCropRect(const core::CropRect& cropRect);
    // The clip's framing: its primary crop, or with scene framing on (single
    // layout, at least one shot) the crop of the shot at the player's position.
    void setReframeData(const core::ClipReframeData& data);
    // Frames the picture for a time on the source (what the player's position
    // does while scene framing is on).
    void showTime(double seconds);
    core::CropRect cropRect() const { return cropRect_; }
    // Width over height of the source; shapes the view before the first frame.
    void setSourceAspectRatio(double ratio);
    double sourceAspectRatio() const { return sourceAspectRatio_; }
    void setItemRevision(const QUuid& revision);
    void setColorAdjustments(const treatments::VideoAdjustments& adjustments);

    VideoFrameHook& frameHook() const { return *hook_; }
    // Width over height of the cropped picture.
    double cropAspectRatio() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VideoFrameHook* hook_;
    QMetaObject::Connection positionConnection_;
    std::optional<core::ClipReframeData> sceneFraming_;
    core::CropRect cropRect_ = core::CropRect::fullFrame();
    double sourceAspectRatio_ = 16.0 / 9.0;
    QUuid itemRevision_;
};

}  // namespace vantorel::players
