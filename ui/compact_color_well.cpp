#include "ui/compact_color_well.h"

#include "ui/color_helpers.h"
#include "ui/design_tokens.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vantorel::ui {

namespace {
constexpr int kSliderSteps = 1000;

// A painted swatch; `selected` draws the 2-pixel accent border.
class Swatch : public QAbstractButton {
public:
    Swatch(QSize size, int radius, QWidget* parent) : QAbstractButton(parent), radius_(radius) {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }
    void setHex(const QString& hex) {
        hex_ = hex;
        update();
    }
    void setSelected(bool selected) {
        selected_ = selected;
        update();
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        p.fillPath(path, colorFromHex(hex_));
        QColor border = DS::textPrimary();
        border.setAlphaF(0.2);
        const double w = selected_ ? 2.0 : 1.0;
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), radius_,
                             radius_);
        p.setPen(QPen(selected_ ? DS::accent() : border, w));
        p.drawPath(inner);
    }

private:
    QString hex_;
    int radius_;
    bool selected_ = false;
};
}  // namespace

const QStringList& CompactColorWell::presets() {
    static const QStringList list = {
        QStringLiteral("#FFFFFF"), QStringLiteral("#000000"), QStringLiteral("#FF3B30"),
        QStringLiteral("#FF9500"), QStringLiteral("#FFCC00"), QStringLiteral("#34C759"),
        QStringLiteral("#007AFF"), QStringLiteral("#5856D6"), QStringLiteral("#AF52DE"),
        QStringLiteral("#FF2D55"), QStringLiteral("#64D2FF"), QStringLiteral("#AC8E68")};
    return list;
}

CompactColorWell::CompactColorWell(const QString& hex, QWidget* parent)
    : QAbstractButton(parent), hex_(hex) {
    setFixedSize(28, 20);
    setToolTip(tr("Color"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        loadSlidersFromHex();
        togglePopup();
    });
}

void CompactColorWell::setHex(const QString& hex) {
    if (hex_ == hex) return;
    hex_ = hex;
    update();
    syncPopup();
    emit hexChanged(hex_);
}

bool CompactColorWell::isPresented() const {
    return popup_ && popup_->isVisible();
}
QWidget* CompactColorWell::popup() const {
    return popup_;
}

QString CompactColorWell::highlightedPreset() const {
    for (const QString& preset : presets())
        if (preset.compare(hex_, Qt::CaseInsensitive) == 0) return preset;
    return {};
}

void CompactColorWell::setHue(double v) {
    if (hue_ == v) return;
    hue_ = v;
    applyHsb();
}
void CompactColorWell::setSaturation(double v) {
    if (saturation_ == v) return;
    saturation_ = v;
    applyHsb();
}
void CompactColorWell::setBrightness(double v) {
    if (brightness_ == v) return;
    brightness_ = v;
    applyHsb();
}

void CompactColorWell::applyHsb() {
    setHex(hexString(QColor::fromHsvF(static_cast<float>(hue_), static_cast<float>(saturation_),
                                      static_cast<float>(brightness_))));
}

void CompactColorWell::loadSlidersFromHex() {
    const QColor c = colorFromHex(hex_).toHsv();
    float h = 0, s = 0, v = 0;
    c.getHsvF(&h, &s, &v);
    setHue(h < 0 ? 0.0 : h);  // achromatic colours report hue -1
    setSaturation(s);
    setBrightness(v);
}

void CompactColorWell::togglePopup() {
    if (!isEnabled()) return;
    if (!popup_) buildPopup();
    if (popup_->isVisible()) {
        popup_->hide();
        return;
    }
    syncPopup();
    popup_->adjustSize();
    const QPoint below = mapToGlobal(QPoint(width() / 2 - popup_->width() / 2, height() + 6));
    popup_->move(below);
    popup_->show();
}

void CompactColorWell::buildPopup() {
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("colorWellPopup"));
    popup_->setFixedWidth(196);
    popup_->setStyleSheet(
        QStringLiteral(
            "#colorWellPopup { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(DS::controlBackground().name(), DS::separator().name()));
    auto* column = new QVBoxLayout(popup_);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < presets().size(); ++i) {
        auto* swatch = new Swatch(QSize(22, 22), 4, popup_);
        swatch->setHex(presets().at(i));
        const QString preset = presets().at(i);
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] {
            setHex(preset);
            loadSlidersFromHex();
        });
        swatches_ << swatch;
        grid->addWidget(swatch, i / 6, i % 6, Qt::AlignCenter);
    }
    column->addLayout(grid);

    auto makeRow = [this, column](const QString& label, QSlider*& slider, auto setter) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        auto* text = new QLabel(label, popup_);
        QFont f = DS::fontCaption();
        f.setPixelSize(10);
        f.setWeight(QFont::Medium);
        text->setFont(f);
        text->setFixedWidth(40);
        QPalette pal = text->palette();
        pal.setColor(QPalette::WindowText, DS::textSecondary());
        text->setPalette(pal);
        slider = new QSlider(Qt::Horizontal, popup_);
        slider->setRange(0, kSliderSteps);
        connect(slider, &QSlider::valueChanged, this, [this, setter](int v) {
            if (loading_) return;
            (this->*setter)(static_cast<double>(v) / kSliderSteps);
        });
        row->addWidget(text);
        row->addWidget(slider, 1);
        column->addLayout(row);
    };
    makeRow(tr("Hue"), hueSlider_, &CompactColorWell::setHue);
    makeRow(tr("Sat"), satSlider_, &CompactColorWell::setSaturation);
    makeRow(tr("Bright"), brightSlider_, &CompactColorWell::setBrightness);

    auto* current = new QHBoxLayout();
    auto* swatch = new Swatch(QSize(36, 20), 4, popup_);
    swatch->setEnabled(false);
    currentSwatch_ = swatch;
    hexLabel_ = new QLabel(popup_);
    QFont mono = DS::fontMono();
    mono.setPixelSize(11);
    hexLabel_->setFont(mono);
    current->addWidget(swatch);
    current->addWidget(hexLabel_);
    current->addStretch(1);
    column->addLayout(current);
}

void CompactColorWell::syncPopup() {
    if (!popup_) return;
    loading_ = true;
    hueSlider_->setValue(static_cast<int>(std::lround(hue_ * kSliderSteps)));
    satSlider_->setValue(static_cast<int>(std::lround(saturation_ * kSliderSteps)));
    brightSlider_->setValue(static_cast<int>(std::lround(brightness_ * kSliderSteps)));
    loading_ = false;
    for (int i = 0; i < swatches_.size(); ++i)
        static_cast<Swatch*>(swatches_.at(i))
            ->setSelected(presets().at(i).compare(hex_, Qt::CaseInsensitive) == 0);
    static_cast<Swatch*>(currentSwatch_)->setHex(hex_);
    hexLabel_->setText(hex_.toUpper());
}

void CompactColorWell::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

void CompactColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    QPainterPath shadow;
    shadow.addRoundedRect(QRectF(rect()).adjusted(0.5, 1.0, -0.5, 0), 5, 5);
    p.fillPath(shadow, QColor(0, 0, 0, 31));
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.0), 5, 5);
    p.fillPath(body, colorFromHex(hex_));
    QColor border = DS::textPrimary();
    border.setAlphaF(0.25);
    p.setPen(QPen(border, 1.0));
    p.drawPath(body);
}

}  // namespace vantorel::ui
