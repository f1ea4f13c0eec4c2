/*
 * Shows the brand kit form as a bar of pane chips above one scroll area, whose content is
 * discarded and built anew for the chosen pane. Controls send their edits to the view model, and
 * its signals come back by two routes: reloaded and assetErrorChanged queue a full rebuild, while
 * kitEdited only runs the stored refreshers and leaves the widgets in place. A rebuild has to drop
 * the old refreshers before the old widgets, then fill, style and show the new content. The tab
 * asks the model to save when it is hidden and when Return is pressed in a text field.
 */
#include "brandkit/views/brand_kit_settings_tab.h"

#include "brandkit/brand_kit_settings_view_model.h"
#include "brandkit/views/brand_form_controls.h"
#include "ui/design_tokens.h"
#include "ui/settings_form.h"
#include "ui/theme_binding.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vantorel::brandkit::views {

namespace {

// The file dialog behind the upload buttons.
std::optional<QString> chooseWithDialog(QWidget* parent, const BrandFileRequest& request) {
    QFileDialog dialog(parent, request.prompt);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    // The prompt doubles as the text of the accept button; with an empty prompt the dialog keeps
    // its own label.
    if (!request.prompt.isEmpty()) dialog.setLabelText(QFileDialog::Accept, request.prompt);
    // Cancelling and accepting with no file both give nullopt. The empty check also guards
    // constFirst() below, which needs a list with at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The label stays a plain literal and goes through tr() when the pane is built, so this static
// table never holds on to text in one language.
struct AspectChoice {
    exporting::ExportAspectRatio ratio;
    const char* label;
};
// "Source" is not offered: a kit's clips always take a fixed frame.
const std::vector<AspectChoice>& aspectChoices() {
    // The position in this table is also the row in the Aspect Ratio picker, in both directions,
    // so an entry can be moved here without touching the pane code.
    static const std::vector<AspectChoice> choices = {
        {exporting::ExportAspectRatio::portrait, "9:16 Portrait"},
        {exporting::ExportAspectRatio::portrait45, "4:5 Portrait"},
        {exporting::ExportAspectRatio::square, "1:1 Square"},
        {exporting::ExportAspectRatio::classic43, "4:3 Classic"},
        {exporting::ExportAspectRatio::landscape, "16:9 Landscape"},
    };
    return choices;
}

}  // namespace

// The order must match the Pane enum: chip i gets id i, and a click casts that id straight to
// Pane. The titles also form the chips' object names, such as "pane.Logo", so renaming one changes
// the name used to find its chip.
const QStringList& BrandKitSettingsTab::paneTitles() {
    static const QStringList titles = {QStringLiteral("Template"), QStringLiteral("Captions"),
                                       QStringLiteral("Logo"),     QStringLiteral("Border"),
                                       QStringLiteral("Headline"), QStringLiteral("Overlay"),
                                       QStringLiteral("Intro")};
    return titles;
}

// The model is held by reference and not owned. The chip group and the scroll area must both exist
// before the rebuild() at the end, which uses scroll_ without checking it.
BrandKitSettingsTab::BrandKitSettingsTab(BrandKitSettingsViewModel& model, bool embeddedInEditor,
                                         QWidget* parent)
    : QWidget(parent), model_(model), modelAlive_(&model), embedded_(embeddedInEditor) {
    setObjectName(QStringLiteral("brandKitSettingsTab"));
    // A chooser that the model already has is left in place; the dialog is installed only as a
    // fallback. window() is asked for at each call, so the dialog belongs to whichever window
    // holds the tab at that moment.
    if (!model_.hasFileChooser()) {
        model_.setFileChooser([this](const BrandFileRequest& request) {
            return chooseWithDialog(window(), request);
        });
    }
    confirmDelete_ = [this](const QString& title, const QString& message) {
        QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, window());
        box.setTextFormat(Qt::PlainText);  // the title carries the template's name
        box.setInformativeText(message);
        auto* remove = box.addButton(tr("Delete Template"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        // What cannot be undone is never the answer Return gives.
        box.setDefaultButton(cancel);
        // Escape and closing the box count as Cancel, so only a click on the delete button makes
        // this function return true.
        box.setEscapeButton(cancel);
        box.exec();
        // The buttons are custom ones, so the clicked button is compared instead of relying on the
        // result of exec().
        return box.clickedButton() == remove;
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The pane bar: chips on a capsule strip, scrolling sideways when narrow.
    auto* barScroll = new QScrollArea(this);
    barScroll->setFrameShape(QFrame::NoFrame);
    barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->viewport()->setAutoFillBackground(false);
    barScroll->setAutoFillBackground(false);
    auto* barHolder = new QWidget();
    auto* barLayout = new QHBoxLayout(barHolder);
    barLayout->setContentsMargins(8, 8, 8, 4);
    auto* strip = new PaneStrip(barHolder);
    auto* chipRow = new QHBoxLayout(strip);
    chipRow->setContentsMargins(3, 3, 3, 3);
    chipRow->setSpacing(4);
    chips_ = new QButtonGroup(this);
    chips_->setExclusive(true);
    for (int i = 0; i < paneTitles().size(); ++i) {
        auto* chip = new PaneChip(paneTitles().at(i), strip);
        chip->setObjectName(QStringLiteral("pane.") + paneTitles().at(i));
        chip->setChecked(i == 0);
        // The id is the loop index, which selectPane() later uses to find the chip for a pane.
        chips_->addButton(chip, i);
        chipRow->addWidget(chip);
    }
    // Equal stretches on both sides keep the strip centred while there is room to spare.
    barLayout->addStretch(1);
    barLayout->addWidget(strip);
    barLayout->addStretch(1);
    barScroll->setWidget(barHolder);
    barScroll->setWidgetResizable(true);
    // Must come after the chips are added, since the fixed height is taken from the size hint of
    // the filled bar.
    barScroll->setFixedHeight(barHolder->sizeHint().height());
    column->addWidget(barScroll);
    // idClicked comes from clicks and not from setChecked(), so the setChecked() call in
    // selectPane() does not lead back here.
    connect(chips_, &QButtonGroup::idClicked, this,
            [this](int id) { selectPane(static_cast<Pane>(id)); });

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("brandKitForm"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    // These changes can add or remove controls, such as the Remove buttons or the error line, so
    // they need a rebuild. It is queued because the signal may come from a handler of a control
    // that the rebuild would discard.
    connect(&model_, &BrandKitSettingsViewModel::reloaded, this, [this] { scheduleRebuild(); });
    connect(&model_, &BrandKitSettingsViewModel::assetErrorChanged, this,
            [this] { scheduleRebuild(); });
    // Edits keep the existing widgets, so a slider being dragged or a field being typed in is not
    // replaced under the user's hands.
    connect(&model_, &BrandKitSettingsViewModel::kitEdited, this, [this] { refresh(); });
    rebuild();
}

void BrandKitSettingsTab::selectPane(Pane pane) {
    pane_ = pane;
    // Keeps the bar in step when the pane is chosen by code and not by a click; the exclusive
    // group unchecks the former chip. button() returns null for an id it does not know.
    if (auto* chip = chips_->button(static_cast<int>(pane))) chip->setChecked(true);
    rebuild();
    // Has to follow rebuild(), which restores the old scroll offset; a newly chosen pane starts at
    // the top.
    scroll_->verticalScrollBar()->setValue(0);
}

void BrandKitSettingsTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The window may be tearing down with its model already gone.
    if (!event->spontaneous() && modelAlive_) model_.saveBrandKit();
}

// Controls are rebuilt after the signal that asked for it has returned, so a
// button never deletes itself inside its own click.
void BrandKitSettingsTab::scheduleRebuild() {
    // Several requests before the timer fires share one rebuild: reloaded followed at once by
    // assetErrorChanged builds the form once.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    // With this as the context object, the call is dropped if the tab is destroyed first. The flag
    // is tested again because a direct rebuild(), as from selectPane(), may already have done the
    // work and cleared it.
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending_) rebuild();
    });
}

void BrandKitSettingsTab::refresh() {
    // A refresher must not register or clear refreshers, since that would change the container
    // while it is being walked.
    for (const auto& refresher : refreshers_) refresher();
}

void BrandKitSettingsTab::rebuild() {
    rebuildPending_ = false;
    const int scrolled = scroll_->verticalScrollBar()->value();
    // Refreshers hold raw pointers to controls of the old content, so they must go before that
    // content does.
    refreshers_.clear();
    if (content_) {
        // Taken out first: the scroll area would delete it at once, and a
        // control of it may still be inside its own signal.
        scroll_->takeWidget();
        // The old content now has no parent and lives on until the event loop deletes it, so it is
        // kept hidden until then.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget();
    content_->setObjectName(QStringLiteral("brandKitFormContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(ui::DS::Spacing::xl, ui::DS::Spacing::m, ui::DS::Spacing::xl,
                               ui::DS::Spacing::xl);
    column->setSpacing(ui::DS::Spacing::xl);
    switch (pane_) {
        case Pane::templates:
            addTemplatePane(column, content_);
            break;
        case Pane::captions:
            addCaptionsPane(column, content_);
            break;
        case Pane::logo:
            addLogoPane(column, content_);
            break;
        case Pane::border:
            addBorderPane(column, content_);
            break;
        case Pane::headline:
            addHeadlinePane(column, content_);
            break;
        case Pane::overlay:
            addOverlayPane(column, content_);
            break;
        case Pane::intro:
            addIntroPane(column, content_);
            break;
    }
    addAssetError(column, content_);
    column->addStretch(1);
    // Runs after the pane has been filled, because findChildren() sees only buttons that are
    // already in the tree.
    styleControls(content_);
    scroll_->setWidget(content_);
    refresh();
    // The scroll bar limits the value to its current range: an offset of 300 ends at 120 if that
    // is the new maximum.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Only the embedded form shrinks every button; otherwise just those that a pane marked as small
// itself are small.
void BrandKitSettingsTab::styleControls(QWidget* root) {
    if (!embedded_) return;
    for (auto* button : root->findChildren<QPushButton*>())
        button->setProperty("dsSize", QStringLiteral("small"));
}

// --- Template pane -------------------------------------------------------------

void BrandKitSettingsTab::addTemplatePane(QVBoxLayout* column, QWidget* host) {
    const BrandKitLibrary& library = model_.library();
    const BrandKit& kit = model_.brandKit();

    auto* templates = new ui::SettingsSection(tr("Templates"), host);
    QStringList labels;
    // Stays -1 if the active kit is not in the library. Matching goes by id, so kits with equal
    // labels are still told apart.
    int current = -1;
    for (size_t i = 0; i < library.kits.size(); ++i) {
        labels << BrandKitSettingsViewModel::kitLabel(library.kits[i]);
        if (library.kits[i].id == kit.id) current = static_cast<int>(i);
    }
    // The picker's handler keeps its own copy of the ids, so a row means the kit it showed when
    // the list was built, even if the library has changed order since. Rows outside the list,
    // including -1, are ignored.
    std::vector<QUuid> ids;
    for (const BrandKit& k : library.kits) ids.push_back(k.id);
    templates->addRow(tr("Active Template"),
                      makePicker(
                          labels, current,
                          [this, ids](int index) {
                              if (index >= 0 && index < static_cast<int>(ids.size()))
                                  model_.chooseActiveKit(ids[static_cast<size_t>(index)]);
                          },
                          QStringLiteral("activeTemplate")));

    auto* name = new QLineEdit(model_.kitNameDraft());
    name->setObjectName(QStringLiteral("templateName"));
    name->setMinimumWidth(220);
    // The name goes to a draft in the model, unlike the client name below, which is written into
    // the kit with each edit. textEdited reports only the user's typing, not text set by code.
    connect(name, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.setKitNameDraft(t); });
    connect(name, &QLineEdit::returnPressed, this, [this] { model_.saveBrandKit(); });
    templates->addRow(tr("Template Name"), name);

    auto* client = new QLineEdit(kit.clientName);
    client->setObjectName(QStringLiteral("clientName"));
    client->setMinimumWidth(220);
    // The inner function captures t by reference, so it is valid only while this handler is
    // running; editKit must call it before returning.
    connect(client, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.editKit([&t](BrandKit& k) { k.clientName = t; }); });
    connect(client, &QLineEdit::returnPressed, this, [this] { model_.saveBrandKit(); });
    templates->addRow(tr("Client / Company"), client);

    auto* buttons = new QWidget();
    auto* bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->setSpacing(ui::DS::Spacing::s);
    auto* create = new QPushButton(tr("New"), buttons);
    create->setObjectName(QStringLiteral("newKit"));
    auto* duplicate = new QPushButton(tr("Duplicate"), buttons);
    duplicate->setObjectName(QStringLiteral("duplicateKit"));
    auto* remove = new QPushButton(tr("Delete"), buttons);
    remove->setObjectName(QStringLiteral("deleteKit"));
    remove->setEnabled(model_.canDeleteKit());
    ui::bindForeground(remove, ui::DS::danger);
    bh->addWidget(create);
    bh->addWidget(duplicate);
    bh->addStretch(1);
    bh->addWidget(remove);
    connect(create, &QPushButton::clicked, this, [this] { model_.createBrandKit(); });
    connect(duplicate, &QPushButton::clicked, this, [this] { model_.duplicateBrandKit(); });
    connect(remove, &QPushButton::clicked, this, [this] { askToDelete(); });
    templates->addWidget(buttons);
    templates->addWidget(ui::makeHelpText(
        tr("Keep a template per client so each company\u2019s colors, logo, captions, and intros "
           "stay separate."),
        nullptr));
    column->addWidget(templates);

    auto* layout = new ui::SettingsSection(tr("Clip Layout"), host);
    QStringList ratioLabels;
    int ratioIndex = -1;  // a stored "Source" shows no choice
    for (size_t i = 0; i < aspectChoices().size(); ++i) {
        ratioLabels << tr(aspectChoices()[i].label);
        // For a square kit the match is at i = 2, after the two portrait entries, so the third row
        // is selected.
        if (aspectChoices()[i].ratio == kit.aspectRatio) ratioIndex = static_cast<int>(i);
    }
    layout->addRow(tr("Aspect Ratio"),
                   makePicker(
                       ratioLabels, ratioIndex,
                       [this](int index) {
                           const auto ratio = aspectChoices().at(static_cast<size_t>(index)).ratio;
                           model_.editKit([ratio](BrandKit& k) { k.aspectRatio = ratio; });
                       },
                       QStringLiteral("aspectRatio")));
    column->addWidget(layout);
}

void BrandKitSettingsTab::askToDelete() {
    // Checked again because the button's enabled state dates from the last time the pane was
    // built.
    if (!model_.canDeleteKit()) return;
    const QString title = BrandKitSettingsViewModel::deleteConfirmationTitle(model_.brandKit());
    const QString message =
        tr("This removes the template and its logo, CTA, and intro/outro files. Clips already "
           "exported are not affected.");
    // Without a confirmation function nothing is deleted, and neither is it when the user
    // declines.
    if (confirmDelete_ && confirmDelete_(title, message)) model_.deleteBrandKit();
}

void BrandKitSettingsTab::addAssetError(QVBoxLayout* column, QWidget* host) {
    // This is also how an old message disappears: once the error is cleared, the next rebuild
    // simply does not add the label.
    if (!model_.assetError()) return;
    auto* label =
        ui::makeLabel(*model_.assetError(), ui::DS::fontCaption(), ui::DS::danger, host, true);
    label->setObjectName(QStringLiteral("assetError"));
    column->addWidget(label);
}

}  // namespace vantorel::brandkit::views
