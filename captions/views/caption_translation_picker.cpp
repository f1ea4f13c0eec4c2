/*
 * Shows a language menu, two notes and a button, and ties them to a view model that holds the
 * state. A choice in the menu or a click on the button goes to the view model, and its
 * stateChanged signal brings the notes and the button up to date. The menu's entries come from the
 * catalog and are rebuilt when its languages change.
 */
#include "captions/views/caption_translation_picker.h"

#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantorel::captions {

namespace {

void useSecondaryColour(QLabel* label) {
    label->setFont(ui::DS::fontCaption());
    ui::bindForeground(label, ui::DS::textSecondary);
}

}  // namespace

CaptionTranslationPicker::CaptionTranslationPicker(
    CaptionTranslationCatalog& catalog, QString sourceLanguageCode,
    CaptionTranslationPickerViewModel::TranslateAction onTranslate, QWidget* parent)
    : QWidget(parent),
      viewModel_(new CaptionTranslationPickerViewModel(catalog, std::move(sourceLanguageCode),
                                                       std::move(onTranslate), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Translate captions"), this);
    useSecondaryColour(title);
    header->addWidget(title);
    header->addStretch(1);
    menu_ = new QComboBox(this);
    // As wide as it may be up to 180, narrower in a tight column rather than cut off.
    menu_->setMinimumWidth(110);
    menu_->setMaximumWidth(180);
    menu_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    menu_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the width hint follows eight characters, not the longest language
    // name.
    menu_->setMinimumContentsLength(8);
    menu_->setAccessibleName(QStringLiteral("Translate captions to"));
    header->addWidget(menu_);
    column->addLayout(header);

    note_ = new QLabel(CaptionTranslationPickerViewModel::noteText(), this);
    note_->setWordWrap(true);
    note_->setAccessibleName(QStringLiteral(
        "Available for translated captions only, not for direct transcription on this computer"));
    useSecondaryColour(note_);
    column->addWidget(note_);

    unavailable_ = new QLabel(CaptionTranslationPickerViewModel::unavailableText(), this);
    unavailable_->setWordWrap(true);
    useSecondaryColour(unavailable_);
    column->addWidget(unavailable_);

    button_ = new QPushButton(this);
    button_->setFont(ui::DS::fontCaptionStrong());
    button_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    column->addWidget(button_, 0, Qt::AlignLeft);
    column->addStretch(1);

    // Index 0 is "Off" and -1 means no selection; both give an empty code.
    connect(menu_, &QComboBox::currentIndexChanged, this, [this](int index) {
        viewModel_->setTargetLanguageCode(index <= 0 ? QString()
                                                     : menu_->itemData(index).toString());
    });
    connect(button_, &QPushButton::clicked, viewModel_,
            &CaptionTranslationPickerViewModel::startTranslation);
    connect(viewModel_, &CaptionTranslationPickerViewModel::stateChanged, this,
            &CaptionTranslationPicker::updateFromState);
    connect(&viewModel_->catalog(), &CaptionTranslationCatalog::languagesChanged, this,
            &CaptionTranslationPicker::rebuildMenu);
    // The signals report only later changes, so the first fill is done by hand. The menu comes
    // first because it can clear the target that updateFromState then reflects.
    rebuildMenu();
    updateFromState();
}

// Qt also sends a show event when a minimised window is restored, so appear() can run many times.
void CaptionTranslationPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    viewModel_->appear();
}

void CaptionTranslationPicker::rebuildMenu() {
    const auto& languages = viewModel_->catalog().languages();
    // Without the blocker, clear() and the first addItem() would emit currentIndexChanged and
    // empty the target code before the loop compares it, so each rebuild would lose the user's
    // choice.
    const QSignalBlocker block(menu_);
    menu_->clear();
    menu_->addItem(QStringLiteral("Off"), QString());
    int selected = 0;
    for (const auto& option : languages) {
        menu_->addItem(option.displayName, option.code);
        // With "Off", "de" and "ja" in the menu, a target of "ja" is matched when the count is 3,
        // so index 2 is selected.
        if (option.code == viewModel_->targetLanguageCode()) selected = menu_->count() - 1;
    }
    menu_->setCurrentIndex(selected);
    // Signals are blocked, so the view model must be told directly. If the target was "ja" and the
    // new list lacks it, the menu shows "Off" and the code is emptied to match.
    if (selected == 0) viewModel_->setTargetLanguageCode(QString());
}

// Only reads from the view model, so it cannot set off another change. It leaves the menu's
// selection alone; rebuildMenu sets that.
void CaptionTranslationPicker::updateFromState() {
    note_->setVisible(viewModel_->showsNote());
    unavailable_->setVisible(viewModel_->isUnavailable());
    button_->setVisible(viewModel_->showsButton());
    button_->setEnabled(viewModel_->canTranslate());
    button_->setText(viewModel_->buttonText());
    button_->setIcon(QIcon::fromTheme(viewModel_->isTranslating() ? QStringLiteral("hourglass")
                                                                  : QStringLiteral("insert-text")));
}

}  // namespace vantorel::captions
