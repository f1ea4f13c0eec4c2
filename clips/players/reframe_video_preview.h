#pragma once

#include "core/clip_framing.h"
#include "treatments/model/video_adjustments.h"

#include <QUuid>
#include <QWidget>

class QMediaPlayer;

namespace vantorel::clips {

class VideoFrameHook;

// The editor's single-subject preview: the part of the player's picture inside
// the crop rectangle (fractions of the source frame), covering the view, with
// the colour adjustments applied live.
class ReframeVideoPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReframeVideoPreview(QWidget* parent = nullptr);
    ~ReframeVideoPreview() override;

    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const;
    void setCropRect(const core::CropRect& cropRect);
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
    core::CropRect cropRect_ = core::CropRect::fullFrame();
    double sourceAspectRatio_ = 16.0 / 9.0;
    QUuid itemRevision_;
};

}  // namespace vantorel::clips
