/*
 * Paints a dimmed layer with a dashed card over the whole parent while files are dragged across
 * it. Showing the widget starts two repeating motions, one for the symbol's size and one for the
 * border's dashes; each step stores its value in a member and asks for a repaint. paintEvent draws
 * everything from those two members and the current design tokens. Hiding the widget stops both
 * motions.
 */
#include "import/drop_overlay.h"

#include "import/import_view_parts.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/motion.h"

#include <QPainter>

namespace vantorel::importer {

namespace DS = ui::DS;

DropOverlay::DropOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.import.dropOverlay"));
    // Mouse events pass through to the screen beneath, even while the layer covers it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without this the layer would appear together with its parent.
    hide();
}

void DropOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ui::repeatValue(this, "symbolPulse", 0.98, 1.04, ui::MotionCurve::easeInOutFor(0.7),
                    [this](const QVariant& v) {
                        symbolScale_ = v.toDouble();
                        update();
                    });
    // Not a whole number of 16-point patterns: the dashes keep marching.
    ui::repeatValue(
        this, "dashPhase", 0.0, -28.0, ui::MotionCurve::linearFor(1.2),
        [this](const QVariant& v) {
            dashPhase_ = v.toDouble();
            update();
        },
        false);
}

void DropOverlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The names must match those used in showEvent, or a motion would go on asking for repaints
    // behind a hidden widget.
    ui::stopMotion(this, "symbolPulse");
    ui::stopMotion(this, "dashPhase");
}

void DropOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // An alpha of 115 out of 255 dims the screen by about 45 percent.
    p.fillRect(rect(), QColor(0, 0, 0, 115));
    const QSizeF size(440, 220);
    const QRectF card(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.fillPath(roundedPath(card, DS::Radius::card), DS::controlBackground());
    constexpr double kLine = 2.0;
    QPen pen(DS::accent(), kLine, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dashes in pen widths, so 10 and 6 points at width 2 become 5 and 3. The offset
    // below is divided for the same reason.
    pen.setDashPattern({10.0 / kLine, 6.0 / kLine});  // in line widths
    pen.setDashOffset(dashPhase_ / kLine);
    pen.setMiterLimit(10);
    p.setPen(pen);
    // Half of the 2-point line falls on either side of the path, so an inset of 1 keeps it inside
    // the card.
    p.drawPath(roundedPath(card.adjusted(1, 1, -1, -1), DS::Radius::card));
    const QPointF symbolCentre(card.center().x(), card.top() + 64);
    p.save();
    // Moving the origin to the symbol's centre before scaling makes it grow in place. The saved
    // state is restored afterwards so that the texts are not scaled.
    p.translate(symbolCentre);
    p.scale(symbolScale_, symbolScale_);
    p.drawPixmap(QRectF(-24, -24, 48, 48),
                 ui::Icons::pixmap(QStringLiteral("square.and.arrow.down"), DS::accent(), 48),
                 QRectF());
    p.restore();
    QFont title = DS::fontTitle();
    p.setFont(title);
    p.setPen(DS::textPrimary());
    p.drawText(QRectF(card.left(), card.top() + 104, card.width(), 30), Qt::AlignCenter,
               tr("Drop your video or audio here"));
    p.setFont(DS::fontCaption());
    p.setPen(DS::textSecondary());
    p.drawText(QRectF(card.left(), card.top() + 140, card.width(), 22), Qt::AlignCenter,
               QStringLiteral("MP4 · MOV · MKV · WebM · MP3 · M4A · WAV"));
}

}  // namespace vantorel::importer
