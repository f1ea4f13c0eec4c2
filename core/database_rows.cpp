/*
 * Converts SQLite column values to Qt types and back. Each required reader rules out NULL, then
 * checks the storage class, then converts; whatever is left over ends in fail(), which throws with
 * the column's name. The optional readers answer NULL themselves and, except for blobs, pass the
 * rest to the matching required reader. The value() overloads go the other way and build values to
 * bind.
 */
#include "core/database_rows.h"

#include "core/error.h"
#include "core/record_coding.h"

#include <sqlite3.h>

#include <cmath>

namespace vantorel::core::rows {

namespace {

// Marked noreturn so that readers with a return value may simply end in a call to it.
[[noreturn]] void fail(const char* name) {
    throw DatabaseError(
        QStringLiteral(
            "A stored record could not be read: its column \"%1\" holds no usable value.")
            .arg(QLatin1String(name)));
}

void requirePresent(const SqlCursor& row, int column, const char* name) {
    if (row.isNull(column)) fail(name);
}

}  // namespace

QUuid uuid(const SqlCursor& row, int column, const char* name) {
    requirePresent(row, column, name);
    if (row.type(column) == SQLITE_BLOB) {
        const QByteArray bytes = row.blob(column);
        if (bytes.size() == 16) return QUuid::fromRfc4122(bytes);
        // A blob of any other length fails here and is never tried as text.
        fail(name);
    }
    if (row.type(column) == SQLITE_TEXT) {
        if (const auto id = coding::parseUuid(row.text(column))) return *id;
    }
    fail(name);
}

QString text(const SqlCursor& row, int column, const char* name) {
    requirePresent(row, column, name);
    if (row.type(column) != SQLITE_TEXT) fail(name);
    return row.text(column);
}

double real(const SqlCursor& row, int column, const char* name) {
    requirePresent(row, column, name);
    const int type = row.type(column);
    // Integers are accepted too, so a stored 12 reads as 12.0, while the text "12" fails.
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) fail(name);
    return row.real(column);
}

qint64 integer(const SqlCursor& row, int column, const char* name) {
    requirePresent(row, column, name);
    const int type = row.type(column);
    if (type == SQLITE_INTEGER) return row.int64(column);
    if (type == SQLITE_FLOAT) {
        const double d = row.real(column);
        // A float passes only if it is whole: 3.0 gives 3, 3.5 fails. The bound sits just under
        // 2^63 (about 9.22e18), past which the cast would be undefined.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18) {
            return static_cast<qint64>(d);
        }
    }
    fail(name);
}

bool boolean(const SqlCursor& row, int column, const char* name) {
    // Any nonzero whole number is true, so 2 is true; 0.5 fails in integer() instead of counting
    // as true.
    return integer(row, column, name) != 0;
}

QDateTime date(const SqlCursor& row, int column, const char* name) {
    // text() runs first, so a date stored as a number fails before any parsing.
    if (const auto d = coding::parseStoredDate(text(row, column, name))) return *d;
    fail(name);
}

std::optional<QString> optText(const SqlCursor& row, int column, const char* name) {
    // Only NULL becomes nullopt; a value of the wrong kind still throws from the required reader.
    if (row.isNull(column)) return std::nullopt;
    return text(row, column, name);
}

std::optional<double> optReal(const SqlCursor& row, int column, const char* name) {
    if (row.isNull(column)) return std::nullopt;
    return real(row, column, name);
}

std::optional<qint64> optInteger(const SqlCursor& row, int column, const char* name) {
    if (row.isNull(column)) return std::nullopt;
    return integer(row, column, name);
}

std::optional<QDateTime> optDate(const SqlCursor& row, int column, const char* name) {
    if (row.isNull(column)) return std::nullopt;
    return date(row, column, name);
}

std::optional<QByteArray> optBlob(const SqlCursor& row, int column, const char* name) {
    if (row.isNull(column)) return std::nullopt;
    if (row.type(column) != SQLITE_BLOB) fail(name);
    return row.blob(column);
}

SqlValue value(const std::optional<QString>& v) {
    return v ? SqlValue(*v) : SqlValue();
}
SqlValue value(const std::optional<double>& v) {
    return v ? SqlValue(*v) : SqlValue();
}
SqlValue value(const std::optional<qint64>& v) {
    return v ? SqlValue(*v) : SqlValue();
}
SqlValue value(const std::optional<QDateTime>& v) {
    return v ? SqlValue(coding::storedDateText(*v)) : SqlValue();
}
SqlValue value(const std::optional<QByteArray>& v) {
    return v ? SqlValue(*v) : SqlValue();
}
SqlValue value(bool v) {
    // Written as the integer 0 or 1, which boolean() reads back.
    return SqlValue(static_cast<qint64>(v ? 1 : 0));
}

}  // namespace vantorel::core::rows
