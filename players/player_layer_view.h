#pragma once

#include "treatments/model/video_adjustments.h"

#include <QUuid>
#include <QWidget>

class QMediaPlayer;

namespace vantorel::players {

class VideoFrameHook;

// Shows a player's picture scaled to cover the whole view (what overflows is
// cropped) or to fit inside it on black, with the colour adjustments applied
// live. Black until the first frame.
class PlayerLayerView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };

    explicit PlayerLayerView(QWidget* parent = nullptr);
    ~PlayerLayerView() override;

    Fit fit() const { return fit_; }
    void setFit(Fit fit);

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
    Fit fit_ = Fit::cover;
};

}  // namespace vantorel::players
