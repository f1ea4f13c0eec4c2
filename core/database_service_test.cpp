/*
 * Exercises the project store against real SQLite files in temporary folders. A test usually opens
 * the file through the fixture, changes rows with the typed operations or with raw SQL inside
 * write(), then closes and reopens the file to see what migrations, the one-time purge or the
 * read-only rule made of it. Raw SQL builds states the typed operations would not write, such as
 * older schemas, unreadable values and rules from a later schema. Application settings and
 * environment variables are shared by the whole process, so tests that depend on them set, clear
 * or restore them themselves. The concurrent-open test starts this same program again as child
 * processes, which run the probe test alone.
 */
#include "core/database_service.h"
#include "core/clip_feedback_service.h"
#include "core/json.h"
#include "core/source_video_access.h"
#include "testing/console_lines.h"
#include "testing/file_bytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

using namespace vantorel::core;

namespace {

// Gives each test its own folder and a service that starts out closed. Nothing is opened here, so
// a test chooses the schema version to start from, or stays closed to check what a closed store
// does.
class StoreTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with a path in a
    // folder that could not be made.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("vantorel.db"));
    }

    // Opens whatever `path` holds at that moment. Several tests point `path` at another folder
    // first and then call this again to reopen the same file. A name in `upTo` leaves the file at
    // that older schema, and nullopt runs every migration. The transcript purge is not asked for
    // here, so tests of the purge call db.open() with their own options.
    void openStore(std::optional<QString> upTo = std::nullopt) {
        DatabaseOpenOptions options;
        options.migrateUpTo = std::move(upTo);
        db.open(path, options);
    }

    // The source is 300 seconds long, which the tests of stored ranges rely on. The default path
    // is just a stored name and no test creates a file there, so tests that look up words by file
    // use addHeardProject instead.
    Project addProject(const QString& source = QStringLiteral("/videos/a.mp4")) {
        auto p = Project::create(QStringLiteral("Talk"), source, 300.0);
        db.saveProject(p);
        return p;
    }
    // A project of the file at `source` as an import records it: with the
    // fingerprint the file has now.
    Project addHeardProject(const QString& source) {
        auto p = Project::create(QStringLiteral("Talk"), source, 300.0);
        p.cfrMasterSourceFingerprint = fileFingerprint(source);
        // This is an EXPECT because the ASSERT macros return without a value and so cannot be used
        // in a function that returns a project. A missing fingerprint is reported, and the project
        // is still saved.
        EXPECT_TRUE(p.cfrMasterSourceFingerprint.has_value()) << source.toStdString();
        db.saveProject(p);
        return p;
    }

    // Builds a clip of 30 seconds from `start` without saving it, so start 10 gives the range 10
    // to 40. The project id is taken as given: tests pass a random one to make the foreign key
    // refuse the row.
    static Clip makeClip(const QUuid& projectId, double start) {
        Clip c;
        c.id = QUuid::createUuid();
        c.projectId = projectId;
        c.title = QStringLiteral("Clip at %1").arg(start);
        c.viralityScore = 70;
        c.category = ClipCategory::insight;
        c.hookText = QStringLiteral("hook");
        c.aiReason = QStringLiteral("reason");
        c.startTime = start;
        c.endTime = start + 30;
        // Qt's current time carries milliseconds, and the stored text keeps three decimals in UTC,
        // so a clip read back can be compared with the one saved by plain equality.
        c.createdAt = QDateTime::currentDateTimeUtc();
        return c;
    }

    // A table name cannot be a bound parameter in SQL, so it is joined into the statement, and
    // callers pass fixed names. COUNT(*) gives exactly one row, even for an empty table, so a
    // single next() is enough. The store must be open, because read() throws on a closed one.
    qint64 count(const QString& table) {
        return db.read([&](SqlConnection& c) {
            auto cursor = c.query(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            cursor.next();
            return cursor.int64(0);
        });
    }

    // Members are destroyed in reverse order, so the service closes its file before the temporary
    // folder is removed. Moving `db` above `dir` would delete the folder under an open connection.
    QTemporaryDir dir;
    QString path;
    DatabaseService db;
};

// Timings as real speech has them: lengths cycle through 0.18, 0.22 and 0.26 seconds while starts
// are 0.33 apart, so words differ in length and do not overlap. From 0 the first three words run 0
// to 0.18, 0.33 to 0.55 and 0.66 to 0.92, and the seventh ends at 2.16, inside the 2.5-second
// segment that transcript() makes.
std::vector<WordTiming> naturalWords(double start) {
    std::vector<WordTiming> out;
    const char* texts[] = {"we", "poured", "the", "concrete", "slab", "this", "morning"};
    double t = start;
    int i = 0;
    for (const char* w : texts) {
        const double length = 0.18 + 0.04 * (i++ % 3);
        out.push_back(WordTiming::make(QString::fromLatin1(w), t, t + length));
        t += 0.33;
    }
    return out;
}

// The same words, each given one identical range, as in 0 to 0.3 for start 0. Because the text is
// unchanged, a case that accepts naturalWords and refuses these differs by the timings alone.
std::vector<WordTiming> syntheticWords(double start) {
    auto ws = naturalWords(start);
    for (auto& w : ws) {
        w.start = start;
        w.end = start + 0.3;
    }
    return ws;
}

TranscriptSegments transcript(const QString& text, std::vector<WordTiming> words, int copies = 1) {
    TranscriptSegments list;
    for (int i = 0; i < copies; ++i)
        list.push_back(TranscriptSegment::make(i * 3.0, i * 3.0 + 2.5, text, 0.9F, words));
    return list;
}

}  // namespace

// ---- Schema and migrations -------------------------------------------------------

TEST_F(StoreTest, FirstOpenBuildsSchemaAndSecondOpenRunsNothing) {
    openStore();
    const auto tables = db.read([](SqlConnection& c) { return c.tableNames(); });
    for (const char* table : {"project", "clip", "transcriptCache", "brandKit", "clipFeedback",
                              "momentPool", "clip_fts"}) {
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;
    }
    // Compares the recorded list with the migrator's in order, not just by size, so a skipped or
    // reordered migration shows. The count and the last name below are written out and have to
    // change together with a new migration.
    EXPECT_EQ(db.appliedMigrations(), DatabaseService::migrator().identifiers());
    EXPECT_EQ(db.appliedMigrations().size(), 25);
    EXPECT_EQ(db.appliedMigrations().last(), QStringLiteral("v25_project_cfr_master_made_by"));
    // The columns in the file and the columns the Project type names must be the same set. Both
    // lists are sorted first because migrations append columns in their own order. A column added
    // on one side alone fails here, before it could break a whole-row save.
    const auto projectColumns = db.read([](SqlConnection& c) { return c.columnNames("project"); });
    QStringList expected;
    for (auto column : Project::allColumns()) expected << rawValue(column);
    std::sort(expected.begin(), expected.end());
    auto actual = projectColumns;
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
    const auto journal =
        db.read([](SqlConnection& c) { return c.fetchAll("PRAGMA journal_mode"); });
    EXPECT_EQ(std::get<QString>(journal[0][0]), QStringLiteral("delete"));  // SQLite's default

    db.close();
    openStore();  // v1_initial would fail if it ran again
    EXPECT_EQ(db.appliedMigrations().size(), 25);
}

TEST_F(StoreTest, OlderFilesUpgradeWithoutLosingRows) {
    // Each name is where an older file stopped. They are spread over the schema's history so that
    // upgrades begin both before and after the migrations that added the filler, custom, montage,
    // master and index parts.
    const char* starts[] = {"v1_initial",
                            "v4_project_filler_removal",
                            "v6_clip_is_custom",
                            "v11_moment_pool",
                            "v14_clip_montage",
                            "v16_project_cfr_master",
                            "v20_clip_audio_adjustments",
                            "v23_clip_project_index"};
    // The hook card the editor kept in the settings before it lived in the row.
    const QString card = QStringLiteral(R"({"duration":1.8,"enabled":true})");
    for (const char* start : starts) {
        // Each start gets its own folder, and the fixture's `path` is moved into it so that
        // openStore() works on that file. The service is closed before the iteration ends and the
        // folder goes away.
        QTemporaryDir local;
        path = local.filePath(QStringLiteral("old.db"));
        openStore(QString::fromLatin1(start));
        ASSERT_EQ(db.appliedMigrations().last(), QLatin1String(start));
        const QUuid projectId = QUuid::createUuid();
        const QUuid clipId = QUuid::createUuid();
        // Plain SQL naming just the columns of the first schema. saveProject() and saveClip()
        // write every column this build has, which a file stopped at an older migration does not
        // contain yet.
        db.write([&](SqlConnection& c) {
            c.execute(QStringLiteral(
                          "INSERT INTO project (id, title, sourceVideoURL, duration, createdAt, "
                          "updatedAt) VALUES (?, 'Old', '/old.mp4', 61.5, "
                          "'2024-05-01 10:00:00.000', '2024-05-02 10:00:00.000')"),
                      {DatabaseService::storedUuid(projectId)});
            c.execute(
                QStringLiteral("INSERT INTO clip (id, projectId, title, viralityScore, category, "
                               "hookText, aiReason, startTime, endTime, createdAt) VALUES (?, ?, "
                               "'Old clip', 55, 'story', 'h', 'r', 1.5, 20.0, "
                               "'2024-05-01 10:00:00.000')"),
                {DatabaseService::storedUuid(clipId), DatabaseService::storedUuid(projectId)});
        });
        db.close();
        // The settings key holds the clip's id in upper case without braces. It has to be in place
        // before the next openStore(), since that is when the upgrade copies the card into the
        // clip's row.
        const QString key = QStringLiteral("vantorel.clip.hookFrame.") +
                            clipId.toString(QUuid::WithoutBraces).toUpper();
        QSettings().setValue(key, card.toUtf8());
        QSettings().setValue(QStringLiteral("vantorel.clip.hookFrame.") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                             card.toUtf8());  // a clip this store never had

        openStore();
        EXPECT_EQ(db.appliedMigrations().size(), 25) << start;
        const auto project = db.fetchProject(projectId);
        ASSERT_TRUE(project) << start;
        EXPECT_EQ(project->title, QStringLiteral("Old"));
        // The inserted row gave no value for these fields, so what is read comes from the columns'
        // defaults: the text "none" for the two statuses, nothing for the maker and false for the
        // filler switch.
        EXPECT_EQ(project->editingMediaStatus, QStringLiteral("none"));
        EXPECT_EQ(project->cfrMasterStatus, QStringLiteral("none"));
        EXPECT_FALSE(project->cfrMasterMadeBy) << start;
        EXPECT_FALSE(project->removeFillerWords);
        // The stored text names no time zone and is read as UTC, so '2024-05-01 10:00:00.000' is
        // 10:00 UTC whatever zone the machine is in.
        EXPECT_EQ(project->createdAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        const auto clips = db.fetchClips(projectId);
        ASSERT_EQ(clips.size(), 1U) << start;
        EXPECT_EQ(clips[0].id, clipId);
        EXPECT_FALSE(clips[0].isCustom);
        EXPECT_FALSE(clips[0].isMontage);
        EXPECT_EQ(clips[0].category, ClipCategory::story);
        EXPECT_EQ(clips[0].hookCardJSON, std::optional<QString>(card)) << start;
        db.close();

        // Carried over once: a later change of the settings no longer reaches the row.
        QSettings().setValue(key, QByteArray("{}"));
        openStore();
        EXPECT_EQ(db.fetchClips(projectId)[0].hookCardJSON, std::optional<QString>(card)) << start;
        db.close();
        // Settings outlast the temporary folder, so the key is removed by hand to keep this clip's
        // card from staying behind.
        QSettings().remove(key);
    }
}

// The grid asks for one project's clips in time order; in a store of many
// projects that must not read every clip nor sort them afterwards, whether the
// store is new or upgraded from an older file.
TEST_F(StoreTest, OneProjectsClipsAreFoundInTimeOrderWithoutReadingTheOthers) {
    // The empty name stands for a new store. The others are first built up to the named migration,
    // closed, and then upgraded by the second openStore().
    const char* starts[] = {"", "v1_initial", "v20_clip_audio_adjustments",
                            "v22_project_analysis_state"};
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        QTemporaryDir local;
        path = local.filePath(QStringLiteral("store.db"));
        if (*start) {
            openStore(QString::fromLatin1(start));
            db.close();
        }
        openStore();
        const Project mine = addProject();
        const Project other = addProject(QStringLiteral("/videos/b.mp4"));
        // Saved out of time order and with the other project's clip in between, so neither
        // insertion order nor row order would give the expected 10, 45, 90 by chance.
        db.saveClips({makeClip(mine.id, 90), makeClip(other.id, 5), makeClip(mine.id, 10),
                      makeClip(mine.id, 45)});

        // In SQLite's query plan, column 3 is the text of a step. "SCAN" would mean walking a
        // whole table or index, and "TEMP B-TREE" a separate sort after reading. An index on the
        // project followed by the start time avoids both. The statement is written out here, so a
        // change to the order or filter that fetchClips() uses has to be repeated in it.
        const auto plan = db.read([&](SqlConnection& c) {
            QStringList steps;
            auto cursor = c.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM clip WHERE "
                                                 "projectId = ? ORDER BY startTime ASC"),
                                  {DatabaseService::storedUuid(mine.id)});
            while (cursor.next()) steps << cursor.text(3);
            return steps.join(QStringLiteral("; "));
        });
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();

        std::vector<double> times;
        for (const auto& clip : db.fetchClips(mine.id)) times.push_back(clip.startTime);
        EXPECT_EQ(times, (std::vector<double>{10, 45, 90}));
        db.close();
    }
}

TEST_F(StoreTest, RepairMigrationAddsMissingCustomColumn) {
    openStore(QStringLiteral("v5_clip_filler_cut"));
    // A file that recorded v6 without getting its column.
    db.write([](SqlConnection& c) {
        // Recording the name makes the migrator treat v6 as done and skip it, so the column can
        // only come from a later migration. Such a repair has to look whether the column is there,
        // because files that ran v6 normally already have it.
        c.execute(QStringLiteral(
            "INSERT INTO schema_migrations (identifier) VALUES ('v6_clip_is_custom')"));
    });
    db.close();
    openStore();
    const auto columns = db.read([](SqlConnection& c) { return c.columnNames("clip"); });
    EXPECT_TRUE(columns.contains(QStringLiteral("isCustom")));
    EXPECT_EQ(db.appliedMigrations().size(), 25);
}

TEST_F(StoreTest, FailedMigrationStopsAndKeepsEarlierOnes) {
    openStore(QStringLiteral("v7_clip_is_custom_repair"));
    // The table is made by hand before the upgrade, so the migration that creates brandKit meets
    // an existing table and fails. The last recorded name stays v7, which shows that the failed
    // step left no record and that the steps before it were kept.
    db.write([](SqlConnection& c) {
        c.executeScript(QStringLiteral("CREATE TABLE brandKit (id INTEGER PRIMARY KEY)"));
    });
    db.close();
    // The throw does not close the service. A failed migration leaves a readable file behind,
    // unlike a file that is no database at all, after which the store is closed.
    EXPECT_THROW(openStore(), DatabaseError);
    EXPECT_TRUE(db.isOpen());  // open with the schema reached so far
    EXPECT_EQ(db.appliedMigrations().last(), QStringLiteral("v7_clip_is_custom_repair"));
}

// A newer Vantorel recorded a migration this build does not know and rebuilt
// the project table with a column that must be filled. Writing a project
// row would fail half-way; the store is read, never written.
TEST_F(StoreTest, AStoreMadeByANewerVersionIsReadOnly) {
    openStore();
    const auto stored = addProject();
    db.close();
    {
        // A separate connection edits the file outside the service while the service is closed. It
        // lives in its own block, so it is closed again before the bytes are read for comparison.
        auto c = SqlConnection::open(path);
        // Takes the table's own CREATE statement from the schema, renames it, drops the closing
        // bracket and appends one more column. The new table therefore keeps every existing column
        // and rule and differs by the required ownerId alone.
        QString table = std::get<QString>(
            c->fetchAll(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'project'"))
                .at(0)
                .at(0));
        table.replace(QStringLiteral("CREATE TABLE project"), QStringLiteral("CREATE TABLE newer"));
        table.chop(1);
        table += QStringLiteral(", ownerId TEXT NOT NULL)");
        // With foreign keys on, dropping the project table would first delete its rows and carry
        // that on to the tables that refer to them. They are switched off so that the table can be
        // swapped.
        c->executeScript(QStringLiteral("PRAGMA foreign_keys = OFF"));
        c->executeScript(table);
        // SELECT * followed by one value fits because ownerId was appended as the last column. The
        // existing project gets 'owner' there, so the required column is filled for the old row
        // and missing just for new ones.
        c->executeScript(QStringLiteral(
            "INSERT INTO newer SELECT *, 'owner' FROM project; DROP TABLE project; ALTER TABLE "
            "newer RENAME TO project"));
        // Versions are told apart by name and not by number. This build has a v25 of its own under
        // another name, and the unknown name is what marks the file as newer.
        c->execute(QStringLiteral("INSERT INTO schema_migrations (identifier) VALUES (?)"),
                   {QStringLiteral("v25_project_owner")});
    }
    // Reads the whole file so that the end of the test can compare it byte for byte. Any write,
    // even one that leaves the rows as they were, would show.
    const auto fileBytes = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray before = fileBytes();

    try {
        db.setUp(path);
        FAIL() << "the store opened as if it were this version's";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(
            error.userMessage().contains(QStringLiteral("made by a newer version of Vantorel")))
            << error.userMessage().toStdString();
    }
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(db.isReadOnly());
    ASSERT_TRUE(db.setUpError().has_value());
    EXPECT_TRUE(db.setUpError()->contains(QStringLiteral("newer version")));
    const auto projects = db.fetchAllProjects();
    ASSERT_EQ(projects.size(), 1U);
    EXPECT_EQ(projects.front().id, stored.id);

    // Covers an insert, an update of named columns and a clip save, because each takes a different
    // way into the store. All three have to meet the same refusal.
    for (const auto& [name, write] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"a new project", [&] { addProject(QStringLiteral("/videos/b.mp4")); }},
             {"a title",
              [&] {
                  db.updateProjectTitle(stored.id, QStringLiteral("Renamed"),
                                        QDateTime::currentDateTimeUtc());
              }},
             {"a clip", [&] { db.saveClip(makeClip(stored.id, 10)); }}}) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "written";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("newer version")))
                << error.userMessage().toStdString();
            // An insert that reached SQLite would fail on the unfilled ownerId with a constraint
            // error. The absence of that word shows that the refusal came first, with the sentence
            // meant for the user.
            EXPECT_FALSE(error.userMessage().contains(QStringLiteral("constraint")));
        }
    }
    // Not even a statement run inside a read changes the file.
    EXPECT_THROW(db.read([](SqlConnection& c) { c.execute(QStringLiteral("DELETE FROM clip")); }),
                 DatabaseError);
    // The store is closed before the comparison so that whatever closing might write is counted
    // too.
    db.close();
    EXPECT_EQ(fileBytes(), before);
}

// Run in a child process by the case below: opens the store named by the
// environment and reports the outcome. Skipped in an ordinary test run.
TEST(StoreOpenProbe, OpensTheStoreNamedByTheEnvironment) {
    // An unset variable reads as an empty string, so an ordinary run skips the test. The parent
    // process sets it for its children alone.
    const QString path = qEnvironmentVariable("VANTOREL_STORE_OPEN_PROBE");
    if (path.isEmpty()) GTEST_SKIP() << "only run as a child process";
    DatabaseService db;
    try {
        db.open(path);
        // The parent looks for this exact sentence with the number of migrations in it. A change
        // to the wording has to be made in both tests.
        std::cout << "store opened with " << db.appliedMigrations().size() << " migrations\n";
    } catch (const DatabaseError& error) {
        FAIL() << error.userMessage().toStdString();
    }
}

// Processes opening one new or just-upgraded store at the same moment all get
// the full schema: each re-reads the applied list once it holds the write
// lock, and waits on a busy store instead of failing.
TEST(StoreConcurrentOpen, SixProcessesOpeningOneStoreAllSucceed) {
    const auto expected = DatabaseService::migrator().identifiers();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("vantorel.db"));
        // Rounds 1, 3 and 5 begin with a file stopped at v5, and rounds 0, 2 and 4 with no file at
        // all. The older service goes out of scope at the end of this block, so its connection is
        // gone before any child starts.
        if (round % 2 == 1) {  // an older store that every process upgrades at once
            DatabaseService older;
            DatabaseOpenOptions options;
            options.migrateUpTo = QStringLiteral("v5_clip_filler_cut");
            older.open(path, options);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTOREL_STORE_OPEN_PROBE"), path);
        std::vector<std::unique_ptr<QProcess>> children;
        // The children are all started before the first one is waited for. Waiting inside this
        // loop would open the store one process after another and test no contention.
        for (int i = 0; i < 6; ++i) {
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(env);
            child->setProcessChannelMode(QProcess::MergedChannels);
            // Runs this very program with a filter that picks the probe. If the probe were renamed
            // and the filter were not, the child would run no test, and the check of its output
            // below would fail.
            child->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral(
                             "--gtest_filter=StoreOpenProbe.OpensTheStoreNamedByTheEnvironment")});
            children.push_back(std::move(child));
        }
        for (auto& child : children) {
            // Each child gets up to 120 seconds, since the six processes wait for one another's
            // locks. The wait keeps Qt's event loop running, which is how the state of a QProcess
            // gets updated.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return child->state() == QProcess::NotRunning; }, 120000));
            // A child that failed to start is also not running, so the wait above passes for it at
            // once. This check tells that case from a child that ran and ended.
            EXPECT_NE(child->error(), QProcess::FailedToStart);
            const QString output = QString::fromUtf8(child->readAll());
            EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << output.toStdString();
            EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
            EXPECT_TRUE(output.contains(
                QStringLiteral("store opened with %1 migrations").arg(expected.size())))
                << output.toStdString();
        }
        // Opens the file once more after the children are done and compares the names in order, so
        // a migration recorded twice or out of order by competing processes would be noticed.
        DatabaseService db;
        db.open(path);
        EXPECT_EQ(db.appliedMigrations(), expected);
    }
}

TEST(StoreConditions, BusyAndFullStoresAreNotReportedAsDamaged) {
    const QString path = QStringLiteral("/data/vantorel.db");
    const QString busy =
        QStringLiteral("The library is busy in another Vantorel window; try again.");
    const QString full =
        QStringLiteral("Not enough disk space to save the library. Free some space and try again.");
    // SQLite keeps the general code in the low byte of an extended one: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 255 is 5, which is SQLITE_BUSY. The table holds both kinds because a
    // comparison with the plain codes alone would miss the extended ones.
    const std::pair<int, QString> cases[] = {
        {SQLITE_BUSY, busy},          {SQLITE_LOCKED, busy},
        {SQLITE_BUSY_SNAPSHOT, busy}, {SQLITE_LOCKED_SHAREDCACHE, busy},
        {SQLITE_FULL, full},
    };
    for (const auto& [code, message] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(storeConditionMessage(code), message);
        const QString read =
            storeReadFailureMessage(code, path, QStringLiteral("database is locked"));
        EXPECT_EQ(read, message);
        EXPECT_FALSE(read.contains(QStringLiteral("damaged")));
    }
    // Other codes have no sentence of their own, so storeConditionMessage() gives nullopt and the
    // read failure falls back to saying that the file may be damaged. That includes SQLITE_IOERR
    // and the general SQLITE_ERROR.
    for (const int code : {SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_IOERR, SQLITE_ERROR}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(storeConditionMessage(code).has_value());
        EXPECT_TRUE(storeReadFailureMessage(code, path, QStringLiteral("x"))
                        .contains(QStringLiteral("it may be damaged")));
    }
}

TEST_F(StoreTest, BusyStoreIsReportedAsBusyNotDamaged) {
    openStore();
    db.close();
    // Another connection holds the file exclusively past the busy timeout.
    auto holder = SqlConnection::open(path);
    // Exclusive locking mode together with BEGIN EXCLUSIVE takes the file's lock at once and keeps
    // other connections from reading as well. A plain BEGIN takes no lock until the first
    // statement needs one, so the open below might succeed.
    holder->executeScript(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        openStore();
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.userMessage(),
                  QStringLiteral("The library is busy in another Vantorel window; try again."));
        // The result code travels with the error, so a caller can tell a busy store from other
        // failures without reading the sentence.
        EXPECT_EQ(error.resultCode(), SQLITE_BUSY);
    }
    holder->rollbackQuietly();
}

TEST_F(StoreTest, DamagedFileIsReportedAndLeftClosed) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 8192 bytes of one letter have no SQLite header, so reading the file fails at its very start.
    // The file is closed before the store opens it, so that the bytes are really on disk and not
    // still buffered.
    file.write(QByteArray(8192, 'x'));
    file.close();
    try {
        openStore();
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("damaged")));
    }
    // With no readable database there is nothing to show, so the service ends up closed. The
    // damaged file in ADamagedStoreIsSaidAtSetUp still has a readable start and stays open.
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(QFile(path).size(), 8192);  // nothing overwritten
}

// ---- Stored forms and record operations --------------------------------------------

TEST_F(StoreTest, StoredFormsAreBlobIdsAndUtcText) {
    openStore();
    const auto p = addProject();
    const auto row = db.read([&](SqlConnection& c) {
        // typeof() and length() make SQLite report how the id is really stored. Reading it through
        // readUuid() would not tell, because that accepts the text form as well.
        return c.fetchAll(QStringLiteral("SELECT typeof(id), length(id), createdAt FROM project"));
    });
    EXPECT_EQ(std::get<QString>(row[0][0]), QStringLiteral("blob"));
    EXPECT_EQ(std::get<qint64>(row[0][1]), 16);
    // The pattern is year to millisecond with fixed widths, such as 2024-05-01 10:00:00.000. Fixed
    // widths make text order the same as time order, so sorting on the column needs no conversion.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
            .match(std::get<QString>(row[0][2]))
            .hasMatch());
    // A row written with the text form of its id still reads.
    db.write([](SqlConnection& c) {
        c.execute(QStringLiteral(
            "INSERT INTO project (id, title, sourceVideoURL, duration, createdAt, "
            "updatedAt) VALUES ('6F9619FF-8B86-D011-B42D-00C04FC964FF', 't', 's', 1, "
            "'2024-01-01 00:00:00.000', '2024-01-01 00:00:00.000')"));
    });
    EXPECT_EQ(db.fetchAllProjects().size(), 2U);
}

TEST_F(StoreTest, ProjectSaveInsertsThenUpdatesAndClearsOptionals) {
    openStore();
    auto p = Project::create(QStringLiteral("A"), QStringLiteral("/a.mp4"), 10);
    p.editingMediaError = QStringLiteral("boom");
    p.sourceVideoBookmarkData = QByteArray("bm");
    db.saveProject(p);
    // Whole-value equality covers every compared field of the project, including the optional
    // error text, the bookmark bytes and the dates, and so checks the write and the read together.
    EXPECT_EQ(*db.fetchProject(p.id), p);
    // A cleared optional has to be written as NULL. If the save left out fields without a value,
    // the old "boom" would survive the second save.
    p.editingMediaError.reset();
    p.title = QStringLiteral("B");
    db.saveProject(p);
    EXPECT_EQ(count("project"), 1);
    const auto back = db.fetchProject(p.id);
    EXPECT_EQ(back->title, QStringLiteral("B"));
    EXPECT_FALSE(back->editingMediaError);
    EXPECT_FALSE(db.fetchProject(QUuid::createUuid()));

    // The project dated a day earlier is saved last, so a list in the order of saving would put it
    // in the wrong place if newest meant last written.
    auto older = Project::create(QStringLiteral("Older"), QStringLiteral("/o.mp4"), 1);
    older.createdAt = p.createdAt.addDays(-1);
    db.saveProject(older);
    const auto all = db.fetchAllProjects();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0].id, p.id);  // newest first
}

TEST_F(StoreTest, ColumnUpdatesDoNotUndoOtherFields) {
    openStore();
    const auto p = addProject();
    // Both copies are taken before either update, so each is out of date for the other's fields.
    // Writing whole rows would let the second update reset the proxy status that the first one
    // set.
    auto editingCopy = p;
    auto masterCopy = p;
    editingCopy.editingMediaStatus = QStringLiteral("ready");
    editingCopy.editingMediaURL = QStringLiteral("/proxies/x.mp4");
    db.updateProjectEditingMedia(editingCopy);
    masterCopy.cfrMasterStatus = QStringLiteral("ready");  // a stale copy: no proxy fields
    masterCopy.cfrMasterURL = QStringLiteral("/media/master.mp4");
    masterCopy.cfrMasterMadeBy = QStringLiteral("copying");
    db.updateProjectCfrMaster(masterCopy);
    db.updateProjectTitle(p.id, QStringLiteral("Renamed"), QDateTime::currentDateTimeUtc());
    const auto back = *db.fetchProject(p.id);
    EXPECT_EQ(back.editingMediaStatus, QStringLiteral("ready"));
    EXPECT_EQ(back.editingMediaURL, QStringLiteral("/proxies/x.mp4"));
    EXPECT_EQ(back.cfrMasterStatus, QStringLiteral("ready"));
    EXPECT_EQ(back.cfrMasterMadeBy, QStringLiteral("copying"));
    EXPECT_EQ(back.title, QStringLiteral("Renamed"));
    // An update that matches no row is an error and not silently ignored, and the same holds for
    // clips below. Otherwise work on a project deleted in the meantime would appear to have been
    // saved.
    EXPECT_THROW(db.updateProjectChapters(QUuid::createUuid(), QStringLiteral("{}")),
                 DatabaseError);

    auto clip = makeClip(p.id, 5);
    db.saveClip(clip);
    // This copy still says the clip is no favourite. Saving it with Clip::Column::title alone
    // changes the title and leaves the favourite set by the other update.
    auto staleEditorCopy = clip;
    db.updateClipFavorite(clip.id, true);
    staleEditorCopy.title = QStringLiteral("Edited");
    db.updateClipColumns(staleEditorCopy, {Clip::Column::title});
    const auto stored = *db.fetchClip(clip.id);
    EXPECT_TRUE(stored.isFavorite);
    EXPECT_EQ(stored.title, QStringLiteral("Edited"));
    EXPECT_THROW(db.updateClipExported(QUuid::createUuid(), true), DatabaseError);
}

TEST_F(StoreTest, ClipsOrderedAndListSaveIsAllOrNothing) {
    openStore();
    const auto p = addProject();
    // Saved with starts 50, 10 and 30 and read back as 10, 30, 50. The optional fields are set on
    // the clip at 10, which comes back first and is compared as a whole.
    std::vector<Clip> clips{makeClip(p.id, 50), makeClip(p.id, 10), makeClip(p.id, 30)};
    clips[1].salientX = 0.25;
    clips[1].rationaleJSON = QStringLiteral("{\"signals\":[],\"contentType\":\"speech\"}");
    db.saveClips(clips);
    const auto back = db.fetchClips(p.id);
    ASSERT_EQ(back.size(), 3U);
    EXPECT_EQ(back[0], clips[1]);
    EXPECT_DOUBLE_EQ(back[2].startTime, 50);

    // The clip at 70 is valid and would be stored on its own. The second one names a project that
    // does not exist, and its failure has to take the first one with it, so the count stays at
    // three.
    std::vector<Clip> more{makeClip(p.id, 70),
                           makeClip(QUuid::createUuid(), 80)};  // second breaks the FK
    EXPECT_THROW(db.saveClips(more), DatabaseError);
    EXPECT_EQ(db.fetchClips(p.id).size(), 3U);

    auto missing = makeClip(p.id, 90);
    // updateClip() does not insert. The fetch on the next line confirms that the failed update
    // left no row behind, where saveClip() would have created one.
    EXPECT_THROW(db.updateClip(missing), DatabaseError);
    EXPECT_FALSE(db.fetchClip(missing.id));
    EXPECT_TRUE(db.deleteClip(clips[0].id));
    EXPECT_FALSE(db.deleteClip(clips[0].id));
}

// Ranges a hand-edited or damaged store holds come back inside the source
// (300 s here), in both reads; a montage keeps the range of its own file.
TEST_F(StoreTest, StoredRangesOutsideTheSourceAreReadInsideIt) {
    openStore();
    const auto p = addProject();
    // Each row gives the stored range and the range expected from a read. With a source of 300
    // seconds, -30 to 5 reads as 0 to 5 and 280 to 340 reads as 280 to 300. The montage keeps 0 to
    // 320 unchanged.
    const struct {
        const char* name;
        double start, end;
        bool montage;
        double readStart, readEnd;
    } cases[] = {
        {"a start before the source", -30, 5, false, 0, 5},
        {"an end past the source", 280, 340, false, 280, 300},
        {"both", -1, 301, false, 0, 300},
        {"inside", 10, 40, false, 10, 40},
        {"a montage", 0, 320, true, 0, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = makeClip(p.id, 0);
        clip.isMontage = c.montage;
        // The clip is first saved with an ordinary range, and the SQL below then puts in the one
        // under test. Going past saveClip() makes sure that the correction seen is made on
        // reading.
        db.saveClip(clip);
        db.write([&](SqlConnection& sql) {
            sql.execute(QStringLiteral("UPDATE clip SET startTime = ?, endTime = ? WHERE id = ?"),
                        {c.start, c.end, DatabaseService::storedUuid(clip.id)});
        });
        const auto one = db.fetchClip(clip.id);
        ASSERT_TRUE(one.has_value());
        EXPECT_DOUBLE_EQ(one->startTime, c.readStart);
        EXPECT_DOUBLE_EQ(one->endTime, c.readEnd);
        for (const auto& listed : db.fetchClips(p.id)) {
            if (listed.id != clip.id) continue;
            EXPECT_DOUBLE_EQ(listed.startTime, c.readStart);
            EXPECT_DOUBLE_EQ(listed.endTime, c.readEnd);
        }
        db.deleteClip(clip.id);
    }
}

TEST_F(StoreTest, UnreadableRowsFailTheFetch) {
    openStore();
    const auto p = addProject();
    db.saveClip(makeClip(p.id, 1));
    // Category names are matched exactly, so 'Story' is not 'story'. One such row makes the whole
    // fetch throw, so the caller does not get a list with a clip silently missing.
    db.write(
        [](SqlConnection& c) { c.execute(QStringLiteral("UPDATE clip SET category = 'Story'")); });
    EXPECT_THROW(db.fetchClips(p.id), DatabaseError);
    // The category is put right again so that the id is the sole problem. Two bytes are neither
    // the 16-byte form nor a readable text form.
    db.write([](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE clip SET category = 'story', id = X'0102'"));
    });
    EXPECT_THROW(db.fetchClips(p.id), DatabaseError);
}

TEST_F(StoreTest, DeletingAProjectCascades) {
    openStore();
    const auto p = addProject();
    const auto other = addProject(QStringLiteral("/b.mp4"));
    const auto clip = makeClip(p.id, 1);
    db.saveClip(clip);
    db.saveClip(makeClip(other.id, 1));
    db.saveTranscriptSegments(p.id, transcript("we poured the concrete", {}), "editorEdit",
                              TranscriptCacheSource::editorEdit);
    // A default moment is enough to get a row stored. An empty list would be ignored, and the
    // count of zero after the delete would then prove nothing.
    ScoredMoment m;
    db.saveMomentPool(p.id, {m});
    db.insertClipFeedback(
        ClipFeedbackService::makeEvent(ClipFeedback::EventType::deleted, clip, p.id));
    // The clip goes first, to show that its feedback hangs on the project and not on the clip.
    // After the project is deleted, the one clip left in the table is the other project's.
    EXPECT_TRUE(db.deleteClip(clip.id));
    EXPECT_EQ(count("clipFeedback"), 1);  // feedback outlives the clip
    EXPECT_TRUE(db.deleteProject(p.id));
    EXPECT_FALSE(db.deleteProject(p.id));
    EXPECT_EQ(count("clip"), 1);
    EXPECT_EQ(count("transcriptCache"), 0);
    EXPECT_EQ(count("momentPool"), 0);
    EXPECT_EQ(count("clipFeedback"), 0);
}

// ---- A store that is not open ------------------------------------------------------

TEST_F(StoreTest, ClosedStoreReadsEmptyAndWritesFailLoudly) {
    // The project exists in memory only and the store was never opened. Lookups must come back
    // empty instead of throwing, so that the program can start and show its message, while each
    // write except the moment pool and the feedback log reports the failure.
    const auto p = Project::create(QStringLiteral("A"), QStringLiteral("/a.mp4"), 1);
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.fetchAllProjects().empty());
    EXPECT_FALSE(db.loadLatestTranscript(p.id));
    EXPECT_FALSE(db.loadBestTranscriptForSource(QStringLiteral("/a.mp4")));
    EXPECT_TRUE(db.loadMomentPool(p.id).empty());
    EXPECT_TRUE(db.fetchAllClipFeedback().empty());
    EXPECT_THROW(db.saveProject(p), DatabaseError);
    EXPECT_THROW(db.saveClips({makeClip(p.id, 0)}), DatabaseError);
    EXPECT_THROW(db.saveTranscriptSegments(p.id, transcript("x", {}), "editorEdit",
                                           TranscriptCacheSource::editorEdit),
                 DatabaseError);
    EXPECT_NO_THROW(db.saveMomentPool(p.id, {ScoredMoment{}}));  // the pool is a cache
    try {
        db.deleteProject(p.id);
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("not open")));
    }
    // The service is built on the closed store. Its events are stored through pending work, so
    // waiting here makes sure that the failed attempt has happened before the preferences are
    // read.
    ClipFeedbackService feedback(db);
    feedback.recordEvent(ClipFeedback::EventType::kept, makeClip(p.id, 0), p.id);  // never throws
    feedback.waitForPendingEvents();
    EXPECT_TRUE(feedback.learnedSignalPreferences().isEmpty());
}

TEST(StoreSetUp, FailedSetUpIsReportedAndCreatesOnSuccess) {
    QTemporaryDir dir;
    // The variable applies to the whole process and decides where set-up puts the store, so its
    // old value is kept and put back at the end for the tests that run later.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The data folder is set to an ordinary file, so no folder can be created beneath it. Unlike a
    // folder without write permission, this also fails when the tests run as an administrator.
    qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
    DatabaseService failing;
    EXPECT_THROW(failing.setUp(), DatabaseError);
    EXPECT_TRUE(failing.setUpError().has_value());
    EXPECT_FALSE(failing.isOpen());

    // This folder does not exist yet, so set-up has to create it and the application's folder
    // inside it before SQLite can create the file.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    DatabaseService working;
    working.setUp();
    EXPECT_TRUE(working.isOpen());
    EXPECT_FALSE(working.setUpError());
    EXPECT_TRUE(working.path().endsWith(QStringLiteral("Vantorel.ai/vantorel.db")));
    EXPECT_TRUE(QFile::exists(working.path()));
    qputenv("XDG_DATA_HOME", saved);
}

// ---- Transcript cache ----------------------------------------------------------------

TEST_F(StoreTest, CacheGuardTable) {
    const QString speech = QStringLiteral("we poured the concrete slab this morning");
    // Together the rows separate what the guard looks at: text, timings and source. "aaaa" is
    // refused even with natural timings, so the text counts. Good speech with identical word
    // ranges is refused for cacheReuse, so timings count there. The last three rows have good text
    // and natural timings and are refused because of their source alone. An editor's text passes
    // without any words.
    struct Case {
        const char* name;
        TranscriptSegments segments;
        TranscriptCacheSource source;
        bool accepted;
    } cases[] = {
        {"import with speech", transcript(speech, naturalWords(0)),
         TranscriptCacheSource::whisperImport, true},
        {"import of silence tags",
         transcript("[BLANK_AUDIO]", {WordTiming::make(QStringLiteral("[BLANK_AUDIO]"), 0, 2)}, 3),
         TranscriptCacheSource::whisperImport, false},
        {"import of gibberish", transcript("aaaa", naturalWords(0)),
         TranscriptCacheSource::whisperImport, false},
        {"reuse with synthetic timings", transcript(speech, syntheticWords(0)),
         TranscriptCacheSource::cacheReuse, false},
        {"precise with one natural segment",
         [&] {
             // Five segments with identical word ranges, of which the fourth, starting at 3 * 3.0
             // = 9 seconds, gets natural words from 9 on. One such segment is enough for the list
             // to pass.
             auto list = transcript(speech, syntheticWords(0), 5);
             list[3].wordTimings = naturalWords(9);
             return list;
         }(),
         TranscriptCacheSource::whisperPrecise, true},
        {"precise empty", {}, TranscriptCacheSource::whisperPrecise, false},
        {"repair with natural timings", transcript(speech, naturalWords(0)),
         TranscriptCacheSource::speechAnalyzerExportRepair, true},
        {"editor without words", transcript(speech, {}), TranscriptCacheSource::editorEdit, true},
        {"editor empty", {}, TranscriptCacheSource::editorEdit, false},
        {"ui derived", transcript(speech, naturalWords(0)), TranscriptCacheSource::uiDerived,
         false},
        {"placeholder", transcript(speech, naturalWords(0)), TranscriptCacheSource::placeholder,
         false},
        {"fallback", transcript(speech, naturalWords(0)), TranscriptCacheSource::fallback, false},
    };
    openStore();
    for (const auto& c : cases) {
        EXPECT_EQ(DatabaseService::transcriptPassesGuard(c.segments, c.source), c.accepted)
            << c.name;
        // A new project for each case, so a transcript accepted in an earlier case cannot be
        // mistaken for one stored in this case. A refused save returns normally, so the load is
        // what shows the refusal.
        const auto p = addProject();
        db.saveTranscriptSegments(p.id, c.segments, QStringLiteral("label"), c.source);
        EXPECT_EQ(db.loadLatestTranscript(p.id).has_value(), c.accepted) << c.name;
    }
}

TEST_F(StoreTest, CacheKeepsOneRowAndRefusalLeavesIt) {
    openStore();
    const auto p = addProject();
    const auto first = transcript(QStringLiteral("we poured the concrete slab"), naturalWords(0));
    db.saveTranscriptSegments(p.id, first, "ggml-base.en", TranscriptCacheSource::whisperImport);
    // The row's id is remembered to show below that the second save wrote into the same row
    // instead of deleting it and adding another.
    const auto firstId =
        db.read([](SqlConnection& c) { return c.fetchAll("SELECT id FROM transcriptCache"); });
    const auto second =
        transcript(QStringLiteral("then we let it cure overnight"), naturalWords(5));
    db.saveTranscriptSegments(p.id, second, "editorEdit", TranscriptCacheSource::editorEdit);
    // An import with unusable text comes last. Its refusal must neither clear the stored
    // transcript nor change the recorded model, so the editor's version is still what loads.
    db.saveTranscriptSegments(p.id, transcript("aaaa", {}), "x",
                              TranscriptCacheSource::whisperImport);
    EXPECT_EQ(count("transcriptCache"), 1);
    EXPECT_EQ(*db.loadLatestTranscript(p.id), second);
    const auto rows = db.read(
        [](SqlConnection& c) { return c.fetchAll("SELECT id, modelUsed FROM transcriptCache"); });
    EXPECT_EQ(rows[0][0], firstId[0][0]);
    EXPECT_EQ(std::get<QString>(rows[0][1]), QStringLiteral("editorEdit"));

    const auto project = addProject(QStringLiteral("/other.mp4"));
    EXPECT_THROW(db.saveTranscriptSegments(QUuid::createUuid(), first, "x",
                                           TranscriptCacheSource::editorEdit),
                 DatabaseError);  // no project row
    (void)project;
}

TEST_F(StoreTest, CachePayloadVersions) {
    openStore();
    const auto p = addProject();
    const auto segments =
        transcript(QStringLiteral("we poured the concrete slab"), naturalWords(0));
    // Writes a payload exactly as given, past the guard and the encoder. The table is emptied
    // first, so the payload under test is the only one a load can find.
    auto storeRaw = [&](const QString& payload) {
        db.write([&](SqlConnection& c) {
            c.execute(QStringLiteral("DELETE FROM transcriptCache"));
            c.execute(QStringLiteral(
                          "INSERT INTO transcriptCache (id, projectId, segmentsJSON, modelUsed, "
                          "createdAt) VALUES (?, ?, ?, 'm', '2025-01-01 00:00:00.000')"),
                      {DatabaseService::storedUuid(QUuid::createUuid()),
                       DatabaseService::storedUuid(p.id), payload});
        });
    };
    // A bare list of segments has no version around it. It counts as an old format and loads as
    // nothing instead of throwing.
    const QString array = json::toText(encodeSegments(segments));
    storeRaw(array);
    EXPECT_FALSE(db.loadLatestTranscript(p.id));
    EXPECT_FALSE(db.loadBestTranscriptForSource(p.sourceVideoURL));
    // The version is a minimum and not an exact match: 24 is passed over, while 25 and 26 load.
    for (int version : {24, 25, 26}) {
        storeRaw(QStringLiteral("{\"formatVersion\":%1,\"segments\":%2}").arg(version).arg(array));
        EXPECT_EQ(db.loadLatestTranscript(p.id).has_value(), version >= 25) << version;
    }
    // The version is accepted here but the segments are missing. That also reads as no transcript
    // instead of failing.
    storeRaw(QStringLiteral("{\"formatVersion\":25}"));
    EXPECT_FALSE(db.loadLatestTranscript(p.id));
}

TEST_F(StoreTest, BestTranscriptForSourcePrefersLongestAndSkipsEditorRows) {
    openStore();
    const QString source = dir.filePath(QStringLiteral("shared.mp4"));
    vantorel::testing::writeFileBytes(source, "the shared talk");
    // Three projects record the same file with the same fingerprint, so the choice depends on the
    // transcripts alone: one, four and nine segments. The nine are the editor's, so the four have
    // to win over the longer list.
    const auto a = addHeardProject(source);
    const auto b = addHeardProject(source);
    const auto c = addHeardProject(source);
    const auto shortOne =
        transcript(QStringLiteral("we poured the concrete slab"), naturalWords(0));
    const auto longOne =
        transcript(QStringLiteral("we poured the concrete slab"), naturalWords(0), 4);
    const auto editor =
        transcript(QStringLiteral("we poured the concrete slab"), naturalWords(0), 9);
    db.saveTranscriptSegments(a.id, shortOne, "ggml-base.en", TranscriptCacheSource::whisperImport);
    db.saveTranscriptSegments(b.id, longOne, "ggml-base.en", TranscriptCacheSource::whisperImport);
    db.saveTranscriptSegments(c.id, editor, "editorEdit", TranscriptCacheSource::editorEdit);
    EXPECT_EQ(*db.loadBestTranscriptForSource(source), longOne);
    // The rows that qualified before are relabelled with the other spelling of the editor's mark.
    // Both spellings must be recognised, so no row is left to answer.
    db.write([](SqlConnection& conn) {
        conn.execute(
            QStringLiteral("UPDATE transcriptCache SET modelUsed = 'editor-edit' WHERE modelUsed = "
                           "'ggml-base.en'"));
    });
    EXPECT_FALSE(db.loadBestTranscriptForSource(source));
    EXPECT_FALSE(db.loadBestTranscriptForSource(source.toUpper()));
}

// A path names whatever file is there now: stored words answer for it only
// when their project recorded the fingerprint the file has now.
TEST_F(StoreTest, BestTranscriptForSourceAnswersOnlyForTheFileThatWasHeard) {
    const auto heard = transcript(QStringLiteral("we poured the concrete slab"), naturalWords(0));
    const auto longer =
        transcript(QStringLiteral("we poured the concrete slab"), naturalWords(0), 6);
    struct Case {
        const char* name;
        // What the heard project's row records of its source, given the
        // fingerprint the file had when it was heard.
        std::function<std::optional<QString>(const QString& heardAs)> recorded;
        // What happens to the file before the lookup.
        std::function<void(const QString& source)> after;
        bool answers;
    };
    const auto asHeard = [](const QString& f) { return std::optional<QString>(f); };
    const auto leaveIt = [](const QString&) {};
    const std::vector<Case> cases{
        {"the file as it was heard", asHeard, leaveIt, true},
        {"the file written over in place", asHeard,
         [](const QString& source) {
             vantorel::testing::writeFileBytes(source, "another talk, longer than the first");
         },
         false},
        {"the same size written over later", asHeard,
         [](const QString& source) {
             // The new text has 14 characters like "the first talk", so the size does not give the
             // change away.
             vantorel::testing::writeFileBytes(source, "THE FIRST TALK");
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // The time is moved forward explicitly because two writes close together can get the
             // same timestamp on a file system with coarse times. Without it the result would
             // depend on the speed of the test.
             file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(30),
                              QFileDevice::FileModificationTime);
         },
         false},
        {"the file gone", asHeard, [](const QString& source) { QFile::remove(source); }, false},
        {"a row that recorded nothing", [](const QString&) { return std::optional<QString>(); },
         leaveIt, false},
        {"a row that recorded an empty fingerprint",
         [](const QString&) { return std::optional<QString>(QString()); }, leaveIt, false},
        {"a row that recorded another file",
         [](const QString&) { return std::optional<QString>(QStringLiteral("v2_5_100.0")); },
         leaveIt, false},
    };
    // The loop points `path` at a new store for each case. The fixture's own path is kept here and
    // put back for the last part.
    const QString storePath = path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir local;
        path = local.filePath(QStringLiteral("store.db"));
        openStore();
        const QString source = local.filePath(QStringLiteral("talk.mp4"));
        vantorel::testing::writeFileBytes(source, "the first talk");
        // The fingerprint is taken before `after` changes the file, so the row can record the
        // state that was heard, and the lookup then meets the changed file.
        const auto fingerprint = fileFingerprint(source);
        ASSERT_TRUE(fingerprint.has_value());
        Project p = Project::create(QStringLiteral("Talk"), source, 300.0);
        p.cfrMasterSourceFingerprint = c.recorded(*fingerprint);
        db.saveProject(p);
        db.saveTranscriptSegments(p.id, heard, "speech-chunks",
                                  TranscriptCacheSource::whisperImport);
        c.after(source);
        const auto found = db.loadBestTranscriptForSource(source);
        EXPECT_EQ(found.has_value(), c.answers);
        if (c.answers && found) {
            EXPECT_EQ(*found, heard);
        }
        // The project's own words stay its own, whatever became of the file.
        EXPECT_EQ(db.loadLatestTranscript(p.id), std::optional(heard));
        db.close();
    }

    // Among the projects of one path, the one that heard this file answers,
    // however much longer another one's words are.
    path = storePath;
    openStore();
    const QString source = dir.filePath(QStringLiteral("talk.mp4"));
    vantorel::testing::writeFileBytes(source, "the talk as it was before");
    const Project before = addHeardProject(source);
    db.saveTranscriptSegments(before.id, longer, "speech-chunks",
                              TranscriptCacheSource::whisperImport);
    // From here the first project's fingerprint no longer fits the file. Its six segments would
    // win by length, but the match with the file comes first, so the single segment of the new
    // project is the answer.
    vantorel::testing::writeFileBytes(source, "the talk written over it");
    const Project now = addHeardProject(source);
    db.saveTranscriptSegments(now.id, heard, "speech-chunks", TranscriptCacheSource::whisperImport);
    EXPECT_EQ(db.loadBestTranscriptForSource(source), std::optional(heard));
}

TEST_F(StoreTest, LegacyPurgeRunsOnce) {
    // The flag is kept in the settings shared by the tests in this program, so it is cleared at
    // the start and again at the end.
    QSettings().remove(QStringLiteral("didNukeLegacyCacheV21"));
    // A file that stopped at v20 is marked on its next open as still needing the purge. The plain
    // openStore() that follows upgrades it without purging, so the purge stays pending.
    openStore(QStringLiteral("v20_clip_audio_adjustments"));
    db.close();
    openStore();
    const auto p = addProject();
    db.saveTranscriptSegments(p.id, transcript("we poured it", {}), "editorEdit",
                              TranscriptCacheSource::editorEdit);
    // A row of the older store: written before the store reached the format.
    db.write([](SqlConnection& c) {
        // The purge spares rows made after the store was marked. Without this earlier date the
        // transcript saved a moment ago would count as new and would be kept.
        c.execute(
            QStringLiteral("UPDATE transcriptCache SET createdAt = '2024-01-01 00:00:00.000'"));
    });
    db.close();
    DatabaseOpenOptions purge;
    purge.purgeLegacyCache = true;
    db.open(path, purge);
    EXPECT_EQ(count("transcriptCache"), 0);
    EXPECT_TRUE(QSettings().value(QStringLiteral("didNukeLegacyCacheV21")).toBool());
    // A second transcript is stored after the purge and must survive another open with the same
    // option, because the store now records that the purge is done.
    db.saveTranscriptSegments(p.id, transcript("we poured it", {}), "editorEdit",
                              TranscriptCacheSource::editorEdit);
    db.close();
    db.open(path, purge);
    EXPECT_EQ(count("transcriptCache"), 1);
    QSettings().remove(QStringLiteral("didNukeLegacyCacheV21"));
}

// A first start whose purge did not get to run (a busy store, a kill) leaves
// it pending; the transcripts made after that start are no legacy rows, and
// the purge that runs at a later start keeps them.
TEST_F(StoreTest, APendingPurgeKeepsTranscriptsMadeSinceTheStoreWasMarked) {
    const QString flag = QStringLiteral("didNukeLegacyCacheV21");
    QSettings().remove(flag);
    // A new file is marked as needing the purge too, since it had not reached the current format
    // when it was first opened. The transcript saved next is dated after that mark, and unlike in
    // LegacyPurgeRunsOnce its date is left as it is.
    openStore();  // the first start, without its purge
    const auto p = addProject();
    db.saveTranscriptSegments(p.id, transcript("we poured it", {}), "editorEdit",
                              TranscriptCacheSource::editorEdit);
    db.close();
    DatabaseOpenOptions purge;
    purge.purgeLegacyCache = true;
    db.open(path, purge);
    EXPECT_EQ(count("transcriptCache"), 1);
    ASSERT_TRUE(db.loadLatestTranscript(p.id).has_value());
    EXPECT_EQ(db.loadLatestTranscript(p.id)->front().text, QStringLiteral("we poured it"));
    QSettings().remove(flag);
}

// The purge is the store's own: a settings folder reset or a data folder moved
// to another machine or account (no flag in the settings) loses no
// transcript, while a store older than the current format is purged even
// where another store was purged before.
TEST_F(StoreTest, LegacyPurgeRunsOncePerStoreWhateverTheSettingsSay) {
    const QString flag = QStringLiteral("didNukeLegacyCacheV21");
    DatabaseOpenOptions purge;
    purge.purgeLegacyCache = true;
    auto saveTranscript = [&](const Project& p) {
        db.saveTranscriptSegments(p.id, transcript("we poured it", {}), "editorEdit",
                                  TranscriptCacheSource::editorEdit);
    };

    {
        SCOPED_TRACE("purged once, then the settings are reset");
        QSettings().remove(flag);
        // The first open of the new file purges an empty cache and notes that in the store. With
        // the flag cleared again, that note is the only thing left to prevent a second purge.
        db.open(path, purge);
        saveTranscript(addProject());
        db.close();
        QSettings().remove(flag);
        db.open(path, purge);
        EXPECT_EQ(count("transcriptCache"), 1);
        db.close();
    }
    {
        SCOPED_TRACE("a store upgraded by an earlier build, moved to a machine without the flag");
        db.open(path);
        // Without storeMeta the file looks like one that reached the current format before the
        // store kept this record. Having passed v21 is then enough to count as purged, so the
        // transcript from the block above must still be there.
        db.write([](SqlConnection& c) { c.execute(QStringLiteral("DROP TABLE storeMeta")); });
        db.close();
        QSettings().remove(flag);
        db.open(path, purge);
        EXPECT_EQ(count("transcriptCache"), 1);
        db.close();
    }
    {
        SCOPED_TRACE("an older store arrives where the flag is set");
        QFile::remove(path);
        openStore(QStringLiteral("v20_clip_audio_adjustments"));
        db.write([](SqlConnection& c) {
            // The ids are plain letters instead of UUIDs. That is enough here because the rows are
            // only counted and deleted and never read as a project or transcript.
            c.execute(
                QStringLiteral("INSERT INTO project (id, title, sourceVideoURL, duration, "
                               "createdAt, updatedAt) VALUES ('p', 'Talk', '/a.mp4', 1, "
                               "'2024-01-01 00:00:00.000', '2024-01-01 00:00:00.000')"));
            c.execute(
                QStringLiteral("INSERT INTO transcriptCache (id, projectId, segmentsJSON, "
                               "modelUsed, createdAt) VALUES ('t', 'p', '[]', 'old', "
                               "'2024-01-01 00:00:00.000')"));
        });
        db.close();
        // The settings claim that the purge was done, but for some other store. This file is still
        // at v20, so its old row has to go all the same, while the transcript saved afterwards
        // stays.
        QSettings().setValue(flag, true);
        db.open(path, purge);
        EXPECT_EQ(count("transcriptCache"), 0);
        saveTranscript(addProject());
        db.close();
        db.open(path, purge);
        EXPECT_EQ(count("transcriptCache"), 1);
    }
    QSettings().remove(flag);
}

// ---- Moment pool -------------------------------------------------------------------

TEST_F(StoreTest, MomentPool) {
    openStore();
    const auto p = addProject();
    EXPECT_TRUE(db.loadMomentPool(p.id).empty());
    auto moment = [](double start) {
        ScoredMoment m;
        m.segment.startTime = start;
        m.segment.endTime = start + 10;
        m.viralityScore = 0.7;
        m.rationale.contentType = ClipRationale::ContentType::action;
        return m;
    };
    // Three moments are replaced by two, and the empty list after them changes nothing. So two
    // remain, the second starting at 15, and the table holds a single row for the project.
    db.saveMomentPool(p.id, {moment(0), moment(10), moment(20)});
    db.saveMomentPool(p.id, {moment(5), moment(15)});
    db.saveMomentPool(p.id, {});
    const auto pool = db.loadMomentPool(p.id);
    ASSERT_EQ(pool.size(), 2U);
    EXPECT_DOUBLE_EQ(pool[1].segment.startTime, 15);
    EXPECT_EQ(pool[0].rationale.contentType, ClipRationale::ContentType::action);
    EXPECT_EQ(count("momentPool"), 1);
    const auto check =
        db.read([](SqlConnection& c) { return c.fetchAll("PRAGMA foreign_key_check"); });
    EXPECT_TRUE(check.empty());
    EXPECT_EQ(DatabaseService::momentPoolRowId(p.id),
              p.id.toString(QUuid::WithoutBraces).toUpper() + "_pool");

    // The row id is looked up by its exact text. A pool stored under the lower-case form reads as
    // no pool and not as a damaged one.
    db.write([&](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE momentPool SET id = ?"),
                  {p.id.toString(QUuid::WithoutBraces).toLower() + "_pool"});
    });
    EXPECT_TRUE(db.loadMomentPool(p.id).empty());  // lower-case ids are not found
    db.write([&](SqlConnection& c) {
        // The id is put right first so that the row is found again. The first entry is readable
        // without a content type, but the second names an unknown one, and that single entry makes
        // the whole load throw.
        c.execute(QStringLiteral("UPDATE momentPool SET id = ?, momentsJSON = ?"),
                  {DatabaseService::momentPoolRowId(p.id),
                   QStringLiteral(
                       "[{\"startTime\":0,\"endTime\":1,\"viralityScore\":1,\"motionScore\":1},"
                       "{\"startTime\":0,\"endTime\":1,\"viralityScore\":1,\"motionScore\":1,"
                       "\"contentType\":\"vlog\"}]")});
    });
    EXPECT_THROW(db.loadMomentPool(p.id), DatabaseError);
}

// ---- Feedback ----------------------------------------------------------------------

TEST_F(StoreTest, FeedbackRowsNewestFirstAcrossProjects) {
    openStore();
    const auto a = addProject();
    const auto b = addProject();
    auto clip = makeClip(a.id, 0);
    auto first =
        ClipFeedbackService::makeEvent(ClipFeedback::EventType::performanceEntered, clip, a.id);
    // The first event is dated 60 seconds back and filled with numbers. It comes second in the
    // list and is compared as a whole, so the optional figures are checked as well.
    first.timestamp = QDateTime::currentDateTimeUtc().addSecs(-60);
    first.viewCount = 1000;
    first.retentionRate = 0.5;
    auto second = ClipFeedbackService::makeEvent(ClipFeedback::EventType::favorited, clip, b.id);
    db.insertClipFeedback(first);
    db.insertClipFeedback(second);
    const auto all = db.fetchAllClipFeedback();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0].id, second.id);
    EXPECT_EQ(all[1], first);
    // The clip has no rationale, so the event made from it carries no content type and the field
    // must come back unset.
    EXPECT_FALSE(all[0].contentType);
    EXPECT_THROW(db.insertClipFeedback(ClipFeedbackService::makeEvent(ClipFeedback::EventType::kept,
                                                                      clip, QUuid::createUuid())),
                 DatabaseError);
}

// Two events of one tick (a favourite and the feedback it records) keep the
// order they were written in, newest first.
TEST_F(StoreTest, FeedbackOfOneInstantComesNewestWrittenFirst) {
    openStore();
    const auto p = addProject();
    const auto clip = makeClip(p.id, 0);
    // One time is shared by the three events, so sorting by date alone leaves their order open.
    // The order of writing has to decide, which gives the third, second and first.
    const QDateTime instant = QDateTime::currentDateTimeUtc();
    std::vector<QUuid> written;
    for (const auto type : {ClipFeedback::EventType::favorited, ClipFeedback::EventType::kept,
                            ClipFeedback::EventType::performanceEntered}) {
        auto event = ClipFeedbackService::makeEvent(type, clip, p.id);
        event.timestamp = instant;
        db.insertClipFeedback(event);
        written.push_back(event.id);
    }
    const auto all = db.fetchAllClipFeedback();
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0].id, written[2]);
    EXPECT_EQ(all[1].id, written[1]);
    EXPECT_EQ(all[2].id, written[0]);
}

TEST_F(StoreTest, LearnedPreferencesFromStoredEvents) {
    openStore();
    const auto p = addProject();
    ClipFeedbackService service(db);
    // Without a type the clip has no rationale at all. Events made from it count towards the total
    // but belong to no content type.
    auto clipWith = [&](std::optional<const char*> type) {
        auto c = makeClip(p.id, 0);
        if (type)
            c.rationaleJSON = QStringLiteral("{\"signals\":[],\"contentType\":\"%1\"}").arg(*type);
        return c;
    };
    for (int i = 0; i < 6; ++i)
        service.recordEvent(ClipFeedback::EventType::exported, clipWith("speech"), p.id);
    for (int i = 0; i < 4; ++i)
        service.recordEvent(ClipFeedback::EventType::exported, clipWith("asmr"), p.id);
    for (int i = 0; i < 2; ++i)
        service.recordEvent(ClipFeedback::EventType::deleted, clipWith("speech"), p.id);
    for (int i = 0; i < 7; ++i)
        service.recordEvent(ClipFeedback::EventType::deleted, clipWith("asmr"), p.id);
    // Events are recorded in the background, so they have to be waited for before the log is read.
    // So far there are 6 + 4 exported and 2 + 7 deleted, which is 19 and still too few for
    // preferences.
    service.waitForPendingEvents();
    EXPECT_TRUE(service.learnedSignalPreferences().isEmpty());  // 19 events
    service.recordEvent(ClipFeedback::EventType::deleted, clipWith("asmr"), p.id);
    // Ten favourites without a content type bring the total to 30 without changing the shares.
    // Speech stands at 0.6 - 0.2 = 0.4 and asmr at 0.4 - 0.8 = -0.4, which appear in the result as
    // 0.02 and -0.02.
    for (int i = 0; i < 10; ++i)
        service.recordEvent(ClipFeedback::EventType::favorited, clipWith({}), p.id);
    service.waitForPendingEvents();
    // 30 events: exported speech 0.6 / asmr 0.4, deleted speech 0.2 / asmr 0.8.
    auto result = service.learnedSignalPreferences();
    ASSERT_EQ(result.size(), 2);
    EXPECT_NEAR(result.value("Speech Content"), 0.02, 1e-12);
    EXPECT_NEAR(result.value("Audio Texture"), -0.02, 1e-12);

    // One event type that this build does not know makes the whole log unreadable. The service
    // then answers with no preferences and does not throw.
    db.write([](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE clipFeedback SET eventType = 'liked' WHERE rowid = 1"));
    });
    EXPECT_TRUE(service.learnedSignalPreferences().isEmpty());  // an unreadable row
}

// Feedback is best effort: an event that cannot be stored (its project is
// gone) is dropped and an unreadable log reads as none, both without a word.
TEST_F(StoreTest, FeedbackFailuresAreDroppedSilently) {
    openStore();
    const auto p = addProject();
    ClipFeedbackService service(db);
    vantorel::testing::ConsoleLines lines;
    // The event names a project that does not exist, so the foreign key refuses the row. The count
    // after the wait shows that it was attempted and dropped.
    service.recordEvent(ClipFeedback::EventType::deleted, makeClip(p.id, 0), QUuid::createUuid());
    service.waitForPendingEvents();
    EXPECT_EQ(count(QStringLiteral("clipFeedback")), 0);

    // This event is valid, so there is a row for the update below to spoil. Without it the empty
    // result would only mean an empty log.
    service.recordEvent(ClipFeedback::EventType::deleted, makeClip(p.id, 0), p.id);
    service.waitForPendingEvents();
    db.write([](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE clipFeedback SET eventType = 'liked'"));
    });
    EXPECT_TRUE(service.learnedSignalPreferences().isEmpty());
    EXPECT_EQ(lines.starting(QStringLiteral("[DB]")), QStringList());
}

// ---- Many threads and change notifications ---------------------------------------

TEST_F(StoreTest, ManyThreadsWriteAndReadThroughTheService) {
    openStore();
    const auto p = addProject();
    // Threads count their failures here instead of throwing: an exception leaving a std::thread's
    // function would end the whole program.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < 25; ++i) {
                    auto clip = makeClip(p.id, t * 100 + i);
                    db.saveClip(clip);
                    db.updateClipFavorite(clip.id, i % 2 == 0);
                    // Runs for i = 0, 5, 10, 15 and 20, so each thread saves 25 + 5 = 30 clips and
                    // the eight together 240. Many starts lie beyond the 300-second source, which
                    // does not matter because only the number of clips is compared.
                    if (i % 5 == 0) db.saveClips({makeClip(p.id, 1000 + t * 100 + i)});
                    if (db.fetchClips(p.id).empty()) ++failures;
                }
                // The eight threads write the transcript of the same project. Which one ends up
                // stored is left open, and the test asks only that a single row remains.
                db.saveTranscriptSegments(p.id,
                                          transcript(QStringLiteral("thread %1 words").arg(t), {}),
                                          "editorEdit", TranscriptCacheSource::editorEdit);
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(db.fetchClips(p.id).size(), 8U * 30U);
    EXPECT_EQ(count("transcriptCache"), 1);
}

// Only a write that committed is announced: a write the store refuses is
// rolled back, throws and tells nobody.
TEST_F(StoreTest, ObserversHearCommittedChangesOnly) {
    openStore();
    // The spies are attached before the first save, so that the signal for the new project is
    // counted as well.
    QSignalSpy changed(&db, &DatabaseService::projectChanged);
    QSignalSpy removed(&db, &DatabaseService::projectDeleted);
    QSignalSpy clipsGone(&db, &DatabaseService::clipsDeleted);
    const auto p = addProject();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QUuid>(), p.id);
    const Clip first = makeClip(p.id, 1), second = makeClip(p.id, 40);
    db.saveClips({first, second});

    // The triggers make SQLite refuse the statement itself, after the service has begun its write.
    // There is no trigger on deleting a project: that delete carries on to the clips, meets the
    // clip trigger there and fails as a whole.
    db.write([](SqlConnection& c) {
        c.executeScript(
            QStringLiteral("CREATE TRIGGER refuseClipDelete BEFORE DELETE ON clip "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END; "
                           "CREATE TRIGGER refuseProjectUpdate BEFORE UPDATE ON project "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    });
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const Case refused[] = {
        {"rename",
         [&] { db.updateProjectTitle(p.id, "Renamed", QDateTime::currentDateTimeUtc()); }},
        {"clip delete", [&] { db.deleteClip(first.id); }},
        {"project delete", [&] { db.deleteProject(p.id); }},
    };
    // Saving the project and the clips has already been announced. The counter starts again from
    // zero so that the checks below see the refused writes alone.
    changed.clear();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.write(), DatabaseError);
        EXPECT_EQ(changed.count() + removed.count() + clipsGone.count(), 0);
    }
    EXPECT_EQ(db.fetchProject(p.id)->title, QStringLiteral("Talk"));
    EXPECT_EQ(db.fetchClips(p.id).size(), 2U);  // rolled back

    db.write([](SqlConnection& c) {
        c.executeScript(
            QStringLiteral("DROP TRIGGER refuseClipDelete; DROP TRIGGER refuseProjectUpdate;"));
    });
    ASSERT_TRUE(db.deleteClip(first.id));
    ASSERT_EQ(clipsGone.count(), 1);
    EXPECT_EQ(clipsGone.at(0).at(0).value<DeletedClips>(),
              (DeletedClips{{first.id, p.id, std::nullopt}}));
    ASSERT_TRUE(db.deleteProject(p.id));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QUuid>(), p.id);
    // The spy keeps its earlier signal, so the count is two. The second signal names just the clip
    // that still belonged to the project, because the first clip had already been deleted and
    // announced.
    ASSERT_EQ(clipsGone.count(), 2);
    EXPECT_EQ(clipsGone.at(1).at(0).value<DeletedClips>(),
              (DeletedClips{{second.id, p.id, std::nullopt}}));
}

// ---- Analysis state ---------------------------------------------------------------------

// Projects made before the state was recorded read as complete; a run's
// states round-trip, and the record goes with its project.
TEST_F(StoreTest, AnalysisStateOfOldAndNewProjects) {
    openStore(QStringLiteral("v21_project_chapters"));
    // This object supplies the id for the row written below. It is not saved itself.
    const Project old = Project::create(QStringLiteral("Old talk"), QStringLiteral("/old.mp4"), 60);
    // Written as that version wrote it: a later record has columns it lacks.
    db.write([&](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT INTO project (id, title, sourceVideoURL, duration, "
                                 "createdAt, updatedAt) VALUES (?, 'Old talk', '/old.mp4', 60, "
                                 "'2024-05-01 10:00:00.000', '2024-05-02 10:00:00.000')"),
                  {DatabaseService::storedUuid(old.id)});
    });
    db.close();
    openStore();
    // The upgrade adds no state for existing projects. The single lookup fills in "complete",
    // while the list of recorded states stays empty, so a caller of the list has to treat a
    // missing project as complete.
    EXPECT_EQ(db.projectAnalysisState(old.id).state, ProjectAnalysisState::complete);
    EXPECT_TRUE(db.fetchProjectAnalysisStates().isEmpty());

    const Project fresh = Project::create(QStringLiteral("New"), QStringLiteral("/new.mp4"), 90);
    db.saveProject(fresh);
    db.setProjectAnalysisState(fresh.id, ProjectAnalysisState::running);
    EXPECT_EQ(db.projectAnalysisState(fresh.id).state, ProjectAnalysisState::running);
    db.setProjectAnalysisState(fresh.id, ProjectAnalysisState::failed,
                               QStringLiteral("Audio extraction failed: No audio track found"));
    const auto failed = db.projectAnalysisState(fresh.id);
    EXPECT_EQ(failed.state, ProjectAnalysisState::failed);
    EXPECT_EQ(failed.error, QStringLiteral("Audio extraction failed: No audio track found"));
    EXPECT_TRUE(failed.updatedAt.isValid());
    // A whole-row save of the project leaves its state alone.
    Project renamed = fresh;
    renamed.title = QStringLiteral("Renamed");
    // The state is kept outside the project's columns and goes when the project row is deleted. A
    // save that deleted and reinserted the row would therefore lose it. The comparison also covers
    // the time of the last change.
    db.saveProject(renamed);
    EXPECT_EQ(db.fetchProjectAnalysisStates().value(fresh.id), failed);
    // An error text is kept for a failed run only. Given with another state it is dropped, and the
    // earlier failure's text goes too.
    db.setProjectAnalysisState(fresh.id, ProjectAnalysisState::complete,
                               QStringLiteral("ignored for a finished run"));
    EXPECT_TRUE(db.projectAnalysisState(fresh.id).error.isEmpty());

    db.deleteProject(fresh.id);
    EXPECT_EQ(count(QStringLiteral("projectAnalysis")), 0);
}

// A store whose pages are broken inside the transcript cache still opens, but
// set-up checks the file and says it is damaged and what to do; what can be
// read stays readable.
TEST(StoreSetUp, ADamagedStoreIsSaidAtSetUp) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vantorel.db"));
    std::vector<QUuid> projects;
    {
        DatabaseService db;
        db.setUp(path);  // a sound store sets up quietly (and has had its one-time purge)
        EXPECT_FALSE(db.setUpError().has_value());
        // The sentence has 42 characters, so eight of them make 336. With 40 segments in each of
        // 40 projects that is about 537,600 characters, or some 131 pages of 4096 bytes, well
        // above the 50 the test asks for.
        const QString words =
            QStringLiteral("we poured the concrete and then we waited ").repeated(8);
        for (int i = 0; i < 40; ++i) {
            auto p =
                Project::create(QStringLiteral("Talk %1").arg(i), QStringLiteral("/v.mp4"), 60);
            db.saveProject(p);
            projects.push_back(p.id);
            db.saveTranscriptSegments(p.id, transcript(words, {}, 40), "editorEdit",
                                      TranscriptCacheSource::editorEdit);
        }
        // If the file uses a write-ahead log, its pages are moved into the main file, which is the
        // one damaged below. With a rollback journal there is nothing to move.
        db.read([](SqlConnection& c) {
            return c.fetchAll(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        });
        db.close();
    }
    // Break pages in the middle of the file, where the transcript rows lie.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    const qint64 pages = file.size() / pageSize;
    ASSERT_GT(pages, 50);
    // Overwrites four whole pages from the middle on, as in pages 70 to 73 of a file with 140. The
    // start of the file, with its header and schema, stays intact, so the store can still be
    // opened and the damage has to be found by the integrity check.
    for (qint64 page = pages / 2; page < pages / 2 + 4; ++page) {
        ASSERT_TRUE(file.seek(page * pageSize));
        file.write(QByteArray(int(pageSize), '\xA7'));
    }
    file.close();

    DatabaseService damaged;
    try {
        damaged.setUp(path);
        FAIL() << "a damaged store set up without a word";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.userMessage(), storeDamagedMessage(path));
        EXPECT_EQ(error.resultCode(), SQLITE_CORRUPT);
    }
    // The sentence thrown is also kept in the service, so it can be shown later by code that did
    // not catch the error.
    EXPECT_EQ(damaged.setUpError(), storeDamagedMessage(path));
    EXPECT_TRUE(storeDamagedMessage(path).contains(QStringLiteral("damaged")));
    EXPECT_TRUE(storeDamagedMessage(path).contains(QStringLiteral("from a backup")));
    EXPECT_TRUE(damaged.isOpen());  // what can be read is still shown
}

// A clip table with a rule this build does not know of (a required column it
// does not fill, a check it does not meet) refuses the save: that is said in
// our sentence, SQLite's own text goes to the log, and nothing saved is lost.
TEST_F(StoreTest, ARuleOfTheFileThisBuildCannotMeetIsSaidInOurSentence) {
    // `addition` is appended to the clip table's definition, and `sqlite` is the text expected in
    // the log. The check lets the kept clip pass, since it starts at 0, and refuses the new one,
    // which starts at 40.
    const struct {
        const char* name;
        const char* addition;
        const char* sqlite;
    } cases[] = {
        {"a required column", ", futureRequired TEXT NOT NULL",
         "NOT NULL constraint failed: clip.futureRequired"},
        {"a check", ", CHECK (startTime < 20)", "CHECK constraint failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir local;
        path = local.filePath(QStringLiteral("vantorel.db"));
        openStore();
        const auto project = addProject();
        const Clip kept = makeClip(project.id, 0);
        db.saveClip(kept);
        db.close();
        {
            auto sql = SqlConnection::open(path);
            // Rebuilds the table from its own definition as in the newer-version test, but records
            // no unknown migration. The file therefore opens as an ordinary writable store, and
            // the rule is first met when a clip is saved.
            QString table = std::get<QString>(
                sql->fetchAll(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'clip'"))
                    .at(0)
                    .at(0));
            table.replace(QStringLiteral("CREATE TABLE clip"),
                          QStringLiteral("CREATE TABLE later"));
            table.chop(1);
            table += QLatin1String(c.addition) + QLatin1Char(')');
            sql->executeScript(QStringLiteral("PRAGMA foreign_keys = OFF"));
            sql->executeScript(table);
            // The required column needs a value for the clip already stored, so 'old' is added to
            // the copied row. The check adds no column, and the placeholder is then filled with
            // nothing.
            sql->executeScript(
                QStringLiteral(
                    "INSERT INTO later SELECT *%1 FROM clip; DROP TABLE clip; ALTER TABLE later "
                    "RENAME TO clip")
                    .arg(QLatin1String(c.addition).contains(QLatin1String("NOT NULL"))
                             ? QStringLiteral(", 'old'")
                             : QString()));
        }
        openStore();
        // Capturing starts after the store has been opened, so the single line expected below can
        // only come from the refused save.
        const vantorel::testing::ConsoleLines console;
        try {
            db.saveClip(makeClip(project.id, 40));
            ADD_FAILURE() << "saved";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.userMessage(),
                      QStringLiteral("The clip could not be saved because the library asks for "
                                     "something this version of Vantorel does not fill in; a "
                                     "newer version may have changed it. Update Vantorel, then "
                                     "try again."));
        }
        const QStringList logged = console.starting(QStringLiteral("[DB]"));
        ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
        EXPECT_TRUE(logged.front().contains(QLatin1String(c.sqlite)))
            << logged.front().toStdString();
        const auto clips = db.fetchClips(project.id);
        ASSERT_EQ(clips.size(), 1U);
        EXPECT_EQ(clips.front().id, kept.id);
        // Closes the file before this round's folder is removed and before `path` moves on to the
        // next one.
        db.close();
    }
}
