#pragma once

#include <QFrame>

namespace vantorel::ui {

// A card: rounded rectangle filled with the control background, a 1-pixel
// separator border inside its edge, children clipped to it. Adds no padding.
class SolidCard : public QFrame {
    Q_OBJECT
public:
    explicit SolidCard(int cornerRadius, QWidget* parent = nullptr);
    int cornerRadius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int radius_;
};

}  // namespace vantorel::ui
