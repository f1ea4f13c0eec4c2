#pragma once

#include <QWidget>

namespace vantorel::treatments {

// The microphone meter: a 150 × 8 track with a fill as long as the level,
// green, yellow above 0.6, red above 0.85.
class LevelBar : public QWidget {
    Q_OBJECT
public:
    explicit LevelBar(QWidget* parent = nullptr);
    void setLevel(double level);
    double level() const { return level_; }
    QColor fillColor() const;
    QSize sizeHint() const override { return {150, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double level_ = 0.0;
};

}  // namespace vantorel::treatments
