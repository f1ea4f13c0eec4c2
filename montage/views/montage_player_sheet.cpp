#include "montage/views/montage_player_sheet.h"

#include "core/clock_text.h"
#include "media/preview_player.h"
#include "montage/montage_session.h"
#include "platform/desktop.h"
#include "players/player_layer_view.h"
#include "ui/design_tokens.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::montage {

namespace DS = vantorel::ui::DS;

namespace {
QString grey(double level) {
    return QStringLiteral("rgb(%1,%1,%1)").arg(int(std::round(level * 255)));
}
QLabel* label(const QString& text, QFont font, const QString& color, QWidget* parent,
              bool semibold = false) {
    auto* l = new QLabel(text, parent);
    if (semibold) font.setWeight(QFont::DemiBold);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color));
    return l;
}
QString categoryTitle(core::ClipCategory category) {
    QString raw = rawValue(category);
    if (!raw.isEmpty()) raw[0] = raw[0].toUpper();
    return raw;
}
}  // namespace

MontagePlayerSheet::MontagePlayerSheet(core::Clip clip, QWidget* parent)
    : QWidget(parent), clip_(std::move(clip)), reveal_(platform::desktop::revealInFileManager) {
    setObjectName(QStringLiteral("montagePlayer"));
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#montagePlayer{background:%1;border:1px solid %2;"
                                 "border-radius:12px;}")
                      .arg(grey(0.06), grey(0.18)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* header = new QWidget(this);
    header->setStyleSheet(QStringLiteral("background:%1;").arg(grey(0.08)));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(12);
    auto* badge = label(QStringLiteral("✦ Montage"), DS::fontCaptionStrong(), "white", header);
    badge->setStyleSheet(
        QStringLiteral("color:white;padding:5px 10px;border-radius:11px;"
                       "background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 "
                       "rgb(128,26,255),stop:1 rgb(26,128,255));"));
    row->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(clip_.title, DS::fontBody(), "white", header, true));
    texts->addWidget(label(core::clockText(clip_.endTime - clip_.startTime), DS::fontMono(),
                           grey(0.45), header));
    row->addLayout(texts);
    row->addStretch(1);
    auto* reveal = new QPushButton(QStringLiteral("Show in Files"), header);
    reveal->setObjectName(QStringLiteral("montagePlayer.reveal"));
    reveal->setToolTip(QStringLiteral("Show the rendered file in the file manager"));
    reveal->setStyleSheet(
        QStringLiteral("QPushButton{color:white;background:%1;border:1px solid %2;"
                       "border-radius:8px;padding:7px 14px;}"
                       "QPushButton:disabled{color:%3;}")
            .arg(grey(0.18), grey(0.28), grey(0.4)));
    reveal->setEnabled(clip_.renderedFileURL.has_value());
    connect(reveal, &QPushButton::clicked, this, [this] {
        if (clip_.renderedFileURL) reveal_(*clip_.renderedFileURL);
    });
    row->addWidget(reveal);
    auto* closeButton = new QPushButton(QStringLiteral("✕"), header);
    closeButton->setObjectName(QStringLiteral("montagePlayer.close"));
    closeButton->setToolTip(QStringLiteral("Close"));
    closeButton->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;background:transparent;border:none;font-size:18px;}")
            .arg(grey(0.35)));
    connect(closeButton, &QPushButton::clicked, this, &MontagePlayerSheet::close);
    row->addWidget(closeButton);
    col->addWidget(header);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(grey(0.16)));
    col->addWidget(divider);

    const int pictureHeight = kWidth * 9 / 16;
    fileFound_ = clip_.renderedFileURL && QFileInfo::exists(*clip_.renderedFileURL);
    if (fileFound_) {
        // The whole picture, on black where its shape leaves room.
        picture_ = new players::PlayerLayerView(this);
        picture_->setObjectName(QStringLiteral("montagePlayer.video"));
        picture_->setFit(players::PlayerLayerView::Fit::contain);
        picture_->setFixedHeight(pictureHeight);
        col->addWidget(picture_);
        player_ = media::makePreviewPlayer(this).player;
        picture_->setPlayer(player_);
        player_->setSource(QUrl::fromLocalFile(*clip_.renderedFileURL));
        player_->play();

        auto* stats = new QWidget(this);
        stats->setObjectName(QStringLiteral("montagePlayer.stats"));
        stats->setStyleSheet(QStringLiteral("background:%1;").arg(grey(0.07)));
        auto* s = new QHBoxLayout(stats);
        s->setContentsMargins(20, 12, 20, 12);
        s->setSpacing(16);
        auto* score = label(QStringLiteral("⚡ %1").arg(clip_.viralityScore),
                            DS::fontCaptionStrong(), "white", stats);
        score->setStyleSheet(
            QStringLiteral("color:white;padding:5px 10px;border-radius:11px;"
                           "background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 "
                           "rgb(255,77,204),stop:1 rgb(102,0,255));"));
        s->addWidget(score);
        QFont medium = DS::fontCaption();
        medium.setWeight(QFont::Medium);
        s->addWidget(label(categoryTitle(clip_.category), medium, grey(0.55), stats));
        if (!clip_.aiReason.isEmpty()) {
            s->addWidget(label(QStringLiteral("·"), DS::fontCaption(), grey(0.3), stats));
            auto* reason = label(clip_.aiReason, DS::fontCaption(), grey(0.45), stats);
            reason->setMinimumWidth(40);
            reason->setText(reason->fontMetrics().elidedText(clip_.aiReason, Qt::ElideRight, 360));
            s->addWidget(reason, 1);
        }
        s->addStretch(1);
        s->addWidget(
            label(QFileInfo(*clip_.renderedFileURL).fileName(), DS::fontMono(), grey(0.3), stats));
        col->addWidget(stats);
    } else {
        auto* missing = new QWidget(this);
        missing->setObjectName(QStringLiteral("montagePlayer.missing"));
        missing->setFixedHeight(pictureHeight);
        missing->setStyleSheet(QStringLiteral("background:%1;").arg(grey(0.09)));
        auto* m = new QVBoxLayout(missing);
        m->setSpacing(16);
        m->addStretch(1);
        m->addWidget(label(QStringLiteral("⚠"), DS::fontLargeTitle(), "rgb(255,179,0)", missing), 0,
                     Qt::AlignHCenter);
        m->addWidget(label(QStringLiteral("Rendered file not found"), DS::fontBody(), "white",
                           missing, true),
                     0, Qt::AlignHCenter);
        if (clip_.renderedFileURL) {
            auto* path = label(*clip_.renderedFileURL, DS::fontMono(), grey(0.4), missing);
            path->setWordWrap(true);
            path->setAlignment(Qt::AlignCenter);
            path->setContentsMargins(32, 0, 32, 0);
            m->addWidget(path);
        }
        m->addWidget(label(QStringLiteral("The montage MP4 may have been moved or deleted."),
                           DS::fontCaption(), grey(0.4), missing),
                     0, Qt::AlignHCenter);
        m->addStretch(1);
        col->addWidget(missing);
    }
}

MontagePlayerSheet::~MontagePlayerSheet() = default;

void MontagePlayerSheet::close() {
    if (player_) player_->pause();
    emit dismissed();
}

void MontagePlayerSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MontagePlayerSheet::hideEvent(QHideEvent* event) {
    if (player_) player_->pause();
    QWidget::hideEvent(event);
}

}  // namespace vantorel::montage
