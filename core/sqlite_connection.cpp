/*
 * Wraps one SQLite handle: SQL text is compiled once, kept in a cache, and run through cursors
 * that borrow the cached statement. A query takes the statement, wraps it in a cursor, binds the
 * values and leaves the stepping to the caller; the cursor's destructor makes the statement ready
 * for its next use. Failures in preparing, binding or stepping meet in throwError, which picks
 * between a technical message and a sentence for the user. The connection owns the statements, so
 * a cursor must not outlive it.
 */
#include "core/sqlite_connection.h"

#include "core/database_service.h"
#include "core/error.h"
#include "core/logging.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace vantorel::core {

namespace {

// The user's sentence for a write that a rule of the file refused which this
// build does not know of: a required column it does not fill, or a check it
// does not meet (this build's own tables have neither beyond what it fills).
// The record is named by the table the statement writes.
std::optional<QString> unknownRuleMessage(sqlite3* db, const QString& statement) {
    // The extended code tells which constraint failed; the primary code is the same 19 for each,
    // as in 1299 & 0xff = 19 for NOT NULL and 275 & 0xff = 19 for CHECK.
    const int extended = sqlite3_extended_errcode(db);
    if (extended != SQLITE_CONSTRAINT_NOTNULL && extended != SQLITE_CONSTRAINT_CHECK)
        return std::nullopt;
    static const QRegularExpression written(
        QStringLiteral(
            "^\\s*(?:INSERT(?:\\s+OR\\s+\\w+)?\\s+INTO|UPDATE(?:\\s+OR\\s+\\w+)?)\\s+\"?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    // INSERT OR REPLACE INTO "clip" captures clip. A statement the pattern does not match captures
    // an empty string and keeps the general word "change".
    const QString table = written.match(statement).captured(1);
    QString what = QStringLiteral("change");
    if (table == QLatin1String("clip")) what = QStringLiteral("clip");
    if (table == QLatin1String("project")) what = QStringLiteral("project");
    return QStringLiteral(
               "The %1 could not be saved because the library asks for something this version "
               "of Vantorel does not fill in; a newer version may have changed it. Update "
               "Vantorel, then try again.")
        .arg(what);
}

}  // namespace

bool isNull(const SqlValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

void bindParameters(SqlConnection& connection, sqlite3_stmt* statement,
                    const std::vector<SqlValue>& parameters) {
    // SQLite numbers parameters from 1, not 0.
    int index = 1;
    for (const auto& p : parameters) {
        int rc = SQLITE_OK;
        // Only monostate binds NULL; a null QString goes in as empty text.
        if (std::holds_alternative<std::monostate>(p)) {
            rc = sqlite3_bind_null(statement, index);
        } else if (const auto* i = std::get_if<qint64>(&p)) {
            rc = sqlite3_bind_int64(statement, index, *i);
        } else if (const auto* d = std::get_if<double>(&p)) {
            rc = sqlite3_bind_double(statement, index, *d);
        } else if (const auto* s = std::get_if<QString>(&p)) {
            // The UTF-8 copy dies at the end of this branch, before the statement is stepped, so
            // SQLITE_TRANSIENT has SQLite take its own copy.
            const QByteArray utf8 = s->toUtf8();
            rc = sqlite3_bind_text(statement, index, utf8.constData(),
                                   static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto* b = std::get_if<QByteArray>(&p)) {
            rc = sqlite3_bind_blob(statement, index, b->constData(), static_cast<int>(b->size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) connection.throwError(QStringLiteral("bind"));
        ++index;
    }
}

// ---- SqlCursor ----------------------------------------------------------------

SqlCursor::SqlCursor(SqlConnection& connection, sqlite3_stmt* statement)
    : connection_(&connection), statement_(statement) {}

// Clearing the source's pointer leaves one cursor to reset the statement; otherwise the moved-from
// one would reset it while the new one is still reading.
SqlCursor::SqlCursor(SqlCursor&& other) noexcept
    : connection_(other.connection_), statement_(other.statement_) {
    other.statement_ = nullptr;
}

// Resets the statement but does not finalize it, because the cache still holds it. The reset ends
// a read left halfway, and clearing the bindings keeps old values out of the next run.
SqlCursor::~SqlCursor() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

// Callers stop at the first false: another step would run the statement again from the start.
bool SqlCursor::next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    connection_->throwError(QString::fromUtf8(sqlite3_sql(statement_)));
}

int SqlCursor::columnCount() const {
    return sqlite3_column_count(statement_);
}

QString SqlCursor::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

// Has to be asked before a column is read as another type, since SQLite leaves the type undefined
// after a conversion.
int SqlCursor::type(int column) const {
    return sqlite3_column_type(statement_, column);
}

bool SqlCursor::isNull(int column) const {
    return type(column) == SQLITE_NULL;
}

// NULL reads as 0 here and in real(); isNull() tells it from a stored zero.
qint64 SqlCursor::int64(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double SqlCursor::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

QString SqlCursor::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The size is asked after the text, because fetching the text may convert the value and change
    // its byte count.
    const int size = sqlite3_column_bytes(statement_, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QByteArray SqlCursor::blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come back
    // as an empty array; value() keeps them apart by looking at the type first.
    return data ? QByteArray(data, size) : QByteArray();
}

SqlValue SqlCursor::value(int column) const {
    switch (type(column)) {
        case SQLITE_INTEGER:
            return int64(column);
        case SQLITE_FLOAT:
            return real(column);
        case SQLITE_TEXT:
            return text(column);
        case SQLITE_BLOB:
            return blob(column);
        default:
            return std::monostate{};
    }
}

// ---- SqlConnection ------------------------------------------------------------

SqlConnection::SqlConnection(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}

std::unique_ptr<SqlConnection> SqlConnection::open(const QString& path) {
    sqlite3* db = nullptr;
    // NOMUTEX means SQLite does not serialize calls on this handle, so two threads must not use it
    // at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. It holds the message, so the
        // text is copied before the handle is closed; closing a null handle does nothing.
        const QString reason =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(
            QStringLiteral("The project database could not be opened at %1: %2").arg(path, reason),
            rc & 0xff);
    }
    std::unique_ptr<SqlConnection> connection(new SqlConnection(db, path));
    sqlite3_extended_result_codes(db, 1);
    // A statement that meets another connection's lock retries for up to 5000 ms before it fails
    // as busy.
    sqlite3_busy_timeout(db, 5000);
    // SQLite keeps this setting per connection, not in the file, so it is set at each opening.
    connection->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    return connection;
}

// Statements go first: close_v2 would otherwise keep the handle alive until the last of them is
// finalized.
SqlConnection::~SqlConnection() {
    for (sqlite3_stmt* statement : std::as_const(statements_)) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

// Reads the message and codes of the handle's latest failure, so no other SQLite call may come
// between that failure and this one.
void SqlConnection::throwError(const QString& what) const {
    const QString detail =
        QStringLiteral("The project database reported an error (%1): %2")
            .arg(what.simplified().left(120), QString::fromUtf8(sqlite3_errmsg(db_)));
    // Extended codes are switched on in open(), so the low byte is taken to get the primary code.
    const int code = sqlite3_errcode(db_) & 0xff;
    // A full disk is the user's to mend, so it is said in their words; the
    // statement that met it stays in the log.
    if (code == SQLITE_FULL) {
        qCWarning(lcDb).noquote() << "[DB]" << detail;
        throw DatabaseError(*storeConditionMessage(code), code);
    }
    // So is a rule of the file that this build cannot meet.
    if (const auto message = unknownRuleMessage(db_, what)) {
        qCWarning(lcDb).noquote() << "[DB]" << detail;
        throw DatabaseError(*message, code);
    }
    throw DatabaseError(detail, code);
}

// Keyed by the exact text. Equal texts share one statement, so a cursor must be finished before
// the same SQL is queried again. Only the first statement in the text is compiled; several
// together belong in executeScript().
sqlite3_stmt* SqlConnection::prepareCached(const QString& sql) {
    if (const auto it = statements_.constFind(sql); it != statements_.cend()) return *it;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        throwError(sql);
    }
    statements_.insert(sql, statement);
    return statement;
}

SqlCursor SqlConnection::query(const QString& sql, const std::vector<SqlValue>& parameters) {
    sqlite3_stmt* statement = prepareCached(sql);
    // The cursor exists before binding so that a failed bind still resets the statement and clears
    // the values already bound.
    SqlCursor cursor(*this, statement);
    bindParameters(*this, statement, parameters);
    return cursor;
}

void SqlConnection::execute(const QString& sql, const std::vector<SqlValue>& parameters) {
    auto cursor = query(sql, parameters);
    while (cursor.next()) {
    }
}

void SqlConnection::executeScript(const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : "unknown error");
        // sqlite3_exec allocates the message and the caller must free it, which happens after the
        // copy and before the throw.
        sqlite3_free(message);
        throw DatabaseError(QStringLiteral("The project database reported an error (%1): %2")
                                .arg(sql.simplified().left(120), reason),
                            rc & 0xff);
    }
}

std::vector<SqlRow> SqlConnection::fetchAll(const QString& sql,
                                            const std::vector<SqlValue>& parameters) {
    std::vector<SqlRow> rows;
    auto cursor = query(sql, parameters);
    while (cursor.next()) {
        SqlRow row;
        for (int c = 0; c < cursor.columnCount(); ++c) row.push_back(cursor.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Counts the rows of the latest finished INSERT, UPDATE or DELETE; a SELECT in between leaves the
// number as it was.
qint64 SqlConnection::changes() const {
    return sqlite3_changes64(db_);
}

bool SqlConnection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

// Some errors make SQLite roll back by itself, and a further ROLLBACK would then fail, hence the
// test. The result is ignored so that the error being handled is not replaced by another.
void SqlConnection::rollbackQuietly() {
    if (inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

QStringList SqlConnection::columnNames(const QString& table) {
    QStringList names;
    auto cursor = query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (cursor.next()) names << cursor.text(0);
    return names;
}

QStringList SqlConnection::tableNames() {
    QStringList names;
    auto cursor =
        query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (cursor.next()) names << cursor.text(0);
    return names;
}

}  // namespace vantorel::core
