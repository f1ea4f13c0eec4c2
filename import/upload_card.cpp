#include "import/upload_card.h"

#include "import/import_view_parts.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"

#include <QPainter>

namespace vantorel::importer {

namespace DS = ui::DS;

UploadCard::UploadCard(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kIntakeHeight);
    setMinimumWidth(200);
    setAccessibleName(tr("Upload Video or Audio"));
}

void UploadCard::setDragOver(bool over) {
    over_ = over;
    update();
}

void UploadCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fill = DS::controlBackground();
    QColor line = DS::separator();
    if (over_) {
        fill = DS::success();
        fill.setAlphaF(0.08);
        line = DS::success();
        line.setAlphaF(0.7);
    }
    p.fillPath(roundedPath(r, DS::Radius::card), fill);
    QPen pen(line, 1.5);
    pen.setDashPattern({6.0 / 1.5, 4.0 / 1.5});
    p.setPen(pen);
    p.drawPath(roundedPath(r, DS::Radius::card));
    const QColor symbolColor = over_ ? DS::success() : DS::textSecondary();
    p.drawPixmap(
        QRect(12, (height() - 18) / 2, 18, 18),
        ui::Icons::pixmap(over_ ? QStringLiteral("square.and.arrow.down") : QStringLiteral("film"),
                          symbolColor, 18));
    const int x = 12 + 18 + 9;
    p.setPen(DS::textPrimary());
    p.setFont(DS::fontCaptionStrong());
    const QString title = over_ ? tr("Drop to Import") : tr("Upload Video or Audio");
    p.drawText(QRect(x, height() / 2 - 18, width() - x - 8, 18), Qt::AlignLeft | Qt::AlignBottom,
               title);
    p.setPen(DS::textSecondary());
    p.setFont(DS::fontCaption());
    const QString formats = QStringLiteral("MP4 · MOV · MP3 · M4A · WAV · Captions Only");
    p.drawText(QRect(x, height() / 2 + 1, width() - x - 8, 18), Qt::AlignLeft | Qt::AlignTop,
               p.fontMetrics().elidedText(formats, Qt::ElideRight, width() - x - 8));
}

}  // namespace vantorel::importer
