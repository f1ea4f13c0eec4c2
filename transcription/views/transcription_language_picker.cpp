/*
 * Shows the language menu and keeps it in step with the catalog and the current selection. A
 * user's choice arrives through the menu's index signal, while setSelection changes the value
 * first and then refills the menu. Both paths end in one selectionChanged, sent after the menu and
 * note are up to date. Whenever the catalog changes, the menu is rebuilt around the same
 * selection, with a flag that silences the index signal meanwhile. Showing the widget starts a
 * catalog load if none has been done or begun.
 */
#include "transcription/views/transcription_language_picker.h"

#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace vantorel::transcription {

namespace {

QString unavailableHelp(TranscriptionLanguage language) {
    return displayName(language) +
           QString::fromUtf8(" isn\u2019t available for on-device transcription on this computer.");
}

}  // namespace

// The catalog is held by reference and must outlive the picker. The menu and note are children of
// the picker, so Qt deletes them with it.
TranscriptionLanguagePicker::TranscriptionLanguagePicker(SpeechLocaleCatalog& catalog, bool compact,
                                                         QWidget* parent)
    : QWidget(parent), catalog_(catalog), menu_(new QComboBox(this)), note_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(compact ? 4 : 6);
    menu_->setAccessibleName(QStringLiteral("Language"));
    layout->addWidget(menu_, 0, Qt::AlignLeft);

    // A smaller, quieter line until the screen gives it its own look.
    QFont caption = note_->font();
    // A QFont has its size in pixels or in points and reports -1 for the other, so the unit in use
    // is the one to scale: 20 pixels become 17.
    if (caption.pixelSize() > 0)
        caption.setPixelSize(qMax(1, qRound(caption.pixelSize() * 0.85)));
    else if (caption.pointSizeF() > 0)
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
    note_->setFont(caption);
    QPalette quiet = note_->palette();
    quiet.setColor(QPalette::WindowText, quiet.color(QPalette::PlaceholderText));
    note_->setPalette(quiet);
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout->addWidget(note_);
    layout->addStretch(1);

    connect(menu_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing and filling the menu also moves the current index; without this check a rebuild
        // would overwrite the selection with whichever row came first.
        if (rebuilding_ || index < 0) return;
        const QVariant data = menu_->itemData(index);
        // The section header carries no language value, so it can never become the selection.
        if (!data.isValid()) return;
        const auto language = static_cast<TranscriptionLanguage>(data.toInt());
        if (language == selection_) return;
        // The selection and note are updated before the signal, so a slot that reads the picker
        // sees the new state.
        selection_ = language;
        updateNote();
        emit selectionChanged(language);
    });
    connect(&catalog_, &SpeechLocaleCatalog::changed, this, &TranscriptionLanguagePicker::rebuild);
    rebuild();
}

void TranscriptionLanguagePicker::setSelection(TranscriptionLanguage language) {
    if (language == selection_) return;
    selection_ = language;
    // Sets the menu row while the index handler is silenced, so the signal below is the only one
    // sent.
    rebuild();
    emit selectionChanged(language);
}

void TranscriptionLanguagePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!catalog_.isLoaded() && !catalog_.isRefreshing())
        QTimer::singleShot(0, &catalog_, [catalog = &catalog_] {
            // Checked again because a load may have started or finished between the show and this
            // call.
            if (!catalog->isLoaded() && !catalog->isRefreshing()) catalog->refresh();
        });
}

void TranscriptionLanguagePicker::rebuild() {
    rebuilding_ = true;
    menu_->clear();
    for (auto language : catalog_.availableLanguages())
        menu_->addItem(displayName(language), static_cast<int>(language));
    const auto unavailable = catalog_.unavailableLanguages();
    if (!unavailable.empty()) {
        menu_->insertSeparator(menu_->count());
        menu_->addItem(QStringLiteral("Not available on this computer"));
        // The cast gives null if the menu uses another kind of model; the header then just stays
        // unstyled.
        auto* model = qobject_cast<QStandardItemModel*>(menu_->model());
        // The header is the last row only at this point, so this must run before the unavailable
        // languages are added.
        if (auto* header = model ? model->item(menu_->count() - 1) : nullptr) {
            // With no flags the row can be neither selected nor clicked.
            header->setFlags(Qt::NoItemFlags);
            QFont bold = header->font();
            bold.setBold(true);
            header->setFont(bold);
        }
        for (auto language : unavailable)
            menu_->addItem(displayName(language), static_cast<int>(language));
    }
    // Looks the row up by language value, since its position shifts as languages move between the
    // sections.
    menu_->setCurrentIndex(menu_->findData(static_cast<int>(selection_)));
    rebuilding_ = false;
    updateNote();
}

void TranscriptionLanguagePicker::updateNote() {
    // Until the catalog has loaded, no language is reported as unavailable.
    const bool unavailable = catalog_.isLoaded() && !catalog_.isAvailable(selection_);
    menu_->setToolTip(unavailable ? unavailableHelp(selection_)
                                  : QStringLiteral("Language used for on-device transcription."));
    note_->setVisible(unavailable);
    if (!unavailable) return;
    note_->setText(
        displayName(selection_) +
        QString::fromUtf8(" isn\u2019t available on this computer. No on-device transcription "
                          "model is installed for this language."));
    note_->setAccessibleName(displayName(selection_) + " is not available on this computer");
}

}  // namespace vantorel::transcription
