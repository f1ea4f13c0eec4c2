/*
 * Holds the clips of one project for the grid: loads them from the store, derives the filtered and
 * sorted list, and runs the longer jobs that add clips or improve their titles. A full load passes
 * through replaceClips(), which refilters, refreshes the moment pool and starts a title pass,
 * while smaller changes patch the clips already held and refilter. Input setters record the new
 * value, emit stateChanged() and leave the filtering to a timer. Background work gets copies of
 * the clips and hands its results back through callbacks, which change the state and emit signals.
 * A Generate More run is held by shared ownership, so it can outlast the model.
 */
#include "clips/clip_grid_view_model.h"

#include "clips/clip_grid_logging.h"
#include "core/background_work.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "core/error.h"
#include "core/notification_center.h"
#include "core/source_video_access.h"
#include "language/llm_service.h"
#include "language/offline_title_upgrade_service.h"
#include "pipeline/analysis_run.h"
#include "transcription/project_transcription_preferences.h"
#include "ui/app_error_handler.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace vantorel::clips {

namespace {

// Posts `work` to the GUI thread while `model` lives.
void postToModel(const QPointer<QObject>& model, std::function<void()> work) {
    // The pointer is tested here because invokeMethod() needs a live target, and again on delivery
    // because the model may go while the call waits in the queue.
    if (!model) return;
    QMetaObject::invokeMethod(
        model.data(),
        [model, work = std::move(work)] {
            if (model) work();
        },
        Qt::QueuedConnection);
}

}  // namespace

// ---- Construction -----------------------------------------------------------------

ClipGridViewModel::ClipGridViewModel(core::Project project, ClipGridServices services,
                                     QObject* parent)
    : QObject(parent), project_(std::move(project)), services_(std::move(services)) {
    // Single shot plus a restart on every scheduleFilter() call makes a debounce: three keystrokes
    // in quick succession give one applyFilters(), kFilterDebounceMs after the last of them.
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(kFilterDebounceMs);
    connect(&filterTimer_, &QTimer::timeout, this, &ClipGridViewModel::applyFilters);
    core::NotificationCenter::shared().observe(
        core::Notice::foundationModelsBecameAvailable, this,
        [this](const QVariantMap&, const QVariant&) { upgradeOfflineTitles(); });
    // A rename elsewhere (the projects hub) shows here at once.
    connect(&store(), &core::DatabaseService::projectChanged, this,
            [this](const QUuid& id) { followProjectTitle(id); });
    // Runs after the timer and the observers are set up, since loadClips() already emits signals,
    // filters and starts a title pass.
    holdToAnalyzedVideo();
    loadClips();
    scheduleFilter();
}

// cardVideo_ takes the path only when video_ opens for this project; otherwise it keeps the value
// it had.
void ClipGridViewModel::holdToAnalyzedVideo() {
    // The cards would show another picture under the clips' titles.
    if (video_.open(project_)) cardVideo_ = video_.path();
}

void ClipGridViewModel::sayVideoRefused(const QString& sentence) {
    cardVideo_.clear();
    qCWarning(lcClipGrid).noquote() << "[ClipGrid]" << sentence;
    reportError(sentence);
}

// Takes over a title changed in the store. Other projects' ids, a failed read, a missing row and
// an equal title all leave project_ as it is and emit nothing. Only the title is copied, so the
// other fields of project_ stay as they were when the model was built.
void ClipGridViewModel::followProjectTitle(const QUuid& projectId) {
    if (projectId != project_.id) return;
    std::optional<core::Project> stored;
    try {
        stored = store().fetchProject(project_.id);
    } catch (const core::DatabaseError& e) {
        qCWarning(lcClipGrid).noquote()
            << "[ClipGrid] Project title not re-read:" << e.userMessage();
        return;
    }
    if (!stored || stored->title == project_.title) return;
    project_.title = stored->title;
    emit projectTitleChanged();
}

// An injected service wins over the shared one. Code here should go through store(), feedback()
// and llm() rather than shared(), or a model built with its own services would read one store and
// write another.
core::DatabaseService& ClipGridViewModel::store() const {
    return services_.store ? *services_.store : core::DatabaseService::shared();
}

core::ClipFeedbackService& ClipGridViewModel::feedback() const {
    return services_.feedback ? *services_.feedback : core::ClipFeedbackService::shared();
}

const language::LLMService& ClipGridViewModel::llm() const {
    return services_.llm ? *services_.llm : language::LLMService::shared();
}

void ClipGridViewModel::reportError(const QString& message) const {
    // An injected handler replaces the application's error display, so a message is shown by one
    // of the two and not by both.
    if (services_.showError) {
        services_.showError(message);
        return;
    }
    ui::AppErrorHandler::shared().showError(core::Error(message));
}

// ---- Inputs ---------------------------------------------------------------------------

void ClipGridViewModel::scheduleFilter() {
    // QTimer::start() on a running timer begins the interval again, which is what holds the filter
    // back while input keeps coming.
    filterTimer_.start();
}

void ClipGridViewModel::setSearchText(const QString& text) {
    // An equal value ends here, so a widget that writes the value back in answer to stateChanged()
    // cannot set off a loop of signals.
    if (text == searchText_) return;
    searchText_ = text;
    emit stateChanged();
    scheduleFilter();
}

void ClipGridViewModel::setSortOrder(SortOrder order) {
    if (order == sortOrder_) return;
    sortOrder_ = order;
    emit stateChanged();
    scheduleFilter();
}

void ClipGridViewModel::setSelectedCategories(const QSet<core::ClipCategory>& categories) {
    if (categories == selectedCategories_) return;
    selectedCategories_ = categories;
    emit stateChanged();
    scheduleFilter();
}

void ClipGridViewModel::toggleCategory(core::ClipCategory category) {
    // Works on a copy because setSelectedCategories() compares with the member: had the member
    // been changed first, the two would be equal and neither the signal nor the filter would
    // follow.
    QSet<core::ClipCategory> next = selectedCategories_;
    if (next.contains(category)) {
        next.remove(category);
    } else {
        next.insert(category);
    }
    setSelectedCategories(next);
}

void ClipGridViewModel::setGridView(bool grid) {
    // Layout alone changes, so unlike the other setters this one schedules no filter.
    if (grid == isGridView_) return;
    isGridView_ = grid;
    emit stateChanged();
}

void ClipGridViewModel::clearGenerateMoreBanner() {
    if (!generateMoreBanner_) return;
    generateMoreBanner_.reset();
    emit stateChanged();
}

void ClipGridViewModel::applyFilters() {
    // The clips:: qualifier is needed, as the member of the same name hides the free function. The
    // list is rebuilt from the whole of clips_ each time, so loosening a filter brings clips back
    // without a fetch.
    filteredClips_ = clips::applyFilters(clips_, selectedCategories_, searchText_, sortOrder_);
    emit filteredClipsChanged();
}

// ---- Loading --------------------------------------------------------------------------

std::optional<std::vector<core::Clip>> ClipGridViewModel::fetchClips() {
    // A failed read gives nullopt, which differs from an empty vector: callers keep the clips they
    // hold on failure, but an empty result does empty the grid.
    try {
        return store().fetchClips(project_.id);
    } catch (const std::exception& e) {
        qCWarning(lcClipGrid).noquote() << "[ClipGrid] Could not load clips:" << e.what();
        reportError(core::userMessage(e));
        return std::nullopt;
    }
}

void ClipGridViewModel::replaceClips(std::vector<core::Clip> clips) {
    // clips_ has to be set first, because the filter, the moment pool and the title pass below all
    // read it.
    clips_ = std::move(clips);
    emit clipsChanged();
    applyFilters();
    loadMomentPool();
    upgradeOfflineTitles();
}

void ClipGridViewModel::loadClips() {
    if (auto fetched = fetchClips()) replaceClips(std::move(*fetched));
}

void ClipGridViewModel::reloadClips() {
    auto fetched = fetchClips();
    if (!fetched) return;
    // Compares the fetched clips with those held, so that a notice which changed nothing causes no
    // signal. A patched result refilters but skips the moment pool and the title pass; only a
    // replacement goes the full way through replaceClips().
    ReloadMerge merge = mergeReloadedClips(clips_, *fetched);
    switch (merge.kind) {
        case ReloadMerge::Kind::unchanged:
            return;
        case ReloadMerge::Kind::patched:
            clips_ = std::move(merge.clips);
            emit clipsChanged();
            applyFilters();
            return;
        case ReloadMerge::Kind::replace:
            replaceClips(std::move(merge.clips));
            return;
    }
}

void ClipGridViewModel::handleClipMetadataUpdate(const QVariantMap&) {
    reloadClips();
}

void ClipGridViewModel::loadMomentPool() {
    std::vector<core::ScoredMoment> stored;
    try {
        // A stored pool is preferred. When the store has none, one is derived from clips_ and
        // saved, so a later load can find it. A failed read returns early, so it is not mistaken
        // for an empty pool and nothing is written over what may be stored.
        stored = store().loadMomentPool(project_.id);
    } catch (const std::exception& e) {
        qCWarning(lcClipGrid).noquote()
            << "[ClipGrid] Could not load moment pool: " + core::userMessage(e);
        return;
    }
    if (!stored.empty()) {
        latestScoredMoments_ = std::move(stored);
        return;
    }
    latestScoredMoments_ = momentsFromClips(clips_);
    if (latestScoredMoments_.empty()) return;
    try {
        store().saveMomentPool(project_.id, latestScoredMoments_);
    } catch (const std::exception& e) {
        qCWarning(lcClipGrid).noquote()
            << "[ClipGrid] Could not save moment pool: " + core::userMessage(e);
    }
}

// ---- Favourite and delete ------------------------------------------------------------------

void ClipGridViewModel::toggleFavorite(const core::Clip& clip) {
    // The flip is made on a copy and only the isFavorite column is written, so other columns
    // changed meanwhile are not overwritten by this older clip. The event below goes by the old
    // value: a clip that was a favourite is recorded as unfavorited.
    core::Clip flipped = clip;
    flipped.isFavorite = !clip.isFavorite;
    try {
        store().updateClipColumns(flipped, {core::Clip::Column::isFavorite});
    } catch (const std::exception& e) {
        qCWarning(lcClipGrid).noquote()
            << "[ClipGrid] Favourite not saved: " + core::userMessage(e);
    }
    // The user's choice is feedback whether or not the store took it.
    recordFeedback(clip.isFavorite ? core::ClipFeedback::EventType::unfavorited
                                   : core::ClipFeedback::EventType::favorited,
                   clip);
    // Reloading shows what the store really holds, so a flip that failed to save does not stay on
    // screen. It comes last because it replaces clips_, and `clip` may refer to an element of it.
    loadClips();
}

void ClipGridViewModel::deleteClip(const core::Clip& clip) {
    // Recorded while the row still exists.
    recordFeedback(core::ClipFeedback::EventType::deleted, clip);
    try {
        store().deleteClip(clip.id);
    } catch (const std::exception& e) {
        qCWarning(lcClipGrid).noquote() << "[ClipGrid] Clip not deleted: " + core::userMessage(e);
    }
    // If the delete failed, the clip is fetched again and stays in the grid. Nothing may read
    // `clip` after this, for it may refer into the list being replaced.
    loadClips();
}

void ClipGridViewModel::recordFeedback(core::ClipFeedback::EventType type, const core::Clip& clip) {
    // Failure is logged and goes no further, so feedback can't stop the favourite or delete that
    // called for it.
    try {
        feedback().recordEvent(type, clip, project_.id);
    } catch (const std::exception& e) {
        qCWarning(lcClipGrid).noquote()
            << "[ClipGrid] Feedback not recorded: " + core::userMessage(e);
    }
}

// ---- Re-analysis -----------------------------------------------------------------------------

bool ClipGridViewModel::beginReAnalysis() {
    isReAnalyzing_ = true;
    // Taken before the run starts, so clips the run creates are dated at or after it.
    // finishReAnalysis() leaves it set, which lets new clips still be told apart once the run is
    // over.
    reAnalyzeStartedAt_ = QDateTime::currentDateTime();
    emit stateChanged();
    return true;
}

void ClipGridViewModel::finishReAnalysis() {
    isReAnalyzing_ = false;
    // Set before loadClips(), whose filter step then already sorts by creation date.
    sortOrder_ = SortOrder::dateCreated;
    emit stateChanged();
    loadClips();
}

pipeline::ProcessingOptions ClipGridViewModel::reAnalysisOptions() const {
    pipeline::ProcessingOptions options;
    options.language = transcription::ProjectTranscriptionPreferences::savedLanguage(project_.id);
    options.maxClips = 10;
    options.targetClipDuration = 45.0;
    options.isMaxRequest = false;
    options.forceFreshTranscription = true;
    // The ranges of the clips held now are excluded, so the options must be built while clips_ is
    // current.
    for (const auto& range : clipRanges(clips_)) options.excludeRanges.push_back(range);
    options.exportMode = core::ExportMode::fullPipeline;
    return options;
}

std::unique_ptr<pipeline::ProcessingViewModel> ClipGridViewModel::makeReAnalysisRun(
    QObject* parent) const {
    // A copy of the processing services, with store and model replaced by the ones this grid uses,
    // so that the run saves to the store loadClips() reads from.
    pipeline::ProcessingServices services = services_.processing;
    services.store = &store();
    services.llm = &llm();
    return std::make_unique<pipeline::ProcessingViewModel>(project_, reAnalysisOptions(), services,
                                                           parent);
}

// ---- Generate More -----------------------------------------------------------------------------

// A Generate More run: the analysis run's Generate More road, and what it
// reports brought back to the grid while the grid lives.
struct ClipGridViewModel::GenerateMoreRun : pipeline::RunObserver {
    // Guards the way back to the grid; the run itself does not depend on it. The cast in
    // progress() relies on generateMore() having put a ClipGridViewModel here.
    QPointer<QObject> model;
    std::unique_ptr<pipeline::AnalysisRun> run;

    void progress(const core::Progress& p) override {
        // Both the pointer and `p` are captured by value, since the call is delivered later, when
        // the reference passed in may no longer be valid.
        postToModel(model, [model = model, p] {
            static_cast<ClipGridViewModel*>(model.data())
                ->setGenerateMoreState(p.fraction, p.message);
        });
    }
};

namespace {

// The transcript stored for a project; empty when none or unreadable.
core::TranscriptSegments storedTranscript(core::DatabaseService& store, const QUuid& projectId) {
    // Having no transcript is not an error for the title pass: it goes on with empty segments.
    try {
        return store.loadLatestTranscript(projectId).value_or(core::TranscriptSegments{});
    } catch (const std::exception& e) {
        qCInfo(lcClipGrid).noquote()
            << "[ClipGrid] No readable transcript: " + core::userMessage(e);
        return {};
    }
}

}  // namespace

void ClipGridViewModel::setGenerateMoreState(double progress, const QString& status) {
    generateMoreProgress_ = progress;
    // An empty message keeps the last status. After the opening call with 0.02 and the finding
    // text, a report of 0.4 without a message moves the bar and leaves that text.
    if (!status.isEmpty()) generateMoreStatus_ = status;
    emit stateChanged();
}

// A Generate More still under way goes on without the grid: it saves what it
// finds, and only its banner and the reload are lost with the grid.
ClipGridViewModel::~ClipGridViewModel() = default;

void ClipGridViewModel::generateMore() {
    // One run at a time: the flag is set before any work and cleared in finishGenerateMore(), so a
    // second click in between does nothing.
    if (isGeneratingMore_) return;
    isGeneratingMore_ = true;
    generateMoreBanner_.reset();
    setGenerateMoreState(0.02, GenerateMoreText::finding);

    pipeline::ProcessingServices services = services_.processing;
    services.store = &store();
    services.llm = &llm();
    auto job = std::make_shared<GenerateMoreRun>();
    job->model = this;
    // The run gets a raw pointer to its observer, the job that owns it. The job must therefore
    // live as long as the work, which the captures below see to by holding it too.
    job->run = std::make_unique<pipeline::AnalysisRun>(project_, pipeline::ProcessingOptions{},
                                                       services, job.get());
    generateMoreRun_ = job;
    // Delivered on the application rather than on this model, so a run whose
    // grid has gone still says why it failed.
    QObject* context = QCoreApplication::instance();
    if (!context) context = this;
    // The callback can arrive after the model is destroyed, so it tests `self`, and it uses its
    // own copy of showError because services_ would be gone.
    QPointer<ClipGridViewModel> self(this);
    std::function<void(const QString&)> showError = services_.showError;
    // `existing` is a snapshot of the clips, so the background work never touches clips_ while the
    // grid changes it.
    core::runInBackground(
        context, [job, existing = clips_] { return job->run->generateMore(existing); },
        [self, job, showError](const pipeline::GenerateMoreOutcome& outcome) {
            if (!self) {
                if (outcome.error) {
                    if (showError)
                        showError(*outcome.error);
                    else
                        ui::AppErrorHandler::shared().showError(core::Error(*outcome.error));
                }
                return;
            }
            if (self->generateMoreRun_ == job) self->generateMoreRun_.reset();
            self->finishGenerateMore(outcome);
        });
}

void ClipGridViewModel::finishGenerateMore(const pipeline::GenerateMoreOutcome& outcome) {
    using Kind = pipeline::GenerateMoreOutcome::Kind;
    using namespace GenerateMoreText;
    if (outcome.error) reportError(*outcome.error);
    isGeneratingMore_ = false;
    // Cleared directly, because setGenerateMoreState() ignores an empty status.
    generateMoreStatus_.clear();
    switch (outcome.kind) {
        case Kind::added:
            generateMoreProgress_ = 1.0;
            generateMoreBanner_ = addedBanner(outcome.added);
            break;
        case Kind::noGaps:
            generateMoreProgress_ = 0.0;
            generateMoreBanner_ = noGaps;
            break;
        case Kind::noneFound:
            generateMoreProgress_ = 1.0;
            generateMoreBanner_ = noneFound;
            break;
        case Kind::failed:
            generateMoreProgress_ = 0.0;
            // A rewritten video is refused by Re-Analyze too: the banner says
            // what does help.
            generateMoreBanner_ = outcome.sourceChanged && outcome.error ? *outcome.error : failed;
            break;
        case Kind::cancelled:  // the grid never stops a run; nothing to show
            generateMoreProgress_ = 0.0;
            break;
    }
    // Tests the count rather than the kind, so clips that were added come first by date under any
    // outcome. With 3 added, the banner comes from addedBanner(3), the order becomes dateCreated,
    // and the reload below filters with it.
    if (outcome.added > 0) sortOrder_ = SortOrder::dateCreated;
    emit stateChanged();
    // A run that never got as far as saving leaves the store's clips as they were, so no reload is
    // needed. generateMoreFinished() follows the reload, so its listeners see the new list.
    if (outcome.reachedSaving) loadClips();
    emit generateMoreFinished();
}

// ---- Offline titles ----------------------------------------------------------------------------

void ClipGridViewModel::upgradeOfflineTitles() {
    // A counter rather than a flag, since each full load and the model-available notice can start
    // a pass while another is still counted.
    ++runningTitlePasses_;
    // The work gets pointers to the services and copies of the rest, not `this`. The store and the
    // model must outlive the pass.
    const language::LLMService* model = &llm();
    core::DatabaseService* db = &store();
    const QUuid projectId = project_.id;
    const QString projectTitle = project_.title;
    const std::vector<core::Clip> shown = clips_;
    titlePasses_.run(
        [model, db, projectId, projectTitle, shown](const core::CancellationToken& token) {
            const core::TranscriptSegments transcript = storedTranscript(*db, projectId);
            std::vector<language::ShownClipTitle> clips;
            for (const core::Clip& clip : shown)
                clips.push_back({clip, clipTranscriptText(clip, transcript)});
            try {
                return language::OfflineTitleUpgradeService::upgradeShownTitles(clips, projectTitle,
                                                                                *db, *model, token);
            } catch (const core::CancelledError&) {
                // Passed on, so that a cancelled pass is not turned into an empty result as other
                // errors are.
                throw;
            } catch (const std::exception& e) {
                qCInfo(lcClipGrid).noquote()
                    << "[Titles] Title pass stopped: " + core::userMessage(e);
                return std::vector<language::UpgradedTitle>{};
            }
        },
        [this](const std::vector<language::UpgradedTitle>& written) {
            bool changed = false;
            for (const language::UpgradedTitle& upgrade : written) {
                // Matched by id, since clips_ may have been reloaded during the pass and positions
                // may have shifted. A clip deleted meanwhile is skipped.
                const auto it = std::find_if(
                    clips_.begin(), clips_.end(),
                    [&upgrade](const core::Clip& c) { return c.id == upgrade.clipId; });
                if (it == clips_.end()) continue;
                it->title = upgrade.title;
                changed = true;
            }
            // Patches in place instead of calling replaceClips(), which would start another title
            // pass from the end of this one. The filter runs again because a new title can change
            // what the search matches.
            if (changed) {
                emit clipsChanged();
                applyFilters();
            }
            --runningTitlePasses_;
            emit titlePassFinished();
        });
}

}  // namespace vantorel::clips
