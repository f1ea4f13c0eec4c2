/*
 * Brings a database up to the registered schema by walking the migrations in order and comparing
 * each identifier with those stored in the database itself. A migration's body and the row that
 * records it commit in one transaction, so a failure leaves neither behind. Foreign key
 * enforcement is switched off around the whole walk and back on at either exit.
 */
#include "core/sql_migrator.h"

#include "core/error.h"

namespace vantorel::core {

namespace {
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS schema_migrations (identifier TEXT NOT NULL PRIMARY KEY)");
}

// Order of calls is order of execution. A second body under an identifier already registered never
// runs, since the first one's row marks it as applied.
void SqlMigrator::registerMigration(const QString& identifier, Body body) {
    migrations_.push_back({identifier, std::move(body)});
}

QStringList SqlMigrator::identifiers() const {
    QStringList ids;
    for (const auto& m : migrations_) ids << m.identifier;
    return ids;
}

// Creates the table first, so a new database yields an empty list instead of an error. The rows
// come in no promised order.
QStringList SqlMigrator::appliedIdentifiers(SqlConnection& connection) {
    connection.execute(kCreateTable);
    QStringList ids;
    auto cursor = connection.query(QStringLiteral("SELECT identifier FROM schema_migrations"));
    while (cursor.next()) ids << cursor.text(0);
    return ids;
}

void SqlMigrator::migrate(SqlConnection& connection, const std::optional<QString>& upTo) const {
    QStringList applied = appliedIdentifiers(connection);
    // Foreign keys are checked once at the end of each migration, not per statement.
    connection.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        for (const auto& migration : migrations_) {
            if (!applied.contains(migration.identifier)) {
                connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
                try {
                    // Another process may have applied it while this one waited
                    // for the write lock: the list read before the lock is stale.
                    applied = appliedIdentifiers(connection);
                    if (applied.contains(migration.identifier)) {
                        connection.execute(QStringLiteral("COMMIT"));
                        if (upTo && migration.identifier == *upTo) break;
                        continue;
                    }
                    migration.body(connection);
                    if (!connection.fetchAll(QStringLiteral("PRAGMA foreign_key_check")).empty()) {
                        throw DatabaseError(QStringLiteral("foreign key check failed"));
                    }
                    connection.execute(
                        QStringLiteral("INSERT INTO schema_migrations (identifier) VALUES (?)"),
                        {migration.identifier});
                    connection.execute(QStringLiteral("COMMIT"));
                } catch (const std::exception& error) {
                    connection.rollbackQuietly();
                    const auto* cause = dynamic_cast<const DatabaseError*>(&error);
                    // A cause that is not a DatabaseError has no SQLite code, so 0 is passed.
                    throw DatabaseError(
                        QStringLiteral("The project database could not be upgraded (%1): %2")
                            .arg(migration.identifier, QString::fromUtf8(error.what())),
                        cause ? cause->resultCode() : 0);
                }
            }
            if (upTo && migration.identifier == *upTo) break;
        }
    } catch (...) {
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

}  // namespace vantorel::core
