#pragma once

#include "core/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::core {

// Named, ordered schema migrations. Each runs at most once per database file,
// in registration order, inside its own transaction; foreign keys are checked
// at the end of each migration. Applied identifiers are kept in the table
// "schema_migrations" and never run again.
class SqlMigrator {
public:
    using Body = std::function<void(SqlConnection&)>;

    void registerMigration(const QString& identifier, Body body);
    QStringList identifiers() const;

    // Applies every pending migration (or those up to and including
    // `upTo`). Throws DatabaseError naming the migration that failed; the
    // migrations before it stay applied.
    void migrate(SqlConnection& connection,
                 const std::optional<QString>& upTo = std::nullopt) const;

    static QStringList appliedIdentifiers(SqlConnection& connection);

private:
    struct Migration {
        QString identifier;
        Body body;
    };
    std::vector<Migration> migrations_;
};

}  // namespace vantorel::core
