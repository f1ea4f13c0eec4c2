#include "pipeline/processing_view_model.h"

#include "core/database_service.h"
#include "language/llm_service.h"
#include "media/editing_media_service.h"
#include "pipeline/pipeline_logging.h"
#include "pipeline/processing_run_context.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <cmath>

namespace vantorel::pipeline {

namespace {

const std::vector<std::pair<ProcessingViewModel::ProcessingStep, const char*>>& stepTitles() {
    using S = ProcessingViewModel::ProcessingStep;
    static const std::vector<std::pair<S, const char*>> titles = {
        {S::extractingAudio, "Extracting audio"},
        {S::scanningHeuristics, "Scanning visuals & audio"},
        {S::understandingVisuals, "Understanding video content"},
        {S::transcribing, "Transcribing with Apple Silicon"},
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

QString rawValue(LongFormSegmentStatus::Phase phase) {
    switch (phase) {
        case LongFormSegmentStatus::Phase::pending:
            return QStringLiteral("pending");
        case LongFormSegmentStatus::Phase::running:
            return QStringLiteral("running");
        case LongFormSegmentStatus::Phase::completed:
            return QStringLiteral("completed");
        case LongFormSegmentStatus::Phase::failed:
            return QStringLiteral("failed");
    }
    return {};
}

double speechDensity(const core::TranscriptSegments& transcript, double duration) {
    if (!(duration > 0.0)) return 0.0;
    double sum = 0.0;
    for (const auto& s : transcript) sum += s.endTime - s.startTime;
    return sum / duration;
}

ProcessingViewModel::ProcessingViewModel(const core::Project& project, ProcessingOptions options,
                                         ProcessingServices services, QObject* parent)
    : QObject(parent),
      project_(project),
      options_(std::move(options)),
      services_(std::move(services)),
      alive_(std::make_shared<std::atomic<bool>>(false)) {
    elapsedTimer_.setInterval(1000);
    connect(&elapsedTimer_, &QTimer::timeout, this, [this] {
        if (!analysisStartTime_ || isComplete_) return;
        elapsedSeconds_ = int(analysisStartTime_->secsTo(QDateTime::currentDateTimeUtc()));
        emit changed();
    });
}

ProcessingViewModel::~ProcessingViewModel() {
    token_.cancel();
    // The worker posts back to this object; wait until it has stopped.
    while (alive_->load()) QThread::msleep(10);
}

core::DatabaseService& ProcessingViewModel::store() const {
    return services_.store ? *services_.store : core::DatabaseService::shared();
}

const language::LLMService& ProcessingViewModel::llm() const {
    return services_.llm ? *services_.llm : language::LLMService::shared();
}

double ProcessingViewModel::stepProgress(ProcessingStep step) const {
    const int i = int(step);
    return i >= 0 && i < 7 ? stepProgress_[i] : 0.0;
}

std::vector<core::Clip> ProcessingViewModel::savedClips() const {
    std::lock_guard lock(artifactsMutex_);
    return savedClips_;
}

std::vector<std::pair<QString, double>> ProcessingViewModel::stageTimings() const {
    std::lock_guard lock(artifactsMutex_);
    return stageTimings_;
}

void ProcessingViewModel::timeStage(const QString& name, double seconds) {
    std::lock_guard lock(artifactsMutex_);
    stageTimings_.emplace_back(name, seconds);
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

void ProcessingViewModel::report(ProcessingStep step, const std::optional<QString>& message,
                                 bool advance, double fraction) {
    post([this, step, message, advance, fraction] {
        reportProgress(step, message, advance, fraction);
    });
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
    } catch (const std::exception&) {
        projectHadClips_ = false;
    }
    startElapsedTimer();
    alive_->store(true);
    auto alive = alive_;
    (void)QtConcurrent::run([this, alive] {
        runAnalysisPipeline();
        alive->store(false);
    });
}

void ProcessingViewModel::runAnalysisPipeline() {
    Outcome outcome = Outcome::completed;
    QString error;
    try {
        RunContext run;
        run.project = project_;
        run.clock.start();
        const QString windows = QDir(core::AppPaths::tempDir())
                                    .filePath(QStringLiteral("run_%1").arg(
                                        QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QDir().mkpath(windows);
        run.windowFolder = windows;
        {
            std::lock_guard lock(artifactsMutex_);
            runFolders_ << windows;
        }
        try {
            core::SourceVideoHandle handle = core::SourceVideoHandle::open(run.project);
            core::SourceVideoAccessScope scope(handle);
            run.sourcePath = handle.path();
            if (run.sourcePath.isEmpty() || !QFile::exists(run.sourcePath))
                throw core::Error(QStringLiteral("The source video could not be found: %1")
                                      .arg(run.project.sourceVideoURL));
            if (options_.exportMode == core::ExportMode::captionsOnly) {
                runCaptionsOnlyExport(run);
            } else {
                runFullRoad(run);
            }
        } catch (...) {
            cleanUpRunFiles(run);
            throw;
        }
        cleanUpRunFiles(run);
    } catch (const core::CancelledError&) {
        outcome = Outcome::cancelled;
    } catch (const std::exception& e) {
        outcome = token_.isCancelled() ? Outcome::cancelled : Outcome::failed;
        error = core::userMessage(e);
    }
    if (token_.isCancelled()) outcome = Outcome::cancelled;
    post([this, outcome, error] { finishRun(outcome, error); });
}

void ProcessingViewModel::cleanUpRunFiles(RunContext& run) {
    if (!run.masterPath.isEmpty()) QFile::remove(run.masterPath);
    std::lock_guard lock(artifactsMutex_);
    for (const QString& folder : runFolders_) QDir(folder).removeRecursively();
    runFolders_.clear();
}

void ProcessingViewModel::finishRun(Outcome outcome, const QString& error) {
    running_ = false;
    if (outcome == Outcome::failed) {
        stopElapsedTimer();
        errorMessage_ = error;
        qCWarning(lcPipeline).noquote() << "[Pipeline] Run failed:" << error;
    } else if (outcome == Outcome::cancelled) {
        stopElapsedTimer();
        removeRunArtifacts();
    }
    emit changed();
    emit finished();
}

void ProcessingViewModel::cancelProcessing() {
    token_.cancel();
    isCancelled_ = true;
    stopElapsedTimer();
    emit changed();
    // The clean-up waits for the worker: it runs in finishRun once the work
    // has stopped. A run that already ended is cleaned up now.
    if (started_ && !running_ && !isComplete_) removeRunArtifacts();
}

void ProcessingViewModel::removeRunArtifacts() {
    std::vector<core::Clip> clips;
    QStringList files;
    {
        std::lock_guard lock(artifactsMutex_);
        clips.swap(savedClips_);
        files.swap(runFiles_);
    }
    for (const QString& f : files) QFile::remove(f);
    auto& db = store();
    for (const auto& c : clips) {
        QFile::remove(thumbnailPath(c.id));
        try {
            db.deleteClip(c.id);
        } catch (const std::exception& e) {
            qCWarning(lcPipeline).noquote()
                << "[Pipeline] Could not remove a cancelled run's clip:" << e.what();
        }
    }
    try {
        media::EditingMediaService::deleteProxy(project_.id);
    } catch (const std::exception&) {
    }
    // A fresh import that was cancelled leaves nothing behind; a project the
    // user already had (with or without clips) stays.
    if (options_.projectMadeForThisRun && !projectHadClips_) {
        try {
            db.deleteProject(project_.id);
        } catch (const std::exception& e) {
            qCWarning(lcPipeline).noquote()
                << "[Pipeline] Could not remove the cancelled project:" << e.what();
        }
    }
}

void ProcessingViewModel::saveAnalysisDuration(double seconds) {
    try {
        store().updateProjectAnalysisDuration(project_.id, seconds);
    } catch (const std::exception& e) {
        // A cosmetic value: the run's clips are saved, so the run still completes.
        qCWarning(lcPipeline).noquote()
            << "[Pipeline] Could not save the analysis duration:" << e.what();
    }
}

}  // namespace vantorel::pipeline
