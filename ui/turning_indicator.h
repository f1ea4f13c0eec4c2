#pragma once

#include <QColor>
#include <QWidget>

namespace vantorel::ui {

// The small turning arc shown while work runs. It turns only while it is
// running and on screen, so a hidden one costs nothing.
class TurningIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Size { mini, small, regular, large };

    explicit TurningIndicator(Size size = Size::regular, QWidget* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return running_; }
    // Whether the arc is turning now (running and shown).
    bool isTurning() const;
    // The arc's colour; the secondary text colour unless set.
    void setColor(const QColor& color);
    double angle() const { return angle_; }

    static int sideFor(Size size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTurning();

    Size size_;
    bool running_ = false;
    QColor color_;
    double angle_ = 0;
};

}  // namespace vantorel::ui
