/*
 * Keeps a slider, a typed field and a reset button in step with one stored value. User edits from
 * all three end in commit(), which clamps, stores, shows and then reports; setValue() stores and
 * shows without reporting. Both show the value through showValue(), which must not set off another
 * edit.
 */
#include "treatments/views/slider_row.h"

#include "core/number_format.h"
#include "ui/design_tokens.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace vantorel::treatments {

namespace {
// The slider counts in whole steps, so a range of 0 to 2 moves by 0.002 a step.
constexpr int kSteps = 1000;
}  // namespace

SliderRow::SliderRow(const QString& title, double minimum, double maximum, bool isPercentage,
                     double defaultValue, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(maximum),
      isPercentage_(isPercentage),
      default_(defaultValue),
      value_(defaultValue),
      title_(new QLabel(title, this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      field_(new QLineEdit(this)),
      reset_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ui::DS::Spacing::s);
    title_->setFont(ui::DS::fontBody());
    title_->setFixedWidth(120);
    // A title longer than its column goes on onto a second line.
    title_->setWordWrap(true);
    slider_->setRange(0, kSteps);
    field_->setFont(ui::DS::fontMono());
    // Wide enough for the longest value the row shows, plus the frame.
    field_->setFixedWidth(
        QFontMetrics(field_->font())
            .horizontalAdvance(isPercentage ? QStringLiteral("200.0 %") : QStringLiteral("-24.0")) +
        22);
    field_->setAlignment(Qt::AlignRight);
    field_->setToolTip(QStringLiteral("Type a value for ") + title);
    reset_->setText(QStringLiteral("↺"));
    reset_->setToolTip(QStringLiteral("Reset ") + title);
    reset_->setAutoRaise(true);
    row->addWidget(title_);
    row->addWidget(slider_, 1);
    row->addWidget(field_);
    row->addWidget(reset_);

    // Maps a step back onto the range: on 0 to 2, step 425 gives 0.85.
    connect(slider_, &QSlider::valueChanged, this,
            [this](int step) { commit(minimum_ + (maximum_ - minimum_) * step / kSteps, false); });
    connect(field_, &QLineEdit::editingFinished, this, [this] {
        const auto typed = parseTyped(field_->text(), isPercentage_);
        if (!typed) {
            field_->setText(formatValue(value_, isPercentage_));
            return;
        }
        commit(*typed, true);
    });
    // Goes through commit(), so a reset is reported like any other edit.
    connect(reset_, &QToolButton::clicked, this, [this] { commit(default_, false); });
    field_->installEventFilter(this);
    showValue();
}

bool SliderRow::eventFilter(QObject* watched, QEvent* event) {
    // While typing the number stands alone: a percentage loses its suffix.
    if (watched == field_ && event->type() == QEvent::FocusIn)
        field_->setText(editingText(value_, isPercentage_));
    return QWidget::eventFilter(watched, event);
}

QString SliderRow::editingText(double value, bool isPercentage) {
    if (isPercentage) return core::fixed(value * 100.0, 1);
    return formatValue(value, false);
}

void SliderRow::setTitleWidth(int width) {
    title_->setFixedWidth(width);
}

QString SliderRow::formatValue(double value, bool isPercentage) {
    if (isPercentage) return core::fixed(value * 100.0, 1) + QStringLiteral(" %");
    // 2.96 is shown as "3", 2.94 as "2.9".
    if (std::abs(value - std::round(value)) < 0.05) return core::fixed(value, 0);
    return core::fixed(value, 1);
}

std::optional<double> SliderRow::parseTyped(const QString& text, bool isPercentage) {
    QString cleaned = text;
    // The sign goes before the trimming, so that the space it leaves behind in "85 %" is trimmed
    // too.
    cleaned.remove(QLatin1Char('%'));
    cleaned = cleaned.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    const auto v = core::readCNumber(cleaned);
    if (!v) return std::nullopt;
    return isPercentage ? *v / 100.0 : *v;
}

// Stores the value as given; the range is applied in commit().
void SliderRow::setValue(double value) {
    value_ = value;
    showValue();
}

void SliderRow::commit(double value, bool typed) {
    // std::clamp would let a NaN through, as its comparisons are all false, so a typed "nan"
    // becomes the minimum. Infinities end up at the range's ends.
    const double clamped = std::isnan(value) ? minimum_ : std::clamp(value, minimum_, maximum_);
    value_ = clamped;
    showValue();
    // A typed number is shown as stored, focused or not.
    if (typed) field_->setText(formatValue(value_, isPercentage_));
    emit valueEdited(clamped);
}

void SliderRow::showValue() {
    // Without the block, moving the slider would commit its rounded position: on 0 to 2, a typed
    // 0.8512 lands on step 426 and would turn into 0.852.
    const QSignalBlocker block(slider_);
    const double span = maximum_ - minimum_;
    // An empty range has no position to work out and would divide by zero, so the slider rests at
    // 0.
    slider_->setValue(span > 0 ? int(std::lround((value_ - minimum_) / span * kSteps)) : 0);
    // Text being typed is never overwritten by the slider or another change.
    if (!field_->hasFocus()) field_->setText(formatValue(value_, isPercentage_));
    // The tolerance keeps a tiny rounding difference from enabling Reset.
    const bool atDefault = std::abs(value_ - default_) <= 0.0001;
    reset_->setEnabled(!atDefault);
}

}  // namespace vantorel::treatments
