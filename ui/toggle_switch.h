#pragma once

#include <QCheckBox>

namespace vantorel::ui {

// An on/off switch drawn as a pill with a knob; a check box underneath, so
// it toggles, reports and reads like one.
class ToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace vantorel::ui
