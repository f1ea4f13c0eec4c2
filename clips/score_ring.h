#pragma once

#include <QWidget>

class QPainter;

namespace vantorel::clips {

// A virality score (0…100) as a ring filled to the score, coloured by it, with
// the number in the middle.
class ScoreRing : public QWidget {
    Q_OBJECT
public:
    explicit ScoreRing(qint64 score, int diameter = 36, QWidget* parent = nullptr);

    void setScore(qint64 score);
    qint64 score() const { return score_; }
    // Draws on a dark translucent disc, for use over pictures.
    void setOnPicture(bool onPicture);

    QSize sizeHint() const override;

    // Draws the ring into `box` (a square); cards draw it straight onto their
    // picture instead of holding a widget per card.
    static void paint(QPainter& painter, const QRectF& box, qint64 score, bool onPicture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 score_;
    int diameter_;
    bool onPicture_ = false;
};

}  // namespace vantorel::clips
