#include "clips/clip_grid_reanalysis_overlay.h"

#include "app/design_tokens.h"
#include "app/solid_card.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

using app::DS::Spacing::l;
using app::DS::Spacing::m;

ClipGridReAnalysisOverlay::ClipGridReAnalysisOverlay(
    std::unique_ptr<pipeline::ProcessingViewModel> run, std::function<void()> onComplete,
    std::function<void(const QString&)> onEnded, QWidget* parent)
    : QWidget(parent),
      run_(std::move(run)),
      onComplete_(std::move(onComplete)),
      onEnded_(std::move(onEnded)) {
    setAttribute(Qt::WA_StyledBackground, false);
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto* card = new app::SolidCard(app::DS::Radius::card, this);
    card->setFixedWidth(420);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(app::DS::Spacing::xl, app::DS::Spacing::xl, app::DS::Spacing::xl,
                               app::DS::Spacing::xl);
    column->setSpacing(m);
    auto* title = new QLabel(QStringLiteral("Re-analyzing video"), card);
    title->setFont(app::DS::fontTitle());
    step_ = new QLabel(card);
    step_->setFont(app::DS::fontBody());
    bar_ = new QProgressBar(card);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    status_ = new QLabel(card);
    status_->setFont(app::DS::fontCaption());
    status_->setWordWrap(true);
    QPalette secondary = status_->palette();
    secondary.setColor(QPalette::WindowText, app::DS::textSecondary());
    status_->setPalette(secondary);
    auto* note = new QLabel(
        QStringLiteral("Your existing clips are kept; new clips come from the rest of the video."),
        card);
    note->setFont(app::DS::fontCaption());
    note->setWordWrap(true);
    note->setPalette(secondary);
    stop_ = new QPushButton(QStringLiteral("Stop"), card);
    connect(stop_, &QPushButton::clicked, this, [this] {
        stop_->setEnabled(false);
        run_->cancelProcessing();
    });
    column->addWidget(title);
    column->addWidget(step_);
    column->addWidget(bar_);
    column->addWidget(status_);
    column->addWidget(note);
    column->addWidget(stop_, 0, Qt::AlignRight);
    outer->addWidget(card, 0, Qt::AlignCenter);

    connect(run_.get(), &pipeline::ProcessingViewModel::changed, this,
            &ClipGridReAnalysisOverlay::refresh);
    connect(run_.get(), &pipeline::ProcessingViewModel::finished, this,
            &ClipGridReAnalysisOverlay::runFinished);
    refresh();
}

ClipGridReAnalysisOverlay::~ClipGridReAnalysisOverlay() {
    if (run_ && run_->isRunning()) run_->cancelProcessing();
}

void ClipGridReAnalysisOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    QTimer::singleShot(0, this, [this] { run_->startProcessing(); });
}

void ClipGridReAnalysisOverlay::refresh() {
    step_->setText(pipeline::ProcessingViewModel::title(run_->currentStep()));
    bar_->setValue(int(std::lround(std::clamp(run_->progress(), 0.0, 1.0) * 1000.0)));
    const QString status = run_->pipelineStatusMessage();
    status_->setText(status.isEmpty() ? QStringLiteral("Working…") : status);
}

void ClipGridReAnalysisOverlay::runFinished() {
    if (ended_) return;
    ended_ = true;
    refresh();
    if (run_->isComplete()) {
        if (onComplete_) onComplete_();
        return;
    }
    if (onEnded_) onEnded_(run_->isCancelled() ? QString() : run_->errorMessage());
}

void ClipGridReAnalysisOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 140));
}

}  // namespace vantorel::clips
