#pragma once

#include "captions/clip_border_style.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QSlider;

namespace vantorel::ui {
class CompactColorWell;
class ToggleSwitch;
}  // namespace vantorel::ui

namespace vantorel::editor {

class ClipEditorViewModel;

// The border controls of the Reframe tab: on/off, solid or revolving, the
// revolving palette, colour and glow, width and (revolving) speed. Every
// control writes one field of the clip's border; a value equal to the stored
// one writes nothing and leaves the clip unedited.
class BorderSection : public QWidget {
    Q_OBJECT
public:
    explicit BorderSection(ClipEditorViewModel& model, QWidget* parent = nullptr);

    // The width as shown: the whole number below it ("12" for 12.7).
    static QString widthText(double width);
    // The speed slider's position for a cycle, and back: 9 − seconds.
    static double speedPosition(double cycleSeconds) { return 9.0 - cycleSeconds; }
    static double cycleForSpeed(double position) { return 9.0 - position; }
    // "3.0s".
    static QString speedText(double cycleSeconds);

    ui::ToggleSwitch* enabledSwitch() const { return enabled_; }
    QAbstractButton* solidButton() const { return solid_; }
    QAbstractButton* revolvingButton() const { return revolving_; }
    QAbstractButton* rainbowButton() const { return rainbow_; }
    QAbstractButton* customPaletteButton() const { return custom_; }
    ui::CompactColorWell* colorWell() const { return colour_; }
    QCheckBox* glowBox() const { return glow_; }
    QSlider* widthSlider() const { return width_; }
    QLabel* widthLabel() const { return widthValue_; }
    QSlider* speedSlider() const { return speed_; }
    QLabel* speedLabel() const { return speedValue_; }
    QWidget* paletteRow() const { return paletteRow_; }
    QWidget* speedRow() const { return speedRow_; }

    // Rows follow the model's border.
    void sync();

private:
    void write(const std::function<void(captions::ClipBorderStyle&)>& change);

    ClipEditorViewModel& model_;
    ui::ToggleSwitch* enabled_;
    QAbstractButton* solid_;
    QAbstractButton* revolving_;
    QAbstractButton* rainbow_;
    QAbstractButton* custom_;
    QWidget* modeRow_;
    QWidget* paletteRow_;
    ui::CompactColorWell* colour_;
    QCheckBox* glow_;
    QSlider* width_;
    QLabel* widthValue_;
    QWidget* speedRow_;
    QSlider* speed_;
    QLabel* speedValue_;
};

}  // namespace vantorel::editor
