// The Effects sub-tab: spoken-word highlight, text effect and edge colour,
// lines and words per row, position, backdrop.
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

const QRegularExpression& completeHex() {
    static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return re;
}

}  // namespace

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

void CaptionsPanel::syncEffects(const CaptionStyle& s) {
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
}

}  // namespace vantorel::editor
