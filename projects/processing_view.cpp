#include "projects/processing_view.h"

#include "core/clock_text.h"
#include "import/time_remaining_format.h"
#include "projects/processing_run_registry.h"
#include "projects/projects_logging.h"
#include "ui/app_error.h"
#include "ui/app_error_handler.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/solid_card.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::projects {

using Step = pipeline::ProcessingViewModel::ProcessingStep;

namespace {

constexpr int kColumnWidth = 760;
constexpr int kLogLines = 200;

QString clockText(qint64 seconds) {
    return core::clockText(double(seconds), core::ClockForm::hours);
}

// One step of the run: a state mark, the step's title and its own progress.
class StepRow : public QWidget {
public:
    enum class State { pending, active, done };

    StepRow(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
        setMinimumHeight(30);
    }
    void setState(State state, double fraction) {
        if (state == state_ && std::abs(fraction - fraction_) < 0.01) return;
        state_ = state;
        fraction_ = fraction;
        update();
    }
    State state() const { return state_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF mark(2, (height() - 18) / 2.0, 18, 18);
        if (state_ == State::done) {
            p.drawPixmap(mark.toRect(), ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"),
                                                          ui::DS::success(), 18));
        } else if (state_ == State::active) {
            p.setPen(QPen(ui::DS::separator(), 2.5));
            p.drawEllipse(mark.adjusted(1.5, 1.5, -1.5, -1.5));
            p.setPen(QPen(ui::DS::accent(), 2.5, Qt::SolidLine, Qt::RoundCap));
            const int span = -int(std::max(0.08, fraction_) * 360 * 16);
            p.drawArc(mark.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, span);
        } else {
            p.setPen(QPen(ui::DS::separator(), 1.5));
            p.drawEllipse(mark.adjusted(2, 2, -2, -2));
        }
        QFont font = ui::DS::fontBody();
        if (state_ == State::active) font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(state_ == State::pending ? ui::DS::textSecondary() : ui::DS::textPrimary());
        const QRectF text(30, 0, width() - 80, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(title_, Qt::ElideRight, int(text.width())));
        if (state_ == State::active) {
            p.setFont(ui::DS::fontMono());
            p.setPen(ui::DS::textSecondary());
            p.drawText(QRectF(width() - 50, 0, 48, height()), Qt::AlignVCenter | Qt::AlignRight,
                       QString::number(int(fraction_ * 100)) + QLatin1Char('%'));
        }
    }

private:
    QString title_;
    State state_ = State::pending;
    double fraction_ = 0.0;
};

ui::SolidCard* card(QWidget* parent, QVBoxLayout** layout, int spacing = 10) {
    auto* c = new ui::SolidCard(ui::DS::Radius::card, parent);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(18, 16, 18, 16);
    l->setSpacing(spacing);
    *layout = l;
    return c;
}

QListWidget* plainList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    return list;
}

}  // namespace

ProcessingView::ProcessingView(pipeline::ProcessingViewModel* viewModel,
                               const pipeline::ProcessingOptions& options,
                               std::function<void()> onComplete,
                               std::function<void()> onPartialReady, QWidget* parent)
    : QWidget(parent),
      viewModel_(viewModel),
      onComplete_(std::move(onComplete)),
      onPartialReady_(std::move(onPartialReady)) {
    setObjectName(QStringLiteral("vantorel.processing"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    Q_ASSERT(viewModel);
    project_ = viewModel->project();
    captionsOnly_ = options.exportMode == core::ExportMode::captionsOnly;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(ui::DS::Spacing::xxl, ui::DS::Spacing::xxl, ui::DS::Spacing::xxl,
                              ui::DS::Spacing::xxl);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    // ---- The running page ------------------------------------------------
    auto* running = new QWidget(pages_);
    auto* center = new QHBoxLayout(running);
    center->setContentsMargins(0, 0, 0, 0);
    auto* columnHost = new QWidget(running);
    columnHost->setMaximumWidth(kColumnWidth);
    center->addStretch(1);
    center->addWidget(columnHost, 100);
    center->addStretch(1);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::DS::Spacing::l);
    column->addStretch(1);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(ui::DS::Spacing::m);
    auto* icon = new QLabel(columnHost);
    icon->setPixmap(ui::Icons::pixmap(QStringLiteral("sparkles"), ui::DS::accent(), 28));
    heading->addWidget(icon, 0, Qt::AlignTop);
    auto* headingText = new QVBoxLayout;
    headingText->setSpacing(2);
    title_ = ui::makeLabel(captionsOnly_ ? tr("Making captions") : tr("Analyzing your video"),
                           ui::DS::fontTitle(), ui::DS::textPrimary, columnHost);
    headingText->addWidget(title_);
    auto* subtitle =
        ui::makeLabel(project_.title, ui::DS::fontBody(), ui::DS::textSecondary, columnHost);
    subtitle->setTextFormat(Qt::PlainText);
    headingText->addWidget(subtitle);
    heading->addLayout(headingText, 1);
    elapsed_ = ui::makeLabel(clockText(0), ui::DS::fontMono(), ui::DS::textSecondary, columnHost);
    elapsed_->setToolTip(tr("Time elapsed"));
    heading->addWidget(elapsed_, 0, Qt::AlignTop);
    column->addLayout(heading);

    // Progress card: the current step, its message, the bar and the numbers.
    QVBoxLayout* progressLayout = nullptr;
    column->addWidget(card(columnHost, &progressLayout, 8));
    QFont strong = ui::DS::fontBody();
    strong.setWeight(QFont::DemiBold);
    stepTitle_ = ui::makeLabel(QString(), strong, ui::DS::textPrimary, columnHost);
    progressLayout->addWidget(stepTitle_);
    status_ = ui::makeLabel(QString(), ui::DS::fontCaption(), ui::DS::textSecondary, columnHost);
    status_->setTextFormat(Qt::PlainText);
    status_->setMinimumWidth(1);
    // The live transcript line wraps instead of running off the right edge.
    status_->setWordWrap(true);
    progressLayout->addWidget(status_);
    bar_ = new QProgressBar(columnHost);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    // A styled bar draws only what the sheet names, so the track and the
    // filled part carry their colours (and follow the appearance).
    ui::bindStyleSheet(bar_, [] {
        return QStringLiteral(
                   "QProgressBar { max-height: 8px; border: none; border-radius: 4px; "
                   "background: %1; }"
                   "QProgressBar::chunk { border-radius: 4px; background: %2; }")
            .arg(ui::DS::separator().name(), ui::DS::accent().name());
    });
    progressLayout->addSpacing(4);
    progressLayout->addWidget(bar_);
    auto* numbers = new QHBoxLayout;
    percent_ = ui::makeLabel(QStringLiteral("0%"), ui::DS::fontCaptionStrong(), ui::DS::textPrimary,
                             columnHost);
    numbers->addWidget(percent_);
    numbers->addStretch(1);
    timeLeft_ = ui::makeLabel(tr("Estimating time left…"), ui::DS::fontCaption(),
                              ui::DS::textSecondary, columnHost);
    numbers->addWidget(timeLeft_);
    progressLayout->addLayout(numbers);

    // Steps beside the activity log.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(ui::DS::Spacing::l);
    QVBoxLayout* stepsLayout = nullptr;
    auto* stepsCard = card(columnHost, &stepsLayout, 2);
    stepsLayout->addWidget(
        ui::makeLabel(tr("STEPS"), ui::DS::fontLabel(), ui::DS::textSecondary, columnHost));
    stepsLayout->addSpacing(4);
    buildSteps(stepsLayout);
    segments_ =
        ui::makeLabel(QString(), ui::DS::fontCaption(), ui::DS::textSecondary, columnHost, true);
    segments_->hide();
    stepsLayout->addWidget(segments_);
    stepsLayout->addStretch(1);
    middle->addWidget(stepsCard, 5);

    QVBoxLayout* logLayout = nullptr;
    auto* logCard = card(columnHost, &logLayout, 6);
    logLayout->addWidget(
        ui::makeLabel(tr("ACTIVITY"), ui::DS::fontLabel(), ui::DS::textSecondary, columnHost));
    log_ = plainList(columnHost);
    log_->setFont(ui::DS::fontMono());
    log_->setWordWrap(true);
    log_->setMinimumHeight(190);
    ui::bindForeground(log_, ui::DS::textSecondary);
    logLayout->addWidget(log_, 1);
    middle->addWidget(logCard, 6);
    column->addLayout(middle);

    // Clips saved so far.
    QVBoxLayout* resultsLayout = nullptr;
    auto* resultsCard = card(columnHost, &resultsLayout, 6);
    resultsCard_ = resultsCard;
    resultsTitle_ = ui::makeLabel(tr("CLIPS READY SO FAR"), ui::DS::fontLabel(),
                                  ui::DS::textSecondary, columnHost);
    resultsLayout->addWidget(resultsTitle_);
    results_ = plainList(columnHost);
    results_->setMaximumHeight(150);
    resultsLayout->addWidget(results_);
    resultsCard->hide();
    column->addWidget(resultsCard);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(tr("Cancel"), columnHost);
    cancel_->setToolTip(tr("Stop this analysis and discard what it made"));
    actions->addWidget(cancel_);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addStretch(1);
    pages_->addWidget(running);

    // ---- The closing card ------------------------------------------------
    auto* finale = new QWidget(pages_);
    auto* finaleColumn = new QVBoxLayout(finale);
    finaleColumn->addStretch(1);
    auto* check = new QLabel(finale);
    check->setPixmap(
        ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), ui::DS::success(), 72));
    finaleColumn->addWidget(check, 0, Qt::AlignHCenter);
    finaleColumn->addSpacing(ui::DS::Spacing::l);
    finaleTitle_ = ui::makeLabel(QString(), ui::DS::fontLargeTitle(), ui::DS::textPrimary, finale);
    finaleTitle_->setAlignment(Qt::AlignCenter);
    finaleColumn->addWidget(finaleTitle_);
    finaleDetail_ =
        ui::makeLabel(QString(), ui::DS::fontBody(), ui::DS::textSecondary, finale, true);
    finaleDetail_->setAlignment(Qt::AlignCenter);
    finaleColumn->addWidget(finaleDetail_);
    finaleColumn->addStretch(1);
    pages_->addWidget(finale);

    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!viewModel_ || ended_) return;
        cancel_->setEnabled(false);
        viewModel_->cancelProcessing();
        if (viewModel_ && viewModel_->isCancelled()) cancel_->setText(tr("Stopping…"));
    });
    // What this screen shows of the run's end comes from its own run, never
    // from the application's notices (which the run posts itself for the
    // rest of the application).
    connect(viewModel, &pipeline::ProcessingViewModel::changed, this, &ProcessingView::sync);
    connect(viewModel, &pipeline::ProcessingViewModel::finished, this,
            &ProcessingView::onRunFinished);
    sync();
}

ProcessingView::~ProcessingView() = default;

ProcessingView* ProcessingView::forProject(const core::Project& project,
                                           const pipeline::ProcessingOptions& options,
                                           std::function<void()> onComplete,
                                           std::function<void()> onPartialReady, QWidget* parent) {
    auto* run = ProcessingRunRegistry::shared().runFor(project, options);
    return new ProcessingView(run, options, std::move(onComplete), std::move(onPartialReady),
                              parent);
}

bool ProcessingView::showsFinale() const {
    return pages_->currentIndex() == 1;
}

std::optional<double> ProcessingView::estimateTimeRemaining(double progress,
                                                            double elapsedSeconds) {
    if (!(progress >= 0.05) || progress >= 1.0 || !(elapsedSeconds >= 5.0)) return std::nullopt;
    const double left = elapsedSeconds * (1.0 - progress) / progress;
    if (!std::isfinite(left) || left <= 0.0) return std::nullopt;
    return left;
}

QString ProcessingView::logStem(const QString& message) {
    static const QRegularExpression tail(QStringLiteral("[\\s\\d.,/%—-]+$"));
    QString stem = message;
    stem.remove(tail);
    return stem;
}

QString ProcessingView::alertText(const QString& message) {
    const QStringList lines = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() <= 3) return message.trimmed();
    // A tool's whole log: keep what failed and the tool's last word on it.
    const QString first = lines.first();
    const int colon = first.indexOf(QStringLiteral(": "));
    const QString head = colon > 0 ? first.left(colon + 2) : first + QLatin1Char('\n');
    return head + lines.last().trimmed();
}

void ProcessingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (viewModel_ && !viewModel_->isRunning() && !viewModel_->isComplete() && !ended_) {
        viewModel_->startProcessing();
        qCInfo(lcProjects).noquote()
            << "[Projects] Started the analysis of" << project_.id.toString(QUuid::WithoutBraces);
    }
}

void ProcessingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::DS::windowBackground());
}

QList<Step> ProcessingView::visibleSteps() const {
    if (captionsOnly_) return {Step::extractingAudio, Step::transcribing, Step::formattingCaptions};
    return {Step::extractingAudio, Step::scanningHeuristics, Step::understandingVisuals,
            Step::transcribing,    Step::scoringWithAI,      Step::generatingThumbnails};
}

void ProcessingView::buildSteps(QVBoxLayout* column) {
    for (QWidget* row : stepRows_) row->deleteLater();
    stepRows_.clear();
    for (Step step : visibleSteps()) {
        auto* row = new StepRow(pipeline::ProcessingViewModel::title(step), this);
        row->setProperty("step", int(step));
        column->addWidget(row);
        stepRows_ << row;
    }
}

void ProcessingView::sync() {
    if (!viewModel_) return;
    const auto& vm = *viewModel_;
    const Step step = vm.currentStep();
    // The header names what runs now, several steps when they overlap.
    QStringList running;
    for (Step each : vm.runningSteps()) running << pipeline::ProcessingViewModel::title(each);
    // Between steps nothing runs: name the next one rather than a finished one.
    for (int i = 0; running.isEmpty() && i < int(Step::complete); ++i)
        if (vm.stepState(Step(i)) != pipeline::ProcessingViewModel::StepState::done)
            running << pipeline::ProcessingViewModel::title(Step(i));
    stepTitle_->setText(step == Step::complete ? tr("Finishing up")
                        : running.isEmpty()    ? pipeline::ProcessingViewModel::title(step)
                                               : running.join(QStringLiteral(" · ")));
    const QString message = vm.pipelineStatusMessage();
    status_->setText(message.isEmpty() ? tr("Getting ready…") : message);
    const double progress = std::clamp(vm.progress(), 0.0, 1.0);
    bar_->setValue(int(std::lround(progress * 1000)));
    percent_->setText(QString::number(int(progress * 100)) + QLatin1Char('%'));
    elapsed_->setText(clockText(vm.elapsedSeconds()));
    if (const auto left = estimateTimeRemaining(progress, vm.elapsedSeconds())) {
        timeLeft_->setText(tr("About %1 remaining").arg(importer::formatTimeRemaining(*left)));
    } else {
        timeLeft_->setText(vm.isRunning() ? tr("Estimating time left…") : QString());
    }
    syncSteps();
    syncLog();
    syncResults();
    // Once the run saves its clips it completes: a cancel would take away
    // clips the user is about to see.
    cancel_->setEnabled(vm.canCancel() && !ended_);

    const auto& segments = vm.longFormSegments();
    if (!segments.empty()) {
        int done = 0;
        for (const auto& s : segments)
            if (s.phase == pipeline::LongFormSegmentStatus::Phase::completed) ++done;
        segments_->setText(tr("Long video: %1 of %2 parts done").arg(done).arg(segments.size()));
        segments_->show();
    }

    if (vm.partialResultsAvailable() && !partialReported_) {
        partialReported_ = true;
        if (onPartialReady_) onPartialReady_();
    }
}

void ProcessingView::syncSteps() {
    const auto& vm = *viewModel_;
    const Step current = vm.currentStep();
    using StepState = pipeline::ProcessingViewModel::StepState;
    for (QWidget* w : stepRows_) {
        auto* row = static_cast<StepRow*>(w);
        const Step step = Step(row->property("step").toInt());
        const double fraction = std::clamp(vm.stepProgress(step), 0.0, 1.0);
        const StepState shown = vm.stepState(step);
        const StepRow::State state = shown == StepState::done      ? StepRow::State::done
                                     : shown == StepState::running ? StepRow::State::active
                                                                   : StepRow::State::pending;
        row->setState(state, step == current ? std::max(fraction, vm.stepFraction()) : fraction);
    }
}

void ProcessingView::syncLog() {
    const QString message = viewModel_->pipelineStatusMessage().trimmed();
    if (message.isEmpty()) return;
    const QString stem = logStem(message);
    const QString line = clockText(viewModel_->elapsedSeconds()) + QStringLiteral("  ") + message;
    auto* bar = log_->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 2;
    if (log_->count() > 0 && stem == lastLogStem_) {
        if (log_->item(log_->count() - 1)->text().endsWith(message)) return;
        log_->item(log_->count() - 1)->setText(line);
    } else {
        log_->addItem(line);
        while (log_->count() > kLogLines) delete log_->takeItem(0);
    }
    lastLogStem_ = stem;
    if (atEnd) log_->scrollToBottom();
}

void ProcessingView::syncResults() {
    const std::vector<core::Clip> clips = viewModel_->savedClips();
    if (int(clips.size()) == shownResults_) return;
    shownResults_ = int(clips.size());
    results_->clear();
    for (const core::Clip& clip : clips) {
        const auto span = [](double s) { return clockText(qint64(std::floor(s))); };
        auto* item =
            new QListWidgetItem(QStringLiteral("%1   %2 – %3   ·   score %4")
                                    .arg(clip.title.isEmpty() ? tr("Untitled clip") : clip.title,
                                         span(clip.startTime), span(clip.endTime))
                                    .arg(clip.viralityScore),
                                results_);
        item->setIcon(ui::Icons::icon(QStringLiteral("film"), ui::DS::accent(), 16));
    }
    resultsTitle_->setText(tr("CLIPS READY SO FAR (%1)").arg(clips.size()));
    resultsCard_->setVisible(!clips.empty());
}

void ProcessingView::onRunFinished() {
    if (ended_ || !viewModel_) return;
    ended_ = true;
    const auto& vm = *viewModel_;
    sync();
    if (vm.isComplete()) {
        const int clipCount = int(vm.savedClips().size());
        qCInfo(lcProjects).noquote() << "[Projects] Analysis complete with" << clipCount << "clips";
        showFinale(clipCount);
        QPointer<ProcessingView> self(this);
        QTimer::singleShot(kFinaleMs, this, [self] {
            if (self && self->onComplete_) self->onComplete_();
        });
        return;
    }
    if (!vm.errorMessage().isEmpty()) {
        // A failed run never leaves the screen up: the error goes to the
        // alert and the screen's owner takes it down.
        ui::AppErrorHandler::shared().showError(
            ui::AppError::generic(alertText(vm.errorMessage())));
    }
    if (onEnded) onEnded();
}

void ProcessingView::showFinale(int clipCount) {
    if (captionsOnly_) {
        finaleTitle_->setText(tr("Captions ready"));
        finaleDetail_->setText(tr("Your .srt subtitle file has been saved."));
    } else {
        finaleTitle_->setText(clipCount == 1 ? tr("1 clip ready")
                                             : tr("%1 clips ready").arg(clipCount));
        finaleDetail_->setText(clipCount == 0
                                   ? tr("No moments stood out enough to make clips this time.")
                                   : tr("Opening “%1”…").arg(project_.title));
    }
    pages_->setCurrentIndex(1);
}

}  // namespace vantorel::projects
