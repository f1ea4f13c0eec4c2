#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <QHashFunctions>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

// Coding of stored records' own values (UUIDs, dates, bytes, hashes, column
// tables). Plain JSON fields are read with json's strict set.
namespace vantorel::core::coding {

// Canonical 36-character upper-case text of a UUID, without braces.
QString uuidText(const QUuid& id);
// Accepts the canonical text in either case; nullopt for anything else.
std::optional<QUuid> parseUuid(const QString& text);

// Dates in JSON: ISO 8601 in UTC with milliseconds ("2026-01-02T03:04:05.678Z").
QString dateText(const QDateTime& date);
std::optional<QDateTime> parseDate(const QString& text);

// The store's date form: "yyyy-MM-dd HH:mm:ss.zzz" in UTC.
QString storedDateText(const QDateTime& date);
std::optional<QDateTime> parseStoredDate(const QString& text);

// Strict readers of record values built on json's strict set: a missing,
// null or mistyped required key, or text that is not a UUID, date or base64,
// throws json::DecodeError; the optional ones are absent when missing or null.
QUuid requireUuid(const QJsonObject& o, const QString& key);
QDateTime requireDate(const QJsonObject& o, const QString& key);
std::optional<QDateTime> optionalDate(const QJsonObject& o, const QString& key);
// Bytes are written as base64 text.
std::optional<QByteArray> optionalBytes(const QJsonObject& o, const QString& key);

// Writers for the same values, leaving an absent one out (json::put writes the rest).
void putDate(QJsonObject& o, const QString& key, const std::optional<QDateTime>& v);
void putBytes(QJsonObject& o, const QString& key, const std::optional<QByteArray>& v);

// Hash helpers that treat 0.0 and -0.0 alike.
size_t hashDouble(double value, size_t seed);
inline size_t combine(size_t seed, size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Hash of a value that may be missing; missing and present hash apart.
template <typename T>
size_t hashOptional(const std::optional<T>& v, size_t h) {
    h = combine(h, v ? 1 : 0);
    if (!v) return h;
    if constexpr (std::is_same_v<T, double>) {
        return hashDouble(*v, h);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return combine(h, ::qHash(v->toMSecsSinceEpoch()));
    } else {
        return combine(h, ::qHash(*v));
    }
}

// Records name their columns with an enumeration counted from 0 and a table of
// stored names in the same order.
template <typename Column, size_t N>
std::vector<Column> columnsInOrder(const char* const (&)[N]) {
    std::vector<Column> columns;
    for (size_t i = 0; i < N; ++i) columns.push_back(static_cast<Column>(i));
    return columns;
}

template <typename Column, size_t N>
std::optional<Column> columnNamed(const char* const (&names)[N], const QString& text) {
    for (size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i])) return static_cast<Column>(i);
    }
    return std::nullopt;
}

}  // namespace vantorel::core::coding
