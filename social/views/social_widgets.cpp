/*
 * Builds the alerts, rules and headings of the posting screens, and draws their segmented choice,
 * thumbnail drop zone and frame tiles in the DS colours and fonts. The drop zone keeps an image, a
 * hint text and a drag flag; its setters and drag handlers change these and ask for a repaint, and
 * paintEvent draws whatever they hold by then. A drop merely reports a path through fileDropped:
 * the picture shows once the owner passes it to setImage. A tile takes its picture and selection
 * at construction, so a changed selection needs a new tile.
 */
#include "social/views/social_widgets.h"

#include "social/views/social_symbols.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vantorel::social::views {

namespace DS = ui::DS;

QMessageBox* makeAlert(QMessageBox::Icon icon, const QString& windowTitle, const QString& text,
                       const QString& informativeText, QWidget* parent) {
    auto* box = new QMessageBox(icon, windowTitle, text, QMessageBox::NoButton, parent);
    // Has to come before the label loop below: QMessageBox creates its informative label when this
    // text is set, and a label created later would miss the plain-text format.
    if (!informativeText.isEmpty()) box->setInformativeText(informativeText);
    box->setTextFormat(Qt::PlainText);
    // The box's format leaves its informative label guessing; every label
    // of the box is told.
    for (QLabel* label : box->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    // Closing the box destroys it, so a caller must not use the pointer after that; a QPointer
    // would notice.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

QMessageBox* makeConnectedAlert(const QString& title, const QString& message, QWidget* parent) {
    QMessageBox* box = makeAlert(QMessageBox::Information, title, title, message, parent);
    box->addButton(QMessageBox::Ok);
    return box;
}

QWidget* makeSeparator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    ui::bindBackground(line, &DS::separator);
    return line;
}

QWidget* sectionHeading(const QString& symbol, const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sectionHeading"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 10);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(symbols::pixmap(symbol, DS::textSecondary(), 13));
    layout->addWidget(icon);
    layout->addWidget(ui::makeLabel(title, DS::fontLabel(), DS::textSecondary, row));
    layout->addStretch(1);
    return row;
}

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(this);
    // Checking one segment unchecks the others. None is checked at first, so a starting choice has
    // to be made through button(index).
    group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels[i], this);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(DS::fontCaption());
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The outer corners alone are rounded, so the row reads as one control: of three segments,
        // 0 gets the left pair, 2 the right pair and 1 none.
        const QString corners =
            i == 0 ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
            : i == labels.size() - 1
                ? QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px;")
                : QString();
        // corners is captured by value because the loop's variable is gone after this pass; the
        // colours are read inside, afresh on each call.
        ui::bindStyleSheet(b, [corners] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " padding: 5px 10px; %4 }"
                       "QPushButton:checked { background: %5; color: white; }")
                .arg(DS::controlBackground().name(), DS::textPrimary().name(),
                     DS::separator().name(), corners, DS::accent().name());
        });
        group->addButton(b, i);
        buttons_ << b;
        row->addWidget(b);
    }
    // The ids are positions in labels, so chosen() carries an index that button() accepts.
    // idClicked follows clicks, not setChecked(), so a choice made from code emits nothing.
    connect(group, &QButtonGroup::idClicked, this, &SegmentedControl::chosen);
}

QAbstractButton* SegmentedControl::button(int index) const {
    // An index outside the list gives a null pointer.
    return buttons_.value(index);
}

// ---- drop zone -----------------------------------------------------------------------------

ThumbnailDropZone::ThumbnailDropZone(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("thumbnailDropZone"));
    setAcceptDrops(true);
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ThumbnailDropZone::setImage(const QImage& image) {
    // The cache key names the shared pixel data, so this is cheap: a copy of the shown image, or a
    // null image over a null one, causes no repaint.
    if (image.cacheKey() == image_.cacheKey()) return;
    image_ = image;
    setMinimumHeight(image_.isNull() ? 120 : 176);
    update();
}

void ThumbnailDropZone::setRecommendedText(const QString& text) {
    if (text == recommended_) return;
    recommended_ = text;
    update();
}

void ThumbnailDropZone::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL lights the zone up, local or not; dropEvent sorts them out. Without accepting here,
    // Qt would deliver no drop.
    if (event->mimeData()->hasUrls()) {
        targeted_ = true;
        event->acceptProposedAction();
        update();
    }
}

void ThumbnailDropZone::dragLeaveEvent(QDragLeaveEvent*) {
    targeted_ = false;
    update();
}

void ThumbnailDropZone::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the highlight has to be cleared here too.
    targeted_ = false;
    update();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    const QUrl first = urls.first();
    if (first.isLocalFile()) emit fileDropped(first.toLocalFile());
}

void ThumbnailDropZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, a one-pixel pen covers whole pixels instead of blurring over two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 8, 8);
    p.fillPath(shape, DS::controlBackground());
    QPen pen(targeted_ ? DS::accent() : DS::separator(), 1);
    if (image_.isNull()) pen.setDashPattern({6, 4});
    p.setPen(pen);
    p.drawPath(shape);
    if (!image_.isNull()) {
        const QRectF area = r.adjusted(8, 8, -8, -8);
        // Fits the whole picture inside the margins, at most 160 high. In a 500 by 300 zone the
        // area is 483 by 283, so a 1920 by 1080 image becomes about 284 by 160, centred.
        QSizeF size =
            QSizeF(image_.size())
                .scaled(area.size().boundedTo(QSizeF(area.width(), 160)), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - size.width() / 2,
                            area.center().y() - size.height() / 2, size.width(), size.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image_);
        return;
    }
    const QPixmap icon =
        symbols::pixmap(QStringLiteral("photo.badge.plus"), DS::textSecondary(), 26);
    const double top = r.center().y() - 34;
    p.drawPixmap(QPointF(r.center().x() - 13, top), icon);
    p.setFont(DS::fontCaption());
    p.setPen(DS::textSecondary());
    p.drawText(QRectF(r.x() + 20, top + 34, r.width() - 40, 18), Qt::AlignCenter,
               QStringLiteral("Drop a JPEG or PNG here, or choose a file"));
    QColor faded = DS::textSecondary();
    faded.setAlphaF(0.8);
    p.setPen(faded);
    p.drawText(QRectF(r.x() + 20, top + 54, r.width() - 40, 18), Qt::AlignCenter, recommended_);
}

// ---- candidate tile ---------------------------------------------------------------------------

CandidateTile::CandidateTile(const QImage& image, const QString& label, QSize frame, bool selected,
                             QWidget* parent)
    : QAbstractButton(parent), image_(image), frame_(frame), selected_(selected) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // The hint is the frame plus 20 pixels: a gap of 4 and the label's 16, as paintEvent lays them
    // out.
    setFixedSize(sizeHint());
}

void CandidateTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0.5, 0.5, frame_.width() - 1, frame_.height() - 1);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    // The clip must end with the picture: left on, it would cut the border's outer half and hide
    // the label below.
    p.save();
    p.setClipPath(shape);
    // Fill the frame with the picture's middle, keeping its shape.
    if (!image_.isNull()) {
        // Scales the image until it covers the frame, then maps the visible middle back to image
        // pixels. For a 1000 by 500 image in a 99 by 99 frame, filled is 198 by 99, sx is about
        // 5.05, and source starts at x = 250 and is 500 wide.
        const QSizeF filled =
            QSizeF(image_.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const double sx = image_.width() / filled.width();
        const double sy = image_.height() / filled.height();
        const QRectF source((filled.width() - frame.width()) / 2 * sx,
                            (filled.height() - frame.height()) / 2 * sy, frame.width() * sx,
                            frame.height() * sy);
        p.drawImage(frame, image_, source);
    }
    p.restore();
    p.setPen(QPen(selected_ ? DS::accent() : DS::separator(), selected_ ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    QFont f = DS::fontCaption();
    p.setFont(f);
    p.setPen(selected_ ? DS::accent() : DS::textSecondary());
    p.drawText(QRectF(0, frame_.height() + 4, frame_.width(), 16), Qt::AlignCenter, text());
}

}  // namespace vantorel::social::views
