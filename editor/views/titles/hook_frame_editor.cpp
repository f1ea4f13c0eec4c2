#include "editor/views/titles/hook_frame_editor.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/brand/brand_title_icons.h"
#include "editor/views/busy_indicator.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;

namespace {

// `colour` is a design token, read again whenever the look changes.
QLabel* captionLabel(const QString& text, QWidget* parent, const QFont& font, QColor (*colour)()) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    ui::bindStyleSheet(label,
                       [colour] { return QStringLiteral("color: %1;").arg(colour().name()); });
    return label;
}

// A placeholder bar with a faint highlight sweeping across it.
class ShimmerBar : public QWidget {
public:
    ShimmerBar(QVariantAnimation& sweep, double opacity, QWidget* parent)
        : QWidget(parent), sweep_(sweep), opacity_(opacity) {
        setFixedHeight(40);
        connect(&sweep_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(shape);
        p.fillPath(shape, DS::windowBackground());
        const double shift = sweep_.currentValue().toDouble();
        QLinearGradient glint(shift, 0, shift + width(), 0);
        QColor mid = DS::textPrimary();
        mid.setAlphaF(0.06f);
        glint.setColorAt(0.0, Qt::transparent);
        glint.setColorAt(0.5, mid);
        glint.setColorAt(1.0, Qt::transparent);
        p.fillRect(QRectF(shift, 0, width(), height()), glint);
    }

private:
    QVariantAnimation& sweep_;
    double opacity_;
};

}  // namespace

QString HookFrameEditor::durationText(double seconds) {
    return QString::asprintf("%.1fs", seconds);
}

HookFrameEditor::HookFrameEditor(ClipEditorViewModel& model, QWidget* parent)
    : QFrame(parent), model_(model) {
    setObjectName(QStringLiteral("hookFrameEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    // Header: title and the generate button.
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(
        brandicons::pixmap(QStringLiteral("photo.on.rectangle.angled"), DS::textSecondary(), 13));
    header->addWidget(icon);
    header->addWidget(captionLabel(tr("Hook Frame"), this, DS::fontLabel(), DS::textSecondary));
    header->addStretch(1);
    generate_ = new QPushButton(this);
    generate_->setObjectName(QStringLiteral("generateHooks"));
    generate_->setFlat(true);
    generate_->setFont(DS::fontCaptionStrong());
    generate_->setCursor(Qt::PointingHandCursor);
    ui::bindStyleSheet(generate_, [] {
        return QStringLiteral(
                   "QPushButton { color: %1; border: none; background: transparent; }"
                   "QPushButton:disabled { color: %2; }")
            .arg(DS::accent().name(), DS::textSecondary().name());
    });
    connect(generate_, &QPushButton::clicked, &model_.titles(),
            &EditorTitlesModel::generateHookOptions);
    header->addWidget(generate_);
    column->addLayout(header);

    // The switch.
    auto* switchRow = new QHBoxLayout;
    auto* switchLabel = captionLabel(tr("Show hook frame on opening"), this,
                                     DS::fontCaptionStrong(), DS::textPrimary);
    switch_ = new ui::ToggleSwitch(this);
    switch_->setObjectName(QStringLiteral("hookFrameEnabled"));
    const QString help =
        tr("Your hook appears as a thumbnail card for the first seconds — same in preview and "
           "export.");
    switch_->setToolTip(help);
    switchLabel->setToolTip(help);
    switchRow->addWidget(switchLabel, 1);
    switchRow->addWidget(switch_);
    column->addLayout(switchRow);
    connect(switch_, &QCheckBox::toggled, &model_.brand(), &EditorBrandModel::setHookFrameEnabled);

    // Rows shown while the frame is on.
    details_ = new QWidget(this);
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(
        captionLabel(tr("Frame duration"), details_, DS::fontCaption(), DS::textSecondary));
    durationRow->addStretch(1);
    durationValue_ = captionLabel(QString(), details_, DS::fontCaptionStrong(), DS::warning);
    durationValue_->setObjectName(QStringLiteral("hookDurationValue"));
    durationRow->addWidget(durationValue_);
    details->addLayout(durationRow);
    duration_ = new QSlider(Qt::Horizontal, details_);
    duration_->setObjectName(QStringLiteral("hookDuration"));
    duration_->setRange(10, 20);  // tenths of a second
    duration_->setSingleStep(1);
    duration_->setPageStep(1);
    details->addWidget(duration_);
    connect(duration_, &QSlider::valueChanged, this,
            [this](int tenths) { model_.brand().setHookFrameDuration(tenths / 10.0); });

    field_ = new QPlainTextEdit(details_);
    field_->setObjectName(QStringLiteral("hookText"));
    field_->setPlaceholderText(tr("Type your hook or pick an AI option below"));
    field_->setFont(DS::fontCaption());
    field_->setTabChangesFocus(true);
    const int line = QFontMetrics(DS::fontCaption()).lineSpacing();
    field_->setFixedHeight(line * 3 + 22);
    ui::bindStyleSheet(field_, [] {
        return QStringLiteral(
                   "QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                   " border-radius: 6px; padding: 4px; }")
            .arg(DS::windowBackground().name(), DS::textPrimary().name(), DS::separator().name());
    });
    details->addWidget(field_);
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = field_->toPlainText();
        if (text != model_.hookText()) model_.setHookText(text);
    });

    // While hooks are made: a note and three placeholder bars.
    progress_ = new QWidget(details_);
    progress_->setObjectName(QStringLiteral("hookProgress"));
    auto* progress = new QVBoxLayout(progress_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    auto* crafting = new QHBoxLayout;
    wand_ = new QLabel(progress_);
    wand_->setObjectName(QStringLiteral("craftingWand"));
    wand_->setPixmap(brandicons::pixmap(QStringLiteral("wand.and.stars"), DS::warning(), 12));
    crafting->addWidget(wand_);
    crafting->addWidget(captionLabel(tr("Crafting hook titles…"), progress_,
                                     DS::fontCaptionStrong(), DS::textSecondary));
    crafting->addStretch(1);
    progress->addLayout(crafting);
    sweep_ = new QVariantAnimation(this);
    sweep_->setStartValue(0.0);
    sweep_->setEndValue(200.0);
    sweep_->setDuration(1200);
    sweep_->setLoopCount(-1);
    for (int i = 0; i < 3; ++i)
        progress->addWidget(new ShimmerBar(*sweep_, 1.0 - 0.15 * i, progress_));
    details->addWidget(progress_);

    optionsCaption_ = captionLabel(tr("AI Options"), details_, DS::fontLabel(), DS::textSecondary);
    optionsCaption_->setObjectName(QStringLiteral("hookOptionsCaption"));
    details->addWidget(optionsCaption_);
    optionsBox_ = new QWidget(details_);
    optionsLayout_ = new QVBoxLayout(optionsBox_);
    optionsLayout_->setContentsMargins(0, 0, 0, 0);
    optionsLayout_->setSpacing(6);
    details->addWidget(optionsBox_);
    column->addWidget(details_);

    connect(&model_.brand(), &EditorBrandModel::hookFrameChanged, this, &HookFrameEditor::sync);
    connect(&model_, &ClipEditorViewModel::hookOptionsChanged, this, &HookFrameEditor::sync);
    // The card, its outline and the option rows take the look's colours.
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, [this] {
        rebuildOptions();
        sync();
    });
    sync();
}

void HookFrameEditor::styleCard() {
    QColor edge = DS::accent();
    edge.setAlphaF(0.45f);
    setStyleSheet(QStringLiteral("#hookFrameEditor { background: %1; border: 1px solid %2;"
                                 " border-radius: 8px; }")
                      .arg(DS::controlBackground().name(), model_.brand().hookFrameEnabled()
                                                               ? edge.name(QColor::HexArgb)
                                                               : DS::separator().name()));
}

void HookFrameEditor::sync() {
    const bool on = model_.brand().hookFrameEnabled();
    const bool loading = model_.titles().isGeneratingHook();
    {
        const QSignalBlocker b1(switch_), b2(duration_);
        switch_->setChecked(on);
        duration_->setValue(
            static_cast<int>(std::lround(model_.brand().hookFrameDuration() * 10.0)));
    }
    durationValue_->setText(durationText(model_.brand().hookFrameDuration()));
    if (field_->toPlainText() != model_.hookText()) {
        const QSignalBlocker blocker(field_);
        field_->setPlainText(model_.hookText());
    }
    generate_->setEnabled(!loading);
    generate_->setText(loading ? tr("Generating…") : tr("Generate AI Hooks"));
    if (!loading)
        generate_->setIcon(brandicons::icon(QStringLiteral("sparkles"), DS::accent(), 12));
    showBusyIndicator(generate_, ui::TurningIndicator::Size::small, loading, DS::accent());
    details_->setVisible(on);
    progress_->setVisible(loading);
    // The wand pulses while hooks are being crafted.
    if (loading && on) {
        if (!ui::isMoving(wand_, "pulse")) ui::pulse(wand_, 0.85, 1.15, 0.6);
    } else {
        ui::stopPulse(wand_);
    }
    // The bars sweep only while they show.
    if (loading && on && sweep_->state() != QAbstractAnimation::Running) sweep_->start();
    if (!(loading && on)) sweep_->stop();
    if (model_.titles().hookOptions() != shownOptions_) {
        shownOptions_ = model_.titles().hookOptions();
        // New options come with the first one chosen, as the model set it.
        selected_ = shownOptions_.isEmpty() ? -1 : 0;
    }
    rebuildOptions();
    optionsCaption_->setVisible(!loading && !shownOptions_.isEmpty());
    optionsBox_->setVisible(!loading && !shownOptions_.isEmpty());
    styleCard();
}

void HookFrameEditor::pickOption(int index) {
    if (index < 0 || index >= shownOptions_.size()) return;
    selected_ = index;
    if (model_.hookText() != shownOptions_.at(index)) model_.setHookText(shownOptions_.at(index));
    sync();
}

void HookFrameEditor::rebuildOptions() {
    // A row may be the button being clicked: it goes once the click is done.
    for (QAbstractButton* row : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    for (int i = 0; i < shownOptions_.size(); ++i) {
        const bool chosen = i == selected_;
        auto* row = new QPushButton(optionsBox_);
        row->setObjectName(QStringLiteral("hookOption%1").arg(i));
        row->setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->setSpacing(8);
        auto* mark = new QLabel(row);
        mark->setPixmap(brandicons::pixmap(
            chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
            chosen ? DS::accent() : DS::textSecondary(), 12));
        auto* text = new QLabel(row);
        // Generated lines are shown as written, never as markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        QFont font = DS::fontCaption();
        font.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
        text->setFont(font);
        const QFontMetrics metrics(font);
        text->setMaximumHeight(metrics.lineSpacing() * 3);
        text->setText(shownOptions_.at(i));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(DS::textPrimary().name()));
        for (QLabel* label : {mark, text}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(mark);
        layout->addWidget(text, 1);
        // The row is as tall as its text (at most three lines) with 16 above
        // and below, never under 56.
        const int textWidth = std::max(optionsBox_->width(), 240) - 2 * 16 - 12 - 8;
        const QRect needed = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap,
                                                  shownOptions_.at(i));
        const int textHeight = std::min(needed.height(), metrics.lineSpacing() * 3);
        row->setFixedHeight(std::max(56, textHeight + 2 * 16));
        layout->setContentsMargins(16, 16, 16, 16);
        QColor fill = DS::accent();
        fill.setAlphaF(0.12f);
        row->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: %2px solid %3;"
                           " border-radius: 6px; text-align: left; }")
                .arg(chosen ? fill.name(QColor::HexArgb) : DS::windowBackground().name(),
                     chosen ? QStringLiteral("1.5") : QStringLiteral("1"),
                     chosen ? DS::accent().name() : DS::separator().name()));
        connect(row, &QPushButton::clicked, this, [this, i] { pickOption(i); });
        optionsLayout_->addWidget(row);
        rows_ << row;
    }
}

}  // namespace vantorel::editor
