#include "pipeline/processing_view_model.h"

#include "core/database_service.h"
#include "pipeline/pipeline_logging.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace vantorel::pipeline {

namespace {

const std::vector<std::pair<ProcessingViewModel::ProcessingStep, const char*>>& stepTitles() {
    using S = ProcessingViewModel::ProcessingStep;
    static const std::vector<std::pair<S, const char*>> titles = {
        {S::extractingAudio, "Extracting audio"},
        {S::scanningHeuristics, "Scanning visuals & audio"},
        {S::understandingVisuals, "Understanding video content"},
        {S::transcribing, "Transcribing on this computer"},
        {S::scoringWithAI, "Scoring clips with AI"},
        {S::generatingThumbnails, "Generating thumbnails"},
        {S::formattingCaptions, "Formatting captions"},
        {S::complete, "Complete"},
    };
    return titles;
}

}  // namespace

QString ProcessingViewModel::title(ProcessingStep step) {
    for (const auto& [s, t] : stepTitles())
        if (s == step) return QString::fromUtf8(t);
    return {};
}

std::optional<ProcessingViewModel::ProcessingStep> ProcessingViewModel::stepFromTitle(
    const QString& text) {
    for (const auto& [s, t] : stepTitles())
        if (text == QString::fromUtf8(t)) return s;
    return std::nullopt;
}

namespace {

// The run's phases as the screen's steps.
std::optional<ProcessingViewModel::ProcessingStep> stepOf(const QString& phase) {
    using S = ProcessingViewModel::ProcessingStep;
    static const std::vector<std::pair<QString, S>> steps = {
        {RunPhase::extractingAudio, S::extractingAudio},
        {RunPhase::scanningHeuristics, S::scanningHeuristics},
        {RunPhase::understandingVisuals, S::understandingVisuals},
        {RunPhase::transcribing, S::transcribing},
        {RunPhase::scoringWithAI, S::scoringWithAI},
        {RunPhase::generatingThumbnails, S::generatingThumbnails},
        {RunPhase::formattingCaptions, S::formattingCaptions},
    };
    for (const auto& [p, s] : steps)
        if (p == phase) return s;
    return std::nullopt;
}

}  // namespace

// Hands what the run reports, from its worker threads, to the view model on
// the GUI thread.
class ProcessingViewModel::Adapter : public RunObserver {
public:
    explicit Adapter(ProcessingViewModel* vm) : vm_(vm) {}

    void progress(const core::Progress& p) override {
        vm_->post([vm = vm_, p] { vm->onProgress(p); });
    }
    void overallProgress(double value) override {
        vm_->post([vm = vm_, value] {
            vm->progress_ = std::max(vm->progress_, value);
            emit vm->changed();
        });
    }
    void statusMessage(const QString& text) override {
        vm_->post([vm = vm_, text] {
            vm->job_->appendLog(text);
            vm->pipelineStatusMessage_ = text;
            emit vm->changed();
        });
    }
    void liveTranscript(const QString& text) override {
        vm_->post([vm = vm_, text] {
            vm->liveTranscriptText_ = text;
            emit vm->changed();
        });
    }
    void transcript(const core::TranscriptSegments& segments) override {
        vm_->post([vm = vm_, segments] {
            vm->transcriptSegments_ = segments;
            emit vm->changed();
        });
    }
    void longFormPlanned(const std::vector<LongFormSegmentStatus>& statuses) override {
        vm_->post([vm = vm_, statuses] {
            vm->longFormSegments_ = statuses;
            vm->partialResultsAvailable_ = false;
            vm->unlockedClipCount_ = 0;
            emit vm->changed();
        });
    }
    void longFormSegmentChanged(int index, LongFormSegmentStatus::Phase phase,
                                int clipCount) override {
        vm_->post([vm = vm_, index, phase, clipCount] {
            for (auto& s : vm->longFormSegments_)
                if (s.index == index) {
                    s.phase = phase;
                    if (phase == LongFormSegmentStatus::Phase::completed) s.clipCount = clipCount;
                }
            emit vm->changed();
        });
    }
    void clipsUnlocked(int total) override {
        vm_->post([vm = vm_, total] {
            vm->unlockedClipCount_ = total;
            if (total > 0) vm->partialResultsAvailable_ = true;
            emit vm->changed();
        });
    }
    void completing() override {
        vm_->post([vm = vm_] {
            vm->completing_ = true;
            emit vm->changed();
        });
    }
    void completed(const QString& message, const QString& captionsPath) override {
        vm_->post([vm = vm_, message, captionsPath] { vm->onCompleted(message, captionsPath); });
    }

private:
    ProcessingViewModel* vm_;
};

ProcessingViewModel::ProcessingViewModel(const core::Project& project, ProcessingOptions options,
                                         ProcessingServices services, QObject* parent)
    : QObject(parent),
      project_(project),
      options_(std::move(options)),
      services_(std::move(services)),
      adapter_(std::make_unique<Adapter>(this)),
      run_(std::make_unique<AnalysisRun>(project_, options_, services_, adapter_.get())),
      job_(std::make_unique<core::Job>(QStringLiteral("Analyzing %1").arg(project_.title),
                                       run_->token())) {
    // A run past its last checkpoint completes: the run decides whether a
    // cancel still stops it.
    job_->setCancelHandler([this] { cancelProcessing(); });
    elapsedTimer_.setInterval(1000);
    connect(&elapsedTimer_, &QTimer::timeout, this, [this] {
        if (!analysisStartTime_ || isComplete_) return;
        elapsedSeconds_ = int(analysisStartTime_->secsTo(QDateTime::currentDateTimeUtc()));
        emit changed();
    });
}

ProcessingViewModel::~ProcessingViewModel() {
    run_->abandon();
    // The worker uses the run and posts back here: it ends before they go.
    runs_.cancel();
    runs_.waitForIdle();
}

core::DatabaseService& ProcessingViewModel::store() const {
    return services_.store ? *services_.store : core::DatabaseService::shared();
}

ProcessingViewModel::StepState ProcessingViewModel::stepState(ProcessingStep step) const {
    if (step == ProcessingStep::complete || currentStep_ == ProcessingStep::complete)
        return StepState::done;
    const double fraction = stepProgress(step);
    if (fraction >= 0.999 || int(step) < int(currentStep_)) return StepState::done;
    if (step == currentStep_ || fraction > 0.0) return StepState::running;
    return StepState::pending;
}

std::vector<ProcessingViewModel::ProcessingStep> ProcessingViewModel::runningSteps() const {
    std::vector<ProcessingStep> running;
    for (int i = 0; i < int(ProcessingStep::complete); ++i)
        if (stepState(ProcessingStep(i)) == StepState::running)
            running.push_back(ProcessingStep(i));
    return running;
}

double ProcessingViewModel::stepProgress(ProcessingStep step) const {
    const int i = int(step);
    return i >= 0 && i < 7 ? stepProgress_[i] : 0.0;
}

std::vector<core::Clip> ProcessingViewModel::savedClips() const {
    return run_->savedClips();
}

std::vector<std::pair<QString, double>> ProcessingViewModel::stageTimings() const {
    std::vector<std::pair<QString, double>> out;
    for (const auto& t : run_->stageTimings()) out.emplace_back(t.name, t.seconds);
    return out;
}

std::vector<core::Clip> ProcessingViewModel::saveClips(const std::vector<ClipResult>& results) {
    return run_->saveClips(results);
}

void ProcessingViewModel::generateClipThumbnails(const std::vector<core::Clip>& clips,
                                                 const core::ProgressCallback& progress) {
    run_->generateClipThumbnails(clips, progress);
}

QString ProcessingViewModel::thumbnailPath(const QUuid& clipId) const {
    return run_->thumbnailPath(clipId);
}

void ProcessingViewModel::onProgress(const core::Progress& p) {
    job_->report(p);
    const auto step = stepOf(p.phase);
    if (!step) return;
    reportProgress(*step, p.message.isEmpty() ? std::nullopt : std::optional<QString>(p.message),
                   p.startsPhase, p.fraction);
}

void ProcessingViewModel::onCompleted(const QString& message, const QString& captionsPath) {
    stopElapsedTimer();
    if (!captionsPath.isEmpty()) captionsOnlyOutputPath_ = captionsPath;
    reportProgress(ProcessingStep::complete, message, true, 1.0);
    stepFraction_ = 1.0;
    progress_ = 1.0;
    isComplete_ = true;
    emit changed();
}

void ProcessingViewModel::reportProgress(ProcessingStep step, const std::optional<QString>& message,
                                         bool advance, double fraction) {
    if (advance && int(step) > int(currentStep_)) {
        currentStep_ = step;
        stepFraction_ = 0.0;
    }
    const ProcessingStep current = currentStep_;
    if (int(step) < 7) stepProgress_[int(step)] = std::max(stepProgress_[int(step)], fraction);
    recomputeOverallProgress();
    if (step == current) {
        if (fraction - stepFraction_ >= 0.005) stepFraction_ = fraction;
        if (message && !message->isEmpty()) pipelineStatusMessage_ = *message;
    }
    emit changed();
}

void ProcessingViewModel::recomputeOverallProgress() {
    const double weighted = 0.10 * stepProgress_[0] + 0.10 * stepProgress_[1] +
                            0.15 * stepProgress_[2] + 0.40 * stepProgress_[3] +
                            0.15 * stepProgress_[4] + 0.10 * stepProgress_[5];
    if (std::isnan(weighted)) return;
    const double candidate = std::min(std::max(weighted, progress_), 1.0);
    if (candidate - progress_ >= 0.002) progress_ = candidate;
}

void ProcessingViewModel::post(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void ProcessingViewModel::startElapsedTimer() {
    analysisStartTime_ = QDateTime::currentDateTimeUtc();
    elapsedSeconds_ = 0;
    elapsedTimer_.start();
    emit changed();
}

void ProcessingViewModel::stopElapsedTimer() {
    elapsedTimer_.stop();
    if (analysisStartTime_) {
        elapsedSeconds_ = int(analysisStartTime_->secsTo(QDateTime::currentDateTimeUtc()));
        emit changed();
    }
    analysisStartTime_.reset();
}

void ProcessingViewModel::startProcessing() {
    if (started_) return;
    started_ = true;
    running_ = true;
    try {
        projectHadClips_ = !store().fetchClips(project_.id).empty();
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote()
            << "[Pipeline] Could not read the project's clips:" << e.what();
        projectHadClips_ = false;
    }
    startElapsedTimer();
    job_->start();
    AnalysisRun* run = run_.get();
    runs_.run([run] { return run->run(); },
              [this](const RunOutcome& outcome) { finishRun(outcome); });
}

void ProcessingViewModel::finishRun(const RunOutcome& outcome) {
    running_ = false;
    if (outcome.kind == RunOutcome::Kind::failed) {
        stopElapsedTimer();
        errorMessage_ = outcome.error;
        qCWarning(lcPipeline).noquote() << "[Pipeline] Run failed:" << outcome.error;
        job_->appendLog(outcome.error);
        job_->finish(core::Job::State::failed, outcome.error);
    } else if (outcome.kind == RunOutcome::Kind::cancelled) {
        stopElapsedTimer();
        removeRunArtifacts();
        job_->finish(core::Job::State::cancelled);
    } else {
        job_->finish(core::Job::State::completed);
    }
    emit changed();
    emit finished();
}

void ProcessingViewModel::cancelProcessing() {
    if (!run_->cancel()) {
        // The run already saved its clips (the screen may show them): it
        // completes, and nothing of it is removed.
        if (!completing_) {
            completing_ = true;
            emit changed();
        }
        return;
    }
    isCancelled_ = true;
    stopElapsedTimer();
    emit changed();
    // The clean-up waits for the worker: it runs in finishRun once the work
    // has stopped. A run that already ended is cleaned up now.
    if (started_ && !running_ && !isComplete_) removeRunArtifacts();
}

void ProcessingViewModel::removeRunArtifacts() {
    // A fresh import that was cancelled leaves nothing behind; a project the
    // user already had (with or without clips) stays.
    run_->removeArtifacts(options_.projectMadeForThisRun && !projectHadClips_);
}

}  // namespace vantorel::pipeline
