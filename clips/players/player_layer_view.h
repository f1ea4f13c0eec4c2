#pragma once

#include "treatments/model/video_adjustments.h"

#include <QUuid>
#include <QWidget>

class QMediaPlayer;

namespace vantorel::clips {

class VideoFrameHook;

// Shows a player's picture scaled to cover the whole view (what overflows is
// cropped), with the colour adjustments applied live.
class PlayerLayerView : public QWidget {
    Q_OBJECT
public:
    explicit PlayerLayerView(QWidget* parent = nullptr);
    ~PlayerLayerView() override;

    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const;
    // A different revision re-attaches the player's current item and
    // re-applies the adjustments.
    void setItemRevision(const QUuid& revision);
    QUuid itemRevision() const { return itemRevision_; }
    void setColorAdjustments(const treatments::VideoAdjustments& adjustments);

    VideoFrameHook& frameHook() const { return *hook_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VideoFrameHook* hook_;
    QUuid itemRevision_;
};

}  // namespace vantorel::clips
