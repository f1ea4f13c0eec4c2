#include "editor/views/shot_strip.h"

#include "editor/clip_editor_view_model.h"
#include "ui/design_tokens.h"

#include <QPainter>

#include <algorithm>

namespace vantorel::editor {

namespace DS = ui::DS;

ShotStripGeometry shotStripGeometry(const std::vector<core::ReframeTimelineSegment>& shots,
                                    double clipStart, double clipEnd, double currentTime,
                                    double width) {
    ShotStripGeometry geometry;
    const double d = std::max(clipEnd - clipStart, 0.1);
    geometry.bars.reserve(shots.size());
    for (const auto& shot : shots) {
        geometry.bars.push_back(
            {shot.id, (shot.startTime - clipStart) / d * width,
             std::max(width * std::max(shot.endTime - shot.startTime, 0.0) / d, 2.0),
             shot.isLocked});
    }
    geometry.playheadX = std::max(std::min((currentTime - clipStart) / d * width, width - 2), 0.0);
    return geometry;
}

QString shotCountText(int count) {
    return count == 1 ? QStringLiteral("1 shot") : QStringLiteral("%1 shots").arg(count);
}

ShotStrip::ShotStrip(ClipEditorViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("shotStrip"));
    setFixedHeight(14);
    setMinimumWidth(60);
    connect(&model_, &ClipEditorViewModel::framingChanged, this, qOverload<>(&QWidget::update));
    connect(&model_.playback(), &EditorPlaybackModel::playbackChanged, this,
            qOverload<>(&QWidget::update));
    connect(&model_, &ClipEditorViewModel::rangeChanged, this, qOverload<>(&QWidget::update));
}

ShotStripGeometry ShotStrip::geometryNow() const {
    return shotStripGeometry(model_.framing().timelineSegments(), model_.startTime(),
                             model_.endTime(), model_.playback().currentTime(), width());
}

void ShotStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    p.setPen(Qt::NoPen);
    p.setBrush(DS::surface());
    p.drawRoundedRect(QRectF(rect()), h / 2, h / 2);
    const ShotStripGeometry geometry = geometryNow();
    for (const ShotStripBar& bar : geometry.bars) {
        QColor fill = DS::accent();
        fill.setAlphaF(bar.locked ? 0.85 : 0.35);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(bar.x, (h - 10) / 2, bar.width, 10), 3, 3);
    }
    // A thin outline keeps the white playhead readable on a light surface.
    p.setBrush(QColor(255, 255, 255, 230));
    p.setPen(QPen(QColor(0, 0, 0, 60), 0.5));
    p.drawRect(QRectF(geometry.playheadX, 0, 2, h));
}

}  // namespace vantorel::editor
