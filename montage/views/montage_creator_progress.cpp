// The pages that wait: the analysis with its steps, the export, and done.
#include "montage/views/montage_creator_view.h"

#include "montage/views/montage_sheet_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::montage {

using namespace sheet;

QWidget* MontageCreatorView::buildAnalyzing() {
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(24);
    col->addStretch(1);
    analyzingIcon_ = label(QStringLiteral("🧠"), DS::fontLargeTitle(), kPrimary, page);
    analyzingIcon_->setAlignment(Qt::AlignCenter);
    analyzingIcon_->setFixedSize(90, 90);
    col->addWidget(analyzingIcon_, 0, Qt::AlignHCenter);
    col->addWidget(label(QStringLiteral("AI is analyzing your video"), semibold(DS::fontBody()),
                         kPrimary, page),
                   0, Qt::AlignHCenter);
    auto* progress = new QVBoxLayout;
    progress->setSpacing(8);
    analysisBar_ = new QProgressBar(page);
    analysisBar_->setObjectName(QStringLiteral("montage.analysisProgress"));
    analysisBar_->setFixedWidth(320);
    analysisBar_->setTextVisible(false);
    analysisBar_->setFixedHeight(6);
    progress->addWidget(analysisBar_, 0, Qt::AlignHCenter);
    percent_ = label({}, DS::fontMono(), grey(0.45), page);
    progress->addWidget(percent_, 0, Qt::AlignHCenter);
    narrativeNote_ = label(QStringLiteral("Analyzing narrative structure — this can take up to a "
                                          "minute"),
                           DS::fontCaption(), grey(0.55), page, true);
    narrativeNote_->setFixedWidth(320);
    narrativeNote_->setAlignment(Qt::AlignCenter);
    progress->addWidget(narrativeNote_, 0, Qt::AlignHCenter);
    col->addLayout(progress);
    auto* steps = new QWidget(page);
    steps->setObjectName(QStringLiteral("montageSteps"));
    steps->setAttribute(Qt::WA_StyledBackground);
    steps->setStyleSheet(
        QStringLiteral("#montageSteps{background:%1;border-radius:12px;}").arg(grey(0.09)));
    stepRows_ = new QVBoxLayout(steps);
    stepRows_->setContentsMargins(20, 20, 20, 20);
    stepRows_->setSpacing(8);
    col->addWidget(steps);
    col->addStretch(1);
    return page;
}

void MontageCreatorView::refreshAnalyzing() {
    const auto& info = modeInfo(session_->selectedMode());
    analyzingIcon_->setStyleSheet(
        QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);"
                       "border-radius:45px;")
            .arg(css(info.first, 0.15), css(info.second, 0.15)));
    const bool waiting = session_->isWaitingOnNarrativeAnalysis();
    analysisBar_->setStyleSheet(
        QStringLiteral("QProgressBar{background:%1;border:none;border-radius:3px;}"
                       "QProgressBar::chunk{background:%2;border-radius:3px;}")
            .arg(grey(0.18), css(info.first)));
    if (waiting) {
        analysisBar_->setRange(0, 0);
    } else {
        analysisBar_->setRange(0, 1000);
        analysisBar_->setValue(int(session_->analysisProgress() * 1000));
    }
    percent_->setVisible(!waiting);
    percent_->setText(QString::asprintf("%.0f%%", session_->analysisProgress() * 100));
    narrativeNote_->setVisible(waiting);
    const auto& steps = session_->analysisSteps();
    if (stepLabels_.size() != steps.size()) {
        clearLayout(stepRows_);
        stepLabels_.clear();
        for (size_t i = 0; i < steps.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* mark = label({}, DS::fontCaption(), grey(0.3), stepRows_->parentWidget());
            mark->setFixedWidth(16);
            auto* text = label({}, DS::fontCaption(), grey(0.3), stepRows_->parentWidget());
            row->addWidget(mark);
            row->addWidget(text, 1);
            stepRows_->addLayout(row);
            mark->show();
            text->show();
            stepLabels_.push_back({mark, text});
        }
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        QString mark, color;
        switch (step.status) {
            case AnalysisStep::Status::pending:
                mark = "○", color = grey(0.3);
                break;
            case AnalysisStep::Status::running:
                mark = "◌", color = css(DS::accent());
                break;
            case AnalysisStep::Status::done:
                mark = "✓", color = css(DS::success());
                break;
            case AnalysisStep::Status::failed:
                mark = "✕", color = css(DS::danger());
                break;
        }
        stepLabels_[i].first->setText(mark);
        stepLabels_[i].first->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;").arg(color));
        stepLabels_[i].second->setText(step.label);
        stepLabels_[i].second->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;")
                .arg(step.status == AnalysisStep::Status::pending ? grey(0.3) : grey(0.8)));
    }
}

QWidget* MontageCreatorView::buildExporting() {
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(40, 40, 40, 40);
    col->setSpacing(20);
    col->addStretch(1);
    col->addWidget(label(QStringLiteral("🎞"), DS::fontDisplay(), kPrimary, page), 0,
                   Qt::AlignHCenter);
    col->addWidget(
        label(QStringLiteral("Encoding Master Edit…"), semibold(DS::fontBody()), kPrimary, page), 0,
        Qt::AlignHCenter);
    exportBar_ = new QProgressBar(page);
    exportBar_->setObjectName(QStringLiteral("montage.exportProgress"));
    exportBar_->setFixedWidth(280);
    exportBar_->setFixedHeight(6);
    exportBar_->setTextVisible(false);
    col->addWidget(exportBar_, 0, Qt::AlignHCenter);
    col->addWidget(label(QStringLiteral("AI Engine is rendering your edit at full quality"),
                         DS::fontCaption(), grey(0.4), page),
                   0, Qt::AlignHCenter);
    col->addStretch(1);
    return page;
}

QWidget* MontageCreatorView::buildDone() {
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(40, 40, 40, 40);
    col->setSpacing(20);
    col->addStretch(1);
    col->addWidget(label(QStringLiteral("✓"), DS::fontDisplayLight(), css(DS::success()), page), 0,
                   Qt::AlignHCenter);
    col->addWidget(label(QStringLiteral("Master Edit Complete!"), DS::fontTitle(), kPrimary, page),
                   0, Qt::AlignHCenter);
    doneSummary_ = label({}, DS::fontCaption(), grey(0.45), page);
    doneSummary_->setObjectName(QStringLiteral("montage.doneSummary"));
    col->addWidget(doneSummary_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* done = plainButton(QStringLiteral("Done"), page, QStringLiteral("montage.done"));
    done->setStyleSheet(boxedButtonSheet(css(DS::accent()), css(DS::accent()), 8));
    connect(done, &QPushButton::clicked, this, &MontageCreatorView::dismissed);
    auto* another =
        plainButton(QStringLiteral("Make Another"), page, QStringLiteral("montage.makeAnother"));
    another->setStyleSheet(boxedButtonSheet(kPrimary, grey(0.2), 8));
    connect(another, &QPushButton::clicked, session_, &MontageSession::makeAnother);
    buttons->addWidget(done);
    buttons->addWidget(another);
    buttons->addStretch(1);
    col->addLayout(buttons);
    col->addStretch(1);
    return page;
}

}  // namespace vantorel::montage
