/*
 * Lets the user choose how a clip's picture is cropped, zoomed and laid out, and draws a small
 * canvas where the crop can be dragged. Clicks and drags write to the model's framing object,
 * whose framingChanged signal leads back to ReframeTab::refresh, which sets the widgets again from
 * the model. The tab therefore keeps no copy of crop, zoom or layout, while the canvas holds its
 * own focal point and drag state. Several controls are tied to small tables by position, so a
 * table and the buttons built from it must keep the same order. Copying the framing to other clips
 * is the one action that asks for confirmation first.
 */
#include "editor/views/reframe_tab.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/brand/border_section.h"
#include "editor/views/busy_indicator.h"
#include "editor/views/editor_icons.h"
#include "editor/views/editor_section.h"
#include "editor/views/shot_strip.h"
#include "editor/views/split_layout_controls.h"
#include "treatments/model/timeline_reframe_resolver.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;
using core::ReframeLayoutMode;

// The ratio strings are the same keys that aspectRatioKey returns, which is how a crop is matched
// to its button. A target size of 0 by 0 marks the entry that has no fixed shape, so callers test
// targetWidth > 0 before using it.
const std::vector<AspectPreset>& aspectPresets() {
    // Built once on first use. The tab creates its buttons in this order and refresh pairs button
    // i with entry i.
    static const std::vector<AspectPreset> presets = {
        {QStringLiteral("9:16"), QStringLiteral("9/16"), 9, 16},
        {QStringLiteral("1:1"), QStringLiteral("1/1"), 1, 1},
        {QStringLiteral("4:3"), QStringLiteral("4/3"), 4, 3},
        {QStringLiteral("16:9"), QStringLiteral("16/9"), 16, 9},
        {QStringLiteral("Custom"), QStringLiteral("custom"), 0, 0},
    };
    return presets;
}

// Crop sides are fractions of the source frame, so their quotient is a real picture shape only
// after multiplying by the source aspect. A full-frame crop is reported as "16/9" before any
// arithmetic, whatever the shape of the source.
QString aspectRatioKey(const core::CropRect& crop, double sourceAspect) {
    if (isFullFrame(crop)) return QStringLiteral("16/9");
    // For a 16:9 source, a crop 0.3164 wide and 1.0 high gives 0.3164 * 1.7778 = 0.5625, which is
    // "9/16". The floor of 0.001 keeps a crop of zero height from dividing by zero.
    const double a = crop.width / std::max(crop.height, 0.001) * sourceAspect;
    // The tolerance absorbs rounding in the stored crop. The bands, for example 0.94 to 1.06 here
    // and about 1.27 to 1.39 for 4:3, do not overlap, so the order of these tests does not affect
    // the result.
    if (std::abs(a - 1.0) < 0.06) return QStringLiteral("1/1");
    if (std::abs(a - 4.0 / 3.0) < 0.06) return QStringLiteral("4/3");
    if (std::abs(a - 0.5625) < 0.06) return QStringLiteral("9/16");
    if (std::abs(a - 16.0 / 9.0) < 0.06) return QStringLiteral("16/9");
    return QStringLiteral("custom");
}

// Joins the reason the shot starts, how it is entered and its lock state into one line, such as
// "Hard cut · ease in · Locked". Any transition other than ease reads as a hard reset.
QString shotCaption(const core::ReframeTimelineSegment& shot) {
    QString text;
    switch (shot.trigger) {
        case core::ReframeSegmentTrigger::clipStart:
            text = QStringLiteral("Opening shot");
            break;
        case core::ReframeSegmentTrigger::hardCut:
            text = QStringLiteral("Hard cut");
            break;
        case core::ReframeSegmentTrigger::faceChange:
            text = QStringLiteral("Speaker change");
            break;
        case core::ReframeSegmentTrigger::subjectMotion:
            text = QStringLiteral("Subject move");
            break;
    }
    text += shot.enterTransition == core::ReframeTransitionStyle::ease
                ? QStringLiteral(" · ease in")
                : QStringLiteral(" · hard reset");
    if (shot.isLocked) text += QStringLiteral(" · Locked");
    return text;
}

double nearestZoomPreset(double z) {
    const double d = std::abs(1.2 - z) < std::abs(1.0 - z) ? 1.2 : 1.0;
    return std::abs(1.5 - z) < std::abs(d - z) ? 1.5 : d;
}

namespace {

// Wraps by default; a caller that needs a single line turns wrapping off afterwards.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(DS::fontCaption());
    label->setStyleSheet(QStringLiteral("color: #737373;"));
    return label;
}

QString layoutText(ReframeLayoutMode mode) {
    switch (mode) {
        case ReframeLayoutMode::single:
            return QStringLiteral("One crop fills the frame. Drag or nudge to reframe.");
        case ReframeLayoutMode::sideBySide:
            return QStringLiteral(
                "Speaker A left, Speaker B right. Pan and zoom each side, then export as 9:16.");
        case ReframeLayoutMode::stackedInterview:
            return QStringLiteral(
                "Speaker A on top, Speaker B on bottom. Pan and zoom each half, then export as "
                "9:16.");
    }
    // Reached only by a value outside the enumerators handled above.
    return {};
}

// A row of exclusive pills standing for a segmented picker.
QButtonGroup* segmented(QWidget* parent, QHBoxLayout* row, const QStringList& titles) {
    // Each button's id is its index in titles. The click handlers use that id directly as an index
    // into kZoomOptions or kLayouts, so the titles must be passed in the order of those arrays.
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    row->setSpacing(4);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles.at(i), parent);
        button->setCheckable(true);
        button->setObjectName(titles.at(i));
        stylePill(button);
        group->addButton(button, i);
        row->addWidget(button, 1);
    }
    return group;
}

// A title (with an optional caption under it) and a switch at the right edge.
QWidget* switchRow(const QString& title, const QString& detail, QAbstractButton* toggle,
                   QWidget* parent) {
    // The caller creates the switch and keeps its pointer, but the row becomes its parent here and
    // deletes it along with itself.
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* label = new QLabel(title, row);
    label->setFont(DS::fontBody());
    label->setWordWrap(true);
    texts->addWidget(label);
    if (!detail.isEmpty()) texts->addWidget(caption(detail, row));
    h->addLayout(texts, 1);
    toggle->setParent(row);
    h->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Indexed by button id: entry 0 belongs to "1x", 1 to "1.2x" and 2 to "1.5x". Adding a value also
// means adding a title and widening the loop in refresh that runs to 3.
const double kZoomOptions[] = {1.0, 1.2, 1.5};
const ReframeLayoutMode kLayouts[] = {ReframeLayoutMode::single, ReframeLayoutMode::sideBySide,
                                      ReframeLayoutMode::stackedInterview};

}  // namespace

// ---- crop canvas ----------------------------------------------------------------

CropEditorCanvas::CropEditorCanvas(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("cropCanvas"));
    // Crop and focus are fractions of the frame and are multiplied by this size to get pixels, so
    // a crop starting at x = 0.25 is drawn from pixel 64.
    setFixedSize(256, 144);
    const core::CropRect& crop = model_.framing().cropRect();
    // The focal point starts at the centre of the crop, stored as fractions like the crop itself.
    focus_ = {crop.x + crop.width / 2, crop.y + crop.height / 2};
    connect(&model_, &ClipEditorViewModel::framingChanged, this, qOverload<>(&QWidget::update));
}

// Paints from back to front: the dimmed frame, the crop window, the glyph at its centre, then the
// focal point, which has to stay visible on top of the window.
void CropEditorCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), 6, 6);
    p.setClipPath(clip);
    p.fillRect(rect(), QColor(0, 0, 0, 140));
    const core::CropRect& c = model_.framing().cropRect();
    const QRectF window(w * c.x, h * c.y, w * c.width, h * c.height);
    // The window stands out of the dimmed frame on the window's own background.
    p.setPen(Qt::NoPen);
    p.setBrush(DS::windowBackground());
    p.drawRoundedRect(window.adjusted(1, 1, -1, -1), 4, 4);
    p.setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on its path, so the 1 pixel inset keeps the whole
    // stroke inside the crop window.
    p.setPen(QPen(QBrush(DS::accentGradient(window)), 2));
    p.drawRoundedRect(window.adjusted(1, 1, -1, -1), 4, 4);
    const int glyph = DS::fontCaption().pixelSize();
    p.drawPixmap(QRectF(window.center() - QPointF(glyph / 2.0, glyph / 2.0), QSizeF(glyph, glyph)),
                 icons::pixmap(QStringLiteral("arrow.up.left.and.arrow.down.right"),
                               QColor::fromRgbF(0.5, 0.5, 0.5), glyph),
                 QRectF());
    const QPointF f(w * focus_.x(), h * focus_.y());
    p.setBrush(QColor(255, 59, 48));
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(f, 6, 6);
    // The outline is drawn without the clip, which follows the same rounded edge and would shave
    // the stroke.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(DS::separator(), 1));
    // The half-pixel offset puts a 1 pixel pen on whole pixels, which keeps the straight edges
    // sharp.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
}

// Decides what the drag will move, without changing the model yet. A press outside both the focal
// point and the window selects nothing, and the moves that follow are ignored.
void CropEditorCanvas::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const QPointF f(width() * focus_.x(), height() * focus_.y());
    const core::CropRect& c = model_.framing().cropRect();
    const QRectF window(width() * c.x, height() * c.y, width() * c.width, height() * c.height);
    // The focal point is tested before the window because it usually lies inside it and could
    // otherwise not be grabbed. The reach of 9 pixels is a little more than the drawn radius of 6.
    if (QLineF(at, f).length() <= 9)
        drag_ = Drag::focus;
    else if (window.contains(at))
        drag_ = Drag::window;
    else
        drag_ = Drag::none;
    pressAt_ = at;
    dragging_ = false;
}

void CropEditorCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::none) return;
    // Movement under 10 pixels from the press counts as a click and edits nothing. Once the drag
    // has started the threshold no longer applies, so the pointer may come back near its starting
    // point.
    if (!dragging_ && QLineF(event->position(), pressAt_).length() < 10) return;
    // Called once per drag, before the first change, because dragging_ is set right after it. The
    // release handler makes the matching finishCropEditing call.
    if (!dragging_) model_.framing().beginCropEditing();
    dragging_ = true;
    dragTo(event->position());
}

void CropEditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // A press that never passed the threshold did not begin an edit, so it must not finish one
    // either.
    if (drag_ != Drag::none && dragging_) {
        dragTo(event->position());
        // The drag is stored once, as one edit.
        model_.framing().finishCropEditing();
    }
    drag_ = Drag::none;
    dragging_ = false;
}

// Applies one pointer position, for moves and for the final release alike. A window drag moves the
// crop at its present size; a focus drag moves the point and then has the current preset shape
// applied again.
void CropEditorCanvas::dragTo(const QPointF& point) {
    const double w = width();
    const double h = height();
    if (drag_ == Drag::window) {
        core::CropRect crop = model_.framing().cropRect();
        // Centres the window on the pointer and keeps it inside the frame. With a crop width of
        // 0.5 and the pointer at pixel 230 of 256, 0.898 - 0.25 = 0.648 is cut to the largest
        // allowed start, 0.5. Taking the maximum with 0 last means the start is never negative.
        crop.x = std::max(std::min(point.x() / w - crop.width * 0.5, 1.0 - crop.width), 0.0);
        crop.y = std::max(std::min(point.y() / h - crop.height * 0.5, 1.0 - crop.height), 0.0);
        // The focal point follows the centre of the window after clamping, not the raw pointer, so
        // the two agree at the frame's edges.
        focus_ = {crop.x + crop.width * 0.5, crop.y + crop.height * 0.5};
        model_.framing().setFocus(focus_.x(), focus_.y());
        // Keep the zoom the window was drawn with.
        const double zoom = model_.framing().zoomLevel();
        // The zoom was read before this call, so the value put back below is the one in force
        // before the crop changed.
        model_.framing().setCropRect(crop);
        // The small margin over 1 treats rounding noise as no zoom, in which case nothing is put
        // back.
        if (zoom > 1.001) model_.framing().setZoomLevel(zoom);
        return;
    }
    // A pointer dragged beyond the canvas holds the focal point at the nearest edge.
    focus_ = {std::clamp(point.x() / w, 0.0, 1.0), std::clamp(point.y() / h, 0.0, 1.0)};
    model_.framing().setFocus(focus_.x(), focus_.y());
    // The shape is worked out from the crop as it stands after the focus was set. A "custom" crop
    // finds no entry with a target width above 0, so only its focal point changes.
    const QString key =
        aspectRatioKey(model_.framing().cropRect(), model_.sourceVideoAspectRatio());
    for (const AspectPreset& preset : aspectPresets()) {
        if (preset.ratio == key && preset.targetWidth > 0) {
            if (key == QStringLiteral("16/9"))
                model_.framing().setCropRect(core::CropRect::fullFrame());
            else
                model_.framing().applyAspectRatio(preset.targetWidth, preset.targetHeight);
        }
    }
    // The focal point belongs to this widget, so its new place is repainted directly.
    update();
}

// ---- tab ---------------------------------------------------------------------------

ReframeTab::ReframeTab(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    // Sections are added from top to bottom in the order they appear. Texts and states that depend
    // on the model are left out here and filled in by the refresh call at the end, which needs
    // every widget to exist by then.
    setObjectName(QStringLiteral("reframeTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(24);

    layout->addWidget(sectionHeader(QStringLiteral("rectangle.dashed"), QStringLiteral("Border")));
    border_ = new BorderSection(model_, this);
    layout->addWidget(border_);

    layout->addWidget(
        sectionHeader(QStringLiteral("aspectratio.fill"), QStringLiteral("Aspect Ratio")));
    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (const AspectPreset& preset : aspectPresets()) {
        auto* button = new QPushButton(preset.label, this);
        button->setObjectName(QStringLiteral("aspect ") + preset.label);
        button->setCheckable(true);
        button->setToolTip(preset.targetWidth > 0
                               ? QStringLiteral("Set crop to %1").arg(preset.label)
                               : QStringLiteral("Keep a freeform crop"));
        button->setFont(DS::fontCaptionStrong());
        button->setCursor(Qt::PointingHandCursor);
        // The five share the row equally: tall, with little side padding.
        ui::bindStyleSheet(button, [] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 9px 2px; }"
                       "QPushButton:checked { background: %4; color: white; border-color: %4; }")
                .arg(DS::controlBackground().name(), DS::textPrimary().name(),
                     DS::separator().name(), DS::accent().name());
        });
        button->setMinimumWidth(0);
        connect(button, &QPushButton::clicked, this, [this, preset] { choosePreset(preset); });
        // Must stay in the order of aspectPresets, because refresh looks up the preset for a
        // button by its index.
        presetButtons_.push_back(button);
        presets->addWidget(button, 1);
    }
    layout->addLayout(presets);

    applyAll_ = new QPushButton(QStringLiteral("Apply to All Clips"), this);
    icons::bindSymbol(applyAll_, QStringLiteral("square.on.square"), DS::textPrimary);
    applyAll_->setObjectName(QStringLiteral("applyReframeToAll"));
    applyAll_->setToolTip(
        QStringLiteral("Apply the current aspect ratio, crop window, and zoom to all other clips"));
    stylePill(applyAll_);
    connect(applyAll_, &QPushButton::clicked, this, &ReframeTab::askApplyToAll);
    layout->addWidget(applyAll_);
    shortfall_ = new QLabel(this);
    shortfall_->setObjectName(QStringLiteral("applyReframeToAllShortfall"));
    shortfall_->setWordWrap(true);
    shortfall_->setFont(DS::fontCaption());
    ui::bindStyleSheet(shortfall_,
                       [] { return QStringLiteral("color: %1;").arg(DS::warning().name()); });
    // Stays hidden until an apply to all clips reports failures.
    shortfall_->hide();
    layout->addWidget(shortfall_);

    cropSection_ = new QWidget(this);
    auto* cropLayout = new QVBoxLayout(cropSection_);
    cropLayout->setContentsMargins(0, 8, 0, 0);
    cropLayout->setSpacing(10);
    cropLayout->addWidget(sectionHeader(QStringLiteral("crop"), QStringLiteral("Crop Window")));
    canvas_ = new CropEditorCanvas(model_, cropSection_);
    cropLayout->addWidget(canvas_, 0, Qt::AlignHCenter);
    auto* hint = caption(
        QStringLiteral("Drag the crop window or the red focal point to reposition"), cropSection_);
    hint->setAlignment(Qt::AlignCenter);
    cropLayout->addWidget(hint);
    layout->addWidget(cropSection_);

    layout->addWidget(
        sectionHeader(QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom")));
    auto* zoomRow = new QHBoxLayout;
    zoomGroup_ = segmented(this, zoomRow,
                           {QStringLiteral("1x"), QStringLiteral("1.2x"), QStringLiteral("1.5x")});
    // idClicked answers to user clicks only. When refresh checks a button from code, nothing is
    // sent back to the model.
    connect(zoomGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { model_.framing().setZoomLevel(kZoomOptions[id]); });
    layout->addLayout(zoomRow);

    layout->addWidget(sectionHeader(QStringLiteral("sparkles"), QStringLiteral("Auto-Reframe")));
    sceneSection_ = new QWidget(this);
    auto* scene = new QVBoxLayout(sceneSection_);
    scene->setContentsMargins(0, 0, 0, 0);
    scene->setSpacing(10);
    scene->addWidget(sectionHeader(QStringLiteral("film"), QStringLiteral("Scene Framing")));
    perShot_ = new ui::ToggleSwitch(sceneSection_);
    perShot_->setObjectName(QStringLiteral("perShotFraming"));
    // Unlike a click signal, toggled also fires when the state is set from code, so the model is
    // called only if the value really differs from its own.
    connect(perShot_, &QCheckBox::toggled, this, [this](bool on) {
        if (on != model_.framing().isSceneAwareFraming()) model_.framing().setSceneAwareFraming(on);
    });
    scene->addWidget(switchRow(
        QStringLiteral("Adapt framing per shot"),
        QStringLiteral("Follows hard cuts and speaker changes. Review and lock shots below."),
        perShot_, sceneSection_));
    shotControls_ = new QWidget(sceneSection_);
    auto* shotRow = new QHBoxLayout(shotControls_);
    shotRow->setContentsMargins(0, 0, 0, 0);
    shotRow->setSpacing(8);
    // Has no text yet, because its label and icon depend on whether the shot at the playhead is
    // locked.
    lockShot_ = new QPushButton(shotControls_);
    lockShot_->setObjectName(QStringLiteral("lockShot"));
    stylePill(lockShot_);
    connect(lockShot_, &QPushButton::clicked, this,
            [this] { model_.framing().toggleCurrentShotLock(); });
    resetShots_ = new QPushButton(QStringLiteral("Reset to Auto"), shotControls_);
    icons::bindSymbol(resetShots_, QStringLiteral("arrow.counterclockwise"), DS::textPrimary);
    resetShots_->setObjectName(QStringLiteral("resetShots"));
    stylePill(resetShots_);
    connect(resetShots_, &QPushButton::clicked, this,
            [this] { model_.framing().resetShotsToAuto(); });
    shotRow->addWidget(lockShot_);
    shotRow->addWidget(resetShots_);
    shotRow->addStretch(1);
    shotCount_ = caption(QString(), shotControls_);
    shotCount_->setObjectName(QStringLiteral("shotCount"));
    shotCount_->setWordWrap(false);
    shotRow->addWidget(shotCount_);
    scene->addWidget(shotControls_);
    shotStrip_ = new ShotStrip(model_, sceneSection_);
    scene->addWidget(shotStrip_);
    shotCaption_ = caption(QString(), sceneSection_);
    shotCaption_->setObjectName(QStringLiteral("shotCaption"));
    scene->addWidget(shotCaption_);
    layout->addWidget(sceneSection_);

    autoReframe_ = new QPushButton(this);
    autoReframe_->setObjectName(QStringLiteral("autoReframe"));
    autoReframe_->setMinimumHeight(34);
    ui::bindStyleSheet(autoReframe_, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                   " font-weight: 600; padding: 8px; } QPushButton:disabled { background: %2; }")
            .arg(DS::accent().name(), DS::textSecondary().name());
    });
    connect(autoReframe_, &QPushButton::clicked, this, [this] { model_.framing().autoReframe(); });
    layout->addWidget(autoReframe_);
    reframeMessage_ = caption(QString(), this);
    reframeMessage_->setObjectName(QStringLiteral("reframeMessage"));
    reframeMessage_->setWordWrap(true);
    layout->addWidget(reframeMessage_);

    layout->addWidget(
        sectionHeader(QStringLiteral("rectangle.split.2x1"), QStringLiteral("Layout")));
    auto* layoutRow = new QHBoxLayout;
    layoutGroup_ = segmented(
        this, layoutRow,
        {QStringLiteral("Single"), QStringLiteral("Side by Side"), QStringLiteral("Stacked")});
    connect(layoutGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { model_.framing().setReframeLayoutMode(kLayouts[id]); });
    layout->addLayout(layoutRow);
    layoutDescription_ = caption(QString(), this);
    layoutDescription_->setObjectName(QStringLiteral("layoutDescription"));
    layout->addWidget(layoutDescription_);

    splitControls_ = new SplitLayoutControls(model_, this);
    connect(splitControls_, &SplitLayoutControls::speakerSelectionChanged, this,
            &ReframeTab::speakerSelectionChanged);
    // The same widget under a second name, used by refresh to show or hide the whole speaker
    // section.
    speakerSection_ = splitControls_;
    layout->addWidget(speakerSection_);
    layout->addStretch(1);

    connect(&model_, &ClipEditorViewModel::framingChanged, this, &ReframeTab::refresh);
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, &ReframeTab::refresh);
    connect(&model_, &ClipEditorViewModel::captionStyleChanged, this, &ReframeTab::refresh);
    connect(&model_, &ClipEditorViewModel::analysisChanged, this, &ReframeTab::refresh);
    // The playhead decides which shot the lock button and shot caption describe. With per-shot
    // framing off nothing here depends on it, so playback does not trigger a refresh.
    connect(&model_.playback(), &EditorPlaybackModel::playbackChanged, this, [this] {
        if (model_.framing().isSceneAwareFraming()) refresh();
    });
    refresh();
}

// Looks a button up by its visible label, such as "9:16", and gives null when no label matches.
QPushButton* ReframeTab::presetButton(const QString& label) const {
    for (QPushButton* button : presetButtons_)
        if (button->text() == label) return button;
    return nullptr;
}

void ReframeTab::showSpeakerSelection() {
    splitControls_->refresh();
}

QSlider* ReframeTab::speakerZoomSlider() const {
    return splitControls_->zoomSlider();
}

// The cast holds because segmented puts only QPushButton objects in the group.
QPushButton* ReframeTab::zoomButton(const QString& label) const {
    for (QAbstractButton* button : zoomGroup_->buttons())
        if (button->text() == label) return static_cast<QPushButton*>(button);
    return nullptr;
}

// The position in kLayouts is also the button id, so finding the mode finds its button.
QPushButton* ReframeTab::layoutButton(ReframeLayoutMode mode) const {
    for (int i = 0; i < 3; ++i)
        if (kLayouts[i] == mode) return static_cast<QPushButton*>(layoutGroup_->button(i));
    return nullptr;
}

// Custom changes no framing. Its click has already toggled the button, and refresh puts the checks
// back to match the crop, so Custom stays checked only when the crop fits no named shape.
void ReframeTab::choosePreset(const AspectPreset& preset) {
    if (preset.ratio == QStringLiteral("custom")) {
        refresh();
        return;
    }
    if (preset.ratio == QStringLiteral("16/9")) {
        // The full source frame; a zoom chosen next zooms this frame, not the
        // shape chosen before it.
        model_.framing().applyAspectRatio(model_.sourceVideoAspectRatio(), 1.0);
        model_.framing().setCropRect(core::CropRect::fullFrame());
    } else {
        model_.framing().applyAspectRatio(preset.targetWidth, preset.targetHeight);
    }
    // A click on a button that was already checked unchecks it, so the checks are set again even
    // when the shape is the same as before.
    refresh();
}

// Copies the model's state into the widgets and writes nothing to the model, so it can run as
// often as signals arrive.
void ReframeTab::refresh() {
    const QString key =
        aspectRatioKey(model_.framing().cropRect(), model_.sourceVideoAspectRatio());
    // These buttons are in no exclusive group, so each one is set explicitly. The key always
    // equals exactly one preset's ratio, which leaves one button checked.
    for (size_t i = 0; i < presetButtons_.size(); ++i)
        presetButtons_[i]->setChecked(aspectPresets()[i].ratio == key);
    // A crop that reads as "16/9", including the full frame, is shown without the crop canvas.
    cropSection_->setVisible(key != QStringLiteral("16/9"));
    const double zoom = nearestZoomPreset(model_.framing().zoomLevel());
    for (int i = 0; i < 3; ++i)
        if (kZoomOptions[i] == zoom) zoomGroup_->button(i)->setChecked(true);
    const ReframeLayoutMode mode = model_.framing().reframeLayoutMode();
    for (int i = 0; i < 3; ++i)
        if (kLayouts[i] == mode) layoutGroup_->button(i)->setChecked(true);
    layoutDescription_->setText(layoutText(mode));
    for (QAbstractButton* button : layoutGroup_->buttons()) button->setToolTip(layoutText(mode));
    // The speaker controls and the scene section further down take turns: two-speaker layouts show
    // the former, the single layout the latter.
    speakerSection_->setVisible(mode != ReframeLayoutMode::single);
    const bool reframing = model_.framing().isReframing();
    autoReframe_->setText(reframing ? QStringLiteral("Analyzing…")
                                    : QStringLiteral("Auto-Reframe with AI"));
    if (!reframing) autoReframe_->setIcon(icons::icon(QStringLiteral("sparkles"), Qt::white));
    showBusyIndicator(autoReframe_, ui::TurningIndicator::Size::small, reframing, Qt::white);
    // Disabled during analysis so that a second click cannot start another run.
    autoReframe_->setEnabled(!reframing);
    reframeMessage_->setText(model_.framing().reframeMessage());
    reframeMessage_->setVisible(!model_.framing().reframeMessage().isEmpty());
    sceneSection_->setVisible(mode == ReframeLayoutMode::single);
    {
        // Keeps setChecked from emitting toggled while the switch is being brought in line with
        // the model. The inner scope ends the block right after that.
        const QSignalBlocker shotBlocker(perShot_);
        perShot_->setChecked(model_.framing().isSceneAwareFraming());
    }
    perShot_->setEnabled(!reframing);
    const bool perShot = model_.framing().isSceneAwareFraming();
    shotControls_->setVisible(perShot);
    shotStrip_->setVisible(perShot);
    shotStrip_->update();
    shotCount_->setText(shotCountText(int(model_.framing().timelineSegments().size())));
    // Stays empty when per-shot framing is off or no segment is found at the playhead. The lock
    // button is then disabled and reads "Lock Shot", and the shot caption is hidden.
    const auto shot =
        perShot ? treatments::TimelineReframeResolver::segmentAt(
                      model_.framing().timelineSegments(), model_.playback().currentTime())
                : std::nullopt;
    lockShot_->setEnabled(shot.has_value());
    // Tests that a shot exists before reading its lock flag.
    const bool locked = shot && shot->isLocked;
    lockShot_->setText(locked ? QStringLiteral("Unlock Shot") : QStringLiteral("Lock Shot"));
    lockShot_->setIcon(icons::icon(
        locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"), DS::textPrimary()));
    resetShots_->setEnabled(!reframing);
    shotCaption_->setText(shot ? shotCaption(*shot) : QString());
    shotCaption_->setVisible(shot.has_value());
    canvas_->update();
}

void ReframeTab::askApplyToAll() {
    // One question at a time: while a box is open its pointer is set and further requests are
    // ignored.
    if (alert_) return;
    alert_ = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Apply to All Clips"),
        QStringLiteral("Are you sure you want to apply the current aspect ratio, "
                       "crop window, and zoom level to all other clips in this project?"),
        QMessageBox::NoButton, this);
    alert_->setObjectName(QStringLiteral("applyReframeToAllAlert"));
    QPushButton* cancel = alert_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* apply = alert_->addButton(QStringLiteral("Apply"), QMessageBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    apply->setObjectName(QStringLiteral("apply"));
    // Every other clip is overwritten, which cannot be undone: Return cancels.
    alert_->setDefaultButton(cancel);
    // Escape counts as Cancel too, which leaves the other clips as they are.
    alert_->setEscapeButton(cancel);
    // The box deletes itself once closed, so alert_ has to be cleared by the handlers below or it
    // would dangle.
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::buttonClicked, this, [this, apply](QAbstractButton* button) {
        alert_ = nullptr;
        // Cancel ends here, and any shortfall message from an earlier run stays as it was.
        if (button != apply) return;
        const ApplyToAllResult result = model_.framing().applyReframeToAllClips();
        // A run with no failures empties and hides the message, so an old shortfall does not
        // linger after a complete run.
        shortfall_->setText(result.failed ? applyToAllShortfallText(result) : QString());
        shortfall_->setVisible(result.failed > 0);
    });
    connect(alert_, &QObject::destroyed, this, [this] { alert_ = nullptr; });
    // open returns at once instead of waiting for an answer, so the copying happens in the
    // buttonClicked handler.
    alert_->open();
}

}  // namespace vantorel::editor
