#include "editor/views/captions_panel.h"

#include "brandkit/brand_kit_store.h"
#include "captions/caption_font.h"
#include "captions/caption_translation_catalog.h"
#include "captions/views/caption_translation_picker.h"
#include "editor/clip_editor_view_model.h"
#include "editor/views/caption_style_tiles.h"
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

namespace {

const std::vector<StylePreset> kGridPresets = {StylePreset::bold,    StylePreset::neon,
                                               StylePreset::outline, StylePreset::karaoke,
                                               StylePreset::clean,   StylePreset::minimal};

CaptionPreset presetOf(StylePreset p) {
    return caseFromRawValue<CaptionPreset>(rawValue(p)).value_or(CaptionPreset::custom);
}

QString presetName(StylePreset p) {
    QString name = rawValue(p);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

QLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DS::fontCaption());
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DS::fontLabel());
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    ui::bindStyleSheet(
        line, [] { return QStringLiteral("background: %1;").arg(DS::separator().name()); });
    return line;
}

// A page of the sub-tab stack. A stack answers the height for a width with
// its tallest page; a page that is not shown answers nothing, so the stack is
// as tall as the page shown.
class SubTabPage : public QWidget {
public:
    SubTabPage(QWidget* content, QWidget* parent) : QWidget(parent) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
    }
    int heightForWidth(int width) const override {
        return isHidden() ? 0 : QWidget::heightForWidth(width);
    }
};

// A card of the panel: padded column on the control background, corner 6.
// `name` is both its object name and the selector of its look.
QWidget* card(QWidget* parent, int padding, int spacing, QVBoxLayout** layout,
              bool separatorBorder = true, const QString& name = QStringLiteral("captionCard")) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    ui::bindStyleSheet(frame, [separatorBorder, name] {
        return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 6px; }")
            .arg(name, DS::controlBackground().name(),
                 (separatorBorder ? DS::separator() : DS::controlBackground()).name());
    });
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(padding, padding, padding, padding);
    l->setSpacing(spacing);
    *layout = l;
    return frame;
}

// A segmented control: checkable buttons in one exclusive group, ids as given.
QWidget* segmented(QWidget* parent, const QString& name, const QStringList& titles,
                   const std::vector<int>& ids, QButtonGroup** group, int maxWidth = 0) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    // Segments share the row while their labels fit and wrap onto a second
    // line in a narrow column rather than cutting a label off.
    auto* l = new SegmentedRowLayout(row, 0, 4);
    auto* g = new QButtonGroup(row);
    g->setExclusive(true);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* b = new QPushButton(titles[i], row);
        b->setObjectName(name + u' ' + titles[i]);
        b->setCheckable(true);
        b->setFont(DS::fontCaption());
        b->setCursor(Qt::PointingHandCursor);
        ui::bindStyleSheet(b, [] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " padding: 3px 6px; }"
                       "QPushButton:checked { background: %4; color: white; }")
                .arg(DS::controlBackground().name(), DS::textPrimary().name(),
                     DS::separator().name(), DS::accent().name());
        });
        g->addButton(b, ids[static_cast<size_t>(i)]);
        l->addWidget(b);
    }
    if (maxWidth > 0) row->setFixedWidth(maxWidth);
    *group = g;
    return row;
}

void check(QButtonGroup* group, int id) {
    if (auto* b = group->button(id)) {
        b->setChecked(true);
    } else if (auto* c = group->checkedButton()) {
        group->setExclusive(false);
        c->setChecked(false);
        group->setExclusive(true);
    }
}

QPushButton* actionButton(const QString& name, const QString& symbol, const QString& title,
                          bool prominent, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(name);
    b->setFont(DS::fontCaptionStrong());
    b->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty())
        ui::bindIcon(b, [symbol, prominent] {
            return icons::icon(symbol, prominent ? QColor(Qt::white) : DS::textPrimary(), 14);
        });
    ui::bindStyleSheet(b, [prominent] {
        return prominent ? QStringLiteral(
                               "QPushButton { background: %1; color: white; border: none;"
                               " border-radius: 6px; padding: 6px 10px; }"
                               "QPushButton:disabled { background: %2; color: %3; }")
                               .arg(DS::accent().name(), DS::separator().name(),
                                    DS::textSecondary().name())
                         : QStringLiteral(
                               "QPushButton, QToolButton { background: %1; color: %2; border: 1px "
                               "solid %3; border-radius: 6px; padding: 6px 6px; }"
                               "QPushButton:disabled { color: %4; }")
                               .arg(DS::controlBackground().name(), DS::textPrimary().name(),
                                    DS::separator().name(), DS::textSecondary().name());
    });
    return b;
}

QWidget* labelledRow(QWidget* parent, const QString& label, QWidget* control) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(smallLabel(label, row));
    l->addStretch(1);
    control->setParent(row);
    l->addWidget(control);
    return row;
}

const QRegularExpression& completeHex() {
    static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return re;
}

// Style fields the user changed from `base` keep their value in `next`.
CaptionStyle keepEdits(const CaptionStyle& base, const CaptionStyle& current,
                       const CaptionStyle& next) {
    const QJsonObject b = base.toJson();
    const QJsonObject c = current.toJson();
    QJsonObject n = next.toJson();
    QStringList keys = b.keys() + c.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        if (b.value(key) == c.value(key)) continue;
        if (c.contains(key))
            n.insert(key, c.value(key));
        else
            n.remove(key);
    }
    try {
        return CaptionStyle::fromJson(n);
    } catch (const std::exception&) {
        return next;
    }
}

// A name the user typed, shown as typed on a button or menu item ("&" is no shortcut).
QString asTyped(QString name) {
    return name.replace(u'&', QStringLiteral("&&"));
}

double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

CaptionsPanel::CaptionsPanel(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("captionsPanel"));
    try {
        brandKit_ = brandkit::BrandKitStore::shared().load().activeKit();
    } catch (const std::exception&) {
        // Without a readable library the Family menu lists the built-in fonts.
    }
    // The selection the editor opens with follows the stored style.
    selectedPreset_ =
        model_.isCaptionsEnabled() ? model_.captionStyle().captionPreset() : CaptionPreset::none;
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

    connect(&model_, &ClipEditorViewModel::captionStyleChanged, this, &CaptionsPanel::sync);
    connect(&model_, &ClipEditorViewModel::fillerMessageChanged, this, &CaptionsPanel::syncTools);
    connect(&model_, &ClipEditorViewModel::fillerCutStateChanged, this, &CaptionsPanel::syncTools);
    connect(&model_, &ClipEditorViewModel::captionsChanged, this, &CaptionsPanel::syncTools);
    connect(&model_, &ClipEditorViewModel::transcriptionStateChanged, this,
            &CaptionsPanel::syncTools);
    connect(&model_, &ClipEditorViewModel::framingChanged, this,
            &CaptionsPanel::previewAspectRatioChanged);
    // The tools' symbols change with their state; they are redrawn in the new look's colours.
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, &CaptionsPanel::syncTools);
    reloadCaptionTemplates();
    sync();
    syncTools();
}

void CaptionsPanel::updateStyle(const std::function<void(CaptionStyle&)>& change) {
    if (syncing_) return;
    model_.captionLook().updateCaptionStyle(change);
    // A choice that leaves the style as it was still shows what the style holds.
    sync();
}

// ---- sub-tab bar ------------------------------------------------------------------------

QWidget* CaptionsPanel::buildSubTabBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("captionSubTabBar"));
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
        connect(b, &QPushButton::clicked, this, [this, tab] { setSettingsTab(tab); });
        l->addWidget(b, 1);
        tabButtons_[tab] = b;
    }
    return bar;
}

void CaptionsPanel::setSettingsTab(CaptionSettingsTab tab) {
    tab_ = tab;
    for (auto& [t, b] : tabButtons_) b->setChecked(t == tab);
    if (!stack_) return;
    stack_->setCurrentIndex(static_cast<int>(tab));
    // The stack is as tall as the page shown, not as the tallest page.
    for (int i = 0; i < stack_->count(); ++i)
        stack_->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == stack_->currentIndex()
                                                                     ? QSizePolicy::Preferred
                                                                     : QSizePolicy::Ignored);
    stack_->updateGeometry();
}

// ---- presets ----------------------------------------------------------------------------

QWidget* CaptionsPanel::buildPresets() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("presetsSubTab"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    styleColorWell_ = new ui::CompactColorWell(QStringLiteral("#FFFFFF"), page);
    styleColorWell_->setObjectName(QStringLiteral("captionTextColor"));
    connect(styleColorWell_, &ui::CompactColorWell::hexChanged, this, [this](const QString& hex) {
        updateStyle([hex](CaptionStyle& s) {
            s.textColorHex = hex;
            s.topRowTextColorHex = s.stackedDuoEnabled ? std::optional<QString>(hex) : std::nullopt;
        });
    });
    l->addWidget(sectionHeader(QStringLiteral("textformat.alt"), QStringLiteral("Style"),
                               styleColorWell_, page));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int i = 0;
    for (StylePreset p : kGridPresets) {
        auto* tile = new CaptionStyleThumbnail(presetOf(p), false, page);
        tile->setToolTip(QStringLiteral("Apply ") + presetName(p));
        connect(tile, &QAbstractButton::clicked, this,
                [this, p] { applyCaptionPreset(presetOf(p)); });
        grid->addWidget(tile, i / 2, i % 2);
        presetTiles_.push_back(tile);
        ++i;
    }
    l->addLayout(grid);
    for (auto preset : {CaptionPreset::custom, CaptionPreset::none}) {
        auto* tile = new CaptionStyleThumbnail(preset, true, page);
        tile->setToolTip(preset == CaptionPreset::custom
                             ? QStringLiteral("Keep the current look and edit it in Font / Effects")
                             : QStringLiteral("Turn captions off"));
        connect(tile, &QAbstractButton::clicked, this,
                [this, preset] { applyCaptionPreset(preset); });
        l->addWidget(tile);
        presetTiles_.push_back(tile);
    }

    l->addWidget(sectionHeader(QStringLiteral("square.grid.2x2"), QStringLiteral("Signature Looks"),
                               nullptr, page));
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("signatureLooks"));
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(252 + 16);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    ui::bindStyleSheet(scroll, [] {
        return QStringLiteral(
                   "#signatureLooks { background: rgba(0,0,0,56); border: 1px solid %1;"
                   " border-radius: 6px; }")
            .arg(DS::separator().name());
    });
    auto* gallery = new QWidget(scroll);
    gallery->setObjectName(QStringLiteral("signatureLooksGrid"));
    gallery->setAutoFillBackground(false);
    auto* g = new QGridLayout(gallery);
    g->setContentsMargins(10, 8, 10, 12);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(10);
    int k = 0;
    for (const auto& look : CaptionGalleryLook::all()) {
        auto* tile = new CaptionGalleryTile(look, gallery);
        tile->setToolTip(QStringLiteral("Apply the %1 look").arg(look.name));
        connect(tile, &QAbstractButton::clicked, this, [this, look] { applyGalleryLook(look); });
        g->addWidget(tile, k / 2, k % 2);
        lookTiles_.push_back(tile);
        ++k;
    }
    scroll->setWidget(gallery);
    scroll->viewport()->setAutoFillBackground(false);
    l->addWidget(scroll);
    return page;
}

void CaptionsPanel::applyCaptionPreset(CaptionPreset p) {
    selectedLookID_.reset();
    lookBase_.reset();
    selectedPreset_ = p;
    if (p == CaptionPreset::custom) {
        model_.captionLook().setCaptionsEnabled(true);
        model_.captionLook().updateCaptionStyle([](CaptionStyle& s) {
            s.isEnabled = true;
            s.stylePreset = StylePreset::custom;
        });
        setSettingsTab(CaptionSettingsTab::font);
        sync();
        return;
    }
    model_.captionLook().setCaptionsEnabled(p != CaptionPreset::none);
    const CaptionStyle current = model_.captionStyle();
    const double offset = current.verticalOffset;
    const auto shape = current.backdropShape;
    const double roundness = current.backdropCornerRoundness;
    const qint64 lines = current.linesPerScreen ? std::clamp<qint64>(*current.linesPerScreen, 1, 3)
                                                : (current.stackedDuoEnabled ? 2 : 1);
    model_.captionLook().updateCaptionStyle([&](CaptionStyle& s) {
        if (p == CaptionPreset::none) {
            s.isEnabled = false;
            s.stylePreset = StylePreset::none;
            return;
        }
        s = CaptionStyle::preset(p);
        s.isEnabled = true;
        s.stylePreset = caseFromRawValue<StylePreset>(rawValue(p));
        s.verticalOffset = offset;
        s.linesPerScreen = lines;
        s.stackedRowEnterTransition = CaptionRowEnterTransition::fade;
        s.stackedDuoEnabled = lines > 1;
        if (lines > 1) s.wordsPerRow = 4;
        s.backdropShape = shape;
        s.backdropCornerRoundness = roundness;
        s.topRowTextColorHex.reset();
        s.bottomRowTextColorHex.reset();
        s.bottomRowInactiveTextColorHex.reset();
        const bool fill =
            p == CaptionPreset::bold || p == CaptionPreset::neon || p == CaptionPreset::karaoke;
        s.setActiveWordStyle(fill ? ActiveWordStyle::colorFill : ActiveWordStyle::none);
        if (p == CaptionPreset::outline) {
            s.textEffect = CaptionTextEffect::outline;
            s.textEffectIntensity = 0.75;
            s.shadowEnabled = false;
            s.outlineColorHex = QStringLiteral("#000000");
        }
    });
    sync();
}

void CaptionsPanel::applyGalleryLook(const CaptionGalleryLook& look) {
    selectedLookID_ = look.id;
    selectedPreset_ = CaptionPreset::custom;
    model_.captionLook().setCaptionsEnabled(true);
    const double offset = model_.captionStyle().verticalOffset;
    CaptionStyle next = look.style;
    next.adaptToAspectRatio(model_.previewAspectRatio());
    next.isEnabled = true;
    next.stylePreset = StylePreset::custom;
    next.verticalOffset = offset;
    lookBase_ = next;
    lastAspect_ = model_.previewAspectRatio();
    model_.captionLook().updateCaptionStyle([&next](CaptionStyle& s) { s = next; });
    sync();
}

void CaptionsPanel::previewAspectRatioChanged() {
    const double aspect = model_.previewAspectRatio();
    if (std::abs(aspect - lastAspect_) < 1e-9) return;
    lastAspect_ = aspect;
    if (!selectedLookID_) return;
    const auto& looks = CaptionGalleryLook::all();
    const auto it = std::find_if(looks.begin(), looks.end(),
                                 [this](const auto& l) { return l.id == *selectedLookID_; });
    if (it == looks.end()) return;
    const CaptionStyle current = model_.captionStyle();
    CaptionStyle next = it->style;
    next.adaptToAspectRatio(aspect);
    next.isEnabled = true;
    next.stylePreset = StylePreset::custom;
    next.verticalOffset = current.verticalOffset;
    const CaptionStyle fitted = next;
    // What the user changed after choosing the look stays as they set it.
    if (lookBase_) next = keepEdits(*lookBase_, current, next);
    lookBase_ = fitted;
    model_.captionLook().updateCaptionStyle([&next](CaptionStyle& s) { s = next; });
    sync();
}

void CaptionsPanel::setCaptionsEnabled(bool on) {
    model_.captionLook().setCaptionsEnabled(on);
    model_.captionLook().updateCaptionStyle([on](CaptionStyle& s) { s.isEnabled = on; });
    if (on) {
        if (selectedPreset_ == CaptionPreset::none) {
            selectedPreset_ = CaptionPreset::custom;
            setSettingsTab(CaptionSettingsTab::font);
        }
    } else {
        selectedPreset_ = CaptionPreset::none;
        selectedLookID_.reset();
        lookBase_.reset();
    }
    sync();
}

// ---- font --------------------------------------------------------------------------------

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
        const QVariant data = family_->itemData(index);
        if (data.userType() == QMetaType::Int) {
            const auto font = static_cast<CaptionFont>(data.toInt());
            updateStyle([font](CaptionStyle& s) { s.applyBuiltinFont(font); });
            return;
        }
        const QUuid id = data.toUuid();
        std::vector<brandkit::BrandCustomFont> fonts;
        try {
            fonts = brandkit::BrandKitStore::shared().load().allCustomFonts();
        } catch (const std::exception& error) {
            qWarning().noquote() << "[CaptionsPanel] The brand kit's fonts could not be read:"
                                 << error.what();
        }
        std::optional<CaptionCustomFontRef> ref;
        for (const auto& f : fonts)
            if (f.id == id) ref = CaptionCustomFontRef{f.id, f.displayName, f.familyName};
        updateStyle([ref](CaptionStyle& s) { s.applyCustomFont(ref); });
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
    for (CaptionFont f : allCases<CaptionFont>())
        family_->addItem(captions::displayName(f), static_cast<int>(f));
    for (const auto& f : brandKit_.customFonts) family_->addItem(f.displayName, f.id);
    syncing_ = was;
}

// ---- effects ------------------------------------------------------------------------------

QWidget* CaptionsPanel::buildEffects() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("effectsSection"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);

    // Active word highlight.
    QVBoxLayout* c1 = nullptr;
    l->addWidget(card(page, 10, 8, &c1));
    c1->addWidget(sectionHeader(QStringLiteral("highlighter"),
                                QStringLiteral("Active Word Highlight"), nullptr, page));
    highlight_ = new ui::ToggleSwitch;
    highlight_->setObjectName(QStringLiteral("highlightSpokenWord"));
    c1->addWidget(labelledRow(page, QStringLiteral("Highlight spoken word"), highlight_));
    connect(highlight_, &QCheckBox::toggled, this, [this](bool on) {
        updateStyle([on](CaptionStyle& s) {
            ActiveWordStyle w = s.effectiveActiveWordStyle();
            if (w == ActiveWordStyle::none) w = ActiveWordStyle::colorFill;
            s.setActiveWordStyle(on ? w : ActiveWordStyle::none);
        });
    });
    activeStyleRow_ = segmented(
        page, QStringLiteral("activeWordStyle"),
        {QStringLiteral("Color Fill"), QStringLiteral("Box"), QStringLiteral("Pop"),
         QStringLiteral("Emoji React")},
        {static_cast<int>(ActiveWordStyle::colorFill), static_cast<int>(ActiveWordStyle::box),
         static_cast<int>(ActiveWordStyle::pop), static_cast<int>(ActiveWordStyle::emojiReact)},
        &activeStyleGroup_);
    connect(activeStyleGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        updateStyle(
            [id](CaptionStyle& s) { s.setActiveWordStyle(static_cast<ActiveWordStyle>(id)); });
    });
    c1->addWidget(activeStyleRow_);

    // Edge style.
    QVBoxLayout* c2 = nullptr;
    l->addWidget(card(page, 10, 8, &c2));
    c2->addWidget(
        sectionHeader(QStringLiteral("circle"), QStringLiteral("Edge Style"), nullptr, page));
    edgeStyle_ = new QComboBox(page);
    edgeStyle_->setObjectName(QStringLiteral("edgeStyle"));
    for (CaptionTextEffect e : allCases<CaptionTextEffect>()) {
        QString name = rawValue(e);
        name[0] = name[0].toUpper();
        edgeStyle_->addItem(name, static_cast<int>(e));
    }
    connect(edgeStyle_, &QComboBox::activated, this, [this](int index) {
        const auto effect = static_cast<CaptionTextEffect>(edgeStyle_->itemData(index).toInt());
        updateStyle([effect](CaptionStyle& s) {
            const double stroke = s.strokeWidth;
            s.setTextEffect(effect);
            s.strokeWidth = stroke;
        });
    });
    c2->addWidget(edgeStyle_);
    edgeColorRow_ = new QWidget(page);
    auto* er = new QHBoxLayout(edgeColorRow_);
    er->setContentsMargins(0, 0, 0, 0);
    er->addWidget(smallLabel(QStringLiteral("Edge Color"), edgeColorRow_));
    edgeColorField_ = new QLineEdit(edgeColorRow_);
    edgeColorField_->setObjectName(QStringLiteral("edgeColorField"));
    edgeColorField_->setPlaceholderText(QStringLiteral("#RRGGBB"));
    edgeColorField_->setFont(DS::fontMono());
    edgeColorField_->setFixedWidth(92);
    er->addWidget(edgeColorField_);
    er->addStretch(1);
    edgeWell_ = new ui::CompactColorWell(QStringLiteral("#000000"), edgeColorRow_);
    edgeWell_->setObjectName(QStringLiteral("edgeColorWell"));
    er->addWidget(edgeWell_);
    // A typed colour is stored once it is a whole colour; what is half typed stays in the field.
    connect(edgeColorField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { applyEdgeColor(text.trimmed()); });
    connect(edgeColorField_, &QLineEdit::editingFinished, this, [this] { sync(); });
    connect(edgeWell_, &ui::CompactColorWell::hexChanged, this,
            [this](const QString& hex) { applyEdgeColor(hex); });
    c2->addWidget(edgeColorRow_);

    // Layout.
    QVBoxLayout* c3 = nullptr;
    l->addWidget(card(page, 10, 8, &c3));
    c3->addWidget(
        sectionHeader(QStringLiteral("text.alignleft"), QStringLiteral("Layout"), nullptr, page));
    QWidget* lines = segmented(nullptr, QStringLiteral("linesPerScreen"),
                               {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                               {1, 2, 3}, &linesGroup_, 120);
    connect(linesGroup_, &QButtonGroup::idClicked, this, [this](int n) {
        updateStyle([n](CaptionStyle& s) {
            s.linesPerScreen = std::clamp(n, 1, 3);
            s.stackedDuoEnabled = n > 1;
            s.stackedRowEnterTransition = CaptionRowEnterTransition::fade;
            if (n >= 2) s.wordsPerRow = 4;
        });
    });
    c3->addWidget(labelledRow(page, QStringLiteral("Lines per screen"), lines));
    QWidget* words = segmented(
        nullptr, QStringLiteral("maxWordsPerLine"),
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
        {1, 2, 3, 4}, &wordsGroup_, 120);
    connect(wordsGroup_, &QButtonGroup::idClicked, this,
            [this](int n) { updateStyle([n](CaptionStyle& s) { s.wordsPerRow = n; }); });
    c3->addWidget(labelledRow(page, QStringLiteral("Max words per line"), words));

    // Position.
    QVBoxLayout* c4 = nullptr;
    l->addWidget(card(page, 10, 8, &c4));
    c4->addWidget(sectionHeader(QStringLiteral("arrow.up.and.down.text.horizontal"),
                                QStringLiteral("Position"), nullptr, page));
    c4->addWidget(
        segmented(page, QStringLiteral("captionPosition"),
                  {QStringLiteral("Bottom"), QStringLiteral("Center"), QStringLiteral("Top")},
                  {0, 1, 2}, &positionGroup_));
    connect(positionGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        updateStyle([id](CaptionStyle& s) { s.position = static_cast<CaptionPosition>(id); });
    });
    fineTuneStatus_ = new QLabel(page);
    fineTuneStatus_->setObjectName(QStringLiteral("fineTuneStatus"));
    fineTuneStatus_->setTextFormat(Qt::PlainText);
    QFont medium = DS::fontCaption();
    medium.setWeight(QFont::Medium);
    fineTuneStatus_->setFont(medium);
    ui::bindStyleSheet(fineTuneStatus_,
                       [] { return QStringLiteral("color: %1;").arg(DS::accentStrong().name()); });
    c4->addWidget(labelledRow(page, QStringLiteral("Vertical Fine-Tune"), fineTuneStatus_));
    fineTune_ = new QSlider(Qt::Horizontal, page);
    fineTune_->setObjectName(QStringLiteral("verticalFineTune"));
    fineTune_->setRange(-20, 20);  // steps of 0.05
    connect(fineTune_, &QSlider::valueChanged, this,
            [this](int v) { updateStyle([v](CaptionStyle& s) { s.verticalOffset = v * 0.05; }); });
    c4->addWidget(fineTune_);

    // Background.
    QVBoxLayout* c5 = nullptr;
    l->addWidget(card(page, 10, 10, &c5));
    c5->addWidget(sectionHeader(QStringLiteral("rectangle.fill"), QStringLiteral("Background"),
                                nullptr, page));
    auto* boxRow = new QWidget(page);
    auto* br = new QHBoxLayout(boxRow);
    br->setContentsMargins(0, 0, 0, 0);
    backdrop_ = new QCheckBox(QStringLiteral("Background Box"), boxRow);
    backdrop_->setObjectName(QStringLiteral("backgroundBox"));
    backdrop_->setFont(DS::fontCaption());
    connect(backdrop_, &QCheckBox::toggled, this, [this](bool on) {
        updateStyle([on](CaptionStyle& s) { s.pillBackdropEnabled = on; });
    });
    br->addWidget(backdrop_);
    br->addStretch(1);
    opacityRow_ = new QWidget(boxRow);
    auto* orow = new QHBoxLayout(opacityRow_);
    orow->setContentsMargins(0, 0, 0, 0);
    orow->addWidget(smallLabel(QStringLiteral("Opacity"), opacityRow_));
    opacity_ = new QSlider(Qt::Horizontal, opacityRow_);
    opacity_->setObjectName(QStringLiteral("backgroundOpacity"));
    opacity_->setRange(0, 20);
    opacity_->setFixedWidth(80);
    connect(opacity_, &QSlider::valueChanged, this, [this](int v) {
        updateStyle([v](CaptionStyle& s) { s.pillBackdropOpacity = v * 0.05; });
    });
    orow->addWidget(opacity_);
    br->addWidget(opacityRow_);
    c5->addWidget(boxRow);

    shapeRows_ = new QWidget(page);
    auto* sr = new QVBoxLayout(shapeRows_);
    sr->setContentsMargins(0, 0, 0, 0);
    sr->setSpacing(10);
    sr->addWidget(smallLabel(QStringLiteral("Shape"), shapeRows_));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    struct Shape {
        CaptionBackdropShape shape;
        const char* symbol;
        const char* name;
        const char* help;
        double roundness;
    };
    static const Shape shapes[] = {
        {CaptionBackdropShape::pill, "capsule.fill", "Pill", "Capsule that hugs the words", 1.0},
        {CaptionBackdropShape::bar, "rectangle.fill", "Full Bar",
         "Wide soft strip across the frame", 0.35},
        {CaptionBackdropShape::box, "square.fill", "Box", "Sharp rectangle hugging the words", 0.0},
    };
    for (const Shape& shape : shapes) {
        auto* b = new QPushButton(QString::fromUtf8(shape.name), shapeRows_);
        b->setObjectName(QStringLiteral("backdropShape ") + QString::fromUtf8(shape.name));
        b->setToolTip(QString::fromUtf8(shape.help));
        ui::bindIcon(b, [symbol = QString::fromUtf8(shape.symbol)] {
            return icons::icon(symbol, DS::textSecondary(), 12);
        });
        b->setCheckable(true);
        b->setFont(DS::fontCaption());
        ui::bindStyleSheet(b, [] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 8px 4px; }"
                       "QPushButton:checked { background: rgba(255,255,255,20); color: %4;"
                       " border: 1px solid %5; }")
                .arg(DS::windowBackground().name(), DS::textSecondary().name(),
                     DS::separator().name(), DS::textPrimary().name(), DS::accent().name());
        });
        const auto value = shape.shape;
        const double r = shape.roundness;
        connect(b, &QPushButton::clicked, this, [this, value, r] {
            updateStyle([value, r](CaptionStyle& s) {
                s.backdropShape = value;
                s.backdropCornerRoundness = r;
            });
            sync();
        });
        tiles->addWidget(b, 1);
        shapeTiles_.push_back(b);
    }
    sr->addLayout(tiles);
    auto* roundRow = new QWidget(shapeRows_);
    roundRow->setToolTip(QStringLiteral("0% sharp corners · 100% full pill"));
    auto* rr = new QHBoxLayout(roundRow);
    rr->setContentsMargins(0, 0, 0, 0);
    rr->setSpacing(8);
    auto* roundLabel = smallLabel(QStringLiteral("Roundness"), roundRow);
    roundLabel->setFixedWidth(72);
    rr->addWidget(roundLabel);
    roundness_ = new QSlider(Qt::Horizontal, roundRow);
    roundness_->setObjectName(QStringLiteral("backdropRoundness"));
    roundness_->setRange(0, 50);  // steps of 0.02
    connect(roundness_, &QSlider::valueChanged, this, [this](int v) {
        updateStyle(
            [v](CaptionStyle& s) { s.backdropCornerRoundness = std::clamp(v * 0.02, 0.0, 1.0); });
    });
    rr->addWidget(roundness_, 1);
    roundnessValue_ = smallLabel(QString(), roundRow);
    roundnessValue_->setObjectName(QStringLiteral("backdropRoundnessValue"));
    roundnessValue_->setFixedWidth(36);
    roundnessValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rr->addWidget(roundnessValue_);
    sr->addWidget(roundRow);
    c5->addWidget(shapeRows_);
    return page;
}

QString CaptionsPanel::edgeColorHex(const CaptionStyle& s) {
    switch (s.textEffect) {
        case CaptionTextEffect::none:
            return s.outlineColorHex.value_or(s.shadowColorHex);
        case CaptionTextEffect::shadow:
            return s.shadowColorHex;
        case CaptionTextEffect::neon:
            return s.outlineColorHex.value_or(s.textColorHex);
        default:
            return s.outlineColorHex.value_or(QStringLiteral("#000000"));
    }
}

bool CaptionsPanel::applyEdgeColor(const QString& hex) {
    if (!completeHex().match(hex).hasMatch()) return false;
    const QString value = hex.toUpper();
    updateStyle([value](CaptionStyle& s) {
        const double stroke = s.strokeWidth;
        s.setTextEffect(s.textEffect);
        s.strokeWidth = stroke;
        switch (s.textEffect) {
            case CaptionTextEffect::none:
                break;
            case CaptionTextEffect::shadow:
                s.shadowColorHex = value;
                break;
            default:
                s.outlineColorHex = value;
                break;
        }
    });
    return true;
}

// ---- AI tools ------------------------------------------------------------------------------

QWidget* CaptionsPanel::buildAITools() {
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
    connect(censor_, &QPushButton::clicked, this, [this] { model_.censorProfanity(); });
    l->addWidget(censor_);
    return block;
}

void CaptionsPanel::toggleFillerRemoval() {
    if (!model_.fillerKeepSegments().empty()) {
        model_.restoreFillerWords();
    } else {
        filler_->setEnabled(false);
        filler_->setText(QStringLiteral("Removing Fillers…"));
        model_.removeFillers();
    }
    syncTools();
}

// ---- caption actions ------------------------------------------------------------------------

QWidget* CaptionsPanel::buildCaptionActions() {
    QVBoxLayout* l = nullptr;
    QWidget* box = card(this, 12, 16, &l, true, QStringLiteral("captionActions"));
    l->addWidget(heading(QStringLiteral("Caption actions"), box));
    applyAll_ = actionButton(QStringLiteral("applyStyleToAll"), QStringLiteral("square.on.square"),
                             QStringLiteral("Apply Style to All Clips"), true, box);
    applyAll_->setToolTip(QStringLiteral(
        "Applies current font, color, animation, size & position to every clip in this project"));
    connect(applyAll_, &QPushButton::clicked, this, [this] {
        const bool yes =
            confirmApplyAll
                ? confirmApplyAll(this)
                : QMessageBox::question(
                      this, QStringLiteral("Apply to All"),
                      QStringLiteral("Apply this caption style to all clips in the project?"),
                      QMessageBox::Apply | QMessageBox::Cancel,
                      QMessageBox::Cancel) == QMessageBox::Apply;
        if (yes) confirmApplyStyleToAllClips();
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
    connect(templateName_, &QLineEdit::textChanged, this, &CaptionsPanel::syncTemplates);
    nr->addWidget(templateName_, 1);
    templateSave_ = actionButton(QStringLiteral("templateSave"), {}, QStringLiteral("Save"), true,
                                 templateNameRow_);
    connect(templateSave_, &QPushButton::clicked, this, &CaptionsPanel::saveCaptionTemplate);
    nr->addWidget(templateSave_);
    auto* cancel = actionButton(QStringLiteral("templateCancel"), {}, QStringLiteral("Cancel"),
                                false, templateNameRow_);
    connect(cancel, &QPushButton::clicked, this, [this] {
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
    scroll->setFixedHeight(36);
    chips_ = new QWidget(scroll);
    auto* cl = new QHBoxLayout(chips_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(6);
    scroll->setWidget(chips_);
    chipsScroll_ = scroll;
    l->addWidget(scroll);
    return box;
}

void CaptionsPanel::confirmApplyStyleToAllClips() {
    const ApplyToAllResult result = model_.applyCaptionStyleToAllClips();
    QPalette palette = applyAllBadge_->palette();
    if (result.failed == 0) {
        applyAllBadge_->setText(QStringLiteral("✓ Applied to all clips"));
        palette.setColor(QPalette::WindowText, DS::success());
    } else {
        applyAllBadge_->setText(
            QStringLiteral("Applied to %1 of %2 other clips; %3 could not be written.")
                .arg(result.written)
                .arg(result.written + result.failed)
                .arg(result.failed));
        palette.setColor(QPalette::WindowText, DS::warning());
    }
    applyAllBadge_->setPalette(palette);
    applyAllBadge_->show();
    // The success badge goes after two seconds; a failure stays until the next try.
    if (result.failed == 0)
        QTimer::singleShot(2000, applyAllBadge_,
                           [badge = applyAllBadge_, text = applyAllBadge_->text()] {
                               if (badge->text() == text) badge->hide();
                           });
}

void CaptionsPanel::saveCaptionTemplate() {
    QString name = templateName_->text();
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t')) name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t')) name.chop(1);
    if (name.isEmpty()) return;
    if (!CaptionTemplateStore::storedListIsReadable()) {
        templateError_->setText(QStringLiteral(
            "Your saved caption templates couldn’t be read, so they were left as they are. "
            "Nothing was saved."));
        templateError_->show();
        return;
    }
    CaptionTemplateStore::addTemplate(name, model_.captionStyle());
    showSaveTemplate_ = false;
    templateName_->clear();
    reloadCaptionTemplates();
}

void CaptionsPanel::loadCaptionTemplate(const CaptionTemplateStore::Template& t) {
    const auto style = CaptionTemplateStore::style(t.id);
    if (!style) return;
    selectedLookID_.reset();
    lookBase_.reset();
    model_.captionLook().setCaptionsEnabled(style->isEnabled);
    const CaptionStyle loaded = *style;
    model_.captionLook().updateCaptionStyle([&loaded](CaptionStyle& s) { s = loaded; });
    selectedPreset_ = loaded.captionPreset();
    if (selectedPreset_ == CaptionPreset::custom) setSettingsTab(CaptionSettingsTab::font);
    sync();
}

void CaptionsPanel::deleteCaptionTemplate(const QUuid& id) {
    if (!CaptionTemplateStore::storedListIsReadable()) {
        templateError_->setText(QStringLiteral(
            "Your saved caption templates couldn’t be read, so they were left as they are."));
        templateError_->show();
        return;
    }
    auto list = CaptionTemplateStore::loadTemplates();
    list.erase(
        std::remove_if(list.begin(), list.end(), [&id](const auto& t) { return t.id == id; }),
        list.end());
    CaptionTemplateStore::saveTemplates(list);
    reloadCaptionTemplates();
}

void CaptionsPanel::reloadCaptionTemplates() {
    templates_ = CaptionTemplateStore::loadTemplates();
    const bool unreadable = !CaptionTemplateStore::storedListIsReadable();
    if (unreadable) {
        templateError_->setText(QStringLiteral(
            "Your saved caption templates couldn’t be read. They are kept as they are."));
    }
    templateError_->setVisible(unreadable);
    syncTemplates();
}

void CaptionsPanel::syncTemplates() {
    const bool any = !templates_.empty();
    loadTemplate_->setVisible(any);
    templateNameRow_->setVisible(showSaveTemplate_);
    QString name = templateName_->text();
    templateSave_->setEnabled(!name.remove(u' ').remove(u'\t').isEmpty());
    QMenu* menu = loadTemplate_->menu();
    menu->clear();
    for (const auto& t : templates_) {
        QAction* a = menu->addAction(asTyped(t.name));
        connect(a, &QAction::triggered, this, [this, t] { loadCaptionTemplate(t); });
    }
    if (any) menu->addSeparator();
    for (const auto& t : templates_) {
        QAction* a = menu->addAction(QStringLiteral("Delete \"%1\"").arg(asTyped(t.name)));
        const QUuid id = t.id;
        connect(a, &QAction::triggered, this, [this, id] { deleteCaptionTemplate(id); });
    }
    auto* cl = static_cast<QHBoxLayout*>(chips_->layout());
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
    QVBoxLayout* l = nullptr;
    QWidget* advanced = card(this, 12, 16, &l, false, QStringLiteral("advancedCard"));

    QVBoxLayout* t = nullptr;
    QWidget* transcription = card(advanced, 0, 10, &t, false, QStringLiteral("transcriptionCard"));
    t->addWidget(heading(QStringLiteral("Transcription"), transcription));
    language_ = new transcription::TranscriptionLanguagePicker(
        transcription::SpeechLocaleCatalog::shared(), true, transcription);
    language_->setObjectName(QStringLiteral("transcriptionLanguage"));
    language_->setFixedWidth(150);
    language_->setSelection(model_.transcriptionLanguage());
    connect(language_, &transcription::TranscriptionLanguagePicker::selectionChanged, this,
            [this](transcription::TranscriptionLanguage language) {
                model_.setTranscriptionLanguage(language);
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
    connect(retranscribe_, &QPushButton::clicked, this, [this] { model_.retranscribeClip(); });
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

    const QString source = [this] {
        const QString code = transcription::rawValue(model_.transcriptionLanguage());
        return code == QStringLiteral("auto") ? QStringLiteral("en") : code;
    }();
    auto* translate = new captions::CaptionTranslationPicker(
        captions::CaptionTranslationCatalog::shared(), source,
        [model = &model_, self = QPointer<CaptionsPanel>(this)](
            std::shared_ptr<captions::TranslationSession> session) {
            auto promise = std::make_shared<QPromise<void>>();
            QFuture<void> future = promise->future();
            promise->start();
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(model, &ClipEditorViewModel::translationFinished, model,
                                           [promise, connection](bool) {
                                               QObject::disconnect(*connection);
                                               promise->finish();
                                           });
            model->translateCaptions(std::move(session));
            if (!model->isTranslating() && future.isRunning()) {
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
        if (!syncing_) setCaptionsEnabled(on);
    });
    l->addWidget(labelledRow(advanced, QStringLiteral("Burn captions into export"), burnIn_));
    return advanced;
}

// ---- syncing the controls with the model -----------------------------------------------------

void CaptionsPanel::sync() {
    syncing_ = true;
    const CaptionStyle& s = model_.captionStyle();
    setSettingsTab(tab_);
    styleColorWell_->setHex(s.textColorHex);
    for (auto* tile : presetTiles_)
        tile->setSelected(!selectedLookID_ && selectedPreset_ == tile->preset());
    for (auto* tile : lookTiles_) tile->setSelected(selectedLookID_ == tile->look().id);

    int familyIndex = -1;
    for (int i = 0; i < family_->count(); ++i) {
        const QVariant d = family_->itemData(i);
        if (s.customFontId
                ? d.toUuid() == *s.customFontId
                : (d.userType() == QMetaType::Int && d.toInt() == static_cast<int>(s.fontName))) {
            familyIndex = i;
            break;
        }
    }
    family_->setCurrentIndex(familyIndex);
    fontColorWell_->setHex(s.textColorHex);
    check(sizeGroup_, static_cast<int>(s.size));
    weight_->setCurrentIndex(s.isFontBold ? 1 : 0);
    check(caseGroup_, s.forceAllCaps ? 1 : 0);
    italic_->setChecked(s.isItalic);
    underline_->setChecked(s.isUnderline);
    inactiveWell_->setHex(s.inactiveTextColorHex.value_or(QStringLiteral("#FFFFFF")));
    stroke_->setValue(static_cast<int>(std::lround(finiteOr(s.strokeWidth, 0) * 2)));
    strokeValue_->setText(QString::asprintf("%.1f px", finiteOr(s.strokeWidth, 0)));

    const bool highlighting = s.hasActiveWordEffect();
    highlight_->setChecked(highlighting);
    activeStyleRow_->setVisible(highlighting);
    check(activeStyleGroup_, static_cast<int>(s.effectiveActiveWordStyle()));
    edgeStyle_->setCurrentIndex(static_cast<int>(s.textEffect));
    edgeColorRow_->setVisible(s.textEffect != CaptionTextEffect::none);
    if (!edgeColorField_->hasFocus()) edgeColorField_->setText(edgeColorHex(s));
    edgeWell_->setHex(edgeColorHex(s));
    const qint64 lines = s.linesPerScreen ? std::clamp<qint64>(*s.linesPerScreen, 1, 3)
                                          : (s.stackedDuoEnabled ? 2 : 1);
    check(linesGroup_, static_cast<int>(lines));
    check(wordsGroup_, static_cast<int>(s.wordsPerRow));
    check(positionGroup_, static_cast<int>(s.position));
    const double offset = finiteOr(s.verticalOffset, 0);
    fineTuneStatus_->setText(
        offset == 0 ? QStringLiteral("Default")
                    : (offset > 0 ? QStringLiteral("Higher") : QStringLiteral("Lower")));
    fineTune_->setValue(static_cast<int>(std::lround(std::clamp(offset, -1.0, 1.0) / 0.05)));
    backdrop_->setChecked(s.pillBackdropEnabled);
    opacityRow_->setVisible(s.pillBackdropEnabled);
    opacity_->setValue(static_cast<int>(
        std::lround(std::clamp(finiteOr(s.pillBackdropOpacity, 0), 0.0, 1.0) / 0.05)));
    shapeRows_->setVisible(s.pillBackdropEnabled);
    for (size_t i = 0; i < shapeTiles_.size(); ++i)
        shapeTiles_[i]->setChecked(static_cast<int>(s.backdropShape) == static_cast<int>(i));
    const double roundness = finiteOr(s.backdropCornerRoundness, 0);
    roundness_->setValue(static_cast<int>(std::lround(std::clamp(roundness, 0.0, 1.0) / 0.02)));
    roundnessValue_->setText(
        QString::number(static_cast<long long>(std::clamp(roundness * 100, -1e9, 1e9))) + u'%');

    burnIn_->setChecked(model_.isCaptionsEnabled());
    syncing_ = false;
}

void CaptionsPanel::syncTools() {
    const bool cut = !model_.fillerKeepSegments().empty();
    // The clip's audio is measured in the background: the button waits for it.
    const bool cutting = model_.isApplyingFillerCut();
    filler_->setEnabled(!cutting);
    filler_->setText(cutting ? QStringLiteral("Removing Fillers…")
                     : cut   ? QStringLiteral("Restore Filler Words")
                             : QStringLiteral("Remove Filler Words (Korvane)"));
    filler_->setIcon(icons::icon(
        cut ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("scissors"), Qt::white, 14));
    fillerStatus_->setText(model_.fillerMessage());
    fillerStatus_->setVisible(!model_.fillerMessage().isEmpty());
    const bool busy = model_.isTranscribing();
    const auto language = model_.transcriptionLanguage();
    const auto& catalog = transcription::SpeechLocaleCatalog::shared();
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
    const auto& status = model_.transcribeStatusMessage();
    transcribeStatus_->setText(status.value_or(QString()));
    transcribeStatus_->setVisible(status.has_value());
    if (language_->selection() != model_.transcriptionLanguage())
        language_->setSelection(model_.transcriptionLanguage());
}

}  // namespace vantorel::editor
