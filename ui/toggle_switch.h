#pragma once

#include <QCheckBox>
#include <QColor>

#include <optional>

namespace vantorel::ui {

// An on/off switch drawn as a pill with a knob; a check box underneath, so
// it toggles, reports and reads like one.
class ToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    // The track's colour while on; the accent colour unless set.
    void setTint(const QColor& color);
    QColor tint() const;

    QSize sizeHint() const override { return {38, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    std::optional<QColor> tint_;
};

}  // namespace vantorel::ui
