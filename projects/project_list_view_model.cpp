/*
 * Keeps the list of projects, its order and its selection in memory, and carries out the user's
 * changes against the store, the settings and the disk. Change signals from the store queue a
 * reload, which fetches everything anew and passes it through publish(), where it is sorted and
 * the selection is cut to what still exists. Renames and deletions go to the store first and touch
 * the list only once it has accepted them. The sort mode and the user's own order live in
 * QSettings, not in the store. What a row shows is worked out on demand from the project, its
 * analysis state and its clips.
 */
#include "projects/project_list_view_model.h"

#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/error.h"
#include "media/thumbnail_cache.h"
#include "pipeline/analysis_state_record.h"
#include "platform/desktop.h"
#include "projects/projects_logging.h"
#include "transcription/project_transcription_preferences.h"
#include "ui/app_error_handler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace vantorel::projects {

namespace {

// This form is both written to the saved order and looked up in it, so changing it would make
// every saved position unknown.
QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

// `path` with every link in the folders above its last part resolved, when
// that lies inside `folder` (its links resolved too); empty otherwise. A link
// as the last part is what lies there: removing it never reaches its target.
QString resolvedInside(const QString& path, const QString& folder) {
    // canonicalFilePath() is empty for a folder that does not exist, and then nothing counts as
    // inside it. Names such as ".." are refused because only the parent is resolved, and they
    // would step out of it afterwards.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (root.isEmpty() || name.isEmpty() || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    // The added slash keeps sibling folders out: with root "/data", the parent "/data-old" begins
    // with the same letters but does not match "/data/". A parent that does not exist resolves to
    // an empty string and fails both tests.
    if (parent != root && !parent.startsWith(root + QLatin1Char('/'))) return {};
    return QDir(parent).filePath(name);
}

// The sentence for a change the store refused: busy, full and read-only
// stores in the user's words, anything else as the store said it.
QString refusalText(const core::DatabaseError& error) {
    if (const auto condition = core::storeConditionMessage(error.resultCode())) return *condition;
    // SQLite's extended codes keep the primary code in the low byte, so the mask catches the
    // read-only variants too: 1032 & 0xff is 8.
    if ((error.resultCode() & 0xff) == 8)  // SQLITE_READONLY
        return QObject::tr(
            "The library cannot be changed because its file is read-only. Check the "
            "permissions of the data folder and try again.");
    return error.userMessage();
}

bool isInside(const QString& path, const QString& folder) {
    return !resolvedInside(path, folder).isEmpty();
}

}  // namespace

ProjectListViewModel::ProjectListViewModel(core::DatabaseService* store, QObject* parent)
    : QObject(parent), store_(store) {
    // Any value other than "userOrder", including none at all, means newest first.
    const QString saved = QSettings().value(sortOrderKey()).toString();
    sortOrder_ =
        saved == QLatin1String("userOrder") ? SortOrder::userOrder : SortOrder::newestFirst;
    // The parameter `store` hides the method of the same name, hence `this->`. The method also
    // covers a null pointer by falling back to the shared store.
    connect(&this->store(), &core::DatabaseService::projectChanged, this,
            [this] { loadProjects(); });
    connect(&this->store(), &core::DatabaseService::projectDeleted, this,
            [this] { loadProjects(); });
}

ProjectListViewModel::~ProjectListViewModel() = default;

core::DatabaseService& ProjectListViewModel::store() const {
    return store_ ? *store_ : core::DatabaseService::shared();
}

std::vector<core::Project> ProjectListViewModel::ordered(std::vector<core::Project> projects,
                                                         const QStringList& savedOrder) {
    // The date order is made first and the stable sort then keeps it among equal ranks. With A, B
    // saved and C, B, A by date, the ranks are -1, 1, 0 and the result is C, A, B. With no saved
    // order every rank is -1 and the date order stands.
    core::sortProjectsByUpdatedAt(projects);
    auto rank = [&savedOrder](const core::Project& p) {
        const int index = savedOrder.indexOf(idText(p.id));
        return index < 0 ? -1 : index;  // unsaved (new) projects first
    };
    std::stable_sort(
        projects.begin(), projects.end(),
        [&](const core::Project& a, const core::Project& b) { return rank(a) < rank(b); });
    return projects;
}

void ProjectListViewModel::loadProjects() {
    // Coalesces bursts of change notices into one fetch on the next turn of
    // the event loop. The fetch is one small indexed query on the GUI thread;
    // it never outlives the store or this model.
    if (reloadQueued_) return;
    reloadQueued_ = true;
    isLoading_ = true;
    emit changed();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the fetch, so a change notice that arrives from here on queues
            // another reload and is not lost.
            reloadQueued_ = false;
            isLoading_ = false;
            // Read before the reset below, as it tells the first failure of a spell from a
            // repeated one.
            const bool failingBefore = errorMessage_.has_value();
            // Whoever set the store up has already said why it failed; the
            // list only shows the sentence in its place.
            bool setUpFailed = false;
            try {
                // A store whose set-up failed (a damaged or locked file) reads
                // as empty: that is no library of ours to show as empty.
                if (!store().isOpen()) {
                    // A closed store without a set-up error goes on to the fetch, which then
                    // succeeds or throws by itself.
                    if (const auto setUpError = store().setUpError()) {
                        setUpFailed = true;
                        throw core::DatabaseError(*setUpError);
                    }
                }
                // Both fetches come before the error is cleared and the list replaced, so a throw
                // from either leaves the old projects and message in place.
                auto fetched = store().fetchAllProjects();
                analysisStates_ = store().fetchProjectAnalysisStates();
                errorMessage_.reset();
                publish(std::move(fetched));
            } catch (const std::exception& error) {
                // The projects already listed stay: a failed reload loses nothing.
                qCWarning(lcProjects) << "[Projects] Loading failed:" << error.what();
                errorMessage_ = core::userMessage(error);
                emit changed();
                // Once per spell of failures: every change notice reloads.
                if (!failingBefore && !setUpFailed) ui::AppErrorHandler::shared().showError(error);
            }
            // Emitted after a failed load as well; errorMessage_ tells the two apart.
            emit loaded();
        },
        Qt::QueuedConnection);
}

void ProjectListViewModel::publish(std::vector<core::Project> fetched) {
    const QStringList savedOrder = sortOrder_ == SortOrder::userOrder
                                       ? QSettings().value(orderKey()).toStringList()
                                       : QStringList();
    // In newest-first mode the saved order is left empty here but stays in the settings for a
    // later switch back.
    projects_ = ordered(std::move(fetched), savedOrder);
    QSet<QUuid> present;
    for (const auto& p : projects_) present.insert(p.id);
    // A project that has gone must not stay selected, or later actions on the selection would
    // carry its id.
    selectedIds_.intersect(present);
    emit changed();
}

void ProjectListViewModel::setSortOrder(SortOrder order) {
    if (sortOrder_ == order) return;
    sortOrder_ = order;
    QSettings().setValue(sortOrderKey(), order == SortOrder::userOrder
                                             ? QStringLiteral("userOrder")
                                             : QStringLiteral("newestFirst"));
    // On the first switch there is no order yet, so the one on screen becomes the starting point.
    // This must come before publish(), which reads the key. An order saved earlier is kept and
    // used again.
    if (order == SortOrder::userOrder && !QSettings().contains(orderKey())) saveOrder();
    // publish() takes its argument by value, so the list has left projects_ before it is assigned
    // again.
    publish(std::move(projects_));
}

void ProjectListViewModel::saveOrder() const {
    QStringList ids;
    for (const auto& p : projects_) ids << idText(p.id);
    QSettings().setValue(orderKey(), ids);
}

// `row` counts positions in the list without the moved projects. Moving A to row 2 in A, B, C, D
// leaves B, C, D and gives B, C, A, D. Moved projects keep their order among themselves, and a row
// beyond either end is clamped to it.
void ProjectListViewModel::moveProjects(const QSet<QUuid>& ids, int row) {
    std::vector<core::Project> moving, rest;
    for (auto& p : projects_) (ids.contains(p.id) ? moving : rest).push_back(p);
    // With no known id among them, neither the order nor the sort mode changes.
    if (moving.empty()) return;
    row = std::clamp(row, 0, int(rest.size()));
    rest.insert(rest.begin() + row, moving.begin(), moving.end());
    projects_ = std::move(rest);
    // Moving a row by hand switches to the user's order. setSortOrder() is not used because it
    // would sort by the order saved before this move.
    sortOrder_ = SortOrder::userOrder;
    QSettings().setValue(sortOrderKey(), QStringLiteral("userOrder"));
    saveOrder();
    emit changed();
}

void ProjectListViewModel::select(const QUuid& id, bool extend) {
    if (!extend) selectedIds_.clear();
    // An unknown id selects nothing, but without `extend` the old selection is still gone.
    if (project(id)) selectedIds_.insert(id);
    emit changed();
}

void ProjectListViewModel::toggleSelection(const QUuid& id) {
    if (selectedIds_.contains(id))
        selectedIds_.remove(id);
    else if (project(id))
        selectedIds_.insert(id);
    emit changed();
}

void ProjectListViewModel::selectAll() {
    for (const auto& p : projects_) selectedIds_.insert(p.id);
    emit changed();
}

void ProjectListViewModel::clearSelection() {
    selectedIds_.clear();
    emit changed();
}

// Returns a copy, so the result stays usable after a reload replaces the list.
std::optional<core::Project> ProjectListViewModel::project(const QUuid& id) const {
    for (const auto& p : projects_)
        if (p.id == id) return p;
    return std::nullopt;
}

bool ProjectListViewModel::renameProject(const QUuid& id, const QString& title) {
    const QString trimmed = title.trimmed();
    auto it = std::find_if(projects_.begin(), projects_.end(),
                           [&](const core::Project& p) { return p.id == id; });
    // An unknown id, a blank title and an unchanged one return false without a signal; only a
    // refusal by the store also emits actionFailed().
    if (it == projects_.end() || trimmed.isEmpty() || trimmed == it->title) return false;
    // One time for both the store and the row, so that they agree until the next reload.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    try {
        // A change notice raised during this call only queues a reload, so projects_ is not
        // replaced and `it` stays valid.
        store().updateProjectTitle(id, trimmed, now);
    } catch (const core::DatabaseError& error) {
        // A locked, read-only or full store: the row keeps its title.
        qCWarning(lcProjects).noquote() << "[Projects] Rename refused:" << error.userMessage();
        emit actionFailed(refusalText(error));
        return false;
    }
    // The row stays at its place for now even though its date changed; sorting happens in
    // publish().
    it->title = trimmed;
    it->updatedAt = now;
    emit changed();
    return true;
}

// Lists what may be removed from disk along with `project`. Candidates come from the project and
// its clips, and each must then prove to lie under the data folder. `others` may include the
// project itself, which is skipped when looking for a shared source.
QStringList ProjectListViewModel::ownedFiles(const core::Project& project,
                                             const std::vector<core::Project>& others,
                                             core::DatabaseService& store) {
    const QString dataDir = core::AppPaths::dataDir();
    QStringList candidates;
    auto add = [&candidates](const std::optional<QString>& path) {
        if (path && !path->isEmpty()) candidates << *path;
    };
    add(project.thumbnailPath);
    add(project.transcriptPath);
    add(project.editingMediaURL);
    add(project.cfrMasterURL);
    for (const auto& clip : store.fetchClips(project.id)) {
        candidates << media::thumbnailFilePath(clip.id);
        add(clip.voiceOverPath);
        add(clip.renderedFileURL);
    }
    // A source that another project also uses must survive. Otherwise it becomes a candidate only
    // when it lies in the downloads folder.
    const bool sourceShared =
        std::any_of(others.begin(), others.end(), [&](const core::Project& p) {
            return p.id != project.id && p.sourceVideoURL == project.sourceVideoURL;
        });
    if (!sourceShared && isInside(project.sourceVideoURL, core::AppPaths::downloadsDir()))
        candidates << project.sourceVideoURL;

    QStringList owned;
    for (const QString& path : candidates) {
        // Only what the application made under its own folder; the user's
        // source video elsewhere is never touched.
        // Links are resolved first: a link inside the folder may lead out of it.
        const QString resolved = resolvedInside(path, dataDir);
        if (resolved.isEmpty()) continue;
        // Another field, such as editingMediaURL, may hold the source's own path. Lying in the
        // data folder is not enough for it then; it has to be a download.
        if (path == project.sourceVideoURL && !isInside(path, core::AppPaths::downloadsDir()))
            continue;
        // Compared after resolving, so two spellings of one path are listed once.
        if (!owned.contains(resolved)) owned << resolved;
    }
    return owned;
}

QSet<QUuid> ProjectListViewModel::deleteProjects(const QSet<QUuid>& ids) {
    QSet<QUuid> deleted;
    std::vector<core::Project> all;
    try {
        // Fetched afresh instead of using projects_, which may be out of date: the check for
        // shared sources needs every project in the store.
        all = store().fetchAllProjects();
    } catch (const core::DatabaseError& error) {
        qCWarning(lcProjects).noquote() << "[Projects] Delete refused:" << error.userMessage();
        emit actionFailed(refusalText(error));
        return deleted;
    }
    // A QSet has no fixed order, so which projects remain after a refusal halfway is not
    // predictable. The returned set tells which ones went.
    for (const QUuid& id : ids) {
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const core::Project& p) { return p.id == id; });
        if (it == all.end()) continue;
        const core::Project victim = *it;
        QStringList files;
        try {
            // Collected while the project is still in the store, because the clips' paths are read
            // from there.
            files = ownedFiles(victim, all, store());
            // When the store reports that nothing was deleted, the files stay too.
            if (!store().deleteProject(id)) continue;
        } catch (const core::DatabaseError& error) {
            // A locked, read-only or full store: this project and the ones
            // after it stay, files and all.
            qCWarning(lcProjects).noquote() << "[Projects] Delete refused:" << error.userMessage();
            emit actionFailed(refusalText(error));
            // Leaves the loop but not the method, so projects already deleted are still taken off
            // the list below.
            break;
        }
        // Files go only after the store has let go of the project, so a refusal never leaves a
        // project without its files. A file that cannot be removed is logged, and the deletion
        // still counts.
        for (const QString& file : files)
            if (QFileInfo::exists(file) && !QFile::remove(file))
                qCWarning(lcProjects) << "[Projects] Could not remove" << file;
        // Keeps the shared-source check true for the rest of the batch: if two projects use one
        // download, the first deletion spares it and the second, now its only user, removes it.
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [&](const core::Project& p) { return p.id == id; }),
                  all.end());
        deleted.insert(id);
        qCInfo(lcProjects) << "[Projects] Deleted project" << idText(id) << "and" << files.size()
                           << "files";
    }
    // Done at once rather than left to a queued reload, so the list and selection are already
    // right when this returns.
    projects_.erase(std::remove_if(projects_.begin(), projects_.end(),
                                   [&](const core::Project& p) { return deleted.contains(p.id); }),
                    projects_.end());
    selectedIds_.subtract(deleted);
    if (sortOrder_ == SortOrder::userOrder) saveOrder();
    emit changed();
    return deleted;
}

void ProjectListViewModel::revealSource(const QUuid& id) const {
    if (const auto p = project(id)) platform::desktop::revealInFileManager(p->sourceVideoURL);
}

ProjectListViewModel::RowSummary ProjectListViewModel::summary(const core::Project& project) const {
    RowSummary row;
    // value() gives a default status for a project without an entry in the last loaded states.
    const core::ProjectAnalysisStatus status = analysisStates_.value(project.id);
    switch (status.state) {
        case core::ProjectAnalysisState::complete:
            break;
        case core::ProjectAnalysisState::failed:
            row.analysis = Analysis::failed;
            row.analysisError = status.error;
            break;
        case core::ProjectAnalysisState::running:
            // The stored state can still say running after the run itself has gone, so it counts
            // as analyzing only if the run is known here.
            row.analysis = pipeline::AnalysisStateRecord::isRunningHere(project.id)
                               ? Analysis::analyzing
                               : Analysis::unfinished;
            break;
    }
    // The project's own picture wins; the clips are tried for a preview only when it is unset or
    // no longer on disk.
    if (project.thumbnailPath && QFileInfo::exists(*project.thumbnailPath))
        row.previewImage = *project.thumbnailPath;
    std::vector<core::Clip> clips;
    try {
        clips = store().fetchClips(project.id);
    } catch (const std::exception& e) {
        qCWarning(lcProjects).noquote()
            << "[Projects] clips of a row could not be read:" << core::userMessage(e);
        return row;  // the row still shows its own fields
    }
    row.clipCount = int(clips.size());
    // Highest score first, with ties in the order fetched, so the preview comes from the best clip
    // that has one. With scores 90, 80 and 70 and no picture for the first, the clip scored 80
    // supplies it.
    std::stable_sort(clips.begin(), clips.end(), [](const core::Clip& a, const core::Clip& b) {
        return a.viralityScore > b.viralityScore;
    });
    for (const core::Clip& clip : clips) {
        if (!row.previewImage.isEmpty()) break;
        const QString preview = media::thumbnailFilePath(clip.id);
        if (QFileInfo::exists(preview)) row.previewImage = preview;
    }
    return row;
}

}  // namespace vantorel::projects

namespace vantorel::projects {

QString ProjectListViewModel::analysisText(const RowSummary& row) {
    // There is no default case, so the compiler can warn when a new state is added without a text.
    // The return after the switch covers values outside the enumeration.
    switch (row.analysis) {
        case Analysis::complete:
            return {};
        case Analysis::analyzing:
            return tr("Analyzing…");
        case Analysis::unfinished:
            return tr("Analysis did not finish");
        case Analysis::failed:
            return row.analysisError.isEmpty() ? tr("Analysis failed")
                                               : tr("Analysis failed — %1").arg(row.analysisError);
    }
    return {};
}

pipeline::ProcessingOptions ProjectListViewModel::retryOptions(const core::Project& project) {
    pipeline::ProcessingOptions options;
    // The language comes from what was saved for this project, so a retry keeps the earlier
    // choice. Fields not set here keep the defaults of ProcessingOptions.
    options.language = transcription::ProjectTranscriptionPreferences::savedLanguage(project.id);
    options.maxClips = 10;
    options.targetClipDuration = 45.0;
    options.projectMadeForThisRun = false;  // the user's project stays when a retry is stopped
    return options;
}

}  // namespace vantorel::projects
