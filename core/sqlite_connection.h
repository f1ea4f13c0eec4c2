#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A thin typed layer over SQLite's C API: one connection, cached prepared
// statements, bound parameters only. Not thread-safe by itself; the
// DatabaseService serialises every use behind its lock.
namespace vantorel::core {

// NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;
using SqlRow = std::vector<SqlValue>;

inline SqlValue sqlNull() {
    return std::monostate{};
}
bool isNull(const SqlValue& value);

class SqlConnection;

// A running statement; resets and clears its bindings when it goes away.
class SqlCursor {
public:
    SqlCursor(SqlConnection& connection, sqlite3_stmt* statement);
    ~SqlCursor();
    SqlCursor(SqlCursor&& other) noexcept;
    SqlCursor(const SqlCursor&) = delete;
    SqlCursor& operator=(const SqlCursor&) = delete;
    SqlCursor& operator=(SqlCursor&&) = delete;

    // Advances to the next row; false when done. Throws DatabaseError.
    bool next();
    int columnCount() const;
    QString columnName(int column) const;
    SqlValue value(int column) const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    // The column's storage class name: "NULL", "INTEGER", "REAL", "TEXT", "BLOB".
    int type(int column) const;

private:
    SqlConnection* connection_;
    sqlite3_stmt* statement_;
};

class SqlConnection {
public:
    // Opens (creating when missing) a read-write connection with foreign keys
    // on. Throws DatabaseError.
    static std::unique_ptr<SqlConnection> open(const QString& path);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Runs a statement with bound parameters to completion.
    void execute(const QString& sql, const std::vector<SqlValue>& parameters = {});
    // Runs a script of statements without parameters (schema text only).
    void executeScript(const QString& sql);
    // A cursor over a cached prepared statement with its parameters bound.
    SqlCursor query(const QString& sql, const std::vector<SqlValue>& parameters = {});
    // All rows of a query.
    std::vector<SqlRow> fetchAll(const QString& sql, const std::vector<SqlValue>& parameters = {});
    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 changes() const;
    // True inside an open transaction.
    bool inTransaction() const;
    // Rolls back the open transaction, if any, ignoring errors.
    void rollbackQuietly();

    // Names of a table's columns, in schema order.
    QStringList columnNames(const QString& table);
    QStringList tableNames();

    [[noreturn]] void throwError(const QString& what) const;
    QString path() const { return path_; }

private:
    SqlConnection(sqlite3* db, QString path);
    sqlite3_stmt* prepareCached(const QString& sql);

    sqlite3* db_;
    QString path_;
    // Keyed by the text as the callers hold it, so a cached statement is found
    // without converting the text to UTF-8 again.
    QHash<QString, sqlite3_stmt*> statements_;
};

// Binds parameters to a statement (1-based positions in order).
void bindParameters(SqlConnection& connection, sqlite3_stmt* statement,
                    const std::vector<SqlValue>& parameters);

}  // namespace vantorel::core
