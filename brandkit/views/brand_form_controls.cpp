/*
 * Builds the controls of the brand kit panes and paints the small custom ones. The make functions
 * share one pattern: create the control, put the given value in, and only then connect the signal,
 * so that building a pane does not report an edit. QSlider works in integers, so makeSliderLine()
 * keeps the minimum and the unit on the slider as properties, and sliderValue() maps a position
 * back with them. Pickers and sliders also get a filter that dims them while disabled.
 */
#include "brandkit/views/brand_form_controls.h"

#include "ui/appearance.h"
#include "ui/color_helpers.h"
#include "ui/compact_color_well.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace vantorel::brandkit::views {

namespace {
// Slider positions per unit for continuous sliders.
constexpr double kContinuousSteps = 1000.0;

// Draws a picker or slider at 40 % while it is disabled, as the colour wells
// and switches are, so a control that cannot be used looks it. Dimmed through
// its colours, not a graphics effect, so motions around it still draw.
class DimWhenDisabled : public QObject {
public:
    // Applies once at construction, since a widget that is already disabled sends no change event.
    explicit DimWhenDisabled(QWidget* widget) : QObject(widget), widget_(widget) { apply(); }
    // Returns false so the widget still handles the event itself. Disabling a parent also brings
    // EnabledChange here, and isEnabled() then reports the effective state.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) apply();
        return false;
    }

private:
    void apply() { ui::setDimmed(widget_, widget_->isEnabled() ? 1.0 : 0.4); }
    QWidget* widget_;
};

void dimWhenDisabled(QWidget* widget) {
    // The filter is a child of the widget and is deleted with it.
    widget->installEventFilter(new DimWhenDisabled(widget));
}
}  // namespace

PaneChip::PaneChip(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setCheckable(true);
    setFont(ui::DS::fontCaptionStrong());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize PaneChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // Leaves 8 pixels on each side and 6 above and below, as the text is drawn centred.
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 12};
}

void PaneChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ui::DS::accent());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    } else if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ui::DS::controlHover());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    p.setPen(isChecked() ? QColor(Qt::white) : ui::DS::textPrimary());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

void PaneStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on whole pixels inside the widget; without it
    // the outer half would be cut off.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ui::DS::separator(), 1));
    p.setBrush(ui::DS::controlBackground());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

ImagePreview::ImagePreview(const QString& placeholder, QWidget* parent)
    : QWidget(parent), placeholder_(placeholder) {
    setFixedSize(60, 60);
}

void ImagePreview::setImagePath(const std::optional<QString>& path, bool showEmptySquare) {
    // Clears both states first, so a path that fails to load does not leave the previous picture
    // showing.
    pixmap_ = QPixmap();
    emptySquare_ = false;
    if (path) {
        QImageReader reader(*path);
        // Has to be set before read(), which then applies the orientation stored in the file.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            pixmap_ = QPixmap::fromImage(image);
        } else {
            emptySquare_ = showEmptySquare;
        }
    }
    update();
}

void ImagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!pixmap_.isNull()) {
        // Scales up as well as down: 400 × 200 becomes 60 × 30, centred with its top at 15.
        const QSize fitted = pixmap_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        p.drawPixmap(target, pixmap_);
        return;
    }
    if (emptySquare_) return;
    p.setPen(Qt::NoPen);
    p.setBrush(ui::DS::controlBackground());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setPen(ui::DS::textSecondary());
    p.setFont(ui::DS::fontCaption());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
}

QComboBox* makePicker(const QStringList& items, int current, std::function<void(int)> chosen,
                      const QString& name) {
    auto* box = new QComboBox();
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(current);  // -1 shows no choice
    box->setMinimumWidth(160);
    dimWhenDisabled(box);
    // activated fires on the user's choice, not on setCurrentIndex(), so code can update the box
    // without reporting an edit. It also fires when the same item is picked again.
    QObject::connect(box, &QComboBox::activated, box, [chosen](int index) { chosen(index); });
    return box;
}

ui::ToggleSwitch* makeToggle(bool on, std::function<void(bool)> toggled, const QString& name) {
    auto* toggle = new ui::ToggleSwitch();
    toggle->setObjectName(name);
    toggle->setChecked(on);
    // Unlike a picker's signal, toggled also fires when code calls setChecked() with a new state,
    // so only the order here keeps the initial value silent.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [toggled](bool v) { toggled(v); });
    return toggle;
}

ui::CompactColorWell* makeColorWell(const QString& hex, std::function<void(const QString&)> picked,
                                    const QString& name) {
    auto* well = new ui::CompactColorWell(hex);
    well->setObjectName(name);
    QObject::connect(
        well, &ui::CompactColorWell::hexChanged, well,
        // Stored colours are upper-case "#RRGGBB" without alpha.
        [picked](const QString& value) { picked(ui::hexString(ui::colorFromHex(value))); });
    return well;
}

// Meant for sliders from makeSliderLine(): without the two properties the result is 0.
double sliderValue(const QSlider* slider) {
    const double min = slider->property("vMin").toDouble();
    const double unit = slider->property("vUnit").toDouble();
    return min + slider->value() * unit;
}

SliderLine makeSliderLine(const QString& label, double min, double max, double step, double current,
                          std::function<void(double)> changed,
                          std::function<QString(double)> valueText, int valueWidth,
                          const QString& name) {
    SliderLine line;
    line.row = new QWidget();
    auto* h = new QHBoxLayout(line.row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(ui::DS::Spacing::m);
    auto* title = ui::makeLabel(label, ui::DS::fontBody(), ui::DS::textPrimary, line.row);
    title->setMinimumWidth(90);
    h->addWidget(title);
    line.slider = new QSlider(Qt::Horizontal, line.row);
    line.slider->setObjectName(name);
    dimWhenDisabled(line.slider);
    // Continuous sliders move by 0.001, so 0.7 to 1.4 gives 700 units; a step of 0.1 over 1 to 2
    // gives 10.
    const double unit = step > 0 ? step : 1.0 / kContinuousSteps;
    line.slider->setProperty("vMin", min);
    line.slider->setProperty("vUnit", unit);
    // Rounded, not truncated, since a quotient just below a whole number would lose the last
    // position.
    line.slider->setRange(0, static_cast<int>(std::lround((max - min) / unit)));
    // A NaN would pass through std::clamp and leave lround without a valid result, so non-finite
    // values show the minimum.
    const double shown = std::isfinite(current) ? std::clamp(current, min, max) : min;
    line.slider->setValue(static_cast<int>(std::lround((shown - min) / unit)));
    h->addWidget(line.slider, 1);
    if (valueText) {
        // Starts from the stored value itself, which the slider can only show rounded to a step
        // and kept in range.
        line.value = ui::makeLabel(valueText(current), ui::DS::fontCaption(), ui::DS::textSecondary,
                                   line.row);
        line.value->setObjectName(name + QStringLiteral("Value"));
        line.value->setFixedWidth(valueWidth);
        line.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(line.value);
    }
    QLabel* value = line.value;
    QSlider* slider = line.slider;
    QObject::connect(slider, &QSlider::valueChanged, slider, [=] {
        const double v = sliderValue(slider);
        changed(v);
        if (value) value->setText(valueText(v));
    });
    return line;
}

QString percentText(double value) {
    const double scaled = value * 100.0;
    // Nudges away from zero before truncating: 0.29 × 100 falls just short of 29 but still reads
    // 29%, while 99.9 stays 99%.
    const auto whole = static_cast<long long>(std::trunc(scaled + (scaled >= 0 ? 1e-7 : -1e-7)));
    return QString::number(whole) + QLatin1Char('%');
}

}  // namespace vantorel::brandkit::views
