// Below the sub-tabs: the AI tools, the caption actions (style to all clips,
// templates) and the Advanced group.
#include "editor/views/captions_panel.h"

#include "brandkit/brand_kit_store.h"
#include "captions/caption_font.h"
#include "captions/caption_translation_catalog.h"
#include "captions/views/caption_translation_picker.h"
#include "editor/clip_editor_view_model.h"
#include "editor/views/busy_indicator.h"
#include "editor/views/caption_style_tiles.h"
#include "editor/views/captions_panel_controls.h"
#include "editor/views/editor_icons.h"
#include "editor/views/editor_section.h"
#include "editor/views/segmented_row_layout.h"
#include "transcription/speech_locale_catalog.h"
#include "transcription/views/transcription_language_picker.h"
#include "ui/appearance.h"
#include "ui/compact_color_well.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;
using namespace captions;
using namespace caption_controls;

namespace {

// A name the user typed, shown as typed on a button or menu item ("&" is no shortcut).
QString asTyped(QString name) {
    // Qt reads a single "&" in button and menu text as a shortcut mark, and "&&" as one plain
    // ampersand: "R&B" becomes "R&&B" and is drawn as "R&B". The name is taken by value, so the
    // stored template name keeps its single "&".
    return name.replace(u'&', QStringLiteral("&&"));
}

}  // namespace

// ---- AI tools ------------------------------------------------------------------------------

QWidget* CaptionsPanel::buildAITools() {
    // Builds the block with its widgets in their resting state only. Whether the filler button
    // says remove or restore, whether it is enabled and whether the status line shows are all
    // decided later in syncTools from the model, so a new state belongs there and not here.
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("aiTools"));
    auto* l = new QVBoxLayout(block);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(heading(QStringLiteral("AI tools"), block));
    filler_ = actionButton(QStringLiteral("fillerButton"), QStringLiteral("scissors"),
                           QStringLiteral("Remove Filler Words (Korvane)"), true, block);
    connect(filler_, &QPushButton::clicked, this, &CaptionsPanel::toggleFillerRemoval);
    l->addWidget(filler_);
    fillerStatus_ = smallLabel(QString(), block);
    fillerStatus_->setObjectName(QStringLiteral("fillerStatus"));
    fillerStatus_->setWordWrap(true);
    l->addWidget(fillerStatus_);
    censor_ = actionButton(QStringLiteral("censorProfanity"), QStringLiteral("mouth.fill"),
                           QStringLiteral("Censor Profanity"), false, block);
    connect(censor_, &QPushButton::clicked, this, [this] { model_.cuts().censorProfanity(); });
    l->addWidget(censor_);
    return block;
}

void CaptionsPanel::toggleFillerRemoval() {
    // Kept segments mean that a filler cut is in place, so the same button undoes it; an empty
    // list means there is nothing to restore and a removal is started. syncTools uses the same
    // test for the button's text, so the two must change together.
    if (!model_.fillerKeepSegments().empty()) {
        model_.cuts().restoreFillerWords();
    } else {
        // The busy look is set before the removal is asked for. The syncTools call at the end then
        // sets the button again from isApplyingFillerCut, so if no cut is running by that time the
        // button is enabled again instead of being left on the busy text.
        filler_->setEnabled(false);
        filler_->setText(QStringLiteral("Removing Fillers…"));
        showBusyIndicator(filler_, ui::TurningIndicator::Size::small, true, Qt::white);
        model_.cuts().removeFillers();
    }
    syncTools();
}

// ---- caption actions ------------------------------------------------------------------------

bool CaptionsPanel::askApplyAll() {
    // Runs a modal box and returns true only when its apply button was clicked. The caller does
    // the work, so nothing has been changed while the question is open.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Apply to All"),
                    QStringLiteral("Apply this caption style to all clips in the project?"),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("applyAllConfirmation"));
    QPushButton* apply =
        box.addButton(QStringLiteral("Apply to All"), QMessageBox::DestructiveRole);
    apply->setObjectName(QStringLiteral("applyAllConfirm"));
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so pressing Return at once, pressing
    // Escape or closing the box all leave the other clips alone. Applying takes a deliberate click
    // or moving the focus first.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == apply;
}

QWidget* CaptionsPanel::buildCaptionActions() {
    // The card helper fills in this layout pointer, so it may be used only after the call below.
    // The members made here are what syncTemplates and reloadCaptionTemplates work on, so neither
    // may run before this method is done.
    QVBoxLayout* l = nullptr;
    QWidget* box = card(this, 12, 16, &l, true, QStringLiteral("captionActions"));
    l->addWidget(heading(QStringLiteral("Caption actions"), box));
    applyAll_ = actionButton(QStringLiteral("applyStyleToAll"), QStringLiteral("square.on.square"),
                             QStringLiteral("Apply Style to All Clips"), true, box);
    applyAll_->setToolTip(QStringLiteral(
        "Applies current font, color, animation, size & position to every clip in this project"));
    connect(applyAll_, &QPushButton::clicked, this, [this] {
        // The style is written to the other clips only after a yes; confirmApplyStyleToAllClips
        // itself asks nothing and starts at once.
        if (askApplyAll()) confirmApplyStyleToAllClips();
    });
    l->addWidget(applyAll_);
    applyAllBadge_ = new QLabel(box);
    applyAllBadge_->setObjectName(QStringLiteral("applyAllBadge"));
    applyAllBadge_->setTextFormat(Qt::PlainText);
    applyAllBadge_->setFont(DS::fontCaption());
    applyAllBadge_->setWordWrap(true);
    applyAllBadge_->hide();
    l->addWidget(applyAllBadge_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    saveTemplate_ =
        actionButton(QStringLiteral("saveTemplate"), QStringLiteral("square.and.arrow.down"),
                     QStringLiteral("Save Template"), false, box);
    connect(saveTemplate_, &QPushButton::clicked, this, [this] {
        // The button opens the name row and, pressed again, closes it. The field is cleared both
        // ways so that a name left half typed does not come back. The reload then shows or hides
        // the row and also reads the store again, which brings the error line up to date.
        showSaveTemplate_ = !showSaveTemplate_;
        templateName_->clear();
        reloadCaptionTemplates();
    });
    saveTemplate_->setMinimumWidth(60);
    buttons->addWidget(saveTemplate_, 1);
    loadTemplate_ = new QToolButton(box);
    loadTemplate_->setObjectName(QStringLiteral("loadTemplate"));
    loadTemplate_->setText(QStringLiteral("Load Template"));
    ui::bindIcon(loadTemplate_,
                 [] { return icons::icon(QStringLiteral("folder"), DS::textPrimary(), 14); });
    loadTemplate_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    loadTemplate_->setPopupMode(QToolButton::InstantPopup);
    loadTemplate_->setFont(DS::fontCaptionStrong());
    loadTemplate_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The menu starts empty and stays attached to the button for good; syncTemplates clears and
    // refills this same object. It must exist before the first sync, which uses it without a null
    // check.
    loadTemplate_->setMenu(new QMenu(loadTemplate_));
    ui::bindStyleSheet(loadTemplate_, [] {
        return QStringLiteral(
                   "QToolButton { background: %1; color: %2; border: 1px solid %3;"
                   " border-radius: 6px; padding: 6px 6px; }"
                   "QToolButton::menu-indicator { image: none; }")
            .arg(DS::controlBackground().name(), DS::textPrimary().name(), DS::separator().name());
    });
    loadTemplate_->setMinimumWidth(60);
    buttons->addWidget(loadTemplate_, 1);
    l->addLayout(buttons);

    templateNameRow_ = new QWidget(box);
    auto* nr = new QHBoxLayout(templateNameRow_);
    nr->setContentsMargins(0, 0, 0, 0);
    nr->setSpacing(8);
    templateName_ = new QLineEdit(templateNameRow_);
    templateName_->setObjectName(QStringLiteral("templateName"));
    templateName_->setPlaceholderText(QStringLiteral("Template name…"));
    templateName_->setFont(DS::fontCaption());
    connect(templateName_, &QLineEdit::returnPressed, this, &CaptionsPanel::saveCaptionTemplate);
    // Each edit runs syncTemplates so that Save is enabled as soon as the name has a visible
    // character. That method also uses the Save button, the chip row and its scroll area, which
    // are made further down, so the field's text must not be changed before they exist.
    connect(templateName_, &QLineEdit::textChanged, this, &CaptionsPanel::syncTemplates);
    nr->addWidget(templateName_, 1);
    templateSave_ = actionButton(QStringLiteral("templateSave"), {}, QStringLiteral("Save"), true,
                                 templateNameRow_);
    connect(templateSave_, &QPushButton::clicked, this, &CaptionsPanel::saveCaptionTemplate);
    nr->addWidget(templateSave_);
    auto* cancel = actionButton(QStringLiteral("templateCancel"), {}, QStringLiteral("Cancel"),
                                false, templateNameRow_);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Only the flag is changed here; the row is hidden by the syncTemplates call inside the
        // reload. The typed text may stay in the hidden field because the Save Template button
        // clears it before the row is shown again.
        showSaveTemplate_ = false;
        reloadCaptionTemplates();
    });
    nr->addWidget(cancel);
    l->addWidget(templateNameRow_);

    templateError_ = new QLabel(box);
    templateError_->setObjectName(QStringLiteral("templateError"));
    templateError_->setTextFormat(Qt::PlainText);
    templateError_->setWordWrap(true);
    templateError_->setFont(DS::fontCaption());
    ui::bindStyleSheet(templateError_,
                       [] { return QStringLiteral("color: %1;").arg(DS::warning().name()); });
    templateError_->hide();
    l->addWidget(templateError_);

    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("templateChips"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // Both scroll bars are off and the height is fixed, so the chips stay one row high however
    // many templates there are and cannot push the rest of the card down.
    scroll->setFixedHeight(36);
    chips_ = new QWidget(scroll);
    auto* cl = new QHBoxLayout(chips_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(6);
    // QScrollArea::setWidget turns on autoFillBackground for the widget it is given. The calls
    // that turn it off must therefore come after this line; placed before it, the one for the
    // chips would be undone.
    scroll->setWidget(chips_);
    // The chips sit on the card itself. A scroll area fills its content
    // with the window colour, an opaque widget that a panel fading in
    // around it would leave a hole for.
    chips_->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    chipsScroll_ = scroll;
    l->addWidget(scroll);
    return box;
}

void CaptionsPanel::confirmApplyStyleToAllClips() {
    // The result decides both the words and the colour of the badge: no failures gives the success
    // text, and one or more gives a text built from the result in the warning colour. The colour
    // goes in through the palette's WindowText role, which QLabel draws its text with.
    const ApplyToAllResult result = model_.captionLook().applyCaptionStyleToAllClips();
    QPalette palette = applyAllBadge_->palette();
    if (result.failed == 0) {
        applyAllBadge_->setText(QStringLiteral("✓ Applied to all clips"));
        palette.setColor(QPalette::WindowText, DS::success());
    } else {
        applyAllBadge_->setText(applyToAllShortfallText(result));
        palette.setColor(QPalette::WindowText, DS::warning());
    }
    applyAllBadge_->setPalette(palette);
    applyAllBadge_->show();
    // The success badge goes after two seconds; a failure stays until the next try.
    if (result.failed == 0)
        QTimer::singleShot(2000, applyAllBadge_,
                           [badge = applyAllBadge_, text = applyAllBadge_->text()] {
                               // The text shown when the timer began is compared with the text
                               // now. If a second try within the two seconds ended with a
                               // shortfall, the words differ and the old timer leaves that message
                               // standing. The badge is also the timer's context object, so
                               // nothing runs once the label is destroyed.
                               if (badge->text() == text) badge->hide();
                           });
}

void CaptionsPanel::saveCaptionTemplate() {
    // Spaces and tabs are cut from both ends while those inside the name stay: "  My look " is
    // saved as "My look". These are the same two characters that syncTemplates ignores when it
    // enables Save, so the button and this method agree on what counts as blank.
    QString name = templateName_->text();
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t')) name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t')) name.chop(1);
    // Return in the field gets here even while the Save button is disabled, so a blank name has to
    // be turned away here too. The row stays open for another try.
    if (name.isEmpty()) return;
    // The check comes before anything is written, so an unreadable list is not replaced by one
    // that holds just the new template. The name row and the typed name are kept, as this path
    // leaves before they are reset.
    if (!CaptionTemplateStore::storedListIsReadable()) {
        templateError_->setText(QStringLiteral(
            "Your saved caption templates couldn’t be read, so they were left as they are. "
            "Nothing was saved."));
        templateError_->show();
        return;
    }
    CaptionTemplateStore::addTemplate(name, model_.captionStyle());
    // The flag is lowered and the field cleared before the reload, which hides the row, reads the
    // list with the new entry and rebuilds the menu and chips from it.
    showSaveTemplate_ = false;
    templateName_->clear();
    reloadCaptionTemplates();
}

void CaptionsPanel::loadCaptionTemplate(const CaptionTemplateStore::Template& t) {
    // Only the id of the given template is used; the style is fetched from the store at the time
    // of the click. The menu items and chips hold copies of their template, so the entry may be
    // gone by then, and in that case the caption style and the selection stay as they were.
    const auto style = CaptionTemplateStore::style(t.id);
    if (!style) return;
    // A loaded template takes the place of a chosen look, so the look's id and the base kept with
    // it are dropped before the style changes. Left set, they would still refer to a look that the
    // new style no longer comes from.
    selectedLookID_.reset();
    lookBase_.reset();
    // The enabled flag goes through its own setter first; the update below then replaces the whole
    // style, that flag included, so both carry the template's value.
    model_.captionLook().setCaptionsEnabled(style->isEnabled);
    const CaptionStyle loaded = *style;
    model_.captionLook().updateCaptionStyle([&loaded](CaptionStyle& s) { s = loaded; });
    // The panel's preset follows the loaded style. A custom one also opens the font tab; with any
    // other preset the current tab is kept. The final sync comes last because it has to see the
    // new style, preset and tab together.
    selectedPreset_ = loaded.captionPreset();
    if (selectedPreset_ == CaptionPreset::custom) setSettingsTab(CaptionSettingsTab::font);
    sync();
}

void CaptionsPanel::deleteCaptionTemplate(const QUuid& id) {
    // Deleting means loading the list, dropping one entry and writing the rest back. With a list
    // that can't be read, that write would put a shorter or empty list over the stored data, so
    // the method stops before it loads.
    if (!CaptionTemplateStore::storedListIsReadable()) {
        templateError_->setText(QStringLiteral(
            "Your saved caption templates couldn’t be read, so they were left as they are."));
        templateError_->show();
        return;
    }
    // The list is read afresh instead of taken from templates_, so the write is based on what is
    // stored now. An id that is no longer in it removes nothing, and the same list is written
    // back.
    auto list = CaptionTemplateStore::loadTemplates();
    list.erase(
        std::remove_if(list.begin(), list.end(), [&id](const auto& t) { return t.id == id; }),
        list.end());
    CaptionTemplateStore::saveTemplates(list);
    reloadCaptionTemplates();
}

void CaptionsPanel::reloadCaptionTemplates() {
    // This is where templates_ is filled from the store; syncTemplates works from that cached
    // list. Code that changes the store must call this method, because a sync alone would go on
    // showing the old entries.
    templates_ = CaptionTemplateStore::loadTemplates();
    const bool unreadable = !CaptionTemplateStore::storedListIsReadable();
    if (unreadable) {
        templateError_->setText(QStringLiteral(
            "Your saved caption templates couldn’t be read. They are kept as they are."));
    }
    // The error line follows the state of the store on each reload. A message left by a refused
    // save or delete therefore disappears once the list can be read again.
    templateError_->setVisible(unreadable);
    syncTemplates();
}

void CaptionsPanel::syncTemplates() {
    // Brings the widgets in line with templates_, showSaveTemplate_ and the typed name, without
    // reading the store. With no templates the load button and the chip row are both hidden,
    // leaving only the save side.
    const bool any = !templates_.empty();
    loadTemplate_->setVisible(any);
    templateNameRow_->setVisible(showSaveTemplate_);
    QString name = templateName_->text();
    // The blanks are removed from a local copy, so the field keeps what was typed. " a " leaves
    // "a" and enables Save; "   " leaves nothing and disables it.
    templateSave_->setEnabled(!name.remove(u' ').remove(u'\t').isEmpty());
    QMenu* menu = loadTemplate_->menu();
    menu->clear();
    for (const auto& t : templates_) {
        QAction* a = menu->addAction(asTyped(t.name));
        // The template is captured by value. A reference into templates_ would dangle as soon as a
        // reload replaced the list while the menu item or chip still existed.
        connect(a, &QAction::triggered, this, [this, t] { loadCaptionTemplate(t); });
    }
    if (any) menu->addSeparator();
    for (const auto& t : templates_) {
        QAction* a = menu->addAction(QStringLiteral("Delete \"%1\"").arg(asTyped(t.name)));
        const QUuid id = t.id;
        connect(a, &QAction::triggered, this, [this, id] { deleteCaptionTemplate(id); });
    }
    // The cast relies on buildCaptionActions having given chips_ a QHBoxLayout; another kind of
    // layout there would need a change here.
    auto* cl = static_cast<QHBoxLayout*>(chips_->layout());
    // takeAt hands over the layout item, which is deleted at once, while the widget in it is a
    // separate object. That one goes through deleteLater because the chip being removed may be the
    // one whose click led here. The trailing stretch has no widget and is taken out as well, which
    // is why it is added again below.
    while (QLayoutItem* item = cl->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const auto& t : templates_) {
        auto* chip =
            actionButton(QStringLiteral("templateChip"), {}, asTyped(t.name), false, chips_);
        chip->setFont(DS::fontCaption());
        connect(chip, &QPushButton::clicked, this, [this, t] { loadCaptionTemplate(t); });
        cl->addWidget(chip);
    }
    cl->addStretch(1);
    chipsScroll_->setVisible(any);
}

// ---- advanced ----------------------------------------------------------------------------------

QWidget* CaptionsPanel::buildAdvanced() {
    // Three parts from top to bottom: transcription, translation and the burn-in switch. The first
    // is a card nested in the outer one with a margin of its own, so it has a second layout
    // pointer.
    QVBoxLayout* l = nullptr;
    QWidget* advanced = card(this, 12, 16, &l, false, QStringLiteral("advancedCard"));

    QVBoxLayout* t = nullptr;
    QWidget* transcription = card(advanced, 0, 10, &t, false, QStringLiteral("transcriptionCard"));
    t->addWidget(heading(QStringLiteral("Transcription"), transcription));
    language_ = new transcription::TranscriptionLanguagePicker(
        transcription::SpeechLocaleCatalog::shared(), true, transcription);
    language_->setObjectName(QStringLiteral("transcriptionLanguage"));
    language_->setFixedWidth(150);
    language_->note()->setFont(DS::fontCaption());
    ui::bindForeground(language_->note(), DS::textSecondary);
    // The model's language is put in before the signal is connected, so filling the picker can't
    // write a language back into the model as if the user had chosen it.
    language_->setSelection(model_.captionText().transcriptionLanguage());
    connect(language_, &transcription::TranscriptionLanguagePicker::selectionChanged, this,
            [this](transcription::TranscriptionLanguage language) {
                model_.captionText().setTranscriptionLanguage(language);
            });
    auto* langRow = new QHBoxLayout;
    auto* langLabel = smallLabel(QStringLiteral("Language"), transcription);
    langRow->addWidget(new QLabel(transcription));
    static_cast<QLabel*>(langRow->itemAt(0)->widget())
        ->setPixmap(icons::pixmap(QStringLiteral("globe"), DS::textSecondary(), 12));
    langRow->addWidget(langLabel);
    langRow->addStretch(1);
    langRow->addWidget(language_);
    t->addLayout(langRow);
    auto* re = new QHBoxLayout;
    re->setSpacing(10);
    retranscribe_ = actionButton(QStringLiteral("retranscribe"), QStringLiteral("waveform"),
                                 QStringLiteral("Re-transcribe Clip"), false, transcription);
    connect(retranscribe_, &QPushButton::clicked, this,
            [this] { model_.captionText().retranscribeClip(); });
    re->addWidget(retranscribe_);
    transcribeStatus_ = new QLabel(transcription);
    transcribeStatus_->setObjectName(QStringLiteral("transcribeStatus"));
    transcribeStatus_->setTextFormat(Qt::PlainText);
    transcribeStatus_->setWordWrap(true);
    transcribeStatus_->setFont(DS::fontCaption());
    transcribeStatus_->setStyleSheet(QStringLiteral("color: rgb(115,115,115);"));
    re->addWidget(transcribeStatus_, 1);
    t->addLayout(re);
    l->addWidget(transcription);

    // The translation picker is given a definite source language, so "auto" is passed to it as
    // "en"; any other code goes through unchanged.
    const QString source = [this] {
        const QString code = transcription::rawValue(model_.captionText().transcriptionLanguage());
        return code == QStringLiteral("auto") ? QStringLiteral("en") : code;
    }();
    auto* translate = new captions::CaptionTranslationPicker(
        captions::CaptionTranslationCatalog::shared(), source,
        [model = &model_, self = QPointer<CaptionsPanel>(this)](
            std::shared_ptr<captions::TranslationSession> session) {
            // The picker wants a future, while the model reports the end of a translation by a
            // signal; this promise joins the two. It is shared because both the signal handler and
            // the code after the call may finish it, and the connection is shared so that the
            // handler can disconnect itself after its first signal.
            auto promise = std::make_shared<QPromise<void>>();
            QFuture<void> future = promise->future();
            promise->start();
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(&model->captionText(),
                                           &EditorCaptionTextModel::translationFinished, model,
                                           [promise, connection](bool) {
                                               QObject::disconnect(*connection);
                                               promise->finish();
                                           });
            // The signal is connected before this call so that a translation ending inside it is
            // not missed. If nothing is running afterwards and the future is still open, no
            // translation was started and no signal may come, so the promise is finished here. If
            // the handler has already finished it, isRunning is false and this step is skipped.
            model->captionText().translateCaptions(std::move(session));
            if (!model->captionText().isTranslating() && future.isRunning()) {
                QObject::disconnect(*connection);
                promise->finish();
            }
            return future;
        },
        advanced);
    translate->setObjectName(QStringLiteral("captionTranslation"));
    l->addWidget(translate);

    burnIn_ = new ui::ToggleSwitch;
    burnIn_->setObjectName(QStringLiteral("burnCaptions"));
    connect(burnIn_, &QCheckBox::toggled, this, [this](bool on) {
        // The syncing_ flag marks changes the panel makes itself while it copies the model into
        // its controls. Without the test, such a change would be sent back to the model as if the
        // user had flipped the switch.
        if (!syncing_) setCaptionsEnabled(on);
    });
    l->addWidget(labelledRow(advanced, QStringLiteral("Burn captions into export"), burnIn_));
    return advanced;
}

void CaptionsPanel::syncTools() {
    // Reads the model and sets the filler, transcription and language controls from it. It keeps
    // no state of its own, so it can be called after any change, in any order and more than once.
    const bool cut = !model_.fillerKeepSegments().empty();
    // The clip's audio is measured in the background: the button waits for it.
    const bool cutting = model_.cuts().isApplyingFillerCut();
    filler_->setEnabled(!cutting);
    filler_->setText(cutting ? QStringLiteral("Removing Fillers…")
                     : cut   ? QStringLiteral("Restore Filler Words")
                             : QStringLiteral("Remove Filler Words (Korvane)"));
    // During a cut the icon is left alone, since the busy indicator marks the button then. The
    // scissors or the undo arrow is set on the first sync after the cut has ended.
    if (!cutting)
        filler_->setIcon(
            icons::icon(cut ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("scissors"),
                        Qt::white, 14));
    showBusyIndicator(filler_, ui::TurningIndicator::Size::small, cutting, Qt::white);
    // The status lines come in from the top as they fade in, as the other
    // screens' status rows do.
    const auto showLine = [this](QLabel* line, bool shown) {
        // The animation is used only while the panel is on screen. When it is hidden, the line
        // goes straight to its final state, so no movement is left to play when the panel appears.
        if (isVisible())
            ui::setVisibleAnimated(line, shown, ui::Transition::moveFromTop());
        else
            line->setVisible(shown);
    };
    // The text is replaced only by a non-empty message. When the message is cleared, the old words
    // stay in the label while it fades out, instead of the line going blank first. The
    // transcription status below follows the same rule.
    if (!model_.cuts().fillerMessage().isEmpty())
        fillerStatus_->setText(model_.cuts().fillerMessage());
    showLine(fillerStatus_, !model_.cuts().fillerMessage().isEmpty());
    const bool busy = model_.captionText().isTranscribing();
    const auto language = model_.captionText().transcriptionLanguage();
    const auto& catalog = transcription::SpeechLocaleCatalog::shared();
    // A language counts as unavailable only once the catalog has loaded. Until then the button
    // stays usable, as a missing entry could simply mean that the list is not there yet.
    const bool unavailable = catalog.isLoaded() && !catalog.isAvailable(language);
    retranscribe_->setEnabled(!busy && !unavailable);
    retranscribe_->setText(busy ? QStringLiteral("Transcribing…")
                                : QStringLiteral("Re-transcribe Clip"));
    retranscribe_->setIcon(icons::icon(
        busy ? QStringLiteral("hourglass") : QStringLiteral("waveform"), DS::textPrimary(), 14));
    retranscribe_->setToolTip(unavailable
                                  ? transcription::displayName(language) +
                                        QStringLiteral(" isn’t available on this computer.")
                                  : QStringLiteral("Re-run on-device transcription for this clip"));
    const auto& status = model_.captionText().transcribeStatusMessage();
    if (status) transcribeStatus_->setText(*status);
    showLine(transcribeStatus_, status.has_value());
    // The picker is set only when its language differs from the model's, so a sync that runs for
    // some other reason leaves it untouched.
    if (language_->selection() != model_.captionText().transcriptionLanguage())
        language_->setSelection(model_.captionText().transcriptionLanguage());
}

}  // namespace vantorel::editor
