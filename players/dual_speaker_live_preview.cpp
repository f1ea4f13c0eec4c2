/*
 * Draws two cropped views of one video and turns pointer input on them into callbacks. Frames come
 * from two hooks, one on the caller's primary player and one on the follower owned here, and a new
 * frame from either schedules a repaint. Painting and hit testing share panelRect, so a click
 * lands on the panel the user sees. The input handlers leave the stored crops alone: they report a
 * pan or zoom, and the picture moves once a setter delivers new crops.
 */
#include "players/dual_speaker_live_preview.h"

#include "players/dual_player_sync.h"
#include "players/reframe_video_preview.h"
#include "players/video_frame_hook.h"
#include "ui/color_helpers.h"
#include "ui/design_tokens.h"

#include <QMediaPlayer>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace vantorel::players {

DualSpeakerLivePreview::DualSpeakerLivePreview(QWidget* parent)
    : QWidget(parent),
      follower_(std::make_unique<QMediaPlayer>()),
      sync_(new DualPlayerSync(this)),
      hookA_(new VideoFrameHook(this)),
      hookB_(new VideoFrameHook(this)) {
    // paintEvent covers the full widget in black first, which is what lets Qt skip erasing the
    // background. A paint path that left pixels untouched would show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive only while a button is held, which is enough for dragging.
    setMouseTracking(false);
    nameA_ = tr("Speaker A");
    nameB_ = tr("Speaker B");
    colorA_ = QStringLiteral("#0A84FF");
    colorB_ = QStringLiteral("#FF9F0A");
    hookB_->attach(follower_.get());  // the follower has no audio output: it stays silent
    connect(hookA_, &VideoFrameHook::frameChanged, this, qOverload<>(&QWidget::update));
    connect(hookB_, &VideoFrameHook::frameChanged, this, qOverload<>(&QWidget::update));
}

// Members are destroyed before QWidget deletes its children, so follower_ goes away before sync_
// does. Detaching here ends the following while both players' pointers are still good.
DualSpeakerLivePreview::~DualSpeakerLivePreview() {
    sync_->detach();
}

// The follower stays the same for the widget's lifetime; only the primary changes. A null player
// stops the syncing, because attach treats either null as a stop.
void DualSpeakerLivePreview::setPrimaryPlayer(QMediaPlayer* player) {
    hookA_->attach(player);
    sync_->attach(player, follower_.get());
}

QMediaPlayer* DualSpeakerLivePreview::primaryPlayer() const {
    return hookA_->player();
}

void DualSpeakerLivePreview::setLayoutMode(core::ReframeLayoutMode mode) {
    layoutMode_ = mode;
    update();
}

// A single layout has no two-panel arrangement, so the current one stays. Empty names also keep
// the current ones, whereas colours are taken as they come.
void DualSpeakerLivePreview::setReframeData(const core::ClipReframeData& data) {
    if (data.layoutMode != core::ReframeLayoutMode::single) layoutMode_ = data.layoutMode;
    speakerA_ = data.speakerA.zoomed(data.speakerAZoom);
    speakerB_ = data.speakerB.zoomed(data.speakerBZoom);
    if (!data.speakerAName.isEmpty()) nameA_ = data.speakerAName;
    if (!data.speakerBName.isEmpty()) nameB_ = data.speakerBName;
    colorA_ = data.speakerAColorHex;
    colorB_ = data.speakerBColorHex;
    update();
}

// These crops are stored as given, without the zoom that setReframeData applies.
void DualSpeakerLivePreview::setSpeakerCrops(const treatments::SpeakerCrops& crops) {
    speakerA_ = crops.speakerA;
    speakerB_ = crops.speakerB;
    update();
}

void DualSpeakerLivePreview::setSpeakerA(const core::CropRect& rect) {
    speakerA_ = rect;
    update();
}

void DualSpeakerLivePreview::setSpeakerB(const core::CropRect& rect) {
    speakerB_ = rect;
    update();
}

void DualSpeakerLivePreview::setSpeakerNames(const QString& a, const QString& b) {
    nameA_ = a;
    nameB_ = b;
    update();
}

void DualSpeakerLivePreview::setSpeakerColors(const QString& aHex, const QString& bHex) {
    colorA_ = aHex;
    colorB_ = bHex;
    update();
}

// The ratio matters only while there is no frame to measure. Zero, negative, infinite or NaN
// values leave the previous ratio in place.
void DualSpeakerLivePreview::setSourceAspectRatio(double ratio) {
    if (std::isfinite(ratio) && ratio > 0) sourceAspectRatio_ = ratio;
    update();
}

// An unchanged revision returns early, so passing the same one repeatedly costs nothing. On a
// change, syncNow brings the follower along at once.
void DualSpeakerLivePreview::setItemRevision(const QUuid& revision) {
    if (revision == itemRevision_) return;
    itemRevision_ = revision;
    hookA_->reattach();
    sync_->syncNow();
    hookB_->regrade();
}

// Both hooks get the same grade so that the two halves match.
void DualSpeakerLivePreview::setColorAdjustments(const treatments::VideoAdjustments& adjustments) {
    applyVideoAdjustments(*hookA_, adjustments);
    applyVideoAdjustments(*hookB_, adjustments);
}

void DualSpeakerLivePreview::setSelectedA(bool selectedA) {
    selectedA_ = selectedA;
    update();
}

// Halves the widget: at 400 by 300, side by side gives A x 0 to 200 and B 200 to 400, while
// stacked gives A y 0 to 150. Every mode other than stackedInterview is laid out side by side.
QRectF DualSpeakerLivePreview::panelRect(bool isA) const {
    const QRectF r = rect();
    if (layoutMode_ == core::ReframeLayoutMode::stackedInterview) {
        const double h = r.height() / 2;
        return isA ? QRectF(r.left(), r.top(), r.width(), h)
                   : QRectF(r.left(), r.top() + h, r.width(), h);
    }
    const double w = r.width() / 2;
    return isA ? QRectF(r.left(), r.top(), w, r.height())
               : QRectF(r.left() + w, r.top(), w, r.height());
}

// True means A, false means B and empty means neither, so callers must check for a value before
// reading the bool. QRectF includes its edges, so a point on the shared edge goes to A, tested
// first.
std::optional<bool> DualSpeakerLivePreview::panelAt(const QPointF& point) const {
    if (panelRect(true).contains(point)) return true;
    if (panelRect(false).contains(point)) return false;
    return std::nullopt;
}

void DualSpeakerLivePreview::paintPanel(QPainter& p, bool isA) {
    const QRectF panel = panelRect(isA);
    const core::CropRect& crop = isA ? speakerA_ : speakerB_;
    const VideoFrameHook& hook = isA ? *hookA_ : *hookB_;
    // Until the follower shows a frame, panel B borrows the primary's picture.
    const QImage frame = hook.hasFrame() ? hook.currentFrame() : hookA_->currentFrame();
    const double aspect = frame.isNull() || frame.height() == 0
                              ? sourceAspectRatio_
                              : double(frame.width()) / double(frame.height());
    drawReframed(p, panel, frame, aspect, crop);

    const QColor color = ui::colorFromHex(isA ? colorA_ : colorB_);
    const QString name = isA ? nameA_ : nameB_;
    // The saved state keeps this panel's pen, font and antialiasing out of the next panel and the
    // divider.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = ui::DS::fontCaptionStrong();
    const QFontMetricsF fm(font);
    // The 26 extra pixels are 18 before the text, where the dot spans 6 to 14, and 8 after it.
    const QRectF tag(panel.left() + 10, panel.top() + 10, fm.horizontalAdvance(name) + 26,
                     fm.height() + 8);
    QPainterPath pill;
    pill.addRoundedRect(tag, tag.height() / 2, tag.height() / 2);
    p.fillPath(pill, QColor(0, 0, 0, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(tag.left() + 10, tag.center().y()), 4, 4);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(tag.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
    // A 3 px pen is centred on its path, so the 1.5 px inset keeps the whole outline inside the
    // panel.
    if (selectedA_ == isA) {
        p.setPen(QPen(color, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(panel.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    p.restore();
}

void DualSpeakerLivePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    paintPanel(p, true);
    paintPanel(p, false);
    // Drawn last, so that the line lies over both pictures where they meet.
    p.setPen(QPen(QColor(0, 0, 0), 2));
    if (layoutMode_ == core::ReframeLayoutMode::stackedInterview)
        p.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
    else
        p.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
}

void DualSpeakerLivePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The panel is fixed at the press: a drag that crosses into the other half keeps moving the
    // one it began on.
    dragPanel_ = panelAt(event->position());
    dragLast_ = event->position();
    dragMoved_ = false;
    if (dragPanel_ && onSelect) onSelect(*dragPanel_);
}

void DualSpeakerLivePreview::mouseMoveEvent(QMouseEvent* event) {
    if (!dragPanel_) return;
    const QPointF delta = event->position() - dragLast_;
    dragLast_ = event->position();
    dragMoved_ = true;
    const QRectF panel = panelRect(*dragPanel_);
    const core::CropRect& crop = *dragPanel_ ? speakerA_ : speakerB_;
    if (panel.isEmpty()) return;
    // The picture follows the pointer: the crop moves the other way, by the
    // pointer's travel as a share of the panel, in source-frame fractions.
    const double dx = -delta.x() / panel.width() * crop.width;
    // With a crop 0.8 high in a 300 px panel, 30 px down gives -30 / 300 * 0.8 = -0.08.
    const double dy = -delta.y() / panel.height() * crop.height;
    if (onPan && (dx != 0 || dy != 0)) onPan(*dragPanel_, dx, dy);
}

// The drag is cleared before the callback runs, so the callback finds no drag in progress. A plain
// click never sets dragMoved_ and so reports no pan end.
void DualSpeakerLivePreview::mouseReleaseEvent(QMouseEvent*) {
    const auto panel = dragPanel_;
    dragPanel_.reset();
    if (panel && dragMoved_ && onPanEnded) onPanEnded(*panel);
}

void DualSpeakerLivePreview::wheelEvent(QWheelEvent* event) {
    const auto panel = panelAt(event->position());
    if (!panel || !onZoom || event->angleDelta().y() == 0) return QWidget::wheelEvent(event);
    // A wheel notch is 120 units, so one up gives 1.1 and one down 1 / 1.1. Equal travel both ways
    // cancels out, and half a notch gives about 1.049.
    onZoom(*panel, std::pow(1.1, event->angleDelta().y() / 120.0));
    event->accept();
}

bool DualSpeakerLivePreview::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        // The gesture value is a change in scale, so 0.05 becomes a factor of 1.05. With onZoom
        // set, a pinch is consumed even when it falls outside both panels.
        if (gesture->gestureType() == Qt::ZoomNativeGesture && onZoom) {
            if (const auto panel = panelAt(gesture->position()))
                onZoom(*panel, 1.0 + gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace vantorel::players
