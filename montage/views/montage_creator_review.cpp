// The review page: narrative strip, banner, storyboard of beat cards and the export footer.
#include "montage/views/montage_creator_view.h"

#include "core/clock_text.h"
#include "montage/montage_timeline.h"
#include "montage/views/montage_sheet_style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantorel::montage {

using namespace sheet;

QString transitionLabel(Transition t) {
    switch (t) {
        case Transition::hardCut:
            return {};
        case Transition::crossFade:
            return QStringLiteral("Cross Fade");
        case Transition::fadeBlack:
            return QStringLiteral("Fade to Black");
        case Transition::fadeWhite:
            return QStringLiteral("Fade to White");
        case Transition::zoom:
            return QStringLiteral("Zoom");
    }
    return {};
}

QColor scoreColor(double score) {
    if (score >= 0.8) return DS::success();
    if (score >= 0.6) return DS::accent();
    if (score >= 0.4) return DS::warning();
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}

QWidget* MontageCreatorView::buildReview() {
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    narrativeStrip_ = label({}, DS::fontCaption(), grey(0.75), page, true);
    narrativeStrip_->setContentsMargins(14, 14, 14, 14);
    narrativeStrip_->setObjectName(QStringLiteral("montage.summary"));
    col->addWidget(narrativeStrip_);
    banner_ = label({}, DS::fontCaption(), grey(0.75), page, true);
    banner_->setContentsMargins(12, 12, 12, 12);
    banner_->setObjectName(QStringLiteral("montage.banner"));
    col->addWidget(banner_);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    storyboardScroll_ = scroll;
    col->addWidget(scroll, 1);
    exportErrorLabel_ = label({}, DS::fontLabel(), css(DS::danger()), page, true);
    exportErrorLabel_->setObjectName(QStringLiteral("montage.exportError"));
    exportErrorLabel_->setContentsMargins(20, 8, 20, 8);
    col->addWidget(exportErrorLabel_);
    col->addWidget(hline(page, 0.14));
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(16, 14, 16, 14);
    footer->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* back =
        plainButton(QStringLiteral("← Reconfigure"), page, QStringLiteral("montage.reconfigure"));
    connect(back, &QPushButton::clicked, session_, &MontageSession::resetToConfigure);
    buttons->addWidget(back);
    buttons->addStretch(1);
    previewButton_ =
        plainButton(QStringLiteral("▶ Preview"), page, QStringLiteral("montage.preview"));
    previewButton_->setStyleSheet(boxedButtonSheet(kPrimary, grey(0.2), 6));
    connect(previewButton_, &QPushButton::clicked, session_, &MontageSession::previewMasterEdit);
    buttons->addWidget(previewButton_);
    exportButton_ =
        plainButton(QStringLiteral("Export Master Edit"), page, QStringLiteral("montage.export"));
    exportButton_->setStyleSheet(boxedButtonSheet(css(DS::accent()), css(DS::accent()), 6));
    connect(exportButton_, &QPushButton::clicked, session_, &MontageSession::exportMasterEdit);
    buttons->addWidget(exportButton_);
    footer->addLayout(buttons);
    exportNote_ = label(QStringLiteral("Export unavailable — not enough content"),
                        DS::fontCaption(), grey(0.45), page);
    exportNote_->setAccessibleName(exportNote_->text());
    footer->addWidget(exportNote_, 0, Qt::AlignRight);
    col->addLayout(footer);
    return page;
}

void MontageCreatorView::refreshReview() {
    const auto& info = modeInfo(session_->selectedMode());
    narrativeStrip_->setVisible(!session_->narrativeSummary().isEmpty());
    narrativeStrip_->setText(QStringLiteral("🧠  ") + session_->narrativeSummary());
    narrativeStrip_->setStyleSheet(
        QStringLiteral("color:%1;background:%2;border:1px solid %3;"
                       "")
            .arg(grey(0.75), css(info.first, 0.08), css(info.first, 0.2)));
    const auto& bannerText = session_->selectionBanner();
    banner_->setVisible(bannerText.has_value());
    const auto* sel = session_->composeOutcome() && session_->composeOutcome()->narrativeSelection
                          ? &*session_->composeOutcome()->narrativeSelection
                          : nullptr;
    const bool insufficientSel =
        sel && sel->kind == NarrativeSelectionResult::Kind::insufficientContent;
    const QString icon = session_->selectionBannerIcon() == "checkmark.circle.fill" ? "✓ "
                         : insufficientSel                                          ? "⚠ "
                                                                                    : "ℹ ";
    banner_->setText(icon + bannerText.value_or(QString()));
    banner_->setAccessibleName(session_->selectionBannerAccessibilityLabel());
    banner_->setStyleSheet(QStringLiteral("color:%1;background:%2;").arg(grey(0.75), grey(0.09)));

    // Storyboard
    if (QWidget* old = storyboardScroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    storyboard_ = new QWidget;
    storyboard_->setStyleSheet(QStringLiteral("background:%1;").arg(grey(0.07)));
    auto* board = new QVBoxLayout(storyboard_);
    board->setContentsMargins(16, 16, 16, 16);
    board->setSpacing(20);
    const auto& plan = session_->plan();
    if (insufficientSel) {
        auto* box = new QVBoxLayout;
        box->setSpacing(16);
        box->addStretch(1);
        auto* title = label(QStringLiteral("Not enough content in clip to generate"),
                            semibold(DS::fontBody()), kPrimary, storyboard_);
        title->setAlignment(Qt::AlignCenter);
        box->addWidget(title);
        auto* why = label(bannerText.value_or(
                              QStringLiteral("Try a shorter target duration or a different mode.")),
                          DS::fontLabel(), grey(0.45), storyboard_, true);
        why->setAlignment(Qt::AlignCenter);
        box->addWidget(why);
        auto* choose = plainButton(QStringLiteral("Choose a different mode or duration"),
                                   storyboard_, QStringLiteral("montage.chooseDifferent"));
        choose->setToolTip(QStringLiteral("Returns to mode and duration selection"));
        connect(choose, &QPushButton::clicked, session_, &MontageSession::resetToConfigure);
        box->addWidget(choose, 0, Qt::AlignHCenter);
        box->addStretch(1);
        board->addLayout(box);
    } else if (plan) {
        auto* summary = new QHBoxLayout;
        summary->addWidget(label(QStringLiteral("%1 beats").arg(plan->segments.size()),
                                 DS::fontLabel(), grey(0.45), storyboard_));
        summary->addWidget(label(QStringLiteral("·"), DS::fontLabel(), grey(0.3), storyboard_));
        summary->addWidget(label(core::clockText(session_->totalDuration()), DS::fontLabel(),
                                 grey(0.45), storyboard_));
        summary->addWidget(label(QStringLiteral("·"), DS::fontLabel(), grey(0.3), storyboard_));
        summary->addWidget(label(info.title, DS::fontLabel(), grey(0.45), storyboard_));
        summary->addStretch(1);
        auto* again = plainButton(QStringLiteral("Reanalyze"), storyboard_,
                                  QStringLiteral("montage.reanalyze"));
        again->setToolTip(QStringLiteral("Run the analysis again"));
        again->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid "
                                            "%3;border-radius:5px;padding:3px 10px;}")
                                 .arg(kPrimary, grey(0.14), grey(0.25)));
        connect(again, &QPushButton::clicked, session_, &MontageSession::runAnalysis);
        summary->addWidget(again);
        board->addLayout(summary);
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(10);
        grid->setHorizontalSpacing(10);
        for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
        for (size_t i = 0; i < plan->segments.size(); ++i) {
            const MontageSegment& s = plan->segments[i];
            const QColor color = scoreColor(s.viralityScore);
            auto* card = new QWidget(storyboard_);
            card->setObjectName(QStringLiteral("beatCard"));
            card->setAttribute(Qt::WA_StyledBackground);
            card->setStyleSheet(QStringLiteral("#beatCard{background:%1;border:1px solid %2;"
                                               "border-radius:6px;}")
                                    .arg(grey(0.11), css(color, 0.25)));
            auto* cc = new QVBoxLayout(card);
            cc->setContentsMargins(12, 12, 12, 12);
            cc->setSpacing(6);
            auto* top = new QHBoxLayout;
            top->addWidget(
                label(QStringLiteral("#%1").arg(i + 1), DS::fontCaptionStrong(), grey(0.35), card));
            top->addStretch(1);
            top->addWidget(label(QStringLiteral("● %1").arg(qint64(s.viralityScore * 100)),
                                 DS::fontMono(), css(color), card));
            cc->addLayout(top);
            if (s.activityLabel) {
                auto* what = label(*s.activityLabel, DS::fontCaptionStrong(), kPrimary, card, true);
                what->setMaximumHeight(2 * what->fontMetrics().lineSpacing() + 2);
                cc->addWidget(what);
            }
            cc->addWidget(label(core::clockText(s.sourceStart) + QStringLiteral("  →  ") +
                                    core::clockText(s.sourceEnd),
                                DS::fontMono(), grey(0.38), card));
            auto* bottom = new QHBoxLayout;
            bottom->addWidget(label(QString::asprintf("%.1fs", s.sourceEnd - s.sourceStart),
                                    DS::fontMono(), grey(0.5), card));
            bottom->addStretch(1);
            if (s.transitionIn != Transition::hardCut)
                bottom->addWidget(label(transitionLabel(s.transitionIn), DS::fontCaption(),
                                        css(QColor::fromRgbF(0.6, 0.4, 1.0)), card));
            cc->addLayout(bottom);
            grid->addWidget(card, int(i / 3), int(i % 3));
        }
        board->addLayout(grid);
        board->addStretch(1);
    }
    storyboardScroll_->setWidget(storyboard_);
    storyboard_->show();
    const std::optional<QString>& error =
        session_->exportError() ? session_->exportError() : session_->previewError();
    exportErrorLabel_->setVisible(error.has_value());
    exportErrorLabel_->setText(QStringLiteral("✕ ") + error.value_or(QString()));
    const bool insufficient = session_->isContentInsufficient();
    const bool preparing = session_->isPreparingPreview();
    previewButton_->setEnabled(!insufficient && !preparing);
    previewButton_->setText(preparing ? QStringLiteral("Preparing Preview…")
                                      : QStringLiteral("▶ Preview"));
    previewButton_->setToolTip(
        insufficient ? QStringLiteral("Preview unavailable because there isn't enough content for "
                                      "a coherent montage")
                     : QStringLiteral("Renders a small copy of the montage and plays it"));
    exportButton_->setEnabled(!insufficient);
    exportButton_->setToolTip(
        insufficient ? QStringLiteral("Export unavailable because there isn't enough content for a "
                                      "coherent montage")
                     : QStringLiteral("Exports the master montage edit"));
    exportNote_->setVisible(insufficient);
}

}  // namespace vantorel::montage
