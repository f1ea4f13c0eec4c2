// The sheet's frame: header, pages, Escape and the preview player.
#include "montage/views/montage_creator_view.h"

#include "montage/views/montage_player_sheet.h"
#include "montage/views/montage_sheet_style.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantorel::montage {

using namespace sheet;

MontageCreatorView::MontageCreatorView(MontageSession* session, QWidget* parent)
    : QWidget(parent), session_(session) {
    session_->setParent(this);
    setObjectName(QStringLiteral("montageCreator"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#montageCreator{background:%1;}").arg(grey(0.07)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(hline(this, 0.18));
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildConfigure());
    pages_->addWidget(buildAnalyzing());
    pages_->addWidget(buildReview());
    pages_->addWidget(buildExporting());
    pages_->addWidget(buildDone());
    layout->addWidget(pages_, 1);
    connect(session_, &MontageSession::changed, this, &MontageCreatorView::refresh);
    connect(session_, &MontageSession::previewReady, this, &MontageCreatorView::openPreview);
    refresh();
}

void MontageCreatorView::openPreview(const core::Clip& clip) {
    if (session_->phase() != MontagePhase::review) return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("montage.previewDialog"));
    dialog->setWindowTitle(QStringLiteral("Preview — ") + clip.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* player = new MontagePlayerSheet(clip, dialog);
    layout->addWidget(player);
    connect(player, &MontagePlayerSheet::dismissed, dialog, &QDialog::close);
    // A new analysis, a reconfigure or an export drops the preview file.
    connect(session_, &MontageSession::changed, dialog,
            [this, dialog, path = clip.renderedFileURL] {
                if (session_->previewPath() != path.value_or(QString())) dialog->close();
            });
    dialog->open();
    player->setFocus();
}

void MontageCreatorView::keyPressEvent(QKeyEvent* event) {
    const auto phase = session_->phase();
    if (event->key() == Qt::Key_Escape) {
        // While the analysis or the export runs the sheet cannot be closed;
        // the key goes no further (a dialog around the sheet would close).
        if (phase != MontagePhase::analyzing && phase != MontagePhase::exporting) emit dismissed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* MontageCreatorView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    tile_ = new GradientTile(34, 8, header);
    row->addWidget(tile_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        label(QStringLiteral("AI Master Editor"), semibold(DS::fontBody()), kPrimary, header));
    subtitle_ = label({}, DS::fontLabel(), grey(0.45), header);
    subtitle_->setObjectName(QStringLiteral("montage.subtitle"));
    texts->addWidget(subtitle_);
    row->addLayout(texts);
    row->addStretch(1);
    close_ = plainButton(QStringLiteral("✕"), header, QStringLiteral("montage.close"));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;"
                                         "font-size:16px;font-weight:600;}")
                              .arg(grey(0.35)));
    connect(close_, &QPushButton::clicked, this, &MontageCreatorView::dismissed);
    row->addWidget(close_);
    return header;
}

void MontageCreatorView::refresh() {
    const auto phase = session_->phase();
    const auto& info = modeInfo(session_->selectedMode());
    static_cast<GradientTile*>(tile_)->set(info.first, info.second, QStringLiteral("sparkles"),
                                           kPrimaryColor);
    subtitle_->setText(phaseSubtitle(phase));
    close_->setVisible(phase != MontagePhase::analyzing && phase != MontagePhase::exporting);
    pages_->setCurrentIndex(int(phase));
    switch (phase) {
        case MontagePhase::configure:
            refreshConfigure();
            break;
        case MontagePhase::analyzing:
            refreshAnalyzing();
            break;
        case MontagePhase::review:
            refreshReview();
            break;
        case MontagePhase::exporting:
            if (session_->exportProgress() > 0) {
                exportBar_->setRange(0, 1000);
                exportBar_->setValue(int(session_->exportProgress() * 1000));
            } else {
                exportBar_->setRange(0, 0);
            }
            break;
        case MontagePhase::done:
            doneSummary_->setVisible(session_->plan().has_value());
            if (session_->plan())
                doneSummary_->setText(
                    QStringLiteral("%1 beats · %2s")
                        .arg(session_->plan()->segments.size())
                        .arg(QString::asprintf("%.1f", session_->totalDuration())));
            break;
    }
}

}  // namespace vantorel::montage
