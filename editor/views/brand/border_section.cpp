#include "editor/views/brand/border_section.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/editor_section.h"
#include "ui/compact_color_well.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;

namespace {

// Speed slider steps per second of its range (continuous in effect).
constexpr int kSpeedSteps = 100;

QWidget* segmented(QWidget* parent, const QString& name, const QString& first,
                   const QString& second, QAbstractButton** a, QAbstractButton** b) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* group = new QButtonGroup(row);
    group->setExclusive(true);
    for (auto [text, out] : {std::pair{first, a}, std::pair{second, b}}) {
        auto* button = new QPushButton(text, row);
        button->setObjectName(text);
        button->setCheckable(true);
        stylePill(button);
        group->addButton(button);
        layout->addWidget(button, 1);
        *out = button;
    }
    return row;
}

QLabel* rowLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(DS::fontCaption());
    label->setFixedWidth(44);
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

QLabel* valueLabel(QWidget* parent, int width) {
    auto* label = new QLabel(parent);
    QFont font = DS::fontCaption();
    font.setFamily(DS::fontMono().family());
    label->setFont(font);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

}  // namespace

QString BorderSection::widthText(double width) {
    return QString::number(static_cast<qint64>(std::isfinite(width) ? std::trunc(width) : 0));
}

QString BorderSection::speedText(double cycleSeconds) {
    return QString::asprintf("%.1fs", cycleSeconds);
}

BorderSection::BorderSection(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("borderSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // 1. On or off.
    auto* enabledRow = new QHBoxLayout;
    enabled_ = new ui::ToggleSwitch(this);
    enabled_->setObjectName(QStringLiteral("borderEnabled"));
    auto* enabledLabel = new QLabel(tr("Enabled"), this);
    QFont body = DS::fontBody();
    body.setWeight(QFont::Medium);
    enabledLabel->setFont(body);
    enabledRow->addWidget(enabledLabel);
    enabledRow->addStretch(1);
    enabledRow->addWidget(enabled_);
    column->addLayout(enabledRow);
    connect(enabled_, &QCheckBox::toggled, this,
            [this](bool on) { write([on](auto& s) { s.isEnabled = on; }); });

    // 2. Solid or revolving; 3. the revolving palette.
    modeRow_ = segmented(this, QStringLiteral("borderMode"), QStringLiteral("Solid"),
                         QStringLiteral("Revolving"), &solid_, &revolving_);
    column->addWidget(modeRow_);
    connect(solid_, &QAbstractButton::clicked, this,
            [this] { write([](auto& s) { s.mode = captions::ClipBorderMode::static_; }); });
    connect(revolving_, &QAbstractButton::clicked, this,
            [this] { write([](auto& s) { s.mode = captions::ClipBorderMode::revolving; }); });
    paletteRow_ = segmented(this, QStringLiteral("borderPalette"), QStringLiteral("Rainbow"),
                            QStringLiteral("Color"), &rainbow_, &custom_);
    column->addWidget(paletteRow_);
    connect(rainbow_, &QAbstractButton::clicked, this, [this] {
        write([](auto& s) { s.revolvingPalette = captions::RevolvingBorderPalette::rainbow; });
    });
    connect(custom_, &QAbstractButton::clicked, this, [this] {
        write([](auto& s) { s.revolvingPalette = captions::RevolvingBorderPalette::custom; });
    });

    // 4. Colour and glow.
    auto* colourRow = new QHBoxLayout;
    colourRow->setSpacing(12);
    colour_ = new ui::CompactColorWell(QStringLiteral("#FFFFFF"), this);
    colour_->setObjectName(QStringLiteral("borderColor"));
    glow_ = new QCheckBox(tr("Glow"), this);
    glow_->setObjectName(QStringLiteral("borderGlow"));
    glow_->setFont(DS::fontCaption());
    colourRow->addWidget(colour_);
    colourRow->addWidget(glow_);
    colourRow->addStretch(1);
    column->addLayout(colourRow);
    connect(colour_, &ui::CompactColorWell::hexChanged, this,
            [this](const QString& hex) { write([hex](auto& s) { s.colorHex = hex; }); });
    connect(glow_, &QCheckBox::toggled, this,
            [this](bool on) { write([on](auto& s) { s.glowEnabled = on; }); });

    // 5. Width.
    auto* widthRow = new QHBoxLayout;
    widthRow->setSpacing(8);
    width_ = new QSlider(Qt::Horizontal, this);
    width_->setObjectName(QStringLiteral("borderWidth"));
    width_->setRange(2, 80);
    width_->setSingleStep(1);
    widthValue_ = valueLabel(this, 28);
    widthRow->addWidget(rowLabel(tr("Width"), this));
    widthRow->addWidget(width_, 1);
    widthRow->addWidget(widthValue_);
    column->addLayout(widthRow);
    connect(width_, &QSlider::valueChanged, this,
            [this](int value) { write([value](auto& s) { s.width = value; }); });

    // 6. Speed: right is faster (a shorter turn).
    speedRow_ = new QWidget(this);
    speedRow_->setObjectName(QStringLiteral("borderSpeedRow"));
    auto* speedLayout = new QHBoxLayout(speedRow_);
    speedLayout->setContentsMargins(0, 0, 0, 0);
    speedLayout->setSpacing(8);
    speed_ = new QSlider(Qt::Horizontal, speedRow_);
    speed_->setObjectName(QStringLiteral("borderSpeed"));
    speed_->setRange(1 * kSpeedSteps, 8 * kSpeedSteps);
    speedValue_ = valueLabel(speedRow_, 36);
    speedLayout->addWidget(rowLabel(tr("Speed"), speedRow_));
    speedLayout->addWidget(speed_, 1);
    speedLayout->addWidget(speedValue_);
    column->addWidget(speedRow_);
    connect(speed_, &QSlider::valueChanged, this, [this](int value) {
        const double cycle = cycleForSpeed(double(value) / kSpeedSteps);
        write([cycle](auto& s) { s.revolvingCycleSeconds = cycle; });
    });

    connect(&model_, &ClipEditorViewModel::captionStyleChanged, this, &BorderSection::sync);
    sync();
}

void BorderSection::write(const std::function<void(captions::ClipBorderStyle&)>& change) {
    captions::ClipBorderStyle next = model_.borderStyle();
    change(next);
    if (next == model_.borderStyle()) return;
    model_.brand().setBorderStyle(next);
}

void BorderSection::sync() {
    const auto& s = model_.borderStyle();
    const bool on = s.isEnabled;
    const bool revolving = s.mode == captions::ClipBorderMode::revolving;
    const bool colourApplies =
        !revolving || s.revolvingPalette == captions::RevolvingBorderPalette::custom;
    const QSignalBlocker b1(enabled_), b2(glow_), b3(width_), b4(speed_), b5(colour_);
    enabled_->setChecked(on);
    solid_->setChecked(!revolving);
    revolving_->setChecked(revolving);
    rainbow_->setChecked(s.revolvingPalette == captions::RevolvingBorderPalette::rainbow);
    custom_->setChecked(s.revolvingPalette == captions::RevolvingBorderPalette::custom);
    modeRow_->setEnabled(on);
    paletteRow_->setVisible(revolving);
    paletteRow_->setEnabled(on);
    colour_->setVisible(colourApplies);
    colour_->setEnabled(on);
    colour_->setHex(s.colorHex);
    glow_->setChecked(s.glowEnabled);
    glow_->setEnabled(on);
    width_->setValue(static_cast<int>(std::isfinite(s.width) ? std::round(s.width) : 24));
    width_->setEnabled(on);
    widthValue_->setText(widthText(s.width));
    speedRow_->setVisible(revolving);
    speed_->setValue(qRound(speedPosition(s.revolvingCycleSeconds) * kSpeedSteps));
    speed_->setEnabled(on);
    speedValue_->setText(speedText(s.revolvingCycleSeconds));
}

}  // namespace vantorel::editor
