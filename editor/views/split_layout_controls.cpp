#include "editor/views/split_layout_controls.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/editor_icons.h"
#include "editor/views/editor_section.h"
#include "ui/color_helpers.h"
#include "ui/compact_color_well.h"
#include "ui/design_tokens.h"
#include "ui/flow_layout.h"
#include "ui/theme_binding.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;

namespace {

constexpr double kNudgeStep = 0.02;

QString speakerName(SpeakerLayer layer) {
    return layer == SpeakerLayer::a ? QStringLiteral("Speaker A") : QStringLiteral("Speaker B");
}

QLabel* secondaryCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(DS::fontCaption());
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

}  // namespace

QString speakerZoomHint(double zoom, SpeakerLayer layer) {
    if (zoom > 1.05) return QStringLiteral("Drag or nudge to reframe %1.").arg(speakerName(layer));
    return QStringLiteral("Zoom in to pan — at 1× the crop fills the half.");
}

QString speakerZoomText(double zoom) {
    return QString::asprintf("%.1f×", zoom);
}

// ---- canvas ---------------------------------------------------------------------

SpeakerCropCanvas::SpeakerCropCanvas(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("speakerCropCanvas"));
    setFixedSize(256, 144);
    setCursor(Qt::OpenHandCursor);
    connect(&model_, &ClipEditorViewModel::framingChanged, this, qOverload<>(&QWidget::update));
}

void SpeakerCropCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), 6, 6);
    p.setClipPath(clip);
    p.fillRect(rect(), QColor(0, 0, 0, 140));
    const core::CropRect& c =
        model_.framing().speakerCropRect(model_.framing().selectedSpeakerLayer());
    const QRectF crop(w * c.x, h * c.y, w * c.width, h * c.height);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::windowBackground());
    p.drawRoundedRect(crop.adjusted(1, 1, -1, -1), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(DS::accent(), 2));
    p.drawRoundedRect(crop.adjusted(1, 1, -1, -1), 4, 4);
    p.drawPixmap(QRectF(crop.center() - QPointF(6, 6), QSizeF(12, 12)),
                 icons::pixmap(QStringLiteral("arrow.up.left.and.arrow.down.right"),
                               QColor(128, 128, 128), 12),
                 QRectF());
    p.setClipping(false);
    p.setPen(QPen(DS::separator(), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
}

void SpeakerCropCanvas::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->position();
    pressed_ = true;
    dragging_ = false;
}

void SpeakerCropCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    if (!dragging_ && QLineF(event->position(), pressAt_).length() < 10) return;
    dragging_ = true;
    moveTo(event->position());
}

void SpeakerCropCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && dragging_) {
        moveTo(event->position());
        model_.markEdited();
    }
    pressed_ = false;
    dragging_ = false;
}

// The crop's centre goes to the pointer; the model keeps it inside the frame.
void SpeakerCropCanvas::moveTo(const QPointF& point) {
    const core::CropRect& c =
        model_.framing().speakerCropRect(model_.framing().selectedSpeakerLayer());
    model_.framing().moveSelectedSpeakerCrop(point.x() / width() - c.width * 0.5,
                                             point.y() / height() - c.height * 0.5);
}

// ---- controls ------------------------------------------------------------------------

SplitLayoutControls::SplitLayoutControls(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("splitLayoutControls"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The two buttons wrap rather than widen the panel.
    auto* actionRow = new QWidget(this);
    auto* actions = new ui::FlowLayout(actionRow, 8);
    swap_ = new QPushButton(QStringLiteral("Swap Speakers"), this);
    icons::bindSymbol(swap_, QStringLiteral("arrow.up.arrow.down"), DS::textPrimary);
    swap_->setObjectName(QStringLiteral("swapSpeakers"));
    stylePill(swap_);
    connect(swap_, &QPushButton::clicked, this, [this] { model_.framing().swapSpeakers(); });
    redetect_ = new QPushButton(QStringLiteral("Re-detect Speakers"), this);
    redetect_->setObjectName(QStringLiteral("redetectSpeakers"));
    redetect_->setToolTip(
        QStringLiteral("Center each speaker’s face in their pane using face detection"));
    stylePill(redetect_);
    connect(redetect_, &QPushButton::clicked, this, [this] { model_.framing().autoReframe(); });
    actions->addWidget(swap_);
    actions->addWidget(redetect_);
    layout->addWidget(actionRow);

    auto* colours = new QHBoxLayout;
    colours->setSpacing(16);
    for (SpeakerLayer layer : {SpeakerLayer::a, SpeakerLayer::b}) {
        const int i = layer == SpeakerLayer::a ? 0 : 1;
        auto* pair = new QHBoxLayout;
        pair->setSpacing(8);
        names_[i] = new QLabel(speakerName(layer), this);
        names_[i]->setFont(DS::fontCaptionStrong());
        wells_[i] = new ui::CompactColorWell(QStringLiteral("#FFFFFF"), this);
        wells_[i]->setObjectName(i == 0 ? QStringLiteral("speakerAColor")
                                        : QStringLiteral("speakerBColor"));
        wells_[i]->setToolTip(QStringLiteral("%1 colour").arg(speakerName(layer)));
        connect(wells_[i], &ui::CompactColorWell::hexChanged, this,
                [this, layer](const QString& hex) {
                    // Stored opaque, upper case.
                    const QString written = ui::hexString(ui::colorFromHex(hex));
                    if (written != model_.framing().speakerColorHex(layer))
                        model_.framing().setSpeakerColorHex(layer, written);
                });
        pair->addWidget(names_[i]);
        pair->addWidget(wells_[i]);
        colours->addLayout(pair);
    }
    colours->addStretch(1);
    layout->addLayout(colours);

    layout->addWidget(sectionHeader(QStringLiteral("crop"), QStringLiteral("Speaker Crop")));
    auto* pick = new QHBoxLayout;
    pick->setSpacing(4);
    picker_ = new QButtonGroup(this);
    for (SpeakerLayer layer : {SpeakerLayer::a, SpeakerLayer::b}) {
        auto* button = new QPushButton(speakerName(layer), this);
        button->setCheckable(true);
        button->setObjectName(layer == SpeakerLayer::a ? QStringLiteral("pickSpeakerA")
                                                       : QStringLiteral("pickSpeakerB"));
        stylePill(button);
        picker_->addButton(button, layer == SpeakerLayer::a ? 0 : 1);
        pick->addWidget(button, 1);
    }
    connect(picker_, &QButtonGroup::idClicked, this, [this](int id) {
        // Which panel the tools edit; not part of the clip.
        model_.framing().setSelectedSpeakerLayer(id == 0 ? SpeakerLayer::a : SpeakerLayer::b);
        refresh();
        canvas_->update();
        emit speakerSelectionChanged();
    });
    layout->addLayout(pick);

    canvas_ = new SpeakerCropCanvas(model_, this);
    layout->addWidget(canvas_, 0, Qt::AlignHCenter);

    auto* pad = new QWidget(this);
    pad->setObjectName(QStringLiteral("speakerNudgePad"));
    pad->setMaximumWidth(200);
    auto* padLayout = new QVBoxLayout(pad);
    padLayout->setContentsMargins(0, 0, 0, 0);
    padLayout->setSpacing(6);
    const struct {
        const char* symbol;
        double dx;
        double dy;
    } steps[] = {{"chevron.up", 0, -kNudgeStep},
                 {"chevron.left", -kNudgeStep, 0},
                 {"chevron.down", 0, kNudgeStep},
                 {"chevron.right", kNudgeStep, 0}};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(pad);
        button->setObjectName(QStringLiteral("nudge ") + QString::fromLatin1(steps[i].symbol));
        icons::bindSymbol(button, QString::fromLatin1(steps[i].symbol), DS::textPrimary);
        button->setFixedSize(44, 36);
        button->setToolTip(QStringLiteral("Nudge crop"));
        stylePill(button);
        const double dx = steps[i].dx;
        const double dy = steps[i].dy;
        connect(button, &QToolButton::clicked, this,
                [this, dx, dy] { model_.framing().nudgeSelectedSpeakerCrop(dx, dy); });
        nudges_[i] = button;
    }
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(nudges_[0]);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addStretch(1);
    for (int i = 1; i < 4; ++i) bottom->addWidget(nudges_[i]);
    bottom->addStretch(1);
    padLayout->addLayout(top);
    padLayout->addLayout(bottom);
    layout->addWidget(pad, 0, Qt::AlignHCenter);

    auto* zoomBlock = new QVBoxLayout;
    zoomBlock->setSpacing(6);
    auto* zoomHeader = new QHBoxLayout;
    zoomTitle_ = secondaryCaption(QString(), this);
    zoomTitle_->setObjectName(QStringLiteral("speakerZoomTitle"));
    zoomReadout_ = new QLabel(this);
    zoomReadout_->setObjectName(QStringLiteral("speakerZoomReadout"));
    zoomReadout_->setFont(DS::fontCaptionStrong());
    zoomHeader->addWidget(zoomTitle_);
    zoomHeader->addStretch(1);
    zoomHeader->addWidget(zoomReadout_);
    zoomBlock->addLayout(zoomHeader);
    zoom_ = new QSlider(Qt::Horizontal, this);
    zoom_->setObjectName(QStringLiteral("speakerZoom"));
    zoom_->setRange(10, 50);  // tenths: 1.0× … 5.0×
    zoom_->setSingleStep(1);
    zoom_->setPageStep(5);
    connect(zoom_, &QSlider::valueChanged, this, [this](int tenths) {
        if (std::abs(model_.framing().speakerZoom(model_.framing().selectedSpeakerLayer()) -
                     tenths / 10.0) > 0.005)
            model_.framing().setSelectedSpeakerZoom(tenths / 10.0);
    });
    zoomBlock->addWidget(zoom_);
    layout->addLayout(zoomBlock);
    hint_ = secondaryCaption(QString(), this);
    hint_->setObjectName(QStringLiteral("speakerZoomHint"));
    hint_->setWordWrap(true);
    layout->addWidget(hint_);

    connect(&model_, &ClipEditorViewModel::framingChanged, this, &SplitLayoutControls::refresh);
    connect(&model_, &ClipEditorViewModel::analysisChanged, this, &SplitLayoutControls::refresh);
    refresh();
}

ui::CompactColorWell* SplitLayoutControls::colorWell(SpeakerLayer layer) const {
    return wells_[layer == SpeakerLayer::a ? 0 : 1];
}

QLabel* SplitLayoutControls::speakerLabel(SpeakerLayer layer) const {
    return names_[layer == SpeakerLayer::a ? 0 : 1];
}

QPushButton* SplitLayoutControls::speakerButton(SpeakerLayer layer) const {
    return static_cast<QPushButton*>(picker_->button(layer == SpeakerLayer::a ? 0 : 1));
}

void SplitLayoutControls::refresh() {
    swap_->setToolTip(model_.framing().reframeLayoutMode() ==
                              core::ReframeLayoutMode::stackedInterview
                          ? QStringLiteral("Flip who appears on top vs bottom")
                          : QStringLiteral("Flip who appears on the left vs right"));
    redetect_->setEnabled(!model_.framing().isReframing());
    for (SpeakerLayer layer : {SpeakerLayer::a, SpeakerLayer::b}) {
        const int i = layer == SpeakerLayer::a ? 0 : 1;
        const QString& hex = model_.framing().speakerColorHex(layer);
        names_[i]->setStyleSheet(
            QStringLiteral("color: %1;").arg(ui::hexString(ui::colorFromHex(hex))));
        const QSignalBlocker blocker(wells_[i]);
        wells_[i]->setHex(ui::hexString(ui::colorFromHex(hex)));
    }
    const SpeakerLayer selected = model_.framing().selectedSpeakerLayer();
    picker_->button(selected == SpeakerLayer::a ? 0 : 1)->setChecked(true);
    const double zoom = model_.framing().speakerZoom(selected);
    zoomTitle_->setText(QStringLiteral("Zoom ") + speakerName(selected));
    zoomReadout_->setText(speakerZoomText(zoom));
    {
        const QSignalBlocker blocker(zoom_);
        zoom_->setValue(qRound(zoom * 10));
    }
    hint_->setText(speakerZoomHint(zoom, selected));
    canvas_->update();
}

}  // namespace vantorel::editor
