#pragma once

#include "core/sqlite_connection.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// Reading stored values strictly: a required column that is NULL or of the
// wrong kind fails the row (DatabaseError), so no partial record is made.
namespace vantorel::core::rows {

QUuid uuid(const SqlCursor& row, int column, const char* name);
QString text(const SqlCursor& row, int column, const char* name);
double real(const SqlCursor& row, int column, const char* name);
qint64 integer(const SqlCursor& row, int column, const char* name);
bool boolean(const SqlCursor& row, int column, const char* name);
QDateTime date(const SqlCursor& row, int column, const char* name);

std::optional<QString> optText(const SqlCursor& row, int column, const char* name);
std::optional<double> optReal(const SqlCursor& row, int column, const char* name);
std::optional<qint64> optInteger(const SqlCursor& row, int column, const char* name);
std::optional<QDateTime> optDate(const SqlCursor& row, int column, const char* name);
std::optional<QByteArray> optBlob(const SqlCursor& row, int column, const char* name);

SqlValue value(const std::optional<QString>& v);
SqlValue value(const std::optional<double>& v);
SqlValue value(const std::optional<qint64>& v);
SqlValue value(const std::optional<QDateTime>& v);
SqlValue value(const std::optional<QByteArray>& v);
SqlValue value(bool v);

}  // namespace vantorel::core::rows
