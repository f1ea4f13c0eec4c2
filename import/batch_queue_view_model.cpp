/*
 * Runs queued videos strictly one after another: each is first probed and prepared on a worker,
 * then handed to an analysis pipeline, and its outcome is written back to its row. A run works
 * through a list of row ids fixed at its start, and control returns to processNext through the
 * event loop after every video, whether it succeeded or failed. The id of the current video ties
 * the asynchronous steps together: late results for another video are dropped, and that row is
 * protected from removal. A stop only raises a flag and cancels the work under way; the run ends
 * when processNext next sees the flag.
 */
#include "import/batch_queue_view_model.h"

#include "core/database_service.h"
#include "core/error.h"
#include "import/import_error.h"
#include "import/import_logging.h"
#include "import/import_view_model.h"
#include "media/editing_media_service.h"
#include "media/media_probes.h"
#include "media/media_transcodes.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace vantorel::importer {

using Step = pipeline::ProcessingViewModel::ProcessingStep;

// Carries the worker's result back to the GUI thread. A set project means success; without one,
// the error text says why the video cannot run.
struct BatchQueueViewModel::Prepared {
    std::optional<core::Project> project;
    // The master copy left to run beside the video's analysis.
    std::optional<media::EditingMediaService::CFRMasterCopy> masterCopy;
    // Stays 0 when preparation failed before the probe returned a length.
    double duration = 0.0;
    QString error;
};

BatchQueueViewModel::BatchQueueViewModel(pipeline::ProcessingServices services, QObject* parent)
    : QObject(parent), services_(services) {}

// Waits for the preparation worker before touching the pipeline, because that worker uses the
// store and reports to this object. The pipeline's signals are cut before it is cancelled, so
// winding it down cannot call back into a queue that is being destroyed.
BatchQueueViewModel::~BatchQueueViewModel() {
    preparationToken_.cancel();
    preparations_.cancel();
    preparations_.waitForIdle();
    if (pipeline_) {
        // The view model's own destructor stops and waits for its worker.
        disconnect(pipeline_.get(), nullptr, this, nullptr);
        pipeline_->cancelProcessing();
    }
}

QString BatchQueueViewModel::rawValue(BatchStatus status) {
    switch (status) {
        case BatchStatus::pending:
            return QStringLiteral("Pending");
        case BatchStatus::transcribing:
            return QStringLiteral("Transcribing");
        case BatchStatus::analyzing:
            return QStringLiteral("Analyzing");
        case BatchStatus::ready:
            return QStringLiteral("Ready");
        case BatchStatus::error:
            return QStringLiteral("Error");
    }
    // Reached only by a value outside the enum. With no default label, compilers can warn when a
    // new status is not handled above.
    return {};
}

// Inverse of rawValue by trying each status. The match is exact, including case, so "Ready" is
// found but "ready" gives nullopt.
std::optional<BatchQueueViewModel::BatchStatus> BatchQueueViewModel::statusFromRawValue(
    const QString& text) {
    for (BatchStatus s : {BatchStatus::pending, BatchStatus::transcribing, BatchStatus::analyzing,
                          BatchStatus::ready, BatchStatus::error})
        if (rawValue(s) == text) return s;
    return std::nullopt;
}

QString BatchQueueViewModel::stepLabel(Step step) {
    switch (step) {
        case Step::extractingAudio:
            return QStringLiteral("Extracting audio");
        case Step::scanningHeuristics:
            return QStringLiteral("Scanning visuals & audio");
        case Step::understandingVisuals:
            return QStringLiteral("Understanding video content");
        case Step::transcribing:
            return QStringLiteral("Transcribing on this computer");
        case Step::scoringWithAI:
            return QStringLiteral("Scoring clips with AI");
        case Step::generatingThumbnails:
            return QStringLiteral("Generating thumbnails");
        case Step::formattingCaptions:
            return QStringLiteral("Formatting captions");
        case Step::complete:
            return QStringLiteral("Finishing up");
    }
    return {};
}

QString BatchQueueViewModel::completionNoticeBody(const QString& filename, int clipCount) {
    QString clips;
    // A count below 1 drops the number, giving "Clips ready" rather than "0 clips ready".
    // onPipelineFinished passes 0 when the clips could not be counted.
    if (clipCount < 1)
        clips = QStringLiteral("Clips");
    else if (clipCount == 1)
        clips = QStringLiteral("1 clip");
    else
        clips = QStringLiteral("%1 clips").arg(clipCount);
    return QStringLiteral("✂️ %1 — %2 ready in Vantorel.ai").arg(filename, clips);
}

// The pointer goes into the vector, so adding or removing rows may invalidate it. Code that
// resumes later therefore keeps the id and looks the row up again.
BatchQueueViewModel::BatchItem* BatchQueueViewModel::item(const QUuid& id) {
    auto it = std::find_if(queueItems_.begin(), queueItems_.end(),
                           [&](const BatchItem& i) { return i.id == id; });
    return it == queueItems_.end() ? nullptr : &*it;
}

// Gives every path its own id, so the same file added twice makes two independent rows. Rows added
// during a run wait for a later one, since runIds_ is already fixed.
void BatchQueueViewModel::addFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        BatchItem row;
        row.id = QUuid::createUuid();
        row.fileURL = path;
        row.filename = QFileInfo(path).fileName();
        queueItems_.push_back(row);
    }
    emit changed();
}

bool BatchQueueViewModel::removeItem(const QUuid& id) {
    // An empty optional never equals an id, so while no video is current this check lets every row
    // through.
    if (currentItemId_ == id) return false;
    const auto before = queueItems_.size();
    queueItems_.erase(std::remove_if(queueItems_.begin(), queueItems_.end(),
                                     [&](const BatchItem& i) { return i.id == id; }),
                      queueItems_.end());
    if (queueItems_.size() == before) return false;
    emit changed();
    return true;
}

void BatchQueueViewModel::retryItem(const QUuid& id) {
    BatchItem* row = item(id);
    if (!row) return;
    row->status = BatchStatus::pending;
    row->error.reset();
    row->progress = 0.0;
    emit changed();
    // During a run the row only goes back to pending; it is picked up when a later run collects
    // its ids.
    if (!isProcessing_) startProcessing();
}

void BatchQueueViewModel::startProcessing() {
    if (isProcessing_) return;
    isProcessing_ = true;
    stopRequested_ = false;
    batchStartedAt_ = QDateTime::currentDateTimeUtc();
    completedInBatch_ = 0;
    overallProgress_ = 0.0;
    currentStepLabel_ = QStringLiteral("Starting batch…");
    estimatedTimeRemaining_.reset();
    // A cancelled token stays cancelled, so each run needs a new one; otherwise a stop in the last
    // run would abort this run's first preparation.
    preparationToken_ = core::CancellationToken();
    inhibitor_.acquire(QStringLiteral("Vantorel.ai batch processing"));
    // Only rows pending now take part; ready and failed rows are left alone. With none pending,
    // the run still starts and processNext ends it at once as complete.
    runIds_.clear();
    for (const auto& row : queueItems_)
        if (row.status == BatchStatus::pending) runIds_.push_back(row.id);
    // processNext increments before it reads, so -1 makes index 0 the first video.
    position_ = -1;
    emit changed();
    QMetaObject::invokeMethod(this, &BatchQueueViewModel::processNext, Qt::QueuedConnection);
}

// At least 1, so that progress divisions stay defined for a run with no videos.
static int totalOf(const std::vector<QUuid>& ids) {
    return std::max<int>(1, int(ids.size()));
}

QString BatchQueueViewModel::prefix() const {
    return QStringLiteral("Video %1/%2: ").arg(position_ + 1).arg(totalOf(runIds_));
}

void BatchQueueViewModel::processNext() {
    if (!isProcessing_) return;
    // Checked before another row is taken, so after a stop the remaining rows keep their pending
    // status.
    if (stopRequested_) return finishRun(QStringLiteral("Batch stopped"));
    // Skip rows removed since the run started.
    BatchItem* row = nullptr;
    while (!row && ++position_ < int(runIds_.size())) row = item(runIds_[position_]);
    if (!row) return finishRun(QStringLiteral("Batch complete"));

    const QUuid id = row->id;
    currentItemId_ = id;
    row->status = BatchStatus::transcribing;
    currentStepLabel_ = QStringLiteral("Video %1 of %2: %3")
                            .arg(position_ + 1)
                            .arg(totalOf(runIds_))
                            .arg(row->filename);
    emit changed();

    const QString path = row->fileURL;
    core::DatabaseService* store =
        services_.store ? services_.store : &core::DatabaseService::shared();
    const core::CancellationToken token = preparationToken_;
    // The worker names its steps on the GUI thread, while this video still runs.
    QPointer<BatchQueueViewModel> self(this);
    // Built here because position_ belongs to the GUI thread; the worker gets a finished copy such
    // as "Video 2/5: ".
    const QString stepPrefix = prefix();
    const auto report = [self, id, stepPrefix](const QString& step) {
        QMetaObject::invokeMethod(
            self,
            [self, id, label = stepPrefix + step] {
                // These calls are queued and may arrive late. One that belongs to an earlier
                // video, or that would overwrite "Stopping…", is dropped.
                if (!self || self->currentItemId_ != id || self->stopRequested_) return;
                self->currentStepLabel_ = label;
                emit self->changed();
            },
            Qt::QueuedConnection);
    };
    // A stop cancels `token` and still hears back; closing cancels the request.
    const auto prepare = [path, store, token, report](const core::CancellationToken& request) {
        const core::CancelHandlerScope closing(request, [token] { token.cancel(); });
        Prepared out;
        report(QStringLiteral("Extracting audio"));
        try {
            // The same checks as a single import: format, readable, at most 6 hours.
            const QString ext = QFileInfo(path).suffix().toLower();
            if (!ImportViewModel::supportedVideoExtensions().contains(ext))
                throw ImportError(QStringLiteral(
                    "Only video files can be queued (MP4, MOV, M4V, MKV, AVI, WebM)."));
            out.duration = media::probeDuration(path);
            // Written as a negation so that NaN is refused along with zero and negative lengths.
            if (!(out.duration > 0.0))
                throw ImportError(
                    QStringLiteral("Failed to read file: no playable video was found in it."));
            if (!ImportViewModel::isAcceptableDuration(out.duration))
                throw ImportError(ImportViewModel::tooLongMessage());
            // Room for the source's master and the work beside it.
            media::availableDiskSpaceBytes(3 * QFileInfo(path).size());
            core::Project project =
                core::Project::create(QFileInfo(path).completeBaseName(), path, out.duration);
            report(QStringLiteral("Normalizing frame rate"));
            auto start = media::EditingMediaService::startCFRMaster(project, path, token);
            project = std::move(start.project);
            // Without an open store the project is not saved and no master copy is handed on, but
            // the video still goes to the pipeline.
            if (store->isOpen()) {
                store->saveProject(project);
                out.masterCopy = std::move(start.copy);
            }
            // Set last, so an exception in any step above leaves the project empty and the
            // callback treats the video as failed.
            out.project = project;
        } catch (const core::CancelledError&) {
            out.error = QStringLiteral("Stopped before analysis started.");
        } catch (const std::exception& error) {
            out.error = core::userMessage(error);
        }
        return out;
    };
    // Runs once the worker is done, also after a stop, which is what lets a stopped run move on to
    // its end.
    preparations_.run(prepare, [this, id](const Prepared& prepared) {
        if (currentItemId_ != id) return;
        if (BatchItem* current = item(id)) current->duration = prepared.duration;
        // Tested before the project, because a stop may come after the preparation has already
        // succeeded; the pipeline must not start then.
        if (stopRequested_) return failCurrent(QStringLiteral("Stopped before analysis started."));
        if (!prepared.project) return failCurrent(prepared.error);
        if (BatchItem* current = item(id)) current->projectId = prepared.project->id;
        if (prepared.masterCopy) {
            core::DatabaseService* target =
                services_.store ? services_.store : &core::DatabaseService::shared();
            // The project and copy are captured by value because `prepared` is only a reference to
            // the callback's argument, while this work goes on beside the pipeline started below.
            masterCopies_.run(
                [project = *prepared.project, copy = *prepared.masterCopy,
                 target](const core::CancellationToken& token) {
                    media::EditingMediaService::runCFRMasterCopy(project, copy, *target, token);
                },
                [] {});
        }
        startPipeline(id, *prepared.project);
    });
}

void BatchQueueViewModel::startPipeline(const QUuid& itemId, const core::Project& project) {
    Q_UNUSED(itemId);
    pipeline::ProcessingOptions options;  // automatic language, 10 clips of 45 s, full pipeline
    options.maxClips = 10;
    options.targetClipDuration = 45.0;
    options.projectMadeForThisRun = true;
    pipeline_ = std::make_unique<pipeline::ProcessingViewModel>(project, options, services_);
    connect(pipeline_.get(), &pipeline::ProcessingViewModel::changed, this,
            &BatchQueueViewModel::onPipelineChanged);
    // Queued, so the handler, which gives up the pipeline, runs after the pipeline has returned
    // from emitting the signal.
    connect(pipeline_.get(), &pipeline::ProcessingViewModel::finished, this,
            &BatchQueueViewModel::onPipelineFinished, Qt::QueuedConnection);
    qCInfo(lcBatchQueue) << "[BatchQueue] Starting" << project.title;
    pipeline_->startProcessing();
}

void BatchQueueViewModel::onPipelineChanged() {
    if (!pipeline_ || !currentItemId_) return;
    BatchItem* row = item(*currentItemId_);
    const double progress = pipeline_->progress();
    // Finished videos plus the current one's share: the third of four (position_ 2) at 0.5 gives
    // 2.5 / 4 = 0.625.
    overallProgress_ = (position_ + progress) / totalOf(runIds_);
    if (!stopRequested_) currentStepLabel_ = prefix() + stepLabel(pipeline_->currentStep());
    if (row) {
        row->progress = progress;
        const Step step = pipeline_->currentStep();
        // Steps not named here leave the status as it was, so a row being scored still shows
        // transcribing until thumbnails begin.
        if (step == Step::extractingAudio || step == Step::transcribing)
            row->status = BatchStatus::transcribing;
        if (step == Step::generatingThumbnails) row->status = BatchStatus::analyzing;
    }
    emit changed();
}

void BatchQueueViewModel::onPipelineFinished() {
    if (!pipeline_) return;
    const QString error = pipeline_->errorMessage();
    const bool cancelled = pipeline_->isCancelled();
    const bool complete = pipeline_->isComplete();
    const QUuid projectId = pipeline_->project().id;
    // Everything needed was copied out above. Releasing empties pipeline_ at once, so later
    // signals stop at the null checks, while the object itself is deleted from the event loop.
    pipeline_.release()->deleteLater();
    if (!error.isEmpty()) return failCurrent(error);
    if (cancelled || !complete)
        return failCurrent(QStringLiteral("Stopped before the analysis finished."));
    BatchItem* row = currentItemId_ ? item(*currentItemId_) : nullptr;
    if (row) {
        row->status = BatchStatus::ready;
        row->progress = 1.0;
    }
    core::DatabaseService* store =
        services_.store ? services_.store : &core::DatabaseService::shared();
    int clipCount = 0;
    // The video is already marked ready; a store error here costs only the number in the notice.
    try {
        clipCount = int(store->fetchClips(projectId).size());
    } catch (const std::exception& e) {
        qCWarning(lcBatchQueue).noquote()
            << "[BatchQueue] clips of the finished video could not be counted:"
            << core::userMessage(e);
        clipCount = 0;
    }
    if (row) emit videoCompleted(row->filename, clipCount);
    completeCurrent();
}

// A failure ends only this video. It counts as completed for progress, and the run goes on with
// the next row.
void BatchQueueViewModel::failCurrent(const QString& message) {
    if (currentItemId_)
        if (BatchItem* row = item(*currentItemId_)) {
            row->status = BatchStatus::error;
            row->error = message;
            qCInfo(lcBatchQueue) << "[BatchQueue]" << row->filename << "failed:" << message;
        }
    completeCurrent();
}

void BatchQueueViewModel::completeCurrent() {
    ++completedInBatch_;
    // Cleared before changed() is emitted, so listeners already see the row as removable.
    currentItemId_.reset();
    updateProgressAndEstimate();
    emit changed();
    QMetaObject::invokeMethod(this, &BatchQueueViewModel::processNext, Qt::QueuedConnection);
}

void BatchQueueViewModel::updateProgressAndEstimate() {
    const int total = totalOf(runIds_);
    overallProgress_ = double(completedInBatch_) / total;
    if (completedInBatch_ >= 1 && batchStartedAt_.isValid()) {
        const double elapsed = batchStartedAt_.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
        // Average time per finished video times the videos left: 2 of 5 done in 600 s gives 300 *
        // 3 = 900 s.
        estimatedTimeRemaining_ =
            elapsed / completedInBatch_ * std::max(0, total - completedInBatch_);
    } else {
        estimatedTimeRemaining_.reset();
    }
}

// Returns at once; the end comes later by one of three routes. A running pipeline reports
// finished(), a running preparation returns to its callback, and with no current video processNext
// is queued here.
void BatchQueueViewModel::stopProcessing() {
    if (!isProcessing_ || stopRequested_) return;
    stopRequested_ = true;
    currentStepLabel_ = QStringLiteral("Stopping…");
    preparationToken_.cancel();
    emit changed();
    if (pipeline_) {
        pipeline_->cancelProcessing();  // finished() follows once it has wound down
        return;
    }
    if (!currentItemId_)
        QMetaObject::invokeMethod(this, &BatchQueueViewModel::processNext, Qt::QueuedConnection);
}

void BatchQueueViewModel::finishRun(const QString& label) {
    isProcessing_ = false;
    currentItemId_.reset();
    // Read before the flag is cleared below. A stopped run keeps the progress it reached, while a
    // completed one shows 1.0 even if some rows were skipped.
    const bool stopped = stopRequested_;
    overallProgress_ = stopped ? overallProgress_ : 1.0;
    currentStepLabel_ = label;
    estimatedTimeRemaining_.reset();
    stopRequested_ = false;
    inhibitor_.release();
    qCInfo(lcBatchQueue) << "[BatchQueue]" << label << completedInBatch_ << "videos";
    emit changed();
    emit runFinished();
}

}  // namespace vantorel::importer
