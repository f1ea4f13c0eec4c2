// The Presets sub-tab: preset tiles, signature looks and the style colour.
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
#include <QPaintEvent>
#include <QPainter>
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

// The order here is the order on screen: buildPresets fills two columns from left to right, so
// bold and neon share the top row.
const std::vector<StylePreset> kGridPresets = {StylePreset::bold,    StylePreset::neon,
                                               StylePreset::outline, StylePreset::karaoke,
                                               StylePreset::clean,   StylePreset::minimal};

// The two enums are matched by raw value, not by position, so a preset must have the same raw
// value in both. One without a counterpart turns into custom, and its tile would then act as the
// Custom tile.
CaptionPreset presetOf(StylePreset p) {
    return caseFromRawValue<CaptionPreset>(rawValue(p)).value_or(CaptionPreset::custom);
}

QString presetName(StylePreset p) {
    QString name = rawValue(p);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

// Style fields the user changed from `base` keep their value in `next`.
CaptionStyle keepEdits(const CaptionStyle& base, const CaptionStyle& current,
                       const CaptionStyle& next) {
    // This is a three-way merge on the JSON form, so it covers any field that toJson writes
    // without naming it here. If the base colour is A, the current one B and the new look's C,
    // then B wins; if base and current are both A, C stays.
    const QJsonObject b = base.toJson();
    const QJsonObject c = current.toJson();
    QJsonObject n = next.toJson();
    // The union is needed because an optional field may be written in only one of the two styles.
    QStringList keys = b.keys() + c.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        // A missing key reads as undefined, which differs from any stored value, so setting or
        // clearing an optional field also counts as an edit.
        if (b.value(key) == c.value(key)) continue;
        // A key that is gone from the current style was cleared by the user, so it is cleared in
        // the new style too instead of coming back from the look.
        if (c.contains(key))
            n.insert(key, c.value(key));
        else
            n.remove(key);
    }
    // The merged object may be one that fromJson refuses with an exception. The fitted look is
    // then used without the edits, so the caller still gets a complete style.
    try {
        return CaptionStyle::fromJson(n);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[CaptionsPanel] The look's edits could not be kept:"
                             << error.what();
        return next;
    }
}

// The looks' grid on the window colour, painted rather than filled, so that
// it never counts as an opaque widget.
class LooksGallery : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(event->rect(), palette().window());
    }
};

}  // namespace

// Qt parents own the widgets made here; the members are plain pointers that syncPresets uses
// later. This must therefore run before the first sync, and only once per panel, because each run
// appends to the tile lists.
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
            // The upper row has a colour of its own only while rows are stacked. With a single row
            // the override is cleared, so no old colour waits there for stacking to be turned on.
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
        // Row is i / 2 and column is i % 2: the fifth tile, i = 4, lands in row 2, column 0.
        grid->addWidget(tile, i / 2, i % 2);
        presetTiles_.push_back(tile);
        ++i;
    }
    l->addLayout(grid);
    // Custom and None go into the same list as the grid tiles, so syncPresets marks them by the
    // same rule.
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
    // The rule selects by object name, so it must change together with the name set above, and it
    // leaves the tiles inside alone. The separator colour is read on each call of the function,
    // not stored once.
    ui::bindStyleSheet(scroll, [] {
        return QStringLiteral(
                   "#signatureLooks { background: rgba(0,0,0,56); border: 1px solid %1;"
                   " border-radius: 6px; }")
            .arg(DS::separator().name());
    });
    auto* gallery = new LooksGallery(scroll);
    gallery->setObjectName(QStringLiteral("signatureLooksGrid"));
    auto* g = new QGridLayout(gallery);
    g->setContentsMargins(10, 8, 10, 12);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(10);
    int k = 0;
    for (const auto& look : CaptionGalleryLook::all()) {
        auto* tile = new CaptionGalleryTile(look, gallery);
        tile->setToolTip(QStringLiteral("Apply the %1 look").arg(look.name));
        // The lambda holds its own copy of the look, so a click does not depend on the loop's
        // reference.
        connect(tile, &QAbstractButton::clicked, this, [this, look] { applyGalleryLook(look); });
        g->addWidget(tile, k / 2, k % 2);
        lookTiles_.push_back(tile);
        ++k;
    }
    // setWidget turns background filling on for the widget it is given, so the calls that turn it
    // off must come after it.
    scroll->setWidget(gallery);
    // The scroll area fills its content with the window colour, which makes
    // it an opaque widget: a panel fading in around one leaves a hole for it,
    // and the hole showed what lay behind the editor (the grid) until the
    // fade ended. The gallery paints the same ground itself instead.
    gallery->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    l->addWidget(scroll);
    return page;
}

// There are three paths: custom keeps the style and only tags it, none switches captions off, and
// the others replace the style but carry over the layout. The look is forgotten first, or the next
// aspect change would fit it again over the preset.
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
    // These values are read before the update, because assigning the preset below overwrites the
    // whole style.
    const CaptionStyle current = model_.captionStyle();
    const double offset = current.verticalOffset;
    const auto shape = current.backdropShape;
    const double roundness = current.backdropCornerRoundness;
    // A stored count is held within 1 to 3, so 5 becomes 3 and 0 becomes 1. Without one the
    // stacking flag decides: 2 lines if it is on, otherwise 1.
    const qint64 lines = current.linesPerScreen ? std::clamp<qint64>(*current.linesPerScreen, 1, 3)
                                                : (current.stackedDuoEnabled ? 2 : 1);
    model_.captionLook().updateCaptionStyle([&](CaptionStyle& s) {
        // Returning here leaves the remaining fields as they were, so the user's look is still
        // there when captions are switched on again.
        if (p == CaptionPreset::none) {
            s.isEnabled = false;
            s.stylePreset = StylePreset::none;
            return;
        }
        // This replaces every field, so whatever is kept or overridden has to be written after it.
        s = CaptionStyle::preset(p);
        s.isEnabled = true;
        s.stylePreset = caseFromRawValue<StylePreset>(rawValue(p));
        s.verticalOffset = offset;
        s.linesPerScreen = lines;
        s.stackedRowEnterTransition = CaptionRowEnterTransition::fade;
        // The flag is derived from the line count so that the two agree. Two or three lines get 4
        // words per row; a single line keeps the preset's own number.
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

// Unlike a preset, a look brings its own line and backdrop settings; only the vertical offset is
// taken from the current style.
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
    // The style exactly as applied is the reference for finding the user's later edits. The ratio
    // is stored with it, so a repeated notice of the same ratio does not fit the look again.
    lookBase_ = next;
    lastAspect_ = model_.previewAspectRatio();
    model_.captionLook().updateCaptionStyle([&next](CaptionStyle& s) { s = next; });
    sync();
}

void CaptionsPanel::previewAspectRatioChanged() {
    const double aspect = model_.previewAspectRatio();
    // Equal ratios may differ in the last bits, so a tiny tolerance is used. A real change, such
    // as 16:9 to 9:16 (1.778 to 0.5625), is far above it.
    if (std::abs(aspect - lastAspect_) < 1e-9) return;
    // The ratio is recorded even with no look selected, so the comparison is made with the latest
    // ratio and not with that of an earlier look.
    lastAspect_ = aspect;
    if (!selectedLookID_) return;
    const auto& looks = CaptionGalleryLook::all();
    const auto it = std::find_if(looks.begin(), looks.end(),
                                 [this](const auto& l) { return l.id == *selectedLookID_; });
    if (it == looks.end()) return;
    const CaptionStyle current = model_.captionStyle();
    // Fitting starts from the look's original style, not from the fitted one, so repeated ratio
    // changes do not build up on each other.
    CaptionStyle next = it->style;
    next.adaptToAspectRatio(aspect);
    next.isEnabled = true;
    next.stylePreset = StylePreset::custom;
    next.verticalOffset = current.verticalOffset;
    const CaptionStyle fitted = next;
    // What the user changed after choosing the look stays as they set it.
    if (lookBase_) next = keepEdits(*lookBase_, current, next);
    // The base is the fitted look without the edits. If the merged style were stored, an edited
    // colour would equal its base at the next ratio change, no longer count as an edit and be
    // overwritten.
    lookBase_ = fitted;
    model_.captionLook().updateCaptionStyle([&next](CaptionStyle& s) { s = next; });
    sync();
}

void CaptionsPanel::setCaptionsEnabled(bool on) {
    model_.captionLook().setCaptionsEnabled(on);
    // Only the switch is written. The stylePreset tag keeps its value, so after None it still
    // reads none although the panel shows Custom.
    model_.captionLook().updateCaptionStyle([on](CaptionStyle& s) { s.isEnabled = on; });
    if (on) {
        // A preset or look that is still selected stays selected. Only None has to give way, since
        // it cannot be the selection while captions are on.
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

void CaptionsPanel::syncPresets(const CaptionStyle& s) {
    styleColorWell_->setHex(s.textColorHex);
    // Applying a look also sets selectedPreset_ to custom, so without the first test the Custom
    // tile would light up beside the look. With no look chosen, the empty ID below matches no look
    // tile.
    for (auto* tile : presetTiles_)
        tile->setSelected(!selectedLookID_ && selectedPreset_ == tile->preset());
    for (auto* tile : lookTiles_) tile->setSelected(selectedLookID_ == tile->look().id);
}

}  // namespace vantorel::editor
