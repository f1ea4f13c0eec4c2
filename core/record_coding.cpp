/*
 * Turns UUIDs, dates and bytes into the text used in stored records and JSON, and back again.
 * Parsers answer nullopt for text they cannot read, and the require and optional readers build on
 * them, turning that answer into a DecodeError that carries the key. Dates come back in UTC from
 * both the JSON and the store form, so they can be compared directly.
 */
#include "core/record_coding.h"

#include <QJsonValue>

#include <cstdio>
#include <functional>

namespace vantorel::core::coding {

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text) {
    // QUuid also reads the braced form, which has 38 characters; the length check keeps it out.
    if (text.size() != 36) return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // A failed parse also gives the null UUID, so null is accepted only when the text spells it
    // out.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) {
        return std::nullopt;
    }
    return id;
}

QString dateText(const QDateTime& date) {
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

std::optional<QDateTime> parseDate(const QString& text) {
    // "2026-01-02T12:00:00+02:00" comes back as 10:00 UTC of that day.
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid()) return std::nullopt;
    return d.toUTC();
}

QString storedDateText(const QDateTime& date) {
    const QDateTime utc = date.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    // Four digits hold only years 0 to 9999, so other years and invalid dates go to Qt's
    // formatter.
    if (!d.isValid() || d.year() < 0 || d.year() > 9999) {
        return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(),
                  d.day(), t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(buffer);
}

namespace {

// Reads `count` decimal digits at `pos`; -1 when one is not a digit.
int digitsAt(const QString& text, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The common "yyyy-MM-dd HH:mm:ss.zzz" form without going through a format parser.
std::optional<QDateTime> parseStoredDateFast(const QString& text) {
    // The length is tested first, which keeps the fixed positions here and below inside the text.
    if (text.size() != 23 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') ||
        text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':') ||
        text[16] != QLatin1Char(':') || text[19] != QLatin1Char('.')) {
        return std::nullopt;
    }
    const int fields[] = {digitsAt(text, 0, 4),  digitsAt(text, 5, 2),  digitsAt(text, 8, 2),
                          digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2),
                          digitsAt(text, 20, 3)};
    for (const int f : fields) {
        if (f < 0) return std::nullopt;
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    // Digits alone are not enough: 2026-02-30 passes the loop and is refused here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

}  // namespace

std::optional<QDateTime> parseStoredDate(const QString& text) {
    if (auto fast = parseStoredDateFast(text)) return fast;
    // "2026-01-02 03:04" has 16 characters, so it misses the fast path and matches the third
    // format.
    for (const auto* format :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        QDateTime d = QDateTime::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) {
            // The text has no zone and was read as local time; this relabels the same clock
            // reading as UTC, where toUTC would shift it.
            d.setTimeSpec(Qt::UTC);
            return d;
        }
    }
    return parseDate(text);
}

QUuid requireUuid(const QJsonObject& o, const QString& key) {
    if (auto id = parseUuid(json::requireString(o, key))) return *id;
    throw json::DecodeError(key);
}

QDateTime requireDate(const QJsonObject& o, const QString& key) {
    if (auto d = parseDate(json::requireString(o, key))) return *d;
    throw json::DecodeError(key);
}

std::optional<QDateTime> optionalDate(const QJsonObject& o, const QString& key) {
    if (json::isAbsent(o, key)) return std::nullopt;
    return requireDate(o, key);
}

std::optional<QByteArray> optionalBytes(const QJsonObject& o, const QString& key) {
    if (json::isAbsent(o, key)) return std::nullopt;
    // Without the abort option, stray characters would be skipped and damaged text would decode to
    // wrong bytes.
    const auto result = QByteArray::fromBase64Encoding(json::requireString(o, key).toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result) throw json::DecodeError(key);
    return *result;
}

void putDate(QJsonObject& o, const QString& key, const std::optional<QDateTime>& v) {
    if (v) o.insert(key, dateText(*v));
}
void putBytes(QJsonObject& o, const QString& key, const std::optional<QByteArray>& v) {
    if (v) o.insert(key, QString::fromLatin1(v->toBase64()));
}

size_t hashDouble(double value, size_t seed) {
    if (value == 0.0) value = 0.0;  // -0.0 hashes like 0.0
    return combine(seed, std::hash<double>{}(value));
}

}  // namespace vantorel::core::coding
