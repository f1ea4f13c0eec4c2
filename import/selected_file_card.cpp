/*
 * Lays out one row of widgets in the constructor and leaves them without file data; setMetadata
 * then fills that same row and can run again for each new file. Every call sets each part that
 * varies between audio and video or between having a thumbnail and not, so nothing carries over
 * from the previous file. The button goes the other way, asking the model to clear its selection.
 * The model is held by reference and must outlive the card.
 */
#include "import/selected_file_card.h"

#include "import/file_chip.h"
#include "import/import_view_parts.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vantorel::importer {

namespace DS = ui::DS;

SelectedFileCard::SelectedFileCard(ImportViewModel& model, QWidget* parent)
    : ui::SolidCard(DS::Radius::card, parent), model_(model) {
    setFixedHeight(kIntakeHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    thumb_ = new QLabel(this);
    thumb_->setFixedSize(80, 40);
    thumb_->setAlignment(Qt::AlignCenter);
    row->addWidget(thumb_);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addStretch(1);  // the name and the chips together, centred
    name_ = ui::makeLabel(QString(), DS::asWritten(DS::fontCaptionStrong()), DS::textPrimary, this);
    name_->setObjectName(QStringLiteral("vantorel.import.fileName"));
    // Without this, QLabel guesses the format, and a file name containing something like <b> would
    // be rendered as markup.
    name_->setTextFormat(Qt::PlainText);
    name_->setMinimumWidth(0);
    text->addWidget(name_);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    for (FileChip*& c : chips_) {
        c = new FileChip(this);
        chips->addWidget(c);
    }
    podcast_ = new QLabel(tr("Podcast"), this);
    podcast_->setFont(DS::fontCaptionStrong());
    // Passed as a function, so DS::success() is read whenever the style is built instead of being
    // frozen here.
    ui::bindStyleSheet(podcast_, [] {
        return QStringLiteral(
                   "QLabel { color: black; background: %1; border-radius: 8px; "
                   "padding: 1px 6px; }")
            .arg(DS::success().name());
    });
    chips->addWidget(podcast_);
    chips->addStretch(1);
    text->addLayout(chips);
    text->addStretch(1);
    // The text column takes all spare width, which keeps the check mark and the button at the
    // right edge.
    row->addLayout(text, 1);
    auto* check = new QLabel(this);
    check->setPixmap(ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), DS::success(), 16));
    row->addWidget(check);
    change_ = new QPushButton(tr("Change"), this);
    change_->setProperty("dsSize", "small");
    row->addWidget(change_);
    QObject::connect(change_, &QPushButton::clicked, this, [this] { model_.clearSelection(); });
}

void SelectedFileCard::setMetadata(const ImportViewModel::VideoMetadata& m) {
    const bool audio = m.isAudioOnly;
    // Audio gets a square, video a 2:1 box. This comes first because the thumbnail below is sized
    // from thumb_->size().
    thumb_->setFixedSize(audio ? 40 : 80, 40);
    if (!m.thumbnail.isNull()) {
        // Drawn at twice the label size and marked as ratio 2.0 at the end, so an 80x40 label gets
        // 160x80 pixels. The clip radius of 16 then shows as 8, matching the placeholder's border.
        const QSize box = thumb_->size() * 2;
        QPixmap source = QPixmap::fromImage(m.thumbnail)
                             .scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmap clipped(box);
        clipped.fill(Qt::transparent);
        QPainter p(&clipped);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(roundedPath(QRectF(QPointF(0, 0), box), 16));
        // The scaled image covers the box, and centring crops the excess evenly: 1920x1080 becomes
        // 160x90, drawn at y = -5, losing 5 rows at top and bottom.
        p.drawPixmap((box.width() - source.width()) / 2, (box.height() - source.height()) / 2,
                     source);
        // Painting must finish before the pixmap's ratio changes and the label takes it.
        p.end();
        clipped.setDevicePixelRatio(2.0);
        thumb_->setPixmap(clipped);
        // Drops the placeholder's background and border if an earlier file had no thumbnail.
        thumb_->setStyleSheet(QString());
    } else {
        thumb_->setPixmap(ui::Icons::pixmap(
            audio ? QStringLiteral("waveform") : QStringLiteral("film"), DS::textSecondary(), 14));
        thumb_->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; "
                                             "border-radius: 8px; }")
                                  .arg(DS::windowBackground().name(), DS::separator().name()));
    }
    name_->setToolTip(m.filename);
    // Middle elision keeps the start and the extension readable; the tooltip has the full name. A
    // width of 700 allows 440 for the text, and anything below 380 gets the floor of 120.
    name_->setText(
        name_->fontMetrics().elidedText(m.filename, Qt::ElideMiddle, std::max(120, width() - 260)));
    chips_[0]->set(QStringLiteral("clock"), ImportViewModel::formattedDuration(m.duration));
    if (audio) {
        chips_[1]->set(QStringLiteral("waveform"), m.codec);
    } else {
        chips_[1]->set(QStringLiteral("rectangle.on.rectangle"), m.resolution);
    }
    chips_[2]->set(QStringLiteral("doc"), m.fileSize);
    // The comparison is strict: a video of exactly 3600.0 stays unmarked, and audio is never
    // marked.
    podcast_->setVisible(!audio && m.duration > 3600.0);
    change_->setToolTip(audio ? tr("Choose a different file") : tr("Choose a different video"));
    change_->setAccessibleName(audio ? tr("Change audio file") : tr("Change video"));
}

}  // namespace vantorel::importer
