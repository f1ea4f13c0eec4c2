#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace vantorel::treatments {

// One labelled value: a continuous slider over a range, a typed field and a
// reset button. A percentage row shows value × 100 ("85.0 %"); a plain row a
// whole number when within 0.05 of one, else one decimal. Typed text loses
// "%" and white space and takes "," as the decimal point; text that is no
// number restores the shown value; a number is clamped into the range before
// it is reported. Reports only values inside the range. While the field has
// the focus it shows the bare number and nothing but a commit changes its text.
class SliderRow : public QWidget {
    Q_OBJECT
public:
    SliderRow(const QString& title, double minimum, double maximum, bool isPercentage,
              double defaultValue, QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows a value without reporting it.
    void setValue(double value);
    QLabel* titleLabel() const { return title_; }
    QSlider* slider() const { return slider_; }
    QLineEdit* field() const { return field_; }
    QToolButton* resetButton() const { return reset_; }
    // The title column's width (120 by default), so rows of a panel line up.
    void setTitleWidth(int width);

    // The text the field shows for a value.
    static QString formatValue(double value, bool isPercentage);
    // The text of a focused field: a percentage without its suffix.
    static QString editingText(double value, bool isPercentage);
    // The value typed text stands for (before clamping), read whole as the
    // C library reads a number ("0x10" is 16, "nan" and "inf" are not a
    // number and infinity); nullopt for no number.
    static std::optional<double> parseTyped(const QString& text, bool isPercentage);

signals:
    void valueEdited(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit(double value, bool typed);
    void showValue();

    double minimum_;
    double maximum_;
    bool isPercentage_;
    double default_;
    double value_;
    QLabel* title_;
    QSlider* slider_;
    QLineEdit* field_;
    QToolButton* reset_;
};

}  // namespace vantorel::treatments
