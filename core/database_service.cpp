/*
 * Opens the project's SQLite store, brings its schema up to date and keeps the one connection that
 * reads and writes share. setUp() creates the folder, calls open(), then checks the file's
 * integrity, and records a failure for setUpError() before passing it on. open() replaces the
 * connection, the write depth and the read-only flag together under mutex_, and looks for unknown
 * migrations before it changes the schema. Writes nest: beginWrite() and endWrite() must be
 * paired, the outermost pair being a transaction and the inner ones savepoints. SQLite result
 * codes for a busy store or a full disk are turned into messages the user can act on, kept apart
 * from those about damage.
 */
#include "core/database_service.h"

#include "core/app_paths.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <sqlite3.h>

namespace vantorel::core {

namespace {

const QString kNotOpen = QStringLiteral(
    "The project database is not open, so nothing could be saved. Restart Vantorel; if this "
    "keeps happening, check that the folder \"Vantorel.ai\" in your data folder can be written.");

// A store whose migrations name one this build does not know has a schema
// this build cannot fill (a column added as NOT NULL, say): it is read, never
// written, so nothing is left half-saved.
const QString kMadeByNewerVersion = QStringLiteral(
    "This library was made by a newer version of Vantorel, so this version opens it read-only: "
    "nothing can be saved or analysed until you update Vantorel.");

// The applied migrations of the store that this build does not know.
QStringList unknownMigrations(SqlConnection& connection, const QStringList& known) {
    // A new store has no such table yet, and selecting from it would throw; it simply has nothing
    // unknown.
    if (!connection.tableNames().contains(QStringLiteral("schema_migrations"))) return {};
    QStringList unknown;
    auto cursor = connection.query(QStringLiteral("SELECT identifier FROM schema_migrations"));
    while (cursor.next()) {
        const QString id = cursor.text(0);
        // Compared by name, not by count: a store that lacks some known migrations gives an empty
        // list, and one extra name is enough to make the store read-only.
        if (!known.contains(id)) unknown << id;
    }
    return unknown;
}

// The depth keeps nested savepoints apart: depth 1 gives vantorel_write_1. beginWrite() and
// endWrite() must pass the same number for the same level.
QString savepointName(int depth) {
    return QStringLiteral("vantorel_write_%1").arg(depth);
}

// Table and definition are pasted into the statement, since SQLite cannot bind names or column
// definitions; pass only fixed literals. SQLite also refuses to add a NOT NULL column without a
// default that is not NULL, which is why such definitions below carry one.
void addColumn(SqlConnection& c, const char* table, const char* definition) {
    c.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                        .arg(QLatin1String(table), QLatin1String(definition)));
}

// The identifiers are stored in each library and compared by unknownMigrations(). Renaming or
// removing one here would make libraries that already list it open read-only, so change the schema
// by adding a new entry at the end.
SqlMigrator buildMigrator() {
    SqlMigrator m;
    m.registerMigration(QStringLiteral("v1_initial"), [](SqlConnection& c) {
        c.executeScript(QStringLiteral(
            "CREATE TABLE project (id TEXT PRIMARY KEY, title TEXT NOT NULL, sourceVideoURL TEXT "
            "NOT NULL, duration DOUBLE NOT NULL, createdAt DATETIME NOT NULL, updatedAt DATETIME "
            "NOT NULL, thumbnailPath TEXT, transcriptPath TEXT)"));
        // The cascade to a project's clips works only while foreign key enforcement is on for the
        // connection; SQLite sets this per connection, not in the file.
        c.executeScript(QStringLiteral(
            "CREATE TABLE clip (id TEXT PRIMARY KEY, projectId TEXT NOT NULL REFERENCES "
            "project(id) ON DELETE CASCADE, title TEXT NOT NULL, viralityScore INTEGER NOT NULL, "
            "category TEXT NOT NULL, hookText TEXT NOT NULL, aiReason TEXT NOT NULL, startTime "
            "DOUBLE NOT NULL, endTime DOUBLE NOT NULL, cropRectJSON TEXT, captionStyleJSON TEXT, "
            "isFavorite BOOLEAN NOT NULL DEFAULT 0, isExported BOOLEAN NOT NULL DEFAULT 0, "
            "createdAt DATETIME NOT NULL, suggestedHashtags TEXT)"));
        c.executeScript(QStringLiteral(
            "CREATE TABLE transcriptCache (id TEXT PRIMARY KEY, projectId TEXT NOT NULL "
            "REFERENCES project(id) ON DELETE CASCADE, segmentsJSON TEXT NOT NULL, modelUsed TEXT "
            "NOT NULL, createdAt DATETIME NOT NULL)"));
        // An external-content index: the text stays in clip and is found through its rowid. The
        // clip key is text, so that rowid is SQLite's implicit one and not the id column.
        c.executeScript(QStringLiteral(
            "    CREATE VIRTUAL TABLE IF NOT EXISTS clip_fts USING fts5(\n        title, hookText, "
            "content='clip', content_rowid='rowid'\n    )"));
    });
    m.registerMigration(QStringLiteral("v2_project_analysis_duration"), [](SqlConnection& c) {
        addColumn(c, "project", "analysisDurationSeconds DOUBLE");
    });
    m.registerMigration(QStringLiteral("v3_project_source_bookmark"), [](SqlConnection& c) {
        addColumn(c, "project", "sourceVideoBookmarkData BLOB");
    });
    m.registerMigration(QStringLiteral("v4_project_filler_removal"), [](SqlConnection& c) {
        // The default also fills existing rows, so older projects read as 0 here.
        addColumn(c, "project", "removeFillerWords BOOLEAN NOT NULL DEFAULT 0");
    });
    m.registerMigration(QStringLiteral("v5_clip_filler_cut"),
                        [](SqlConnection& c) { addColumn(c, "clip", "fillerCutJSON TEXT"); });
    m.registerMigration(QStringLiteral("v6_clip_is_custom"), [](SqlConnection& c) {
        addColumn(c, "clip", "isCustom BOOLEAN NOT NULL DEFAULT 0");
    });
    m.registerMigration(QStringLiteral("v7_clip_is_custom_repair"), [](SqlConnection& c) {
        // Where v6 did its work the column is already there, and adding it again would fail with a
        // duplicate column error.
        if (c.columnNames(QStringLiteral("clip")).contains(QStringLiteral("isCustom"))) return;
        addColumn(c, "clip", "isCustom BOOLEAN NOT NULL DEFAULT 0");
        qCInfo(lcDb).noquote() << "[DB] v7 repair: added missing clip.isCustom column";
    });
    m.registerMigration(QStringLiteral("v8_brand_kit"), [](SqlConnection& c) {
        c.executeScript(QStringLiteral(
            "CREATE TABLE brandKit (id INTEGER PRIMARY KEY, settingsJSON TEXT NOT NULL)"));
    });
    m.registerMigration(QStringLiteral("v9_clip_rationale"),
                        [](SqlConnection& c) { addColumn(c, "clip", "rationaleJSON TEXT"); });
    m.registerMigration(QStringLiteral("v10_clip_feedback"), [](SqlConnection& c) {
        // clipId has no foreign key, unlike projectId: feedback stays when its clip is deleted and
        // goes only with the project.
        c.executeScript(QStringLiteral(
            "CREATE TABLE clipFeedback (id TEXT PRIMARY KEY, clipId TEXT NOT NULL, projectId TEXT "
            "NOT NULL REFERENCES project(id) ON DELETE CASCADE, eventType TEXT NOT NULL, timestamp "
            "DATETIME NOT NULL, viewCount INTEGER, likeCount INTEGER, shareCount INTEGER, "
            "commentCount INTEGER, retentionRate DOUBLE, scoreAtEvent INTEGER NOT NULL DEFAULT 0, "
            "contentType TEXT)"));
    });
    m.registerMigration(QStringLiteral("v11_moment_pool"), [](SqlConnection& c) {
        c.executeScript(QStringLiteral(
            "CREATE TABLE momentPool (id TEXT PRIMARY KEY, projectId TEXT NOT NULL REFERENCES "
            "project(id) ON DELETE CASCADE, momentsJSON TEXT NOT NULL, createdAt DATETIME NOT "
            "NULL)"));
    });
    m.registerMigration(QStringLiteral("v12_clip_color_adjustments"), [](SqlConnection& c) {
        addColumn(c, "clip", "colorAdjustmentsJSON TEXT");
    });
    m.registerMigration(QStringLiteral("v13_clip_voiceover"),
                        [](SqlConnection& c) { addColumn(c, "clip", "voiceOverPath TEXT"); });
    m.registerMigration(QStringLiteral("v14_clip_montage"), [](SqlConnection& c) {
        addColumn(c, "clip", "isMontage BOOLEAN NOT NULL DEFAULT 0");
        addColumn(c, "clip", "renderedFileURL TEXT");
    });
    m.registerMigration(QStringLiteral("v15_project_editing_media"), [](SqlConnection& c) {
        addColumn(c, "project", "editingMediaURL TEXT");
        // Existing projects get the status 'none', while the other columns added here start as
        // NULL.
        addColumn(c, "project", "editingMediaStatus TEXT NOT NULL DEFAULT 'none'");
        addColumn(c, "project", "editingMediaType TEXT");
        addColumn(c, "project", "editingMediaError TEXT");
        addColumn(c, "project", "editingMediaCreatedAt DATETIME");
        addColumn(c, "project", "editingMediaSourceFingerprint TEXT");
    });
    m.registerMigration(QStringLiteral("v16_project_cfr_master"), [](SqlConnection& c) {
        addColumn(c, "project", "cfrMasterURL TEXT");
        addColumn(c, "project", "cfrMasterStatus TEXT NOT NULL DEFAULT 'none'");
        addColumn(c, "project", "cfrMasterFrameRate DOUBLE");
        addColumn(c, "project", "cfrMasterSourceFingerprint TEXT");
    });
    m.registerMigration(QStringLiteral("v17_clip_saliency"), [](SqlConnection& c) {
        addColumn(c, "clip", "salientX DOUBLE");
        addColumn(c, "clip", "salientY DOUBLE");
    });
    m.registerMigration(QStringLiteral("v18_project_topic_summary"),
                        [](SqlConnection& c) { addColumn(c, "project", "topicSummaryJSON TEXT"); });
    m.registerMigration(QStringLiteral("v19_clip_border_style"),
                        [](SqlConnection& c) { addColumn(c, "clip", "borderStyleJSON TEXT"); });
    m.registerMigration(QStringLiteral("v20_clip_audio_adjustments"), [](SqlConnection& c) {
        addColumn(c, "clip", "audioAdjustmentsJSON TEXT");
    });
    m.registerMigration(QStringLiteral("v21_project_chapters"),
                        [](SqlConnection& c) { addColumn(c, "project", "chaptersJSON TEXT"); });
    // Beside the project, not in its row: a project without a record (every
    // one made before this table) reads as complete, and whole-row writes of
    // a project never touch its analysis state.
    m.registerMigration(QStringLiteral("v22_project_analysis_state"), [](SqlConnection& c) {
        // projectId is itself the primary key, so a project has at most one state record;
        // momentPool and transcriptCache have their own id and set no such limit.
        c.executeScript(QStringLiteral(
            "CREATE TABLE projectAnalysis (projectId TEXT PRIMARY KEY REFERENCES project(id) ON "
            "DELETE CASCADE, state TEXT NOT NULL, error TEXT, updatedAt DATETIME NOT NULL)"));
    });
    // The grid reads one project's clips in time order, and deleting a
    // project looks up its clips for the cascade: without this index both
    // read every project's clips.
    m.registerMigration(QStringLiteral("v23_clip_project_index"), [](SqlConnection& c) {
        // The column order matters: projectId first serves both lookups by project, and startTime
        // second then yields the clips already sorted.
        c.executeScript(
            QStringLiteral("CREATE INDEX clip_projectId_startTime ON clip (projectId, startTime)"));
    });
    // The hook card a clip is edited to open with moves from the application
    // settings ("vantorel.clip.hookFrame.<ID>") into the clip's row. The
    // settings keep their copy, so an older Vantorel still finds it.
    m.registerMigration(QStringLiteral("v24_clip_hook_card"), [](SqlConnection& c) {
        addColumn(c, "clip", "hookCardJSON TEXT");
        // Default-constructed settings are found through the organization and application names
        // set on QCoreApplication, so those must be set before this migration runs.
        const QSettings settings;
        int carried = 0;
        // fetchAll() gathers the ids before the loop starts, so the updates below do not change
        // the table under an open cursor.
        for (const SqlRow& row : c.fetchAll(QStringLiteral("SELECT id FROM clip"))) {
            QUuid id;
            try {
                id = DatabaseService::readUuid(row.at(0), QStringLiteral("id"));
            } catch (const DatabaseError&) {
                continue;  // a row no reader can take has no card to carry
            }
            // QUuid prints lower case, but the settings keys carry the id in upper case without
            // braces; toUpper() applies to the id alone, not to the prefix.
            const QString key = QStringLiteral("vantorel.clip.hookFrame.") +
                                id.toString(QUuid::WithoutBraces).toUpper();
            if (!settings.contains(key)) continue;
            const QString card = QString::fromUtf8(settings.value(key).toByteArray());
            // Matches on the id exactly as stored, not on the parsed UUID written out again, which
            // could differ in case or form and then update no row.
            c.execute(QStringLiteral("UPDATE clip SET hookCardJSON = ?1 WHERE id = ?2"),
                      {card, row.at(0)});
            ++carried;
        }
        if (carried > 0)
            qCInfo(lcDb).noquote() << "[DB] v24: carried the hook card of" << carried
                                   << "clip(s) over from the settings";
    });
    // A master with a second name is the user's file only when it was made
    // by linking: a backup by hard links gives every master one.
    m.registerMigration(QStringLiteral("v25_project_cfr_master_made_by"),
                        [](SqlConnection& c) { addColumn(c, "project", "cfrMasterMadeBy TEXT"); });
    return m;
}

}  // namespace

// Recognizes failures that say nothing bad about the file itself; nullopt tells the caller to use
// its own message.
std::optional<QString> storeConditionMessage(int resultCode) {
    // The low byte holds the primary code, so extended codes match too: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (resultCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("The library is busy in another Vantorel window; try again.");
        case SQLITE_FULL:
            return QStringLiteral(
                "Not enough disk space to save the library. Free some space and try again.");
        default:
            return std::nullopt;
    }
}

QString storeReadFailureMessage(int resultCode, const QString& path, const QString& detail) {
    // Asked first, so that a store that is merely busy is not reported as possibly damaged.
    if (auto message = storeConditionMessage(resultCode)) return *message;
    return QStringLiteral("The project database at %1 could not be read; it may be damaged. (%2)")
        .arg(path, detail);
}

DatabaseService& DatabaseService::shared() {
    // C++ runs this initializer once even if several threads call at the same time. Without an
    // application object the service stays with the thread that created it.
    static DatabaseService* instance = [] {
        auto* service = new DatabaseService();  // lives for the process
        // Owned by the main thread whichever thread asks first.
        if (auto* app = QCoreApplication::instance()) service->moveToThread(app->thread());
        return service;
    }();
    return *instance;
}

DatabaseService::DatabaseService(QObject* parent) : QObject(parent) {}

DatabaseService::~DatabaseService() = default;

const SqlMigrator& DatabaseService::migrator() {
    // Built on first use and then shared, so open() checks for unknown names against the same list
    // it migrates with.
    static const SqlMigrator migrator = buildMigrator();
    return migrator;
}

QString DatabaseService::databasePath() {
    return AppPaths::databasePath();
}

QString DatabaseService::auditFixturesDatabasePath() {
    return QDir(AppPaths::dataDir()).filePath(QStringLiteral("audit-fixtures/vantorel.db"));
}

// A throw from here does not mean the store is closed: after a failed migration, a failed
// integrity check or a library from a newer version, the connection stays in place. Callers that
// need to know must ask isOpen() and isReadOnly().
void DatabaseService::setUp(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    qCInfo(lcDb).noquote() << "[CACHE PATH]" << QUrl::fromLocalFile(folder).toString();
    try {
        // SQLite creates a missing database file but not its folder. mkpath() also returns true
        // when the folder already exists.
        if (!QDir().mkpath(folder)) {
            throw DatabaseError(
                QStringLiteral("The folder for the project database could not be created: %1")
                    .arg(folder));
        }
        DatabaseOpenOptions options;
        options.purgeLegacyCache = true;
        open(path, options);
        // A store whose pages are broken opens and mostly reads; without this
        // check its losses would show later as empty transcripts or lists.
        checkIntegrity(path);
        // Taken only for this assignment, after open() has taken and released the same mutex
        // itself. An earlier failure is forgotten only once both steps have passed.
        std::lock_guard lock(mutex_);
        setUpError_.reset();
    } catch (const DatabaseError& error) {
        std::lock_guard lock(mutex_);
        // Kept as well as rethrown, so that code that did not make the call can still ask for the
        // reason through setUpError().
        setUpError_ = error.userMessage();
        qCWarning(lcDb).noquote() << "[DB] set-up failed:" << error.userMessage();
        throw;
    }
}

QString storeDamagedMessage(const QString& path) {
    return QStringLiteral(
               "The project library %1 is damaged: parts of it cannot be read, so projects, "
               "clips or transcripts may be missing or incomplete. Quit Vantorel, then put back "
               "a copy of that file from a backup, or move it elsewhere to start a new, empty "
               "library. Your video files are not affected.")
        .arg(QDir::toNativeSeparators(path));
}

// Relies on quick_check, which skips the comparison of indexes with their tables that a full
// integrity_check makes and so costs less at start-up. It needs an open connection, so it can only
// follow open().
void DatabaseService::checkIntegrity(const QString& path) {
    std::vector<SqlRow> problems;
    try {
        problems =
            read([](SqlConnection& c) { return c.fetchAll(QStringLiteral("PRAGMA quick_check")); });
    } catch (const DatabaseError& error) {
        // A lock or a full disk can also stop the check; telling the user to replace the library
        // would then be wrong.
        if (const auto condition = storeConditionMessage(error.resultCode()))
            throw DatabaseError(*condition, error.resultCode());
        qCWarning(lcDb).noquote() << "[DB] integrity check failed:" << error.userMessage();
        throw DatabaseError(storeDamagedMessage(path), SQLITE_CORRUPT);
    }
    // An empty row or a value that is not text becomes an empty string, which is not "ok" and so
    // counts as a problem.
    const auto text = [](const SqlRow& row) {
        return row.empty() || !std::holds_alternative<QString>(row.front())
                   ? QString()
                   : std::get<QString>(row.front());
    };
    // A sound store answers with exactly one row, "ok"; otherwise each row describes a problem.
    if (problems.size() == 1 && text(problems.front()) == QLatin1String("ok")) return;
    // A badly broken file can give many rows; with 40 of them, the first five are logged.
    for (size_t i = 0; i < problems.size() && i < 5; ++i)
        qCWarning(lcDb).noquote() << "[DB] integrity check:" << text(problems[i]);
    throw DatabaseError(storeDamagedMessage(path), SQLITE_CORRUPT);
}

void DatabaseService::open(const QString& path, const DatabaseOpenOptions& options) {
    {
        // Covers the whole switch of connections, so no thread holding the mutex sees the new
        // connection with the old depth or flag. The block ends before the cache purge, which runs
        // without this lock.
        std::lock_guard lock(mutex_);
        // The old connection goes first, so if opening fails the service is left closed, not on
        // the previous store. The depth counted that connection's transactions and starts again at
        // 0.
        connection_.reset();
        writeDepth_ = 0;
        readOnly_ = false;
        // Held locally until it is known to be readable; a throw before it is moved into
        // connection_ closes it and leaves the service without a store.
        std::unique_ptr<SqlConnection> connection;
        try {
            connection = SqlConnection::open(path);
        } catch (const DatabaseError& error) {
            const auto condition = storeConditionMessage(error.resultCode());
            if (!condition) throw;
            qCWarning(lcDb).noquote() << "[DB] open failed:" << error.userMessage();
            throw DatabaseError(*condition, error.resultCode());
        }
        // A negative cache_size counts KiB instead of pages: 32768 KiB / 1024 = 32 MiB.
        try {
            // The journal mode stays the file's own (rollback for a new store).
            connection->executeScript(QStringLiteral("PRAGMA cache_size = -32768"));  // 32 MiB
        } catch (const DatabaseError& error) {
            qCWarning(lcDb).noquote() << "[DB] reading the store failed:" << error.userMessage();
            throw DatabaseError(
                storeReadFailureMessage(error.resultCode(), path, error.userMessage()),
                error.resultCode());
        }
        QStringList unknown;
        try {
            // Must come before the migrations, which would otherwise change a schema this build
            // does not fully know. query_only makes SQLite itself refuse changes on this
            // connection, behind the readOnly_ check in requireOpenForWrite().
            unknown = unknownMigrations(*connection, migrator().identifiers());
            if (!unknown.isEmpty())
                connection->executeScript(QStringLiteral("PRAGMA query_only = ON"));
        } catch (const DatabaseError& error) {
            qCWarning(lcDb).noquote() << "[DB] reading the store failed:" << error.userMessage();
            throw DatabaseError(
                storeReadFailureMessage(error.resultCode(), path, error.userMessage()),
                error.resultCode());
        }
        if (!unknown.isEmpty()) {
            qCWarning(lcDb).noquote()
                << QStringLiteral(
                       "[DB] the store names migrations this build does not know (%1); opened "
                       "read-only")
                       .arg(unknown.join(QStringLiteral(", ")));
            // The connection is kept although the call throws: the user gets the message and the
            // library can still be read.
            connection_ = std::move(connection);
            readOnly_ = true;
            throw DatabaseError(kMadeByNewerVersion);
        }
        // Stored before the migrations run: a failed migration leaves the
        // store open with the schema reached so far.
        connection_ = std::move(connection);
        try {
            markLegacyCachePurge(*connection_);
            migrator().migrate(*connection_, options.migrateUpTo);
            connection_->fetchAll(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const DatabaseError& error) {
            // A busy store or a full disk says so rather than naming the step.
            const auto condition = storeConditionMessage(error.resultCode());
            if (!condition) throw;
            qCWarning(lcDb).noquote() << "[DB] upgrade failed:" << error.userMessage();
            throw DatabaseError(*condition, error.resultCode());
        }
    }
    if (options.purgeLegacyCache) {
        // A failed purge is only logged, because the store is already open and migrated and can be
        // used without it.
        try {
            purgeLegacyTranscriptCache();
        } catch (const DatabaseError& error) {
            qCWarning(lcDb).noquote() << "[DB] transcript cache purge failed, retried next launch:"
                                      << error.userMessage();
        }
    }
}

void DatabaseService::close() {
    std::lock_guard lock(mutex_);
    connection_.reset();
    writeDepth_ = 0;
    readOnly_ = false;
}

bool DatabaseService::isReadOnly() const {
    std::lock_guard lock(mutex_);
    // False for a closed store too, so this alone does not show that writing is possible.
    return connection_ != nullptr && readOnly_;
}

bool DatabaseService::isOpen() const {
    std::lock_guard lock(mutex_);
    return connection_ != nullptr;
}

QString DatabaseService::path() const {
    std::lock_guard lock(mutex_);
    return connection_ ? connection_->path() : QString();
}

std::optional<QString> DatabaseService::setUpError() const {
    std::lock_guard lock(mutex_);
    // Holds the outcome of the last setUp(); close() does not clear it.
    return setUpError_;
}

QStringList DatabaseService::appliedMigrations() {
    // Gives a closed store an empty list instead of an attempt to read.
    if (!isOpen()) return {};
    return read([](SqlConnection& c) { return SqlMigrator::appliedIdentifiers(c); });
}

// Call with mutex_ held and use the reference only while holding it: open() and close() destroy
// the connection under that mutex.
SqlConnection& DatabaseService::connectionLocked() {
    if (!connection_) throw DatabaseError(kNotOpen);
    return *connection_;
}

// Reads both fields without locking, so the caller must hold mutex_. It has to pass before
// beginWrite(), which uses connection_ without checking it.
void DatabaseService::requireOpenForWrite() const {
    if (!connection_) throw DatabaseError(kNotOpen);
    if (readOnly_) throw DatabaseError(kMadeByNewerVersion);
}

void DatabaseService::beginWrite() {
    if (writeDepth_ == 0) {
        // IMMEDIATE takes the write lock at once, so a store locked by another connection fails
        // here, before any work is done, and not at the first change.
        connection_->execute(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        // SQLite does not allow BEGIN inside a transaction, so inner levels use savepoints. The
        // first nested write finds depth 1, opens vantorel_write_1 and leaves the depth at 2.
        connection_->executeScript(QStringLiteral("SAVEPOINT ") + savepointName(writeDepth_));
    }
    // Raised only after the statement has succeeded. If that throws, the level was never entered
    // and endWrite() must not be called for it.
    ++writeDepth_;
}

void DatabaseService::endWrite(bool commit) {
    // Lowered first, so the number matches the one beginWrite() used: from 2 it falls to 1 and
    // names vantorel_write_1. The level also counts as left if a statement below throws.
    --writeDepth_;
    if (writeDepth_ > 0) {
        const QString name = savepointName(writeDepth_);
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE has to
        // follow in both cases.
        if (!commit) connection_->executeScript(QStringLiteral("ROLLBACK TO ") + name);
        // Releasing an inner level makes nothing permanent: its changes join the enclosing level
        // and are still lost if the outermost write rolls back.
        connection_->executeScript(QStringLiteral("RELEASE ") + name);
        return;
    }
    if (!commit) {
        connection_->rollbackQuietly();
        return;
    }
    try {
        connection_->execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // A COMMIT that fails, on a busy store for example, can leave the transaction open, and
        // the next BEGIN IMMEDIATE would then be refused. The caller still gets the COMMIT error.
        connection_->rollbackQuietly();
        throw;
    }
}

}  // namespace vantorel::core
