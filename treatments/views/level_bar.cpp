/*
 * Keeps the last level set and paints it as a coloured bar over a rounded track, with the colour
 * taken from the level's band.
 */
#include "treatments/views/level_bar.h"

#include "treatments/clip_audio_view_model.h"
#include "ui/design_tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vantorel::treatments {

LevelBar::LevelBar(QWidget* parent) : QWidget(parent) {
    setFixedSize(150, 8);
}

void LevelBar::setLevel(double level) {
    // An unchanged level costs no repaint.
    if (level == level_) return;
    level_ = level;
    update();
}

QColor LevelBar::fillColor() const {
    switch (levelBand(level_)) {
        case LevelBand::red:
            return QColor(Qt::red);
        case LevelBand::yellow:
            return QColor(Qt::yellow);
        case LevelBand::green:
            break;
    }
    return QColor(Qt::green);
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::DS::controlBackground());
    painter.drawRoundedRect(rect(), 3, 3);
    // A level of 0.5 fills 75 of the 150 pixels. The clamp applies to the drawing alone; level()
    // returns what was set.
    const double width = std::max(0.0, std::clamp(level_, 0.0, 1.0) * this->width());
    if (width <= 0) return;
    painter.setBrush(fillColor());
    painter.drawRoundedRect(QRectF(0, 0, width, height()), 3, 3);
}

}  // namespace vantorel::treatments
