#pragma once

#include "core/clip.h"
#include "core/clip_feedback.h"
#include "core/deleted_clips.h"
#include "core/error.h"
#include "core/project.h"
#include "core/project_analysis_state.h"
#include "core/scored_moment.h"
#include "core/sql_migrator.h"
#include "core/sqlite_connection.h"
#include "core/transcript_cache_source.h"
#include "core/transcript_segment.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace vantorel::core {

// The user's sentence for a store that is busy in another process (SQLITE_BUSY,
// SQLITE_LOCKED) or on a full disk (SQLITE_FULL); nullopt for any other result
// code. Neither condition means the file is damaged, so neither may be
// reported as such.
std::optional<QString> storeConditionMessage(int resultCode);

// What opening the store at `path` reports when reading it failed with
// `resultCode`: the busy or full-disk sentence, or else that it may be damaged.
QString storeReadFailureMessage(int resultCode, const QString& path, const QString& detail);
// What the shell says of a store at `path` whose integrity check failed.
QString storeDamagedMessage(const QString& path);

struct DatabaseOpenOptions {
    // Stop after this migration (tests that build older files).
    std::optional<QString> migrateUpTo;
    // Run the one-time transcript-cache purge after opening.
    bool purgeLegacyCache = false;
};

// The project store: one SQLite file ("vantorel.db") behind one connection and
// one lock, safe to call from any thread. Every write is one transaction.
//
// Before a successful set-up (or after a failed one) the store is not open:
// reads give their empty result, writes throw DatabaseError.
class DatabaseService : public QObject {
    Q_OBJECT
public:
    static DatabaseService& shared();

    explicit DatabaseService(QObject* parent = nullptr);
    ~DatabaseService() override;

    // Where set-up opens the store: AppPaths::databasePath().
    static QString databasePath();
    // The separate store of the interface-test fixtures, in the
    // "audit-fixtures" folder, so seeding never touches the user's projects.
    static QString auditFixturesDatabasePath();
    // Creates the folder, opens the file at `path` in its own journal mode
    // (the rollback journal for a new store), runs the migrations,
    // checkpoints, runs the one-time purge and checks the file's integrity (a
    // damaged store stays open to read what it can). Throws
    // DatabaseError with the text the shell shows; the message is also kept in
    // setUpError().
    void setUp(const QString& path = databasePath());
    // Opens a store at a given path (tests, tools). Throws DatabaseError.
    // A store made by a newer version (its migrations name one this build
    // does not know) stays open read-only: the throw says so, reads work and
    // every write throws that sentence.
    void open(const QString& path, const DatabaseOpenOptions& options = {});
    void close();
    bool isOpen() const;
    // True when the open store was made by a newer version (see open()).
    bool isReadOnly() const;
    QString path() const;
    std::optional<QString> setUpError() const;

    // The migrations in order.
    static const SqlMigrator& migrator();
    QStringList appliedMigrations();

    // ---- Generic access for other stores (e.g. the brand kit's rows) --------
    // Runs `work` on the connection under the lock. write() wraps it in one
    // transaction (rolled back when `work` throws); a write nested in another
    // write on the same thread joins the outer transaction. Both throw
    // DatabaseError when the store is not open.
    template <typename Work>
    auto read(Work&& work) -> decltype(work(std::declval<SqlConnection&>()));
    template <typename Work>
    auto write(Work&& work) -> decltype(work(std::declval<SqlConnection&>()));

    // ---- Projects -----------------------------------------------------------
    // Updates every column of the row with the project's id, inserting when none.
    void saveProject(const Project& project);
    std::vector<Project> fetchAllProjects();  // newest createdAt first
    std::optional<Project> fetchProject(const QUuid& id);
    // Deletes the row and, through the foreign keys, its clips, transcript,
    // feedback and moment pool. True when a row was deleted; then
    // clipsDeleted names the clips that went with it.
    bool deleteProject(const QUuid& id);
    // Writes only the named columns, taking their values from `project`, so a
    // stale copy cannot undo other fields saved meanwhile. Throws DatabaseError
    // when no row has the project's id.
    void updateProjectColumns(const Project& project, const std::vector<Project::Column>& columns);
    void updateProjectTitle(const QUuid& id, const QString& title, const QDateTime& updatedAt);
    void updateProjectAnalysisDuration(const QUuid& id, std::optional<double> seconds);
    void updateProjectTopicSummary(const QUuid& id, const std::optional<QString>& json);
    void updateProjectChapters(const QUuid& id, const std::optional<QString>& json);
    // The editing proxy's fields (editingMedia*).
    void updateProjectEditingMedia(const Project& project);
    // The constant-frame-rate master's fields (cfrMaster*).
    void updateProjectCfrMaster(const Project& project);

    // ---- Clips --------------------------------------------------------------
    std::vector<Clip> fetchClips(const QUuid& projectId);  // by startTime ascending
    std::optional<Clip> fetchClip(const QUuid& id);
    void saveClip(const Clip& clip);
    // Saves each clip in order in one transaction; the first failure rolls
    // back the whole list.
    void saveClips(const std::vector<Clip>& clips);
    // Throws DatabaseError (record not found) when the clip has no row.
    void updateClip(const Clip& clip);
    // True when the row was deleted; then clipsDeleted names it.
    bool deleteClip(const QUuid& id);
    // Writes only the named columns; throws when the clip has no row.
    void updateClipColumns(const Clip& clip, const std::vector<Clip::Column>& columns);
    void updateClipFavorite(const QUuid& id, bool isFavorite);
    void updateClipExported(const QUuid& id, bool isExported);

    // ---- Transcript cache -----------------------------------------------------
    // Guarded save: refusals are logged with "[CACHE GUARD]" and return
    // normally. Throws DatabaseError on a closed store or a failed write.
    void saveTranscriptSegments(const QUuid& projectId, const TranscriptSegments& segments,
                                const QString& modelUsed, TranscriptCacheSource source);
    // True when the guard would accept the segments from that source.
    static bool transcriptPassesGuard(const TranscriptSegments& segments,
                                      TranscriptCacheSource source);
    std::optional<TranscriptSegments> loadLatestTranscript(const QUuid& projectId);
    // The longest stored transcript of any project with this source path
    // whose recorded source fingerprint is the one the file at that path has
    // now, passing over editor-edited rows. The one lookup of stored words by
    // a file: nothing when no file is there, or no such project.
    std::optional<TranscriptSegments> loadBestTranscriptForSource(const QString& sourcePath);
    // Deletes every cached transcript of a store that predates the current
    // transcript format, once per store: the store records that it was done
    // (table "storeMeta") in the same write, so a reset settings folder or a
    // data folder moved to another machine never loses its transcripts.
    void purgeLegacyTranscriptCache();

    // ---- Moment pool --------------------------------------------------------
    // Replaces the project's pool; an empty list keeps the stored one. Never
    // throws and never logs: a closed store or a failed write keeps what was
    // stored.
    void saveMomentPool(const QUuid& projectId, const std::vector<ScoredMoment>& moments);
    // Empty when none is stored; throws DatabaseError when the pool is damaged.
    std::vector<ScoredMoment> loadMomentPool(const QUuid& projectId);
    static QString momentPoolRowId(const QUuid& projectId);

    // ---- Analysis state -----------------------------------------------------
    // Records how far the project's analysis got (the error only for a
    // failed one); emits projectChanged. Throws DatabaseError.
    void setProjectAnalysisState(const QUuid& projectId, ProjectAnalysisState state,
                                 const QString& error = {});
    // The recorded state; complete when none is recorded.
    ProjectAnalysisStatus projectAnalysisState(const QUuid& projectId);
    // Every recorded state by project id (projects without one are complete).
    QHash<QUuid, ProjectAnalysisStatus> fetchProjectAnalysisStates();

    // ---- Clip feedback ------------------------------------------------------
    void insertClipFeedback(const ClipFeedback& feedback);
    std::vector<ClipFeedback> fetchAllClipFeedback();  // newest first
    // The same inside a caller's read or write.
    static void insertClipFeedback(SqlConnection& connection, const ClipFeedback& feedback);
    static std::vector<ClipFeedback> fetchAllClipFeedback(SqlConnection& connection);

    // Row forms (for other stores and tests).
    static Project readProject(SqlCursor& cursor);
    static Clip readClip(SqlCursor& cursor);
    static ClipFeedback readClipFeedback(SqlCursor& cursor);
    // UUIDs are stored as their 16 bytes; readers accept those or the text form.
    static SqlValue storedUuid(const QUuid& id);
    static QUuid readUuid(const SqlValue& value, const QString& column);
    static SqlValue storedDate(const QDateTime& date);

signals:
    // Emitted by the typed operations after their write, on the thread that
    // wrote (a receiver on another thread hears it queued). Inside a caller's
    // own write() they come before that write commits.
    void projectChanged(const QUuid& projectId);
    void projectDeleted(const QUuid& projectId);
    // Clip rows are gone (one clip, or a project with its clips): whoever
    // keeps per-clip state beside the store forgets it. Never empty.
    void clipsDeleted(const vantorel::core::DeletedClips& clips);

private:
    // Records, before the migrations run, whether the store still needs that
    // purge: one that has not reached "v21_project_chapters" (a new store
    // included) does; one that has was purged when it reached it.
    static void markLegacyCachePurge(SqlConnection& connection);
    // Throws DatabaseError(storeDamagedMessage) when the open file's pages
    // do not check out.
    void checkIntegrity(const QString& path);
    SqlConnection& connectionLocked();
    void beginWrite();
    // Commits (or rolls back) the innermost write level. A failed commit
    // rolls back and throws.
    void endWrite(bool commit);
    void requireOpenForWrite() const;

    mutable std::recursive_mutex mutex_;
    std::unique_ptr<SqlConnection> connection_;
    std::optional<QString> setUpError_;
    int writeDepth_ = 0;
    bool readOnly_ = false;
};

template <typename Work>
auto DatabaseService::read(Work&& work) -> decltype(work(std::declval<SqlConnection&>())) {
    std::lock_guard lock(mutex_);
    return work(connectionLocked());
}

template <typename Work>
auto DatabaseService::write(Work&& work) -> decltype(work(std::declval<SqlConnection&>())) {
    using Result = decltype(work(std::declval<SqlConnection&>()));
    std::lock_guard lock(mutex_);
    requireOpenForWrite();
    beginWrite();
    if constexpr (std::is_void_v<Result>) {
        try {
            work(*connection_);
        } catch (...) {
            endWrite(false);
            throw;
        }
        endWrite(true);
    } else {
        std::optional<Result> result;
        try {
            result.emplace(work(*connection_));
        } catch (...) {
            endWrite(false);
            throw;
        }
        endWrite(true);
        return std::move(*result);
    }
}

}  // namespace vantorel::core
