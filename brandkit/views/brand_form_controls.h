#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QSlider;

namespace vantorel::ui {
class CompactColorWell;
class ToggleSwitch;
}  // namespace vantorel::ui

// Small controls shared by the brand kit tab's panes: pickers, switches,
// sliders over doubles, colour wells and image previews. Each reports changes
// through a callback and shows the value it is given.
namespace vantorel::brandkit::views {

// A capsule chip of the pane bar: accent fill when checked.
class PaneChip : public QAbstractButton {
    Q_OBJECT
public:
    PaneChip(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The capsule strip behind the chips.
class PaneStrip : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A 60 × 60 square showing an image file scaled to fit, or a rounded
// placeholder with a caption ("No Logo").
class ImagePreview : public QWidget {
    Q_OBJECT
public:
    ImagePreview(const QString& placeholder, QWidget* parent = nullptr);
    // `showEmptySquare`: a path that does not read as an image shows an empty
    // square instead of the placeholder.
    void setImagePath(const std::optional<QString>& path, bool showEmptySquare);
    bool hasImage() const { return !pixmap_.isNull(); }
    QSize sizeHint() const override { return {60, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString placeholder_;
    QPixmap pixmap_;
    bool emptySquare_ = false;
};

QComboBox* makePicker(const QStringList& items, int current, std::function<void(int)> chosen,
                      const QString& name);
ui::ToggleSwitch* makeToggle(bool on, std::function<void(bool)> toggled, const QString& name);
ui::CompactColorWell* makeColorWell(const QString& hex, std::function<void(const QString&)> picked,
                                    const QString& name);

// A row: label, a slider over [min, max] (continuous when step is 0) and,
// when `valueText` is given, the value's text in a frame `valueWidth` wide.
// The slider is named `name`, the value label `name` + "Value".
struct SliderLine {
    QWidget* row = nullptr;
    QSlider* slider = nullptr;
    QLabel* value = nullptr;
};
SliderLine makeSliderLine(const QString& label, double min, double max, double step, double current,
                          std::function<void(double)> changed,
                          std::function<QString(double)> valueText, int valueWidth,
                          const QString& name);
// The double a slider shows (its integer position mapped back).
double sliderValue(const QSlider* slider);

// A value's whole percentage, truncated towards zero: 0.999 → "99%".
QString percentText(double value);

}  // namespace vantorel::brandkit::views
