#include "app/grid_overlay.h"

#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/solid_card.h"
#include "ui/theme_binding.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::app {

namespace {

// The card's shadow: black at 35 % in all, 24 points soft, 10 points down.
constexpr double kShadowOpacity = 0.35;
constexpr int kShadowRadius = 24;
constexpr int kShadowOffset = 10;
// The natural-size card grows from this scale as it comes in.
constexpr double kStartScale = 0.97;

}  // namespace

GridOverlay::GridOverlay(QWidget* host, QWidget* content, Fit fit)
    : QWidget(host),
      host_(host),
      content_(content),
      card_(new ui::SolidCard(kCornerRadius, this)),
      fit_(fit) {
    setObjectName(QStringLiteral("gridOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The card is masked to its rounded shape, so once the layer is fully in
    // it can be opaque: a view in it that redraws (the playing preview) then
    // repaints from the card down, not the dimmed grid beneath it too.
    card_->setAttribute(Qt::WA_TranslucentBackground, false);
    ui::bindBackground(card_, ui::DS::controlBackground);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    host_->installEventFilter(this);
    content_->installEventFilter(this);
    setGeometry(host_->rect());
    // The window's own focus, which it keeps while another window is active.
    if (QWidget* focus = host_->window()->focusWidget(); focus && host_->isAncestorOf(focus))
        previousFocus_ = focus;
    blockHost(true);
    setShown(0.0);
}

GridOverlay::~GridOverlay() {
    blockHost(false);
    if (previousFocus_ && previousFocus_->isEnabled() && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::OtherFocusReason);
}

QWidget* GridOverlay::card() const {
    return card_;
}

QRect GridOverlay::cardGeometry() const {
    return card_->geometry();
}

void GridOverlay::present() {
    show();
    raise();
    fadeTo(1.0);
}

void GridOverlay::dismiss() {
    if (dismissing_) return;
    dismissing_ = true;
    fadeTo(0.0);
}

void GridOverlay::fadeTo(double shown) {
    ui::animateValue(
        this, "overlayFade", shown_, shown, ui::MotionCurve::easeInOutFor(kFadeMs / 1000.0),
        [this](const QVariant& value) { setShown(value.toDouble()); },
        [this] {
            if (dismissing_) deleteLater();
        });
}

void GridOverlay::setShown(double shown) {
    shown_ = std::clamp(shown, 0.0, 1.0);
    // An opaque child under a paint effect is drawn past the effect, over
    // what lies above it: the card is opaque only once the layer is fully in,
    // when the fade's effect has come off and the editor's every frame is
    // drawn straight.
    card_->setAutoFillBackground(shown_ >= 1.0);
    ui::setMotionOpacity(this, shown_);
    placeCard();
}

QRect GridOverlay::fullCardRect() const {
    const QRect room = rect().adjusted(kInset, kInset, -kInset, -kInset);
    if (fit_ == Fit::fill) return room;
    const QSize wanted = content_->sizeHint()
                             .expandedTo(content_->minimumSizeHint())
                             .expandedTo(content_->minimumSize())
                             .boundedTo(content_->maximumSize());
    const QSize size = wanted.boundedTo(room.size());
    QRect r(QPoint(), size);
    r.moveCenter(room.center());
    return r;
}

void GridOverlay::placeCard() {
    QRect r = fullCardRect();
    if (fit_ == Fit::natural && shown_ < 1.0) {
        const double scale = kStartScale + (1.0 - kStartScale) * shown_;
        const QPoint centre = r.center();
        r.setSize(QSize(int(std::lround(r.width() * scale)), int(std::lround(r.height() * scale))));
        r.moveCenter(centre);
    }
    if (card_->geometry() != r) card_->setGeometry(r);
    // The view is clipped to the card's rounded corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(), QSizeF(r.size())), kCornerRadius, kCornerRadius);
    card_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    update();
}

void GridOverlay::blockHost(bool blocked) {
    if (!blocked) {
        for (const QPointer<QWidget>& part : blocked_)
            if (part) part->setEnabled(true);
        blocked_.clear();
        return;
    }
    // The grid's own parts (and any layer already over it) stop taking input;
    // the ones already off stay as they are when this layer goes.
    for (QObject* child : host_->children()) {
        auto* part = qobject_cast<QWidget*>(child);
        if (!part || part == this || part->isWindow() || !part->isEnabled()) continue;
        part->setEnabled(false);
        blocked_.emplace_back(part);
    }
}

bool GridOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) setGeometry(host_->rect());
    if (watched == content_ &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) &&
        fit_ == Fit::natural)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void GridOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

void GridOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * kDimOpacity))));
    // A soft shadow under the card: rings widening outwards, each fainter,
    // adding up to the shadow's opacity right under the card's edge.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF base = QRectF(card_->geometry()).translated(0, kShadowOffset);
    constexpr int kRings = 12;
    for (int i = kRings; i >= 1; --i) {
        const double spread = kShadowRadius * double(i) / kRings;
        const double weight = 1.0 - double(i - 1) / kRings;
        p.setBrush(QColor(0, 0, 0, int(std::lround(255 * kShadowOpacity * weight / kRings * 2))));
        p.drawRoundedRect(base.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                          kCornerRadius + spread / 2, kCornerRadius + spread / 2);
    }
}

void GridOverlay::mousePressEvent(QMouseEvent* event) {
    pressedOutside_ = event->button() == Qt::LeftButton &&
                      !card_->geometry().contains(event->position().toPoint());
    event->accept();
}

void GridOverlay::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressedOutside_ && event->button() == Qt::LeftButton &&
                       !card_->geometry().contains(event->position().toPoint());
    pressedOutside_ = false;
    event->accept();
    if (click && !dismissing_ && onDimClicked) onDimClicked();
}

}  // namespace vantorel::app
