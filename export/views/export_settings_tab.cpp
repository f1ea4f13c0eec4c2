/*
 * Builds a settings tab that edits its own copy of the export settings, settings_, and merges it
 * into the stored ones at set moments. The constructor loads the copy, fills the pickers from it
 * and connects them last, so that filling them edits nothing. After that a picker changes the
 * copy, and hideEvent or chooseFolder calls save(). That method loads the stored settings afresh
 * and lays the tab's fields over them.
 */
#include "export/views/export_settings_tab.h"

#include "ui/design_tokens.h"
#include "ui/settings_form.h"
#include "ui/theme_binding.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel::exporting::views {

namespace DS = ui::DS;

namespace {
// Each item carries its enum value as item data, so the handlers read currentData() and don't
// depend on the order of cases. If current is not among the cases, findData returns -1 and the box
// shows no selection.
template <typename E>
QComboBox* choicePicker(const std::vector<E>& cases, E current, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (E value : cases) box->addItem(rawValue(value), static_cast<int>(value));
    box->setCurrentIndex(box->findData(static_cast<int>(current)));
    box->setMinimumWidth(140);
    return box;
}
}  // namespace

ExportSettingsTab::ExportSettingsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.settings.export"));
    settings_ = ExportSettings::load();
    // The default chooser, which setFolderChooser can replace. Qt's dialog returns an empty string
    // on cancel, which chooseFolder takes as "keep the folder".
    folderChooser_ = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, tr("Select Export Folder"));
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    QWidget* page = ui::makeSettingsPage(this, &column);
    outer->addWidget(page);
    // The section and the pickers are parented to the widget that holds the column layout, not to
    // the tab itself.
    QWidget* host = column->parentWidget();

    auto* output = new ui::SettingsSection(tr("Default Output"), host);
    auto* folderRow = new QWidget();
    auto* fr = new QHBoxLayout(folderRow);
    fr->setContentsMargins(0, 0, 0, 0);
    folder_ = ui::makeLabel({}, DS::fontBody(), &DS::textSecondary, folderRow);
    folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder_->setMinimumWidth(120);
    change_ = new QPushButton(tr("Change…"), folderRow);
    fr->addWidget(folder_, 1);
    fr->addWidget(change_);
    output->addRow(tr("Folder:"), folderRow);

    aspect_ = choicePicker<ExportAspectRatio>(
        {ExportAspectRatio::source, ExportAspectRatio::portrait, ExportAspectRatio::portrait45,
         ExportAspectRatio::square, ExportAspectRatio::classic43, ExportAspectRatio::landscape},
        settings_.aspectRatio, host);
    output->addRow(tr("Aspect Ratio:"), aspect_);
    size_ = choicePicker<ExportOutputSize>({ExportOutputSize::source, ExportOutputSize::hd720,
                                            ExportOutputSize::hd1080, ExportOutputSize::uhd4K},
                                           settings_.outputSize, host);
    output->addRow(tr("Resolution:"), size_);
    codec_ =
        choicePicker<ExportCodec>({ExportCodec::h264, ExportCodec::h265}, settings_.codec, host);
    output->addRow(tr("Codec:"), codec_);
    quality_ = new QComboBox(host);
    for (core::ExportQuality q : core::allExportQualities())
        quality_->addItem(core::rawValue(q), static_cast<int>(q));
    quality_->setCurrentIndex(quality_->findData(static_cast<int>(settings_.quality)));
    quality_->setMinimumWidth(140);
    output->addRow(tr("Quality:"), quality_);
    column->addWidget(output);
    column->addStretch(1);

    const QString folder = settings_.outputFolder;
    folder_->setText(folder);
    folder_->setToolTip(folder);
    connect(change_, &QPushButton::clicked, this, &ExportSettingsTab::chooseFolder);
    // The resolution follows from shape and size together, so both pickers share this handler. A
    // change to one that skipped it would leave settings_.resolution at odds with the two choices.
    auto rederive = [this] {
        settings_.aspectRatio = static_cast<ExportAspectRatio>(aspect_->currentData().toInt());
        settings_.outputSize = static_cast<ExportOutputSize>(size_->currentData().toInt());
        settings_.resolution =
            ExportSettings::deriveResolution(settings_.aspectRatio, settings_.outputSize);
    };
    // These connections come after the boxes are filled: adding the first item to an empty box
    // already emits currentIndexChanged, which would otherwise write the first choice over the
    // loaded one.
    connect(aspect_, &QComboBox::currentIndexChanged, this, rederive);
    connect(size_, &QComboBox::currentIndexChanged, this, rederive);
    connect(codec_, &QComboBox::currentIndexChanged, this,
            [this] { settings_.codec = static_cast<ExportCodec>(codec_->currentData().toInt()); });
    connect(quality_, &QComboBox::currentIndexChanged, this, [this] {
        settings_.quality = static_cast<core::ExportQuality>(quality_->currentData().toInt());
    });
}

// An unset chooser and an empty path both leave things as they are. The save() at the end writes
// all of the tab's fields, so picker changes that were still waiting are stored along with the
// folder.
void ExportSettingsTab::chooseFolder() {
    const QString folder = folderChooser_ ? folderChooser_(this) : QString();
    if (folder.isEmpty()) return;
    settings_.outputFolder = folder;
    folder_->setText(folder);
    folder_->setToolTip(folder);
    save();
}

// Writing settings_ as a whole would put back old values of the fields this tab does not show. The
// tab's six fields are therefore copied onto a fresh load, and a field added to the tab must be
// added here too.
void ExportSettingsTab::save() {
    ExportSettings stored = ExportSettings::load();
    const ExportSettings before = stored;
    stored.outputFolder = settings_.outputFolder;
    stored.aspectRatio = settings_.aspectRatio;
    stored.outputSize = settings_.outputSize;
    stored.resolution = settings_.resolution;
    stored.codec = settings_.codec;
    stored.quality = settings_.quality;
    // The comparison is with the same fresh load, so hiding a tab in which nothing changed writes
    // nothing.
    if (!(stored == before)) stored.save();
}

// A hide event can come many times in the tab's life; save() bears that, since it writes on a
// difference only.
void ExportSettingsTab::hideEvent(QHideEvent* event) {
    save();
    QWidget::hideEvent(event);
}

}  // namespace vantorel::exporting::views
