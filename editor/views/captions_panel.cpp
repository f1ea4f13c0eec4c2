/*
 * Builds the column of caption settings and keeps its controls in step with the view model. An
 * edit goes through updateStyle() into the model, and sync() then writes the model's style back
 * into the controls; syncing_ stops that second step from counting as a new edit. syncTools()
 * separately follows the filler, transcription and caption signals. The constructor creates the
 * controls first, connects the model next and fills in the values last, an order the sync
 * functions depend on.
 */
#include "editor/views/captions_panel.h"

#include "brandkit/brand_kit_store.h"
#include "captions/caption_font.h"
#include "captions/caption_translation_catalog.h"
#include "captions/views/caption_translation_picker.h"
#include "editor/clip_editor_view_model.h"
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

// A page of the sub-tab stack. A stack answers the height for a width with
// its tallest page; a page that is not shown answers nothing, so the stack is
// as tall as the page shown.
class SubTabPage : public QWidget {
public:
    // Adding the content to the layout makes it a child of this page, so the page deletes it.
    SubTabPage(QWidget* content, QWidget* parent) : QWidget(parent) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
    }
    // isHidden() is used rather than isVisible() because the current page is also not visible
    // while the panel itself has yet to be shown, and it must still report its height then.
    int heightForWidth(int width) const override {
        return isHidden() ? 0 : QWidget::heightForWidth(width);
    }
};

}  // namespace

// The titles also form part of the tab buttons' object names, so rewording one renames its button.
QString captionSettingsTabTitle(CaptionSettingsTab tab) {
    switch (tab) {
        case CaptionSettingsTab::presets:
            return QStringLiteral("Presets");
        case CaptionSettingsTab::font:
            return QStringLiteral("Font");
        case CaptionSettingsTab::effects:
            return QStringLiteral("Effects");
    }
    return {};
}

CaptionsPanel::CaptionsPanel(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("captionsPanel"));
    try {
        // If loading throws, the assignment never happens and brandKit_ keeps its default value;
        // the panel still opens.
        brandKit_ = brandkit::BrandKitStore::shared().load().activeKit();
    } catch (const std::exception& error) {
        // Without a readable library the Family menu lists the built-in fonts.
        qWarning().noquote() << "[CaptionsPanel] The brand kit could not be read:" << error.what();
    }
    // The selection the editor opens with follows the stored style.
    selectedPreset_ =
        model_.isCaptionsEnabled() ? model_.captionStyle().captionPreset() : CaptionPreset::none;
    // Replaces the zero default with the real ratio before framingChanged is connected below.
    lastAspect_ = model_.previewAspectRatio();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(buildSubTabBar());
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("captionSubTabs"));
    presetsPage_ = new SubTabPage(buildPresets(), stack_);
    fontPage_ = new SubTabPage(buildFont(), stack_);
    effectsPage_ = new SubTabPage(buildEffects(), stack_);
    // The pages must be added in the order of CaptionSettingsTab, because setSettingsTab() uses
    // the enum value as the stack index: presets 0, font 1, effects 2.
    stack_->addWidget(presetsPage_);
    stack_->addWidget(fontPage_);
    stack_->addWidget(effectsPage_);
    layout->addWidget(stack_);
    layout->addWidget(divider(this));
    layout->addWidget(buildAITools());
    layout->addWidget(divider(this));
    layout->addWidget(buildCaptionActions());
    layout->addWidget(divider(this));
    layout->addWidget(
        sectionHeader(QStringLiteral("gearshape"), QStringLiteral("Advanced"), nullptr, this));
    layout->addWidget(buildAdvanced());
    layout->addStretch(1);

    // The model is held by reference and must outlive the panel. Passing `this` as the receiver
    // ends these connections when the panel is destroyed.
    connect(&model_, &ClipEditorViewModel::captionStyleChanged, this, &CaptionsPanel::sync);
    connect(&model_.cuts(), &EditorCutsModel::fillerMessageChanged, this,
            &CaptionsPanel::syncTools);
    connect(&model_.cuts(), &EditorCutsModel::fillerCutStateChanged, this,
            &CaptionsPanel::syncTools);
    connect(&model_, &ClipEditorViewModel::captionsChanged, this, &CaptionsPanel::syncTools);
    connect(&model_.captionText(), &EditorCaptionTextModel::transcriptionStateChanged, this,
            &CaptionsPanel::syncTools);
    connect(&model_, &ClipEditorViewModel::framingChanged, this,
            &CaptionsPanel::previewAspectRatioChanged);
    // The tools' symbols change with their state; they are redrawn in the new look's colours.
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, &CaptionsPanel::syncTools);
    reloadCaptionTemplates();
    // The first sync has to wait until the builders have run, since it uses controls such as
    // burnIn_ without a null check.
    sync();
    syncTools();
}

void CaptionsPanel::updateStyle(const std::function<void(CaptionStyle&)>& change) {
    // Filling a control from the model can fire its change signal, which may lead back here;
    // returning early keeps that from being stored as a user's edit.
    if (syncing_) return;
    model_.captionLook().updateCaptionStyle(change);
    // A choice that leaves the style as it was still shows what the style holds.
    sync();
}

// ---- sub-tab bar ------------------------------------------------------------------------

QWidget* CaptionsPanel::buildSubTabBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("captionSubTabBar"));
    // The colours are looked up inside the function, not captured, so each run reads the current
    // ones. QColor::name() gives "#RRGGBB" and drops any alpha.
    ui::bindStyleSheet(bar, [] {
        return QStringLiteral(
                   "#captionSubTabBar { background: %1; border: 1px solid %2; border-radius: 15px; "
                   "}")
            .arg(DS::controlBackground().name(), DS::separator().name());
    });
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(3, 3, 3, 3);
    l->setSpacing(0);
    for (auto tab :
         {CaptionSettingsTab::presets, CaptionSettingsTab::font, CaptionSettingsTab::effects}) {
        auto* b = new QPushButton(captionSettingsTabTitle(tab), bar);
        b->setObjectName(QStringLiteral("captionSubTab ") + captionSettingsTabTitle(tab));
        b->setFont(DS::fontCaptionStrong());
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        ui::bindStyleSheet(b, [] {
            return QStringLiteral(
                       "QPushButton { background: transparent; color: %1; border: none;"
                       " border-radius: 12px; padding: 7px 0; }"
                       "QPushButton:checked { background: %2; color: white; }")
                .arg(DS::textPrimary().name(), DS::accent().name());
        });
        // A checkable button toggles itself before clicked is emitted, so clicking the current tab
        // would leave it unchecked; setSettingsTab() checks it again. That call does not loop,
        // because setChecked() emits toggled and not clicked.
        connect(b, &QPushButton::clicked, this, [this, tab] { setSettingsTab(tab); });
        // Equal stretch gives the tabs equal shares of the bar whatever the length of their
        // titles.
        l->addWidget(b, 1);
        tabButtons_[tab] = b;
    }
    return bar;
}

void CaptionsPanel::setSettingsTab(CaptionSettingsTab tab) {
    // The tab is remembered and the buttons updated even without a stack, so a call made before
    // the stack exists still takes effect at the next sync.
    tab_ = tab;
    for (auto& [t, b] : tabButtons_) b->setChecked(t == tab);
    if (!stack_) return;
    stack_->setCurrentIndex(static_cast<int>(tab));
    // The stack is as tall as the page shown, not as the tallest page.
    for (int i = 0; i < stack_->count(); ++i)
        stack_->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == stack_->currentIndex()
                                                                     ? QSizePolicy::Preferred
                                                                     : QSizePolicy::Ignored);
    // Tells the parent layout to ask for the stack's size again, so the controls below move up or
    // down with the new page.
    stack_->updateGeometry();
}

// ---- syncing the controls with the model -----------------------------------------------------

void CaptionsPanel::sync() {
    // Must be set before the first control is touched and cleared after the last one, as every
    // setter in between can emit a change signal.
    syncing_ = true;
    const CaptionStyle& s = model_.captionStyle();
    // Applies the stored tab again, which on the first sync also checks its button and sets the
    // size policies of the pages.
    setSettingsTab(tab_);
    syncPresets(s);
    syncFont(s);
    syncEffects(s);
    // This switch shows the model's own enabled state, which is not read from the style.
    burnIn_->setChecked(model_.isCaptionsEnabled());
    syncing_ = false;
}

}  // namespace vantorel::editor
