#pragma once

#include "core/clip_framing.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <vector>

namespace vantorel::editor {

class ClipEditorViewModel;

// Where the strip draws each shot and the playhead, in points from its
// leading edge, over the clip's range (at least 0.1 s long). Bars are at
// least 2 points wide and may start left of the strip; the playhead stays
// within 0...width − 2.
struct ShotStripBar {
    QUuid id;
    double x = 0.0;
    double width = 0.0;
    bool locked = false;
};
struct ShotStripGeometry {
    std::vector<ShotStripBar> bars;
    double playheadX = 0.0;
};
ShotStripGeometry shotStripGeometry(const std::vector<core::ReframeTimelineSegment>& shots,
                                    double clipStart, double clipEnd, double currentTime,
                                    double width);

// "0 shots", "1 shot", "12 shots".
QString shotCountText(int count);

// The clip's shots as bars on its time line, locked ones stronger, with the
// playhead. Shows only; choosing a shot is done by moving the playhead.
class ShotStrip : public QWidget {
    Q_OBJECT
public:
    explicit ShotStrip(ClipEditorViewModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {240, 14}; }
    ShotStripGeometry geometryNow() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipEditorViewModel& model_;
};

}  // namespace vantorel::editor
