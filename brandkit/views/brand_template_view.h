#pragma once

#include <QDialog>
#include <QWidget>

#include <optional>

class QLabel;
class QSlider;
class QAbstractButton;

namespace vantorel::ui {
class ToggleSwitch;
}

namespace vantorel::brandkit {
class BrandKitStore;
class BrandKitViewModel;
}  // namespace vantorel::brandkit

namespace vantorel::brandkit::views {

// The 9:16 preview of the logo template editor: a mock clip with a caption
// bar and the logo at its size, opacity and place. Dragging the logo moves
// its centre with the pointer, kept inside the frame.
class LogoPreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LogoPreviewCanvas(BrandKitViewModel& model, QWidget* parent = nullptr);
    // The 9:16 frame inside the widget.
    QRectF frameRect() const;
    // The logo's rectangle in widget coordinates, where it is drawn now;
    // empty without an image.
    QRectF logoRect() const;
    // Moves the drawn logo from `from` (fractions of the frame) to the
    // model's place in one animation of the default curve.
    void moveLogoFrom(QPointF from);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BrandKitViewModel& model_;
    // The logo's centre while a quick position moves it; the model's otherwise.
    std::optional<QPointF> shownCentre_;
    bool pressedOnLogo_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
};

// "Brand Template": the sheet that places the active kit's logo over a 9:16
// preview. Nothing is written until "Done", which saves into the kit the
// sheet opened with and closes it; any other way of closing drops the edits.
class BrandTemplateView : public QDialog {
    Q_OBJECT
public:
    explicit BrandTemplateView(QWidget* parent = nullptr);
    BrandTemplateView(BrandKitStore& store, QWidget* parent);
    ~BrandTemplateView() override;

    BrandKitViewModel& model() { return *model_; }
    LogoPreviewCanvas* canvas() const { return canvas_; }
    QAbstractButton* doneButton() const { return done_; }
    QAbstractButton* uploadButton() const { return upload_; }
    QSlider* scaleSlider() const { return scale_; }
    QSlider* opacitySlider() const { return opacity_; }
    QLabel* scaleLabel() const { return scaleValue_; }
    QLabel* opacityLabel() const { return opacityValue_; }
    ui::ToggleSwitch* enabledSwitch() const { return enabled_; }
    // The quick position buttons, in table order.
    const QList<QAbstractButton*>& quickPositionButtons() const { return quick_; }

private:
    void build();
    void sync();

    BrandKitViewModel* model_ = nullptr;
    LogoPreviewCanvas* canvas_ = nullptr;
    QAbstractButton* done_ = nullptr;
    QAbstractButton* upload_ = nullptr;
    QLabel* fileName_ = nullptr;
    QLabel* uploadError_ = nullptr;
    ui::ToggleSwitch* enabled_ = nullptr;
    QSlider* scale_ = nullptr;
    QSlider* opacity_ = nullptr;
    QLabel* scaleValue_ = nullptr;
    QLabel* opacityValue_ = nullptr;
    QList<QAbstractButton*> quick_;
};

}  // namespace vantorel::brandkit::views
