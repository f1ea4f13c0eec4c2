#include "clips/score_ring.h"

#include "clips/card_format.h"
#include "ui/design_tokens.h"

#include <QPainter>

#include <algorithm>

namespace vantorel::clips {

ScoreRing::ScoreRing(qint64 score, int diameter, QWidget* parent)
    : QWidget(parent), score_(std::clamp<qint64>(score, 0, 100)), diameter_(diameter) {
    setFixedSize(diameter_, diameter_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(tr("Virality score %1 of 100").arg(score_));
}

void ScoreRing::setScore(qint64 score) {
    score_ = std::clamp<qint64>(score, 0, 100);
    setToolTip(tr("Virality score %1 of 100").arg(score_));
    update();
}

void ScoreRing::setOnPicture(bool onPicture) {
    onPicture_ = onPicture;
    update();
}

QSize ScoreRing::sizeHint() const {
    return {diameter_, diameter_};
}

void ScoreRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), score_, onPicture_);
}

void ScoreRing::paint(QPainter& p, const QRectF& area, qint64 score, bool onPicture) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    score = std::clamp<qint64>(score, 0, 100);
    const qreal diameter = area.width();
    const qreal stroke = std::max(2.5, diameter / 11.0);
    const QRectF box = area.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const QColor color = scoreColor(score);

    if (onPicture) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawEllipse(area);
    }
    QColor track = color;
    track.setAlphaF(0.25);
    p.setPen(QPen(track, stroke));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    const int span = -static_cast<int>(360.0 * 16.0 * static_cast<double>(score) / 100.0);
    p.drawArc(box, 90 * 16, span);

    QFont font = ui::DS::fontCaptionStrong();
    font.setPixelSize(std::max(9, int(diameter) * 3 / 8));
    font.setBold(true);
    p.setFont(font);
    p.setPen(onPicture ? QColor(Qt::white) : ui::DS::textPrimary());
    p.drawText(area, Qt::AlignCenter, QString::number(score));
    p.restore();
}

}  // namespace vantorel::clips
