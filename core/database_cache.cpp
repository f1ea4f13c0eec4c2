// The guarded transcript cache and the moment pool of the project store.
#include "core/database_rows.h"
#include "core/database_service.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/record_coding.h"
#include "core/source_video_access.h"
#include "core/transcript_checks.h"
#include "core/transcript_quality_filter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <algorithm>

namespace vantorel::core {

namespace {

// Both the version written and the lowest one decodePayload accepts. Raising it makes all
// transcripts stored so far read as absent.
constexpr int kPayloadVersion = 25;
// A QSettings key, unlike the storeMeta keys below. Builds that look for the flag find it by this
// exact text.
const QString kPurgeFlag = QStringLiteral("didNukeLegacyCacheV21");
// The migration the legacy cache purge came with, and the store's record of it.
const QString kPurgeMigration = QStringLiteral("v21_project_chapters");
// The storeMeta row under this key holds one of the two states below. It moves from pending to
// done and is never set back here.
const QString kPurgeKey = QStringLiteral("legacyTranscriptCachePurge");
const QString kPurgePending = QStringLiteral("pending");
const QString kPurgeDone = QStringLiteral("done");
// When the store was marked: the purge takes only the rows written before
// then, so one that could not run at that start never takes transcripts made
// since.
const QString kPurgeMarkedAtKey = QStringLiteral("legacyTranscriptCachePurgeMarkedAt");

// The compact form also matters for loadBestTranscriptForSource, which ranks rows by the length of
// this text; indentation would count towards that length.
QString payloadText(const TranscriptSegments& segments) {
    QJsonObject payload;
    payload.insert(QStringLiteral("formatVersion"), kPayloadVersion);
    payload.insert(QStringLiteral("segments"), encodeSegments(segments));
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// The segments of a payload of version 25 or later; nothing for anything else.
std::optional<TranscriptSegments> decodePayload(const QString& text) {
    const auto payload = json::parseObject(text.toUtf8());
    if (!payload) return std::nullopt;
    try {
        // The version is checked before the segments are touched, so an older layout is never
        // tried: 24 gives nothing, while 25 and 26 are both read.
        if (json::requireInt64(*payload, QStringLiteral("formatVersion")) < kPayloadVersion) {
            return std::nullopt;
        }
        return decodeSegments(json::requireArray(*payload, QStringLiteral("segments")));
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// One segment with measured timings is enough; an empty list gives false.
bool anyMeasured(const TranscriptSegments& segments) {
    return std::any_of(segments.begin(), segments.end(), [](const TranscriptSegment& s) {
        return TranscriptChecks::hasMeasuredTimings(s.wordTimings);
    });
}

// The refusal line of the guard, or nothing when the segments pass.
std::optional<QString> guardRefusal(const TranscriptSegments& segments,
                                    TranscriptCacheSource source) {
    const QString kind = rawValue(source);
    const QString count = QString::number(segments.size());
    // Each source has its own rule first, and those that break out of the switch still meet the
    // common check for an empty list below. Without a default case, compilers can warn when a new
    // source is not handled.
    switch (source) {
        // These sources are refused whatever the segments contain.
        case TranscriptCacheSource::uiDerived:
        case TranscriptCacheSource::placeholder:
        case TranscriptCacheSource::fallback:
            return QStringLiteral("[CACHE GUARD] refused persist \u2014 source=%1 segments=%2")
                .arg(kind, count);
        // Edits skip the speech and timing checks, so any list that is not empty is accepted.
        case TranscriptCacheSource::editorEdit:
            break;
        case TranscriptCacheSource::whisperImport:
            if (!TranscriptChecks::hasMeaningfulSpeech(segments)) {
                return QStringLiteral(
                           "[CACHE GUARD] refused persist \u2014 import segments have no usable "
                           "content "
                           "source=whisperImport segments=%1")
                    .arg(count);
            }
            break;
        case TranscriptCacheSource::whisperPrecise:
        case TranscriptCacheSource::cacheReuse:
        case TranscriptCacheSource::speechAnalyzerExportRepair:
            // The test for an empty list comes first, so the quality filter is not called with
            // nothing to judge. An empty list from these sources is therefore refused with this
            // message and not with the one after the switch.
            if (segments.empty() || TranscriptQualityFilter::transcriptLooksGibberish(segments) ||
                !anyMeasured(segments)) {
                return QStringLiteral(
                           "[CACHE GUARD] refused persist \u2014 segments lack precise Whisper "
                           "word "
                           "timings source=%1 segments=%2")
                    .arg(kind, count);
            }
            break;
    }
    if (segments.empty()) {
        return QStringLiteral("[CACHE GUARD] refused persist \u2014 empty segments source=%1")
            .arg(kind);
    }
    return std::nullopt;
}

}  // namespace

QString rawValue(TranscriptCacheSource source) {
    switch (source) {
        case TranscriptCacheSource::whisperPrecise:
            return QStringLiteral("whisperPrecise");
        case TranscriptCacheSource::whisperImport:
            return QStringLiteral("whisperImport");
        case TranscriptCacheSource::cacheReuse:
            return QStringLiteral("cacheReuse");
        case TranscriptCacheSource::speechAnalyzerExportRepair:
            return QStringLiteral("speechAnalyzerExportRepair");
        case TranscriptCacheSource::editorEdit:
            return QStringLiteral("editorEdit");
        case TranscriptCacheSource::uiDerived:
            return QStringLiteral("uiDerived");
        case TranscriptCacheSource::placeholder:
            return QStringLiteral("placeholder");
        case TranscriptCacheSource::fallback:
            return QStringLiteral("fallback");
    }
    // Reached only by a value outside the enumerators, for instance one cast from a number.
    return {};
}

// Applies the same rule as saveTranscriptSegments without writing or logging, so a caller can ask
// beforehand.
bool DatabaseService::transcriptPassesGuard(const TranscriptSegments& segments,
                                            TranscriptCacheSource source) {
    return !guardRefusal(segments, source).has_value();
}

void DatabaseService::saveTranscriptSegments(const QUuid& projectId,
                                             const TranscriptSegments& segments,
                                             const QString& modelUsed,
                                             TranscriptCacheSource source) {
    // A refusal is only logged. The caller gets no result or exception and has to use
    // transcriptPassesGuard if it needs to know.
    if (const auto refusal = guardRefusal(segments, source)) {
        qCInfo(lcDb).noquote() << *refusal;
        return;
    }
    const QString payload = payloadText(segments);
    write([&](SqlConnection& c) {
        std::optional<QUuid> rowId;
        {
            // The cursor has a block of its own, so it is destroyed before the same table is
            // written.
            auto cursor = c.query(
                QStringLiteral("SELECT id FROM transcriptCache WHERE projectId = ? LIMIT 1"),
                {storedUuid(projectId)});
            if (cursor.next()) {
                try {
                    rowId = rows::uuid(cursor, 0, "id");
                } catch (const DatabaseError&) {
                    rowId.reset();  // an unreadable id: a new row is inserted
                }
            }
        }
        const SqlValue now = storedDate(QDateTime::currentDateTimeUtc());
        if (rowId) {
            // The row is reused and its createdAt moves to now. That makes it the one
            // loadLatestTranscript prefers, and takes it out of reach of a purge whose mark is
            // earlier.
            c.execute(QStringLiteral("UPDATE transcriptCache SET segmentsJSON = ?, modelUsed = ?, "
                                     "createdAt = ? WHERE id = ?"),
                      {payload, modelUsed, now, storedUuid(*rowId)});
        } else {
            // A row whose id could not be read stays in place; the new row carries the later
            // createdAt, so it is the one loaded from then on.
            c.execute(
                QStringLiteral("INSERT INTO transcriptCache (id, projectId, segmentsJSON, "
                               "modelUsed, createdAt) VALUES (?, ?, ?, ?, ?)"),
                {storedUuid(QUuid::createUuid()), storedUuid(projectId), payload, modelUsed, now});
        }
    });
}

// Looks at the newest row alone. If its payload does not decode, the result is nothing, even when
// an older row could be read.
std::optional<TranscriptSegments> DatabaseService::loadLatestTranscript(const QUuid& projectId) {
    if (!isOpen()) return std::nullopt;
    const auto text = read([&](SqlConnection& c) -> std::optional<QString> {
        auto cursor =
            c.query(QStringLiteral("SELECT segmentsJSON FROM transcriptCache WHERE projectId "
                                   "= ? ORDER BY createdAt DESC LIMIT 1"),
                    {storedUuid(projectId)});
        if (!cursor.next() || cursor.isNull(0)) return std::nullopt;
        return cursor.text(0);
    });
    if (!text) return std::nullopt;
    return decodePayload(*text);
}

std::optional<TranscriptSegments> DatabaseService::loadBestTranscriptForSource(
    const QString& sourcePath) {
    if (!isOpen()) return std::nullopt;
    // A path names whatever file is there now: words stored for it answer only
    // for the file that was heard, a project that recorded the fingerprint the
    // file has now. One written over since (or a row that recorded none, as
    // rows of sound alone and older stores do) is passed over, and nothing
    // answers for a file that is gone.
    const std::optional<QString> fingerprint = fileFingerprint(sourcePath);
    if (!fingerprint) return std::nullopt;
    // Editor-edited rows are passed over under both labels the editor has used.
    const auto text = read([&](SqlConnection& c) -> std::optional<QString> {
        // Searches across all projects of the same source path. In SQL a NULL fingerprint never
        // equals the bound one, which is how rows that recorded none drop out; NOT IN drops a NULL
        // modelUsed the same way. The longest payload wins and the newer one breaks a tie. Only
        // that row is tried, so a payload that does not decode gives nothing.
        auto cursor =
            c.query(QStringLiteral("SELECT t.segmentsJSON\nFROM transcriptCache t\nJOIN "
                                   "project p ON p.id = t.projectId\nWHERE "
                                   "p.sourceVideoURL = ?\n  AND p.cfrMasterSourceFingerprint = "
                                   "?\n  AND t.modelUsed NOT IN "
                                   "('editor-edit', 'editorEdit')\nORDER BY "
                                   "length(t.segmentsJSON) DESC, t.createdAt DESC\nLIMIT 1"),
                    {sourcePath, *fingerprint});
        if (!cursor.next() || cursor.isNull(0)) return std::nullopt;
        return cursor.text(0);
    });
    if (!text) return std::nullopt;
    return decodePayload(*text);
}

// Has to run before kPurgeMigration is recorded as applied. Afterwards an unmarked store would be
// marked done at once, and its old rows would never be purged.
void DatabaseService::markLegacyCachePurge(SqlConnection& connection) {
    // Marked already: nothing to write (a store opened read-only stays readable).
    if (connection.tableNames().contains(QStringLiteral("storeMeta"))) {
        // Queried only once the table is known to exist, since selecting from a missing table is
        // an SQL error.
        auto state =
            connection.query(QStringLiteral("SELECT 1 FROM storeMeta WHERE key = ?"), {kPurgeKey});
        if (state.next()) return;
    }
    // A brand-new store has no applied migrations either, so it is marked pending too; its purge
    // then simply finds no old rows.
    const bool needed = !SqlMigrator::appliedIdentifiers(connection).contains(kPurgeMigration);
    // Takes the write lock at the start. The state and its time are committed together, which
    // matters because purgeLegacyTranscriptCache reads a pending mark without a time as an order
    // to delete every row.
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        connection.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS storeMeta (key TEXT PRIMARY KEY NOT NULL, "
                           "value TEXT NOT NULL)"));
        // An earlier mark stands: a purge still pending stays pending.
        connection.execute(
            QStringLiteral("INSERT OR IGNORE INTO storeMeta (key, value) VALUES (?, ?)"),
            {kPurgeKey, needed ? kPurgePending : kPurgeDone});
        if (needed) {
            connection.execute(
                QStringLiteral("INSERT OR IGNORE INTO storeMeta (key, value) VALUES (?, ?)"),
                {kPurgeMarkedAtKey, storedDate(QDateTime::currentDateTimeUtc())});
        }
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback comes before the rethrow, so the caller gets the original error on a
        // connection that is not left inside this transaction.
        connection.rollbackQuietly();
        throw;
    }
}

void DatabaseService::purgeLegacyTranscriptCache() {
    if (!isOpen()) return;
    const std::optional<qint64> count = write([](SqlConnection& c) -> std::optional<qint64> {
        {
            auto state =
                c.query(QStringLiteral("SELECT value FROM storeMeta WHERE key = ?"), {kPurgeKey});
            // No mark and a finished purge both return nothing, which is different from a count of
            // 0: that one means the purge ran and found no rows.
            if (!state.next() || state.text(0) != kPurgePending) return std::nullopt;
        }
        // A mark without its time comes from an earlier build: every row goes.
        std::optional<QString> markedAt;
        {
            auto mark = c.query(QStringLiteral("SELECT value FROM storeMeta WHERE key = ?"),
                                {kPurgeMarkedAtKey});
            if (mark.next()) markedAt = mark.text(0);
        }
        // The count and the delete share this clause and its bound value, so the logged number
        // describes the rows the delete selects. The comparison is strict: a row written exactly
        // at the mark stays.
        const QString which = markedAt ? QStringLiteral(" WHERE createdAt < ?") : QString();
        const std::vector<SqlValue> bound =
            markedAt ? std::vector<SqlValue>{*markedAt} : std::vector<SqlValue>{};
        qint64 rows = 0;
        {
            auto cursor =
                c.query(QStringLiteral("SELECT COUNT(*) FROM transcriptCache") + which, bound);
            if (cursor.next()) rows = cursor.int64(0);
        }
        c.execute(QStringLiteral("DELETE FROM transcriptCache") + which, bound);
        // Comes after the delete, so a delete that throws never reaches it and the store is not
        // marked done without having been purged.
        c.execute(QStringLiteral("UPDATE storeMeta SET value = ? WHERE key = ?"),
                  {kPurgeDone, kPurgeKey});
        return rows;
    });
    if (!count) return;
    // Older builds read the settings flag: one opening this store purges nothing.
    QSettings settings;
    // Set only after the write has returned, so a purge that throws leaves the flag untouched.
    settings.setValue(kPurgeFlag, true);
    // Writes the flag out at once and does not wait for the event loop to do it.
    settings.sync();
    qCInfo(lcDb).noquote() << QStringLiteral(
                                  "[CACHE NUKE v21] deleted %1 stale transcriptCache rows \u2014 "
                                  "fresh transcription with restored defaults")
                                  .arg(*count);
}

// ---- Moment pool ---------------------------------------------------------------

QString DatabaseService::momentPoolRowId(const QUuid& projectId) {
    // The id is derived from the project and not random, so each save meets the previous row and
    // INSERT OR REPLACE replaces it, leaving one pool row per project.
    return coding::uuidText(projectId) + QStringLiteral("_pool");
}

void DatabaseService::saveMomentPool(const QUuid& projectId,
                                     const std::vector<ScoredMoment>& moments) {
    if (moments.empty()) return;  // an empty list never clears a stored pool
    if (!isOpen()) return;
    // Conversion and encoding happen outside the try block, so the silent handler below covers
    // only the database write.
    std::vector<MontagePoolEntry> entries;
    entries.reserve(moments.size());
    for (const auto& m : moments) entries.push_back(m.toPoolEntry());
    const QString text = json::toText(encodePoolEntries(entries));
    try {
        write([&](SqlConnection& c) {
            c.execute(QStringLiteral("    INSERT OR REPLACE INTO momentPool (id, projectId, "
                                     "momentsJSON, createdAt)\n    VALUES (?, ?, ?, ?)"),
                      {momentPoolRowId(projectId), storedUuid(projectId), text,
                       storedDate(QDateTime::currentDateTimeUtc())});
        });
    } catch (const DatabaseError&) {
        // The pool is a cache of the analysis: a save that fails leaves the
        // previous pool, and the run goes on without a word.
    }
}

// A closed store, a missing row and a NULL column all give an empty list, but a pool that is there
// and cannot be decoded throws. The transcript loaders differ: they return nothing for unreadable
// text.
std::vector<ScoredMoment> DatabaseService::loadMomentPool(const QUuid& projectId) {
    if (!isOpen()) return {};
    const auto text = read([&](SqlConnection& c) -> std::optional<QString> {
        auto cursor = c.query(QStringLiteral("SELECT momentsJSON FROM momentPool WHERE id = ?"),
                              {momentPoolRowId(projectId)});
        if (!cursor.next() || cursor.isNull(0)) return std::nullopt;
        return cursor.text(0);
    });
    if (!text) return {};
    const auto array = json::parseArray(text->toUtf8());
    std::vector<MontagePoolEntry> entries;
    try {
        // Thrown only to reach the handler below, so text that is not an array and an array with a
        // bad entry end in the same message.
        if (!array) throw json::DecodeError(QStringLiteral("momentsJSON"));
        entries = decodePoolEntries(*array);
    } catch (const json::DecodeError&) {
        throw DatabaseError(QStringLiteral("The saved moments of this project could not be read."));
    }
    std::vector<ScoredMoment> moments;
    moments.reserve(entries.size());
    for (const auto& e : entries) moments.push_back(e.toScoredMoment());
    return moments;
}

}  // namespace vantorel::core
