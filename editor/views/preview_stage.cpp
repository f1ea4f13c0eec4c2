/*
 * Shows the clip being edited in a card that keeps the preview's shape, with play controls and a
 * scrubber or trim bar under it. The view model and its playback and framing objects hold the
 * state: mouse input and button clicks write to them, and the widgets are then filled again from
 * them. syncSurfaces does this for the picture, choosing the single or the split surface and
 * giving it the player, while syncTransport does it for times, icons and the scrubber. Both depend
 * on child widgets that the stage's constructor builds, so they first run at its end. Clip time
 * and source time are separate scales here, and they drift apart once filler has been cut from the
 * clip.
 */
#include "editor/views/preview_stage.h"

#include "brandkit/watermark_config.h"
#include "editor/clip_editor_view_model.h"
#include "editor/views/brand/brand_preview_layers.h"
#include "editor/views/editor_icons.h"
#include "editor/views/editor_time.h"
#include "editor/views/live_caption_overlay.h"
#include "editor/views/trim_range_bar.h"
#include "players/dual_speaker_live_preview.h"
#include "players/reframe_video_preview.h"
#include "players/video_frame_hook.h"
#include "ui/appearance.h"
#include "ui/color_helpers.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace DS = ui::DS;

namespace {

// The colour is handed over as a function instead of a finished string, so it can be worked out
// again for another theme. The text 0:00 is a placeholder until the owner's first refresh.
QLabel* monoLabel(QWidget* parent, Qt::Alignment alignment) {
    auto* label = new QLabel(QStringLiteral("0:00"), parent);
    label->setFont(DS::fontMono());
    label->setAlignment(alignment | Qt::AlignVCenter);
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

// The style sheet holds no theme colour, so it can be set once. The 28-pixel size is a default
// that the caller may replace, as the play button does.
QToolButton* transportButton(QWidget* parent, const QString& name, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(28, 28);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// The drawn track of the scrubber.
class ScrubTrack : public QWidget {
public:
    // Keeps a reference to the model, which must outlive this widget. The parent is expected to be
    // the ScrubBar, because scrub() refreshes it through parentWidget().
    ScrubTrack(ClipEditorViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
        setObjectName(QStringLiteral("scrubTrack"));
        setFixedHeight(28);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The floor of 0.01 keeps the division on the next line valid for a clip with no length;
        // the knob then rests at the left end.
        const double d = std::max(model_.effectiveDuration(), 0.01);
        const double f = std::clamp(ScrubBar::playheadOffsetInClip(model_, d) / d, 0.0, 1.0);
        const double w = width();
        // x is the left edge of a 12-pixel knob, so it travels the width minus 12 and the knob
        // never leaves the track. With a width of 312 and f at 0.5, x is 150 and the knob's centre
        // is 156, the middle of the track.
        const double x = f * std::max(w - 12.0, 0.0);
        const double cy = height() / 2.0;
        QColor track = DS::separator();
        track.setAlphaF(0.55);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(0, cy - 2, w, 4), 2, 2);
        p.setBrush(DS::accent());
        p.drawRoundedRect(QRectF(0, cy - 2, std::max(4.0, x + 6), 4), 2, 2);
        // A faint shadow, half a pixel lower and half a pixel larger on each side than the knob.
        // It has to be painted first so the knob covers its middle.
        p.setBrush(QColor(0, 0, 0, 46));
        p.drawEllipse(QRectF(x, cy - 6 + 0.5, 12, 12).adjusted(-0.5, -0.5, 0.5, 0.5));
        p.setBrush(DS::controlBackground());
        QColor ring = DS::separator();
        ring.setAlphaF(0.35);
        p.setPen(QPen(ring, 0.5));
        p.drawEllipse(QRectF(x, cy - 6, 12, 12));
    }
    void mousePressEvent(QMouseEvent* event) override { scrub(event->position().x(), false); }
    // Mouse tracking is off by default in Qt, so moves arrive only while a button is held and
    // hovering does not seek.
    void mouseMoveEvent(QMouseEvent* event) override { scrub(event->position().x(), false); }
    void mouseReleaseEvent(QMouseEvent* event) override { scrub(event->position().x(), true); }

private:
    // Turns a mouse position into a source time. A drag can leave the widget, so the fraction is
    // clamped to 0 to 1, and a zero width counts as the start. Without cuts, a range of 10 to 30
    // s, a width of 200 and lx of 50 give 0.25 and so 15 s. With cuts, the fraction is taken of
    // the shortened duration, and playback maps that clip time back to the source, stepping over
    // what was removed.
    void scrub(double lx, bool ended) {
        const double g = width() > 0 ? std::clamp(lx / width(), 0.0, 1.0) : 0.0;
        double source;
        if (!model_.fillerKeepSegments().empty())
            source = model_.playback().sourceTimeForClipTime(g * model_.effectiveDuration());
        else
            source = model_.startTime() + g * (model_.endTime() - model_.startTime());
        // Dragging seeks at the player's pace; letting go lands exactly.
        if (ended)
            model_.playback().endScrub(source);
        else
            model_.playback().scrubToSourceTime(source);
        // Refreshes the labels and the knob at once instead of waiting for playback to report the
        // new position. With another kind of parent the cast gives null and this step is skipped.
        if (auto* bar = qobject_cast<ScrubBar*>(parentWidget())) bar->refresh();
    }
    ClipEditorViewModel& model_;
};

}  // namespace

// ---- scrubber -----------------------------------------------------------------------

ScrubBar::ScrubBar(ClipEditorViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("scrubBar"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    elapsed_ = monoLabel(this, Qt::AlignLeft);
    // The fixed width keeps the track from changing length as the digits change.
    elapsed_->setFixedWidth(44);
    remaining_ = monoLabel(this, Qt::AlignRight);
    remaining_->setFixedWidth(44);
    track_ = new ScrubTrack(model_, this);
    row->addWidget(elapsed_);
    row->addWidget(track_, 1);
    row->addWidget(remaining_);
    v->addLayout(row);
    auto* inOut = new QHBoxLayout;
    in_ = new QLabel(this);
    out_ = new QLabel(this);
    for (QLabel* label : {in_, out_}) label->setFont(DS::fontCaption());
    QColor inColour = DS::success();
    inColour.setAlphaF(0.85);
    QColor outColour = DS::danger();
    outColour.setAlphaF(0.85);
    // HexArgb is needed because QColor::name() leaves out the alpha by default, and the 0.85 set
    // above would be lost.
    in_->setStyleSheet(QStringLiteral("color: %1;").arg(inColour.name(QColor::HexArgb)));
    out_->setStyleSheet(QStringLiteral("color: %1;").arg(outColour.name(QColor::HexArgb)));
    inOut->addWidget(in_);
    inOut->addStretch(1);
    inOut->addWidget(out_);
    v->addLayout(inOut);
    // Must come last, since refresh() writes to all four labels and the track.
    refresh();
}

// Gives the playhead's distance from the clip's start, shared by the labels and the drawn track so
// that they agree. With cuts, the player's clip time already leaves out the removed parts;
// otherwise it is the source time minus the in point. For a range of 10 to 30 s, a source time of
// 14.5 gives 4.5, and 8 gives -2, which becomes 0. An empty range or a NaN time also gives 0, and
// limit caps the far end.
double ScrubBar::playheadOffsetInClip(const ClipEditorViewModel& model, double limit) {
    double p = 0.0;
    if (!model.fillerKeepSegments().empty())
        p = std::min(model.playback().clipPlaybackTime(), limit);
    else if (model.endTime() > model.startTime())
        p = std::min(model.playback().currentTime() - model.startTime(), limit);
    return std::isfinite(p) ? std::max(p, 0.0) : 0.0;
}

// The outer labels count within the clip: a duration of 20 s with the playhead at 4.5 leaves 15.5.
// The In and Out labels show source times instead, so with cuts their difference is not the
// duration.
void ScrubBar::refresh() {
    const double d = std::max(model_.effectiveDuration(), 0.01);
    const double p = playheadOffsetInClip(model_, d);
    elapsed_->setText(formatTime(p));
    remaining_->setText(formatTime(std::max(d - p, 0.0)));
    in_->setText(QStringLiteral("In  ") + formatTime(model_.startTime()));
    out_->setText(QStringLiteral("Out  ") + formatTime(model_.endTime()));
    track_->update();
}

// ---- overlay ---------------------------------------------------------------------------

PreviewOverlay::PreviewOverlay(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("previewOverlay"));
    // Lets the mouse reach the video surfaces underneath, which would otherwise lose panning,
    // zooming and selecting while this widget covers them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Returns an empty string when captions are off, the geometry is not ready or no line matches the
// current time. The index is checked for being negative before the cast, since -1 as size_t would
// become a huge number.
QString PreviewOverlay::shownCaption() const {
    if (!model_.isCaptionsEnabled() || !model_.isPreviewGeometryReady()) return {};
    const int index = model_.activeCaptionLineIndex(model_.playback().clipPlaybackTime());
    const auto& lines = model_.captions();
    if (index < 0 || index >= static_cast<int>(lines.size())) return {};
    return lines[static_cast<size_t>(index)].text;
}

// ---- stage ------------------------------------------------------------------------------

PreviewStage::PreviewStage(ClipEditorViewModel& model, QMediaPlayer* player, QWidget* parent)
    : QWidget(parent), model_(model), player_(player) {
    setObjectName(QStringLiteral("previewStage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("previewCard"));
    // Low enough that in the smallest editor the Trim tab's taller range
    // bar fits under the play row: the preview shrinks instead of the rows
    // under it being drawn over it.
    card_->setMinimumSize(200, 120);
    // The card gets its size from the layout, but the surface inside it is in no layout. The
    // filter catches the card's resizes so that layoutSurface can place the surface by hand.
    card_->installEventFilter(this);
    surface_ = new QWidget(card_);
    surface_->setObjectName(QStringLiteral("previewSurface"));
    surface_->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the black background from spreading to the child widgets.
    surface_->setStyleSheet(QStringLiteral("#previewSurface { background: black; }"));
    single_ = new players::ReframeVideoPreview(surface_);
    dual_ = new players::DualSpeakerLivePreview(surface_);
    dual_->onPan = [this](bool isA, double dx, double dy) { panSpeakerCrop(isA, dx, dy); };
    // A pan moves the crop on every step and is one edit when it ends.
    dual_->onPanEnded = [this](bool) { model_.markEdited(); };
    dual_->onZoom = [this](bool isA, double m) { zoomSpeakerPanel(isA, m); };
    // The choice is stored in the model first, because syncSurfaces reads it back to mark the
    // panel. The signal goes out last, so listeners find model and picture in agreement.
    dual_->onSelect = [this](bool isA) {
        model_.framing().setSelectedSpeakerLayer(isA ? SpeakerLayer::a : SpeakerLayer::b);
        syncSurfaces();
        emit speakerSelectionChanged();
    };
    overlay_ = new PreviewOverlay(model_, surface_);
    brandLayers_ = new BrandPreviewLayers(model_, surface_);
    captionOverlay_ = new LiveCaptionOverlay(model_, surface_);
    // The caption overlay is created last and would otherwise sit on top. From back to front the
    // order is video, captions, overlay, brand layers.
    captionOverlay_->stackUnder(overlay_);
    auto* cardBox = new QVBoxLayout;
    cardBox->setContentsMargins(16, 16, 16, 0);
    cardBox->addWidget(card_, 1);
    column->addLayout(cardBox, 1);
    column->addSpacing(12);

    auto* transport = new QHBoxLayout;
    transport->setContentsMargins(20, 0, 20, 6);
    transport->setSpacing(0);
    elapsedTotal_[0] = monoLabel(this, Qt::AlignLeft);
    elapsedTotal_[0]->setObjectName(QStringLiteral("elapsed"));
    elapsedTotal_[1] = monoLabel(this, Qt::AlignRight);
    elapsedTotal_[1]->setObjectName(QStringLiteral("total"));
    auto* controls = new QHBoxLayout;
    controls->setSpacing(20);
    jumpStart_ =
        transportButton(this, QStringLiteral("jumpToStart"), QStringLiteral("Jump to start"));
    icons::bindSymbol(jumpStart_, QStringLiteral("backward.end.fill"), DS::textSecondary);
    play_ = transportButton(this, QStringLiteral("playPause"), QStringLiteral("Play"));
    play_->setFixedSize(40, 40);
    // The radius of 20 is half of the 40-pixel side, which makes the button a circle.
    ui::bindStyleSheet(play_, [] {
        return QStringLiteral("QToolButton { border: none; border-radius: 20px; background: %1; }")
            .arg(DS::controlBackground().darker(108).name());
    });
    jumpEnd_ = transportButton(this, QStringLiteral("jumpToEnd"), QStringLiteral("Jump to end"));
    icons::bindSymbol(jumpEnd_, QStringLiteral("forward.end.fill"), DS::textSecondary);
    loop_ = transportButton(this, QStringLiteral("loopPreview"), QStringLiteral("Loop preview"));
    loop_->setCheckable(true);
    loop_->setAccessibleName(QStringLiteral("Loop preview"));
    controls->addWidget(jumpStart_);
    controls->addWidget(play_);
    controls->addWidget(jumpEnd_);
    controls->addWidget(loop_);
    // Equal stretch on both time labels keeps the buttons centred.
    transport->addWidget(elapsedTotal_[0], 1);
    transport->addLayout(controls);
    transport->addWidget(elapsedTotal_[1], 1);
    column->addLayout(transport);

    scrub_ = new ScrubBar(model_, this);
    auto* scrubBox = new QVBoxLayout;
    scrubBox->setContentsMargins(20, 0, 20, 20);
    scrubBox->addWidget(scrub_);
    rangeBar_ = new TrimRangeBar(model_, this);
    // The stage starts with the scrubber; setTrimFace swaps the two bars, which share the same
    // place.
    rangeBar_->hide();
    // The source's sound under the trim range, loaded when the editor opens.
    auto showWaveform = [this] {
        rangeBar_->setWaveform(model_.playback().waveformPeaks(), model_.playback().waveformStart(),
                               model_.playback().waveformEnd());
    };
    connect(&model_.playback(), &EditorPlaybackModel::waveformChanged, rangeBar_, showWaveform);
    // Covers peaks that were loaded before the connection was made, for which no signal would
    // arrive here.
    showWaveform();
    scrubBox->addWidget(rangeBar_);
    column->addLayout(scrubBox);

    connect(jumpStart_, &QToolButton::clicked, &model_.playback(),
            &EditorPlaybackModel::jumpToStart);
    connect(jumpEnd_, &QToolButton::clicked, &model_.playback(), &EditorPlaybackModel::jumpToEnd);
    connect(play_, &QToolButton::clicked, this, [this] {
        if (model_.playback().isPlaying())
            model_.playback().pause();
        else
            model_.playback().play();
    });
    connect(loop_, &QToolButton::clicked, this,
            [this] { model_.playback().setLoopsPreview(!model_.playback().loopsPreview()); });

    connect(&model_.playback(), &EditorPlaybackModel::playbackChanged, this,
            &PreviewStage::syncTransport);
    // The play and loop icons are drawn in a fixed colour when they are made, so a theme change
    // has to make them again.
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, &PreviewStage::syncTransport);
    connect(&model_, &ClipEditorViewModel::rangeChanged, this, &PreviewStage::syncTransport);
    // A player that has not played yet shows nothing: until it does, the
    // preview shows the picture at the in point.
    const auto showInPoint = [this] {
        // The still may not be ready yet, and one that arrives late must not replace a frame
        // already on the surface.
        if (!model_.playback().inPointFrame().isNull() && !single_->frameHook().hasFrame())
            single_->frameHook().present(model_.playback().inPointFrame());
    };
    connect(&model_.playback(), &EditorPlaybackModel::inPointFrameReady, this, showInPoint);
    showInPoint();
    connect(&model_, &ClipEditorViewModel::framingChanged, this, &PreviewStage::syncSurfaces);
    connect(&model_, &ClipEditorViewModel::adjustmentsChanged, this, &PreviewStage::syncSurfaces);
    // QWidget::update has several overloads, and qOverload<>() picks the one without arguments.
    connect(&model_, &ClipEditorViewModel::captionStyleChanged, overlay_,
            qOverload<>(&QWidget::update));
    connect(&model_, &ClipEditorViewModel::captionsChanged, overlay_,
            qOverload<>(&QWidget::update));
    // The signals connected above report later changes only, so both syncs run once here for the
    // first state.
    syncSurfaces();
    syncTransport();
}

void PreviewStage::setTrimFace(bool trim) {
    scrub_->setVisible(!trim);
    rangeBar_->setVisible(trim);
}

void PreviewStage::setBrandKit(const brandkit::BrandKit& kit) {
    brandLayers_->setBrandKit(kit);
}

// Copies the framing and colour state from the model to the video surfaces; it can be called at
// any time after construction. While the geometry is not ready or there is no player, both
// surfaces stay hidden. Both still receive their crops and colours, so the hidden one is up to
// date when the layout mode changes.
void PreviewStage::syncSurfaces() {
    const bool ready = model_.isPreviewGeometryReady() && player_;
    const auto mode = model_.framing().reframeLayoutMode();
    const bool split = mode != core::ReframeLayoutMode::single;
    single_->setVisible(ready && !split);
    dual_->setVisible(ready && split);
    // One video sink per player: the surface shown takes the frames.
    if (player_ && split && dual_->primaryPlayer() != player_) {
        // The old surface lets go before the new one takes the player; in the reverse order,
        // clearing the old one could cut off the new one's frames. The comparison in the condition
        // skips this when the player is already in place, which matters because every pan step
        // comes through here.
        single_->setPlayer(nullptr);
        dual_->setPrimaryPlayer(player_);
    } else if (player_ && !split && single_->player() != player_) {
        dual_->setPrimaryPlayer(nullptr);
        single_->setPlayer(player_);
    }
    single_->setSourceAspectRatio(model_.sourceVideoAspectRatio());
    single_->setCropRect(model_.framing().cropRect());
    single_->setColorAdjustments(model_.colorAdjustments());
    // The split surface is given a split mode even while the single one is shown, so it never
    // receives the single mode.
    dual_->setLayoutMode(split ? mode : core::ReframeLayoutMode::sideBySide);
    dual_->setSourceAspectRatio(model_.sourceVideoAspectRatio());
    dual_->setSpeakerA(model_.framing().speakerCropRect(SpeakerLayer::a));
    dual_->setSpeakerB(model_.framing().speakerCropRect(SpeakerLayer::b));
    dual_->setSpeakerColors(model_.framing().speakerColorHex(SpeakerLayer::a),
                            model_.framing().speakerColorHex(SpeakerLayer::b));
    dual_->setColorAdjustments(model_.colorAdjustments());
    dual_->setSelectedA(model_.framing().selectedSpeakerLayer() == SpeakerLayer::a);
    layoutSurface();
    // Raising the overlay first and the brand layers second leaves the brand layers on top;
    // swapping the calls would reverse that.
    overlay_->raise();
    brandLayers_->raise();
    overlay_->update();
}

void PreviewStage::syncTransport() {
    const double total = model_.effectiveDuration();
    // Playback may report a time slightly past the end: 20.3 in a clip of 20 s shows as 20. The
    // right-hand label is the total here, not the time left as in the scrubber.
    const double elapsed = std::max(0.0, std::min(model_.playback().clipPlaybackTime(), total));
    elapsedTotal_[0]->setText(formatTime(elapsed));
    elapsedTotal_[1]->setText(formatTime(total));
    const bool playing = model_.playback().isPlaying();
    play_->setIcon(icons::icon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                               DS::textPrimary(), 16));
    play_->setIconSize(QSize(16, 16));
    play_->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    const bool loops = model_.playback().loopsPreview();
    // The button toggles itself on a click, so its checked state is set again from the model,
    // which decides.
    loop_->setChecked(loops);
    loop_->setIcon(
        icons::icon(QStringLiteral("repeat"), loops ? DS::accent() : DS::textSecondary()));
    loop_->setToolTip(loops ? QStringLiteral("Looping on — preview repeats")
                            : QStringLiteral("Loop preview"));
    loop_->setAccessibleDescription(loops ? QStringLiteral("On") : QStringLiteral("Off"));
    scrub_->refresh();
    overlay_->update();
    if (single_->isVisible() && player_ == nullptr)
        single_->showTime(model_.playback().currentTime());
}

// Fits the largest box of the preview's aspect ratio into the card and centres it. Full width is
// tried first, then full height if that is too tall. For a card of 640 by 360 and an aspect of
// 0.5625, full width would need a height of about 1138, so the box becomes 202.5 by 360, rounded
// to 203 by 360, with its left edge at 219. The floor of 0.05 prevents a division by zero.
void PreviewStage::layoutSurface() {
    const double aspect = std::max(model_.previewAspectRatio(), 0.05);
    const QSizeF room = card_->size();
    QSizeF size(room.width(), room.width() / aspect);
    if (size.height() > room.height()) size = QSizeF(room.height() * aspect, room.height());
    const QRect box(QPoint(qRound((room.width() - size.width()) / 2),
                           qRound((room.height() - size.height()) / 2)),
                    size.toSize());
    surface_->setGeometry(box);
    // The children are placed relative to the surface, so their rectangle starts at 0,0 and not at
    // the box's offset in the card.
    const QRect inner(QPoint(0, 0), box.size());
    single_->setGeometry(inner);
    dual_->setGeometry(inner);
    overlay_->setGeometry(inner);
    captionOverlay_->setGeometry(inner);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(inner), 12, 12);
    // The mask also clips the child widgets to the rounded corners, which a border radius on the
    // surface would not do. It is tied to the size and so is rebuilt on each layout.
    surface_->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

bool PreviewStage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_ && event->type() == QEvent::Resize) layoutSurface();
    // Passing the event on, instead of returning true, lets the card handle its own resize as
    // well.
    return QWidget::eventFilter(watched, event);
}

// Moves one speaker's crop by a step. The model call takes a target position, so the step is added
// to the current one: x at 0.20 with dx at 0.05 asks for 0.25. A step that is not finite counts as
// 0, which keeps NaN out of the stored crop.
void PreviewStage::panSpeakerCrop(bool isA, double dx, double dy) {
    const SpeakerLayer layer = isA ? SpeakerLayer::a : SpeakerLayer::b;
    const SpeakerLayer previous = model_.framing().selectedSpeakerLayer();
    // The model moves the selected panel; panning does not change the choice.
    model_.framing().setSelectedSpeakerLayer(layer);
    const core::CropRect& crop = model_.framing().speakerCropRect(layer);
    model_.framing().moveSelectedSpeakerCrop(crop.x + (std::isfinite(dx) ? dx : 0.0),
                                             crop.y + (std::isfinite(dy) ? dy : 0.0));
    // Restored before syncSurfaces, which would otherwise mark the panned panel as the selected
    // one.
    model_.framing().setSelectedSpeakerLayer(previous);
    syncSurfaces();
}

// Zooming, unlike panning, leaves the zoomed panel selected, which is why the signal is sent. The
// magnification is a factor on the present zoom: 1.5 times 1.2 asks for 1.8.
void PreviewStage::zoomSpeakerPanel(bool isA, double magnification) {
    const SpeakerLayer layer = isA ? SpeakerLayer::a : SpeakerLayer::b;
    model_.framing().setSelectedSpeakerLayer(layer);
    model_.framing().setSelectedSpeakerZoom(model_.framing().speakerZoom(layer) * magnification);
    syncSurfaces();
    emit speakerSelectionChanged();
}

// Updates only the selection mark, without the player, crop and layout work of syncSurfaces.
void PreviewStage::showSpeakerSelection() {
    dual_->setSelectedA(model_.framing().selectedSpeakerLayer() == SpeakerLayer::a);
}

}  // namespace vantorel::editor
