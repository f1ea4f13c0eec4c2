// Project, clip and feedback rows of the project store.
#include "core/database_rows.h"
#include "core/database_service.h"
#include "core/deleted_clips.h"
#include "core/logging.h"
#include "core/record_coding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::core {

namespace {

using PC = Project::Column;
using CC = Clip::Column;

// The two update methods that refuse a missing row fill %1 with "project" or "clip".
const QString kNotFound = QStringLiteral("The %1 could not be saved because it no longer exists.");

// The names keep the order of the vector. An INSERT pairs them with its values by position and a
// SELECT hands them to fixed reading positions, so the order is part of the result.
template <typename Column>
QString columnList(const std::vector<Column>& columns) {
    QStringList names;
    for (const auto c : columns) names << rawValue(c);
    return names.join(QStringLiteral(", "));
}

// Gives one placeholder per column, in order: title and updatedAt become "title = ?, updatedAt =
// ?". An empty vector gives an empty string, which no UPDATE can use, so updateColumns turns that
// case away first.
template <typename Column>
QString assignmentList(const std::vector<Column>& columns) {
    QStringList parts;
    for (const auto c : columns) parts << rawValue(c) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(", "));
}

// The write side of readProject: what a case returns here has to be something the matching line
// there can read back. The switch has no default, so a compiler with switch warnings on can point
// out a column that was added without a case.
SqlValue projectValue(const Project& p, PC column) {
    switch (column) {
        case PC::id:
            return DatabaseService::storedUuid(p.id);
        case PC::title:
            return p.title;
        case PC::sourceVideoURL:
            return p.sourceVideoURL;
        case PC::sourceVideoBookmarkData:
            return rows::value(p.sourceVideoBookmarkData);
        case PC::duration:
            return p.duration;
        case PC::createdAt:
            return DatabaseService::storedDate(p.createdAt);
        case PC::updatedAt:
            return DatabaseService::storedDate(p.updatedAt);
        case PC::thumbnailPath:
            return rows::value(p.thumbnailPath);
        case PC::transcriptPath:
            return rows::value(p.transcriptPath);
        case PC::analysisDurationSeconds:
            return rows::value(p.analysisDurationSeconds);
        case PC::removeFillerWords:
            return rows::value(p.removeFillerWords);
        case PC::editingMediaURL:
            return rows::value(p.editingMediaURL);
        case PC::editingMediaStatus:
            return p.editingMediaStatus;
        case PC::editingMediaType:
            return rows::value(p.editingMediaType);
        case PC::editingMediaError:
            return rows::value(p.editingMediaError);
        case PC::editingMediaCreatedAt:
            return rows::value(p.editingMediaCreatedAt);
        case PC::editingMediaSourceFingerprint:
            return rows::value(p.editingMediaSourceFingerprint);
        case PC::cfrMasterURL:
            return rows::value(p.cfrMasterURL);
        case PC::cfrMasterStatus:
            return p.cfrMasterStatus;
        case PC::cfrMasterFrameRate:
            return rows::value(p.cfrMasterFrameRate);
        case PC::cfrMasterSourceFingerprint:
            return rows::value(p.cfrMasterSourceFingerprint);
        case PC::topicSummaryJSON:
            return rows::value(p.topicSummaryJSON);
        case PC::chaptersJSON:
            return rows::value(p.chaptersJSON);
        case PC::cfrMasterMadeBy:
            return rows::value(p.cfrMasterMadeBy);
    }
    // Reached only by a value that none of the cases name; the column then gets a default-made
    // SqlValue.
    return {};
}

// The write side of readClip, built like projectValue: a new clip column needs a case here as well
// as a reading position there.
SqlValue clipValue(const Clip& c, CC column) {
    switch (column) {
        case CC::id:
            return DatabaseService::storedUuid(c.id);
        case CC::projectId:
            return DatabaseService::storedUuid(c.projectId);
        case CC::title:
            return c.title;
        case CC::viralityScore:
            return c.viralityScore;
        case CC::category:
            // The category goes in as its raw value; readClip turns it back with fromRawValue and
            // refuses one it does not know, so changing a raw value makes rows already stored
            // unreadable.
            return rawValue(c.category);
        case CC::hookText:
            return c.hookText;
        case CC::aiReason:
            return c.aiReason;
        case CC::startTime:
            return c.startTime;
        case CC::endTime:
            return c.endTime;
        case CC::cropRectJSON:
            return rows::value(c.cropRectJSON);
        case CC::captionStyleJSON:
            return rows::value(c.captionStyleJSON);
        case CC::borderStyleJSON:
            return rows::value(c.borderStyleJSON);
        case CC::isFavorite:
            return rows::value(c.isFavorite);
        case CC::isExported:
            return rows::value(c.isExported);
        case CC::isCustom:
            return rows::value(c.isCustom);
        case CC::createdAt:
            return DatabaseService::storedDate(c.createdAt);
        case CC::suggestedHashtags:
            return rows::value(c.suggestedHashtags);
        case CC::fillerCutJSON:
            return rows::value(c.fillerCutJSON);
        case CC::rationaleJSON:
            return rows::value(c.rationaleJSON);
        case CC::colorAdjustmentsJSON:
            return rows::value(c.colorAdjustmentsJSON);
        case CC::audioAdjustmentsJSON:
            return rows::value(c.audioAdjustmentsJSON);
        case CC::voiceOverPath:
            return rows::value(c.voiceOverPath);
        case CC::isMontage:
            return rows::value(c.isMontage);
        case CC::renderedFileURL:
            return rows::value(c.renderedFileURL);
        case CC::salientX:
            return rows::value(c.salientX);
        case CC::salientY:
            return rows::value(c.salientY);
        case CC::hookCardJSON:
            return rows::value(c.hookCardJSON);
    }
    return {};
}

template <typename Column>
QString updateSql(const QString& table, const std::vector<Column>& columns) {
    // The id's placeholder comes after those of the columns, so the values must be bound as the
    // columns in order and then the id. For title and duration that is "SET title = ?, duration =
    // ? WHERE id = ?" with three values.
    return QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, assignmentList(columns));
}

template <typename Column>
QString insertSql(const QString& table, const std::vector<Column>& columns) {
    // One mark per column keeps the number of placeholders equal to the number of names: three
    // columns give "?, ?, ?".
    QStringList marks;
    for (size_t i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columnList(columns), marks.join(QStringLiteral(", ")));
}

// Runs `sql`, an UPDATE of `columns` ending in "WHERE id = ?"; true when a
// row matched.
template <typename Record, typename Column, typename ValueOf>
bool runUpdate(SqlConnection& c, const QString& sql, const Record& record,
               const std::vector<Column>& columns, ValueOf valueOf) {
    // The columns must be the same ones, in the same order, that `sql` was built from. Nothing
    // here compares the two, and a different order would put values into the wrong columns.
    std::vector<SqlValue> values;
    values.reserve(columns.size() + 1);
    for (const auto column : columns) values.push_back(valueOf(record, column));
    values.push_back(DatabaseService::storedUuid(record.id));
    c.execute(sql, values);
    // Matched rows count even when the new values equal the old ones, so saving an unchanged
    // record still gives true and does not lead the save functions on to an INSERT of an id that
    // is already there.
    return c.changes() > 0;
}

// UPDATE <table> SET <columns> WHERE id = ?; true when a row matched.
template <typename Record, typename Column, typename ValueOf>
bool updateColumns(SqlConnection& c, const QString& table, const Record& record,
                   const std::vector<Column>& columns, ValueOf valueOf) {
    // An UPDATE with nothing after SET is not valid SQL. The SELECT answers the same question,
    // whether the row exists, so a caller that asked for no change still learns that its record is
    // gone.
    if (columns.empty()) {
        auto cursor = c.query(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(table),
                              {DatabaseService::storedUuid(record.id)});
        return cursor.next();
    }
    return runUpdate(c, updateSql(table, columns), record, columns, valueOf);
}

// Runs `sql`, an INSERT of `columns` in order.
template <typename Record, typename Column, typename ValueOf>
void runInsert(SqlConnection& c, const QString& sql, const Record& record,
               const std::vector<Column>& columns, ValueOf valueOf) {
    // Unlike in runUpdate no id is added at the end, because the list passed in by the save
    // functions already holds it.
    std::vector<SqlValue> values;
    values.reserve(columns.size());
    for (const auto column : columns) values.push_back(valueOf(record, column));
    c.execute(sql, values);
}

// Leaves out the first column, so id has to stay first in Project::allColumns(). Were another
// column first, it would be missing from whole-row updates while id was set in its place.
std::vector<PC> projectColumnsButId() {
    std::vector<PC> columns(Project::allColumns().begin() + 1, Project::allColumns().end());
    return columns;
}

// Relies on id being the first of the clip's columns, just as projectColumnsButId does for a
// project.
std::vector<CC> clipColumnsButId() {
    std::vector<CC> columns(Clip::allColumns().begin() + 1, Clip::allColumns().end());
    return columns;
}

// Whole-row saves run for every clip of a list: their statements are
// written once, not per row.
void saveProjectRow(SqlConnection& c, const Project& p) {
    // These are set up on the first call, in this order, since `update` is built from `columns`.
    // Later calls reuse them.
    static const auto columns = projectColumnsButId();
    static const QString update = updateSql(Project::tableName(), columns);
    static const QString insert = insertSql(Project::tableName(), Project::allColumns());
    // Update first, insert only when no row matched. The existing row stays in place this way,
    // where a replacing insert would delete it and write a new one. Both statements use the
    // connection of the caller's write.
    if (!runUpdate(c, update, p, columns, projectValue)) {
        runInsert(c, insert, p, Project::allColumns(), projectValue);
    }
}

void saveClipRow(SqlConnection& c, const Clip& clip) {
    // The same update-then-insert as saveProjectRow, with the statements kept across calls, which
    // pays off when saveClips comes through here once per clip.
    static const auto columns = clipColumnsButId();
    static const QString update = updateSql(Clip::tableName(), columns);
    static const QString insert = insertSql(Clip::tableName(), Clip::allColumns());
    if (!runUpdate(c, update, clip, columns, clipValue)) {
        runInsert(c, insert, clip, Clip::allColumns(), clipValue);
    }
}

// Callers add their own WHERE or ORDER BY to this text. The columns come out in the order of
// allColumns(), which the fixed positions in readProject must follow.
const QString& selectProjects() {
    static const QString sql =
        QStringLiteral("SELECT %1 FROM project").arg(columnList(Project::allColumns()));
    return sql;
}

// The clip's columns, then the length of its project's source.
const QString& selectClips() {
    // The clip's own columns take positions 0 to 26, so the length lands at 27, where readClip
    // looks for it. If no project matches, the inner SELECT gives NULL and the clip itself is
    // still returned.
    static const QString sql =
        QStringLiteral(
            "SELECT %1, (SELECT duration FROM project WHERE project.id = clip.projectId) FROM clip")
            .arg(columnList(Clip::allColumns()));
    return sql;
}

// A stored range reaching outside its source (a hand-edited or damaged store)
// is brought inside it, as the render brings a stored crop inside the frame:
// a start before 0 becomes 0 and an end past the source its end. A montage's
// range is its own rendered file's, not the source's.
void clampIntoSource(Clip& clip, SqlCursor& r, int lengthColumn) {
    if (clip.isMontage) return;
    // NaN is tested first because every comparison with it is false, so clamp would hand it back
    // unchanged. With a high of 120, -3 becomes 0, 50 stays and 150 becomes 120.
    const auto inside = [](double at, double high) {
        if (std::isnan(at)) return 0.0;
        return std::clamp(at, 0.0, high);
    };
    // Infinity stands for an unknown length: a negative time is still raised to 0, but no finite
    // time is cut at the far side.
    double length = std::numeric_limits<double>::infinity();
    // The column count is checked before the column is touched, so a row selected without the
    // extra length column can be read too; its length simply counts as unknown.
    if (r.columnCount() > lengthColumn && !r.isNull(lengthColumn)) {
        const double stored = r.real(lengthColumn);
        // A length of zero or less, or one that is not finite, is treated as unknown. Taken at its
        // word, a stored 0 would squeeze every range of that project to 0 to 0.
        if (std::isfinite(stored) && stored > 0.0) length = stored;
    }
    // With a source of 120 seconds, a range of -3 to 150 becomes 0 to 120. Both ends are limited
    // separately, so a range of 130 to 150 becomes 120 to 120. Only the record in memory changes;
    // the stored row keeps its values until the clip is saved.
    clip.startTime = inside(clip.startTime, length);
    clip.endTime = inside(clip.endTime, length);
}

// This order is shared by three places: the SELECT, the INSERT with its list of values, and the
// positions 0 to 11 in readClipFeedback. A change here has to be made in all of them, and in the
// UPDATE that spells out its own columns.
const QString kFeedbackColumns = QStringLiteral(
    "id, clipId, projectId, eventType, timestamp, viewCount, likeCount, shareCount, "
    "commentCount, retentionRate, scoreAtEvent, contentType");

// The clips a delete is about to remove, read leniently: a row that cannot be
// read is still deleted, only left out of clipsDeleted.
std::vector<DeletedClip> clipsAboutToGo(SqlConnection& c, const QString& column, const QUuid& key) {
    // Has to run before the DELETE, while the rows are still there. `column` is put into the SQL
    // text, since a placeholder cannot stand for a column name, so it must be a fixed name from
    // the code; the key is bound as a value.
    std::vector<DeletedClip> clips;
    try {
        auto cursor =
            c.query(QStringLiteral("SELECT id, projectId, voiceOverPath FROM clip WHERE %1 = ?")
                        .arg(column),
                    {DatabaseService::storedUuid(key)});
        while (cursor.next()) {
            // The inner try covers one row, so the loop goes on with the next after a bad one. The
            // outer one covers the query and the stepping, and keeps the clips gathered up to
            // then.
            try {
                DeletedClip clip;
                clip.id = rows::uuid(cursor, 0, "id");
                clip.projectId = rows::uuid(cursor, 1, "projectId");
                clip.voiceOverPath = rows::optText(cursor, 2, "voiceOverPath");
                // Added only once all three values have been read, so a clip that failed halfway
                // never gets into the list.
                clips.push_back(std::move(clip));
            } catch (const DatabaseError& error) {
                qCWarning(lcDb).noquote()
                    << "[DB] a deleted clip row could not be read:" << error.userMessage();
            }
        }
    } catch (const DatabaseError& error) {
        // The delete itself goes ahead; only the list of deleted clips is shorter.
        qCWarning(lcDb).noquote() << "[DB] deleted clips not listed:" << error.userMessage();
    }
    return clips;
}

// After the delete: a take another clip still names stays out of the list,
// so nobody removes a file that is still in use.
void forgetSharedTakes(SqlConnection& c, std::vector<DeletedClip>& clips) {
    // Before the DELETE each clip would find its own row here and lose its path. Example: clips A
    // and B name the same take. Deleting only A still finds B, so A's path is cleared; deleting
    // both finds nothing and both keep it. The clip stays in the list either way.
    for (auto& clip : clips) {
        if (!clip.voiceOverPath) continue;
        auto cursor = c.query(QStringLiteral("SELECT 1 FROM clip WHERE voiceOverPath = ? LIMIT 1"),
                              {*clip.voiceOverPath});
        if (cursor.next()) clip.voiceOverPath.reset();
    }
}

}  // namespace

SqlValue DatabaseService::storedUuid(const QUuid& id) {
    // Gives the 16 raw bytes of the id, the form readUuid looks for first. The same form must be
    // used when writing and when searching, because a blob never equals a text in a WHERE. A null
    // id becomes 16 zero bytes, not NULL.
    return id.toRfc4122();
}

SqlValue DatabaseService::storedDate(const QDateTime& date) {
    // Dates are kept as text, and the queries sort by these columns directly, so the text format
    // has to sort in the same order as time.
    return coding::storedDateText(date);
}

QUuid DatabaseService::readUuid(const SqlValue& value, const QString& column) {
    // The size is checked because fromRfc4122 quietly gives a null id for too few bytes. A blob of
    // another length is no text either, so it falls through to the error below.
    if (const auto* bytes = std::get_if<QByteArray>(&value); bytes && bytes->size() == 16) {
        return QUuid::fromRfc4122(*bytes);
    }
    // An id stored as text is accepted too, though storedUuid itself writes bytes. Text that does
    // not parse ends in the error as well.
    if (const auto* text = std::get_if<QString>(&value)) {
        if (const auto id = coding::parseUuid(*text)) return *id;
    }
    throw DatabaseError(
        QStringLiteral(
            "A stored record could not be read: its column \"%1\" holds no usable value.")
            .arg(column));
}

Project DatabaseService::readProject(SqlCursor& r) {
    // Columns are read by position, 0 to 23, so this list must match Project::allColumns() entry
    // for entry. A column put in the middle there moves all later positions here.
    Project p;
    p.id = rows::uuid(r, 0, "id");
    p.title = rows::text(r, 1, "title");
    p.sourceVideoURL = rows::text(r, 2, "sourceVideoURL");
    p.sourceVideoBookmarkData = rows::optBlob(r, 3, "sourceVideoBookmarkData");
    p.duration = rows::real(r, 4, "duration");
    p.createdAt = rows::date(r, 5, "createdAt");
    p.updatedAt = rows::date(r, 6, "updatedAt");
    p.thumbnailPath = rows::optText(r, 7, "thumbnailPath");
    p.transcriptPath = rows::optText(r, 8, "transcriptPath");
    p.analysisDurationSeconds = rows::optReal(r, 9, "analysisDurationSeconds");
    p.removeFillerWords = rows::boolean(r, 10, "removeFillerWords");
    p.editingMediaURL = rows::optText(r, 11, "editingMediaURL");
    p.editingMediaStatus = rows::text(r, 12, "editingMediaStatus");
    p.editingMediaType = rows::optText(r, 13, "editingMediaType");
    p.editingMediaError = rows::optText(r, 14, "editingMediaError");
    p.editingMediaCreatedAt = rows::optDate(r, 15, "editingMediaCreatedAt");
    p.editingMediaSourceFingerprint = rows::optText(r, 16, "editingMediaSourceFingerprint");
    p.cfrMasterURL = rows::optText(r, 17, "cfrMasterURL");
    p.cfrMasterStatus = rows::text(r, 18, "cfrMasterStatus");
    p.cfrMasterFrameRate = rows::optReal(r, 19, "cfrMasterFrameRate");
    p.cfrMasterSourceFingerprint = rows::optText(r, 20, "cfrMasterSourceFingerprint");
    p.topicSummaryJSON = rows::optText(r, 21, "topicSummaryJSON");
    p.chaptersJSON = rows::optText(r, 22, "chaptersJSON");
    p.cfrMasterMadeBy = rows::optText(r, 23, "cfrMasterMadeBy");
    return p;
}

Clip DatabaseService::readClip(SqlCursor& r) {
    // Positions 0 to 26 follow Clip::allColumns(), and 27 is the source length that selectClips
    // adds. A new clip column therefore also moves the length's position.
    Clip c;
    c.id = rows::uuid(r, 0, "id");
    c.projectId = rows::uuid(r, 1, "projectId");
    c.title = rows::text(r, 2, "title");
    c.viralityScore = rows::integer(r, 3, "viralityScore");
    const auto category = fromRawValue<ClipCategory>(rows::text(r, 4, "category"));
    // An unknown category is an error, not replaced by a default that a later save would write
    // over the stored one. fetchClips does not catch it, so one such row ends the reading of the
    // whole list.
    if (!category) {
        throw DatabaseError(
            QStringLiteral("A stored clip could not be read: its category \"%1\" is not known.")
                .arg(r.text(4)));
    }
    c.category = *category;
    c.hookText = rows::text(r, 5, "hookText");
    c.aiReason = rows::text(r, 6, "aiReason");
    c.startTime = rows::real(r, 7, "startTime");
    c.endTime = rows::real(r, 8, "endTime");
    c.cropRectJSON = rows::optText(r, 9, "cropRectJSON");
    c.captionStyleJSON = rows::optText(r, 10, "captionStyleJSON");
    c.borderStyleJSON = rows::optText(r, 11, "borderStyleJSON");
    c.isFavorite = rows::boolean(r, 12, "isFavorite");
    c.isExported = rows::boolean(r, 13, "isExported");
    c.isCustom = rows::boolean(r, 14, "isCustom");
    c.createdAt = rows::date(r, 15, "createdAt");
    c.suggestedHashtags = rows::optText(r, 16, "suggestedHashtags");
    c.fillerCutJSON = rows::optText(r, 17, "fillerCutJSON");
    c.rationaleJSON = rows::optText(r, 18, "rationaleJSON");
    c.colorAdjustmentsJSON = rows::optText(r, 19, "colorAdjustmentsJSON");
    c.audioAdjustmentsJSON = rows::optText(r, 20, "audioAdjustmentsJSON");
    c.voiceOverPath = rows::optText(r, 21, "voiceOverPath");
    c.isMontage = rows::boolean(r, 22, "isMontage");
    c.renderedFileURL = rows::optText(r, 23, "renderedFileURL");
    c.salientX = rows::optReal(r, 24, "salientX");
    c.salientY = rows::optReal(r, 25, "salientY");
    c.hookCardJSON = rows::optText(r, 26, "hookCardJSON");
    // Comes last because it needs isMontage and both times already filled in.
    clampIntoSource(c, r, 27);
    return c;
}

ClipFeedback DatabaseService::readClipFeedback(SqlCursor& r) {
    // Positions follow kFeedbackColumns, not a column list of the type as for projects and clips.
    ClipFeedback f;
    f.id = rows::uuid(r, 0, "id");
    f.clipId = rows::uuid(r, 1, "clipId");
    f.projectId = rows::uuid(r, 2, "projectId");
    const auto type = fromRawValue<ClipFeedback::EventType>(rows::text(r, 3, "eventType"));
    // As with a clip's category, an unknown type stops the reading.
    if (!type) {
        throw DatabaseError(
            QStringLiteral(
                "A stored feedback event could not be read: its type \"%1\" is not known.")
                .arg(r.text(3)));
    }
    f.eventType = *type;
    f.timestamp = rows::date(r, 4, "timestamp");
    // The four counts and the rate are optional, so "not known" stays apart from a real 0;
    // scoreAtEvent is required.
    f.viewCount = rows::optInteger(r, 5, "viewCount");
    f.likeCount = rows::optInteger(r, 6, "likeCount");
    f.shareCount = rows::optInteger(r, 7, "shareCount");
    f.commentCount = rows::optInteger(r, 8, "commentCount");
    f.retentionRate = rows::optReal(r, 9, "retentionRate");
    f.scoreAtEvent = rows::integer(r, 10, "scoreAtEvent");
    f.contentType = rows::optText(r, 11, "contentType");
    return f;
}

// ---- Projects ----------------------------------------------------------------

void DatabaseService::saveProject(const Project& project) {
    // The signal comes after write has returned, so listeners are not called from inside the
    // write, and a save that throws announces nothing.
    write([&](SqlConnection& c) { saveProjectRow(c, project); });
    emit projectChanged(project.id);
}

std::vector<Project> DatabaseService::fetchAllProjects() {
    // A closed store gives an empty list, not an error, so the caller cannot tell it from a store
    // without projects.
    if (!isOpen()) return {};
    return read([](SqlConnection& c) {
        std::vector<Project> projects;
        // Newest first. The rows are turned into records inside the read, while the cursor and its
        // connection are still in use.
        auto cursor = c.query(selectProjects() + QStringLiteral(" ORDER BY createdAt DESC"));
        while (cursor.next()) projects.push_back(readProject(cursor));
        return projects;
    });
}

std::optional<Project> DatabaseService::fetchProject(const QUuid& id) {
    // Two cases end in nullopt: a store that is not open and an id without a row. A row that
    // exists but cannot be read throws instead.
    if (!isOpen()) return std::nullopt;
    return read([&](SqlConnection& c) -> std::optional<Project> {
        auto cursor = c.query(selectProjects() + QStringLiteral(" WHERE id = ?"), {storedUuid(id)});
        if (!cursor.next()) return std::nullopt;
        return readProject(cursor);
    });
}

bool DatabaseService::deleteProject(const QUuid& id) {
    // Kept outside the lambda because the list is filled during the write but sent out after it.
    std::vector<DeletedClip> gone;
    const bool deleted = write([&](SqlConnection& c) {
        // The order matters: list the clips, delete, then look for shared takes. The DELETE names
        // only the project, so the last step counts on its clips having left the table along with
        // it; clips still there would match their own paths.
        gone = clipsAboutToGo(c, QStringLiteral("projectId"), id);
        c.execute(QStringLiteral("DELETE FROM project WHERE id = ?"), {storedUuid(id)});
        const bool removed = c.changes() > 0;
        if (removed) forgetSharedTakes(c, gone);
        return removed;
    });
    // When no row matched, no signal is sent, even if the listing had found clips under that
    // project id.
    if (!deleted) return false;
    emit projectDeleted(id);
    if (!gone.empty()) emit clipsDeleted(gone);
    return true;
}

void DatabaseService::updateProjectColumns(const Project& project,
                                           const std::vector<Project::Column>& columns) {
    // The id selects the row and is not itself changed, so it is dropped from the list. A list of
    // only the id ends up empty and becomes a plain check that the project exists.
    std::vector<PC> changed;
    for (const auto column : columns) {
        if (column != PC::id) changed.push_back(column);
    }
    write([&](SqlConnection& c) {
        // Unlike saveProject, this never creates a row. The exception also skips the signal below,
        // so projectChanged is sent only for a project that was found.
        if (!updateColumns(c, Project::tableName(), project, changed, projectValue)) {
            throw DatabaseError(kNotFound.arg(QStringLiteral("project")));
        }
    });
    emit projectChanged(project.id);
}

void DatabaseService::updateProjectTitle(const QUuid& id, const QString& title,
                                         const QDateTime& updatedAt) {
    // The record is only a carrier: everything but id, title and updatedAt holds defaults. That
    // does no harm because only the listed columns are written; adding a column to the list
    // without setting its field would store the default over the real value.
    Project p;
    p.id = id;
    p.title = title;
    p.updatedAt = updatedAt;
    updateProjectColumns(p, {PC::title, PC::updatedAt});
}

void DatabaseService::updateProjectAnalysisDuration(const QUuid& id,
                                                    std::optional<double> seconds) {
    // Writes the value even when it is empty, so passing nullopt replaces an earlier duration.
    // updatedAt is left as it was.
    Project p;
    p.id = id;
    p.analysisDurationSeconds = seconds;
    updateProjectColumns(p, {PC::analysisDurationSeconds});
}

void DatabaseService::updateProjectTopicSummary(const QUuid& id,
                                                const std::optional<QString>& json) {
    Project p;
    p.id = id;
    p.topicSummaryJSON = json;
    updateProjectColumns(p, {PC::topicSummaryJSON});
}

void DatabaseService::updateProjectChapters(const QUuid& id, const std::optional<QString>& json) {
    Project p;
    p.id = id;
    p.chaptersJSON = json;
    updateProjectColumns(p, {PC::chaptersJSON});
}

void DatabaseService::updateProjectEditingMedia(const Project& project) {
    // Takes a whole project but writes only these six columns, in one statement, so address,
    // status and fingerprint change together. A title saved by someone else since this record was
    // read is not overwritten.
    updateProjectColumns(project, {PC::editingMediaURL, PC::editingMediaStatus,
                                   PC::editingMediaType, PC::editingMediaError,
                                   PC::editingMediaCreatedAt, PC::editingMediaSourceFingerprint});
}

void DatabaseService::updateProjectCfrMaster(const Project& project) {
    // The same approach for the five columns of the master, which leaves the editing media columns
    // alone.
    updateProjectColumns(project, {PC::cfrMasterURL, PC::cfrMasterStatus, PC::cfrMasterFrameRate,
                                   PC::cfrMasterSourceFingerprint, PC::cfrMasterMadeBy});
}

// ---- Clips -------------------------------------------------------------------

std::vector<Clip> DatabaseService::fetchClips(const QUuid& projectId) {
    if (!isOpen()) return {};
    return read([&](SqlConnection& c) {
        // Sorting uses the stored start, before readClip limits it: starts of -3 and -1 both come
        // back as 0 but keep that order.
        static const QString sql =
            selectClips() + QStringLiteral(" WHERE projectId = ? ORDER BY startTime ASC");
        std::vector<Clip> clips;
        auto cursor = c.query(sql, {storedUuid(projectId)});
        while (cursor.next()) clips.push_back(readClip(cursor));
        return clips;
    });
}

std::optional<Clip> DatabaseService::fetchClip(const QUuid& id) {
    if (!isOpen()) return std::nullopt;
    return read([&](SqlConnection& c) -> std::optional<Clip> {
        // The plain "id" here is the clip's, since the project table is visible only inside the
        // inner SELECT for the length.
        auto cursor = c.query(selectClips() + QStringLiteral(" WHERE id = ?"), {storedUuid(id)});
        if (!cursor.next()) return std::nullopt;
        return readClip(cursor);
    });
}

void DatabaseService::saveClip(const Clip& clip) {
    // Creates the clip if it is not there yet. No signal is sent for clip saves, unlike for
    // projects.
    write([&](SqlConnection& c) { saveClipRow(c, clip); });
}

void DatabaseService::saveClips(const std::vector<Clip>& clips) {
    write([&](SqlConnection& c) {
        // All clips go through one write. If the list holds the same id twice, the second finds
        // the row of the first and updates it, so the last one wins.
        for (const auto& clip : clips) saveClipRow(c, clip);
    });
}

void DatabaseService::updateClip(const Clip& clip) {
    // Writes the same columns as saveClip but throws when the row is gone, so a clip deleted in
    // the meantime is not brought back by a late edit.
    static const auto columns = clipColumnsButId();
    updateClipColumns(clip, columns);
}

bool DatabaseService::deleteClip(const QUuid& id) {
    std::vector<DeletedClip> gone;
    const bool deleted = write([&](SqlConnection& c) {
        // Same order as in deleteProject, with the clip's own id as the key, so the list holds at
        // most one clip.
        gone = clipsAboutToGo(c, QStringLiteral("id"), id);
        c.execute(QStringLiteral("DELETE FROM clip WHERE id = ?"), {storedUuid(id)});
        if (c.changes() == 0) return false;
        forgetSharedTakes(c, gone);
        return true;
    });
    if (!deleted) return false;
    // The list can be empty although a row was deleted, when that row could not be read
    // beforehand; then no signal is sent but the result is still true.
    if (!gone.empty()) emit clipsDeleted(gone);
    return true;
}

void DatabaseService::updateClipColumns(const Clip& clip,
                                        const std::vector<Clip::Column>& columns) {
    // Works like updateProjectColumns, the id dropped and a missing row refused, but sends no
    // signal.
    std::vector<CC> changed;
    for (const auto column : columns) {
        if (column != CC::id) changed.push_back(column);
    }
    write([&](SqlConnection& c) {
        if (!updateColumns(c, Clip::tableName(), clip, changed, clipValue)) {
            throw DatabaseError(kNotFound.arg(QStringLiteral("clip")));
        }
    });
}

void DatabaseService::updateClipFavorite(const QUuid& id, bool isFavorite) {
    // Only isFavorite reaches the store; the defaults in the rest of this record are never
    // written.
    Clip c;
    c.id = id;
    c.isFavorite = isFavorite;
    updateClipColumns(c, {CC::isFavorite});
}

void DatabaseService::updateClipExported(const QUuid& id, bool isExported) {
    Clip c;
    c.id = id;
    c.isExported = isExported;
    updateClipColumns(c, {CC::isExported});
}

// ---- Clip feedback -----------------------------------------------------------

void DatabaseService::insertClipFeedback(SqlConnection& c, const ClipFeedback& f) {
    // Must follow kFeedbackColumns exactly, with the id first, because the INSERT below binds this
    // list as it stands.
    const std::vector<SqlValue> values{storedUuid(f.id),
                                       storedUuid(f.clipId),
                                       storedUuid(f.projectId),
                                       rawValue(f.eventType),
                                       storedDate(f.timestamp),
                                       rows::value(f.viewCount),
                                       rows::value(f.likeCount),
                                       rows::value(f.shareCount),
                                       rows::value(f.commentCount),
                                       rows::value(f.retentionRate),
                                       f.scoreAtEvent,
                                       rows::value(f.contentType)};
    // The UPDATE needs the id last, so the list is turned from id, clipId, ..., contentType into
    // clipId, ..., contentType, id. It stays at twelve values for twelve placeholders.
    std::vector<SqlValue> update(values.begin() + 1, values.end());
    update.push_back(values.front());
    c.execute(
        QStringLiteral("UPDATE clipFeedback SET clipId = ?, projectId = ?, eventType = ?, "
                       "timestamp = ?, viewCount = ?, likeCount = ?, shareCount = ?, "
                       "commentCount = ?, retentionRate = ?, scoreAtEvent = ?, contentType = ? "
                       "WHERE id = ?"),
        update);
    // An event whose id is already stored has been updated at this point, so sending the same
    // event twice leaves one row.
    if (c.changes() > 0) return;
    c.execute(
        QStringLiteral("INSERT INTO clipFeedback (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(kFeedbackColumns),
        values);
}

std::vector<ClipFeedback> DatabaseService::fetchAllClipFeedback(SqlConnection& c) {
    std::vector<ClipFeedback> events;
    // Events written in one clock tick come newest written first, not in
    // whatever order the index happens to hold them.
    auto cursor =
        c.query(QStringLiteral("SELECT %1 FROM clipFeedback ORDER BY timestamp DESC, rowid DESC")
                    .arg(kFeedbackColumns));
    while (cursor.next()) events.push_back(readClipFeedback(cursor));
    return events;
}

void DatabaseService::insertClipFeedback(const ClipFeedback& feedback) {
    // The overload that takes a connection does the work and opens no write of its own, so it can
    // also be called from inside a write that is already running.
    write([&](SqlConnection& c) { insertClipFeedback(c, feedback); });
}

std::vector<ClipFeedback> DatabaseService::fetchAllClipFeedback() {
    // As with projects, a closed store looks like one without events.
    if (!isOpen()) return {};
    return read([](SqlConnection& c) { return fetchAllClipFeedback(c); });
}

}  // namespace vantorel::core
