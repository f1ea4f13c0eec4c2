/*
 * Builds the trim controls and turns each input into a call on model_.trim(), while the two time
 * fields show the model's range. Control runs one way: a click or Return changes the model, and
 * its rangeChanged signal leads back to refreshFields, which rewrites both fields. A custom length
 * takes a longer path, from the popup through parseCustomDuration to the same setTrimDuration call
 * the presets use. Both point rows must exist before the first refreshFields, because pointRow is
 * what sets inField_ and outField_.
 */
#include "editor/views/trim_tab.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/editor_icons.h"
#include "editor/views/editor_section.h"
#include "editor/views/editor_time.h"
#include "ui/design_tokens.h"
#include "ui/flow_layout.h"
#include "ui/theme_binding.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;

namespace {
// In seconds. Each value becomes one button named after it, which is also how presetButton finds
// it, so the values must be distinct.
constexpr int kPresets[] = {15, 30, 45, 60};
// In seconds; pointRow gives it the sign, so it stays positive here.
constexpr double kNudgeStep = 0.5;
}  // namespace

TrimTab::TrimTab(ClipEditorViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("trimTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->setSpacing(24);

    auto* presetsBlock = new QVBoxLayout;
    presetsBlock->setSpacing(10);
    presetsBlock->addWidget(
        sectionHeader(QStringLiteral("timer"), QStringLiteral("Duration Presets")));
    // The presets wrap when the panel is narrow rather than clipping.
    auto* presetRow = new QWidget(this);
    presetRow->setObjectName(QStringLiteral("durationPresets"));
    auto* presets = new ui::FlowLayout(presetRow, 6);
    for (int seconds : kPresets) {
        auto* button = new QPushButton(QStringLiteral("%1s").arg(seconds), this);
        button->setObjectName(QStringLiteral("preset%1").arg(seconds));
        button->setToolTip(
            QStringLiteral("Lock clip to %1 seconds, centred on current position").arg(seconds));
        stylePill(button);
        // The length is captured by value because the click comes long after the loop variable is
        // gone.
        connect(button, &QPushButton::clicked, this,
                [this, seconds] { model_.trim().setTrimDuration(seconds); });
        presets->addWidget(button);
    }
    custom_ = new QPushButton(QStringLiteral("Custom"), this);
    custom_->setObjectName(QStringLiteral("customDuration"));
    stylePill(custom_);
    presets->addWidget(custom_);
    presetsBlock->addWidget(presetRow);

    // The custom length popover.
    customPopup_ = new QFrame(this, Qt::Popup);
    // As a Qt::Popup this frame is a window of its own: a click outside closes it, and it is
    // placed in screen coordinates.
    customPopup_->setObjectName(QStringLiteral("customDurationPopover"));
    customPopup_->setFrameShape(QFrame::StyledPanel);
    auto* popColumn = new QVBoxLayout(customPopup_);
    popColumn->setContentsMargins(12, 12, 12, 12);
    popColumn->setSpacing(8);
    auto* popTitle = new QLabel(QStringLiteral("Custom Duration (sec)"), customPopup_);
    popTitle->setFont(DS::fontCaptionStrong());
    popColumn->addWidget(popTitle);
    auto* popLayout = new QHBoxLayout;
    popLayout->setSpacing(8);
    customField_ = new QLineEdit(customPopup_);
    customField_->setObjectName(QStringLiteral("customDurationField"));
    customField_->setPlaceholderText(QStringLiteral("e.g. 22.5"));
    customField_->setFixedWidth(80);
    auto* apply = new QPushButton(QStringLiteral("Apply"), customPopup_);
    popLayout->addWidget(customField_);
    popLayout->addWidget(apply);
    popColumn->addLayout(popLayout);
    connect(apply, &QPushButton::clicked, this, &TrimTab::applyCustomDuration);
    connect(customField_, &QLineEdit::returnPressed, this, &TrimTab::applyCustomDuration);
    connect(custom_, &QPushButton::clicked, this, [this] {
        // The size is settled first, then the button's lower left corner is mapped to the screen
        // with a gap of 4. For a button 26 high, the popup's top lands 30 below the button's top.
        customPopup_->adjustSize();
        customPopup_->move(custom_->mapToGlobal(QPoint(0, custom_->height() + 4)));
        customPopup_->show();
        // With the focus in the field, a length can be typed and applied with Return alone.
        customField_->setFocus();
    });

    auto* hint = new QLabel(
        QStringLiteral("Scrub the ruler to move the playhead. Drag handles or the clip body to "
                       "change the range — Ctrl+Z undoes."),
        this);
    hint->setWordWrap(true);
    hint->setFont(DS::fontCaption());
    ui::bindStyleSheet(hint,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    presetsBlock->addWidget(hint);
    layout->addLayout(presetsBlock);

    auto* fineBlock = new QVBoxLayout;
    fineBlock->setSpacing(10);
    fineBlock->addWidget(sectionHeader(QStringLiteral("dial.medium"), QStringLiteral("Fine Tune")));
    QWidget* card = cardFrame(this);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(pointRow(true));
    cardLayout->addWidget(pointRow(false));
    fineBlock->addWidget(card);
    layout->addLayout(fineBlock);

    reset_ = new QPushButton(QStringLiteral("Reset to AI Suggestion"), this);
    icons::bindSymbol(reset_, QStringLiteral("sparkles"), DS::textPrimary);
    reset_->setObjectName(QStringLiteral("resetTrim"));
    stylePill(reset_);
    connect(reset_, &QPushButton::clicked, this, [this] { model_.trim().resetTrim(); });
    layout->addWidget(reset_);
    layout->addStretch(1);

    // The signal covers later changes only, so the call after it fills the fields for the first
    // time.
    connect(&model_, &ClipEditorViewModel::rangeChanged, this, &TrimTab::refreshFields);
    refreshFields();
}

// Builds the label and the minus, field and plus row for one end of the range. Besides returning
// the block, it stores the field and two nudge buttons in the members, so it must run once for
// each end.
QWidget* TrimTab::pointRow(bool inPoint) {
    auto* block = new QWidget(this);
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* label =
        new QLabel(inPoint ? QStringLiteral("In Point") : QStringLiteral("Out Point"), block);
    label->setFont(DS::fontCaptionStrong());
    const QColor tint = inPoint ? DS::success() : DS::danger();
    label->setStyleSheet(QStringLiteral("color: %1;").arg(tint.name()));
    v->addWidget(label);

    auto* row = new QWidget(block);
    // The style below selects the row by this name, which keeps the tinted background off the
    // buttons and field inside it.
    row->setObjectName(inPoint ? QStringLiteral("inRow") : QStringLiteral("outRow"));
    // The corner radius of 14 below is half this height, and the nudge buttons are also 28 high;
    // change them together.
    row->setFixedHeight(28);
    // A capsule: the ends are half circles.
    row->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,31); border-radius: 14px; }")
                           .arg(row->objectName())
                           .arg(tint.red())
                           .arg(tint.green())
                           .arg(tint.blue()));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // Capturing by reference is fine here because the lambda is called only while pointRow runs.
    auto nudge = [&](bool later) {
        auto* button = new QToolButton(row);
        button->setObjectName(QStringLiteral("%1%2").arg(
            inPoint ? QStringLiteral("in") : QStringLiteral("out"),
            later ? QStringLiteral("Later") : QStringLiteral("Earlier")));
        button->setIcon(
            icons::icon(later ? QStringLiteral("plus") : QStringLiteral("minus"), tint, 14));
        button->setFixedSize(36, 28);
        button->setAutoRaise(true);
        button->setToolTip(later ? QStringLiteral("Nudge later") : QStringLiteral("Nudge earlier"));
        const double delta = later ? kNudgeStep : -kNudgeStep;
        // Unlike the lambda around it, this handler outlives pointRow, so it copies the end and
        // the signed step: -0.5 for minus, 0.5 for plus.
        connect(button, &QToolButton::clicked, this, [this, inPoint, delta] {
            if (inPoint)
                model_.trim().nudgeInPoint(delta);
            else
                model_.trim().nudgeOutPoint(delta);
        });
        // In earlier, in later, out earlier and out later take slots 0 to 3; the out row's plus
        // button is 2 + 1 = 3. nudgeButton uses the same sum, so the two must agree.
        nudges_[(inPoint ? 0 : 2) + (later ? 1 : 0)] = button;
        return button;
    };
    auto divider = [row] {
        auto* line = new QFrame(row);
        line->setObjectName(QStringLiteral("pointDivider"));
        line->setFixedWidth(1);
        ui::bindStyleSheet(line, [] {
            return QStringLiteral("background: %1; border: none;").arg(DS::separator().name());
        });
        return line;
    };
    h->addWidget(nudge(false));
    h->addWidget(divider());
    auto* field = new QLineEdit(row);
    field->setObjectName(inPoint ? QStringLiteral("inField") : QStringLiteral("outField"));
    field->setAlignment(Qt::AlignCenter);
    field->setFont(DS::fontMono());
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("background: transparent;"));
    // The stretch gives the field what the fixed parts leave: of a row 300 wide, two buttons of 36
    // and two dividers of 1 take 74, leaving 226.
    h->addWidget(field, 1);
    h->addWidget(divider());
    h->addWidget(nudge(true));
    v->addWidget(row);
    // Only Return commits. Text typed and then left alone stays until the next refreshFields
    // replaces it.
    if (inPoint) {
        inField_ = field;
        connect(field, &QLineEdit::returnPressed, this, &TrimTab::commitInPointField);
    } else {
        outField_ = field;
        connect(field, &QLineEdit::returnPressed, this, &TrimTab::commitOutPointField);
    }
    return block;
}

// The search goes through nested children, so it does not matter which widget inside the tab holds
// the button. A length that is not a preset, such as 20, gives null.
QPushButton* TrimTab::presetButton(int seconds) const {
    return findChild<QPushButton*>(QStringLiteral("preset%1").arg(seconds));
}

QToolButton* TrimTab::nudgeButton(bool inPoint, bool later) const {
    return nudges_[(inPoint ? 0 : 2) + (later ? 1 : 0)];
}

// Overwrites both fields, including text not yet committed. Setting text from code does not emit
// returnPressed, so this cannot start another commit.
void TrimTab::refreshFields() {
    inField_->setText(formatTime(model_.startTime()));
    outField_->setText(formatTime(model_.endTime()));
}

// A Return commits whatever the field shows: on the untouched text the point
// snaps to the whole second it displays (one undoable step).
void TrimTab::commitInPointField() {
    // Text that parseTime rejects leaves the model untouched.
    if (const auto seconds = parseTime(inField_->text())) model_.trim().setInPoint(*seconds);
    // Runs on either outcome: rejected text gives way to the current time, and accepted text to
    // the model's own value in its usual format.
    refreshFields();
}

void TrimTab::commitOutPointField() {
    if (const auto seconds = parseTime(outField_->text())) model_.trim().setOutPoint(*seconds);
    refreshFields();
}

std::optional<double> parseCustomDuration(const QString& text) {
    // QLocale ignores spaces around a number, so " 22.5" would pass as 22.5 without the comparison
    // with the trimmed text.
    if (text.isEmpty() || text != text.trimmed()) return std::nullopt;
    // Digits and one decimal point: "1,000" is no number here.
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double seconds = plain.toDouble(text, &ok);
    // "inf" and "nan" can convert successfully, and NaN is not caught by the <= 0 test, hence the
    // separate finite check.
    if (!ok || !std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    return seconds;
}

// Anything but a plain positive number keeps the popover open to be corrected.
void TrimTab::applyCustomDuration() {
    const auto seconds = parseCustomDuration(customField_->text());
    if (!seconds) return;
    // Only an accepted length gets here. Clearing the field lets the popup open empty next time,
    // while a rejected text stays in place.
    model_.trim().setTrimDuration(*seconds);
    customPopup_->hide();
    customField_->clear();
}

}  // namespace vantorel::editor
