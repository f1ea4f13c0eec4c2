#pragma once

#include <QAbstractButton>
#include <QStringList>

class QSlider;
class QLabel;
class QFrame;

namespace vantorel::ui {

// A small swatch that opens a popup with twelve presets and hue, saturation
// and brightness sliders; it edits a "#RRGGBB" string.
class CompactColorWell : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString hex READ hex WRITE setHex NOTIFY hexChanged)
public:
    explicit CompactColorWell(const QString& hex = QStringLiteral("#FFFFFF"),
                              QWidget* parent = nullptr);

    static const QStringList& presets();

    QString hex() const { return hex_; }
    void setHex(const QString& hex);
    bool isPresented() const;
    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    double brightness() const { return brightness_; }
    void setHue(double v);
    void setSaturation(double v);
    void setBrightness(double v);
    // The preset drawn with the accent border ("" when none matches).
    QString highlightedPreset() const;
    QWidget* popup() const;

    QSize sizeHint() const override { return {28, 20}; }

signals:
    void hexChanged(const QString& hex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void togglePopup();
    void loadSlidersFromHex();
    void applyHsb();
    void buildPopup();
    void syncPopup();

    QString hex_;
    double hue_ = 0.0;
    double saturation_ = 0.0;
    double brightness_ = 1.0;
    bool loading_ = false;
    QFrame* popup_ = nullptr;
    QSlider* hueSlider_ = nullptr;
    QSlider* satSlider_ = nullptr;
    QSlider* brightSlider_ = nullptr;
    QLabel* hexLabel_ = nullptr;
    QWidget* currentSwatch_ = nullptr;
    QList<QAbstractButton*> swatches_;
};

}  // namespace vantorel::ui
