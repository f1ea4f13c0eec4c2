// The Font sub-tab: family, colour, size, weight, case, italic, underline,
// inactive colour and stroke.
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

namespace vantorel::editor {

namespace DS = ui::DS;
using namespace captions;
using namespace caption_controls;

QWidget* CaptionsPanel::buildFont() {
    QVBoxLayout* l = nullptr;
    QWidget* page = card(this, 10, 10, &l, true, QStringLiteral("fontSection"));
    l->addWidget(
        sectionHeader(QStringLiteral("textformat"), QStringLiteral("Font"), nullptr, page));

    family_ = new QComboBox;
    family_->setObjectName(QStringLiteral("fontFamily"));
    family_->setFixedWidth(150);
    l->addWidget(labelledRow(page, QStringLiteral("Family"), family_));
    connect(family_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(families_.size())) return;
        const brandkit::CaptionFontChoice choice = families_[static_cast<size_t>(index)];
        // A kit's font is looked up in the whole library, which holds the file
        // it was registered from; one no longer there falls back to the default.
        std::vector<brandkit::BrandCustomFont> fonts;
        if (!choice.isBuiltin()) {
            try {
                fonts = brandkit::BrandKitStore::shared().load().allCustomFonts();
            } catch (const std::exception& error) {
                qWarning().noquote()
                    << "[CaptionsPanel] The brand kit's fonts could not be read:" << error.what();
            }
        }
        updateStyle(
            [choice, fonts](CaptionStyle& s) { brandkit::applyBrandFont(s, choice, fonts); });
    });
    rebuildFamilies();

    auto* colourSize = new QWidget(page);
    auto* cs = new QHBoxLayout(colourSize);
    cs->setContentsMargins(0, 0, 0, 0);
    cs->setSpacing(8);
    fontColorWell_ = new ui::CompactColorWell(QStringLiteral("#FFFFFF"), colourSize);
    fontColorWell_->setObjectName(QStringLiteral("fontTextColor"));
    connect(fontColorWell_, &ui::CompactColorWell::hexChanged, this, [this](const QString& hex) {
        updateStyle([hex](CaptionStyle& s) {
            s.textColorHex = hex;
            s.topRowTextColorHex = s.stackedDuoEnabled ? std::optional<QString>(hex) : std::nullopt;
        });
    });
    cs->addWidget(fontColorWell_);
    cs->addWidget(segmented(colourSize, QStringLiteral("fontSize"),
                            {QStringLiteral("Small"), QStringLiteral("Medium"),
                             QStringLiteral("Large"), QStringLiteral("XL")},
                            {0, 1, 2, 3}, &sizeGroup_),
                  1);
    connect(sizeGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        updateStyle([id](CaptionStyle& s) { s.size = static_cast<CaptionSize>(id); });
    });
    l->addWidget(colourSize);

    weight_ = new QComboBox;
    weight_->setObjectName(QStringLiteral("fontWeight"));
    weight_->setFixedWidth(110);
    weight_->addItems({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Black")});
    connect(weight_, &QComboBox::activated, this, [this](int index) {
        updateStyle([index](CaptionStyle& s) { s.isFontBold = index != 0; });
    });
    l->addWidget(labelledRow(page, QStringLiteral("Weight"), weight_));

    QWidget* caseRow = segmented(nullptr, QStringLiteral("fontCase"),
                                 {QStringLiteral("Uppercase"), QStringLiteral("As typed")}, {1, 0},
                                 &caseGroup_, 160);
    connect(caseGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { updateStyle([id](CaptionStyle& s) { s.forceAllCaps = id == 1; }); });
    l->addWidget(labelledRow(page, QStringLiteral("Case"), caseRow));

    auto* toggles = new QWidget(page);
    auto* tl = new QHBoxLayout(toggles);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(8);
    italic_ =
        actionButton(QStringLiteral("fontItalic"), {}, QStringLiteral("Italic"), false, toggles);
    QFont italicFont = DS::fontCaption();
    italicFont.setItalic(true);
    italic_->setFont(italicFont);
    italic_->setCheckable(true);
    underline_ = actionButton(QStringLiteral("fontUnderline"), {}, QStringLiteral("Underline"),
                              false, toggles);
    underline_->setFont(DS::fontCaption());
    underline_->setCheckable(true);
    for (auto* b : {italic_, underline_})
        b->setStyleSheet(b->styleSheet() +
                         QStringLiteral("QPushButton:checked { border: 1px solid %1; color: %1; }")
                             .arg(DS::accent().name()));
    connect(italic_, &QPushButton::toggled, this,
            [this](bool on) { updateStyle([on](CaptionStyle& s) { s.isItalic = on; }); });
    connect(underline_, &QPushButton::toggled, this,
            [this](bool on) { updateStyle([on](CaptionStyle& s) { s.isUnderline = on; }); });
    tl->addWidget(italic_);
    tl->addWidget(underline_);
    tl->addStretch(1);
    l->addWidget(toggles);

    inactiveWell_ = new ui::CompactColorWell(QStringLiteral("#FFFFFF"));
    inactiveWell_->setObjectName(QStringLiteral("inactiveColor"));
    connect(inactiveWell_, &ui::CompactColorWell::hexChanged, this, [this](const QString& hex) {
        updateStyle([hex](CaptionStyle& s) { s.inactiveTextColorHex = hex; });
    });
    l->addWidget(labelledRow(page, QStringLiteral("Inactive Color"), inactiveWell_));

    auto* strokeRow = new QWidget(page);
    auto* sl = new QHBoxLayout(strokeRow);
    sl->setContentsMargins(0, 0, 0, 0);
    auto* strokeLabel = smallLabel(QStringLiteral("Stroke"), strokeRow);
    strokeLabel->setFixedWidth(52);
    stroke_ = new QSlider(Qt::Horizontal, strokeRow);
    stroke_->setObjectName(QStringLiteral("fontStroke"));
    stroke_->setRange(0, 16);  // half points
    strokeValue_ = smallLabel(QString(), strokeRow);
    strokeValue_->setFixedWidth(48);
    strokeValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(stroke_, &QSlider::valueChanged, this,
            [this](int v) { updateStyle([v](CaptionStyle& s) { s.strokeWidth = v * 0.5; }); });
    sl->addWidget(strokeLabel);
    sl->addWidget(stroke_, 1);
    sl->addWidget(strokeValue_);
    l->addWidget(strokeRow);
    return page;
}

void CaptionsPanel::setBrandKit(const brandkit::BrandKit& kit) {
    brandKit_ = kit;
    rebuildFamilies();
    sync();
}

void CaptionsPanel::rebuildFamilies() {
    if (!family_) return;
    const bool was = syncing_;
    syncing_ = true;
    family_->clear();
    families_.clear();
    const auto add = [this](const QString& name, brandkit::CaptionFontChoice choice) {
        family_->addItem(name, choice.id());
        families_.push_back(std::move(choice));
    };
    for (CaptionFont f : allCases<CaptionFont>())
        add(captions::displayName(f), brandkit::CaptionFontChoice::builtin(f));
    for (const auto& f : brandKit_.customFonts)
        add(f.displayName, brandkit::CaptionFontChoice::custom(f.id));
    syncing_ = was;
}

void CaptionsPanel::syncFont(const CaptionStyle& s) {
    const auto shown =
        std::find(families_.begin(), families_.end(), brandkit::CaptionFontChoice::of(s));
    family_->setCurrentIndex(
        shown == families_.end() ? -1 : static_cast<int>(shown - families_.begin()));
    fontColorWell_->setHex(s.textColorHex);
    check(sizeGroup_, static_cast<int>(s.size));
    weight_->setCurrentIndex(s.isFontBold ? 1 : 0);
    check(caseGroup_, s.forceAllCaps ? 1 : 0);
    italic_->setChecked(s.isItalic);
    underline_->setChecked(s.isUnderline);
    inactiveWell_->setHex(s.inactiveTextColorHex.value_or(QStringLiteral("#FFFFFF")));
    stroke_->setValue(static_cast<int>(std::lround(finiteOr(s.strokeWidth, 0) * 2)));
    strokeValue_->setText(QString::asprintf("%.1f px", finiteOr(s.strokeWidth, 0)));
}

}  // namespace vantorel::editor
