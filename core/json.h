#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

// The one JSON helper. Stored data is decoded in one of two ways:
//  - strict: a key of the wrong type (or a required key that is missing) makes
//    the whole value undecodable; read with the strict set inside a try block,
//    or with decodeObject / decodeOr, which turn DecodeError into a fallback;
//  - lenient: each key that is missing, null or unreadable takes its own
//    default; read with the lenient set, which can report the keys that were
//    present but unreadable so the caller may log them.
// Writers leave an absent optional out rather than writing null.
namespace vantorel::core::json {

// Thrown by the strict set when a key is missing or has the wrong type.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const QString& key)
        : std::runtime_error(("missing or invalid key: " + key).toStdString()) {}
};

// Parses an object; nullopt on malformed text or a non-object top level.
std::optional<QJsonObject> parseObject(const QByteArray& text);
std::optional<QJsonObject> parseObject(const QString& text);
std::optional<QJsonArray> parseArray(const QByteArray& text);
std::optional<QJsonArray> parseArray(const QString& text);

// Compact UTF-8 text of an object or array.
QString toText(const QJsonObject& object);
QString toText(const QJsonArray& array);

// A key that is missing or null: "not given" to both sets.
bool isAbsent(const QJsonObject& o, const QString& key);

// ---- Strict set -----------------------------------------------------------------
// Integers are JSON numbers without a fraction that fit the result type.

// require*: the key must be present with the right type, else DecodeError.
QString requireString(const QJsonObject& o, const QString& key);
double requireNumber(const QJsonObject& o, const QString& key);
qint64 requireInt64(const QJsonObject& o, const QString& key);
bool requireBool(const QJsonObject& o, const QString& key);
QJsonObject requireObject(const QJsonObject& o, const QString& key);
QJsonArray requireArray(const QJsonObject& o, const QString& key);
QStringList requireStringList(const QJsonObject& o, const QString& key);

// optional*: absent when missing or null; a present value of the wrong type
// still throws DecodeError.
std::optional<QString> optionalString(const QJsonObject& o, const QString& key);
std::optional<double> optionalNumber(const QJsonObject& o, const QString& key);
std::optional<qint64> optionalInt64(const QJsonObject& o, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& o, const QString& key);

// ---- Lenient set ----------------------------------------------------------------
// Never throws. A key that is missing, null or unreadable (another type, a
// number that is not finite, an integer with a fraction) takes the default.
// When `unreadable` is given it is called with each key that was present but
// unreadable; missing and null keys are not reported.
using UnreadableReport = std::function<void(const QString& key)>;

QString string(const QJsonObject& o, const QString& key, const QString& fallback = {},
               const UnreadableReport& unreadable = {});
double number(const QJsonObject& o, const QString& key, double fallback = 0.0,
              const UnreadableReport& unreadable = {});
int integer(const QJsonObject& o, const QString& key, int fallback = 0,
            const UnreadableReport& unreadable = {});
bool boolean(const QJsonObject& o, const QString& key, bool fallback = false,
             const UnreadableReport& unreadable = {});
QStringList stringList(const QJsonObject& o, const QString& key, const QStringList& fallback = {},
                       const UnreadableReport& unreadable = {});

// The same, absent instead of a default.
std::optional<QString> optString(const QJsonObject& o, const QString& key,
                                 const UnreadableReport& unreadable = {});
std::optional<double> optNumber(const QJsonObject& o, const QString& key,
                                const UnreadableReport& unreadable = {});
std::optional<int> optInteger(const QJsonObject& o, const QString& key,
                              const UnreadableReport& unreadable = {});
std::optional<qint64> optInt64(const QJsonObject& o, const QString& key,
                               const UnreadableReport& unreadable = {});
std::optional<bool> optBoolean(const QJsonObject& o, const QString& key,
                               const UnreadableReport& unreadable = {});

// ---- Writers ----------------------------------------------------------------------
void put(QJsonObject& o, const QString& key, const std::optional<QString>& v);
void put(QJsonObject& o, const QString& key, const std::optional<double>& v);
void put(QJsonObject& o, const QString& key, const std::optional<int>& v);
void put(QJsonObject& o, const QString& key, const std::optional<qint64>& v);
void put(QJsonObject& o, const QString& key, const std::optional<bool>& v);

// ---- Order-keeping writer --------------------------------------------------------
// QJsonObject keeps its members sorted by key. Where a reader depends on the
// order of members (a schema-guided language model writes an answer's
// properties in the order the schema lists them), build the value as an
// OrderedObject: its members are written in the order they were added. Values
// are JSON values (written as Qt writes them), ordered objects or arrays of
// ordered values.
class OrderedValue;

class OrderedObject {
public:
    OrderedObject() = default;
    OrderedObject(std::initializer_list<std::pair<QString, OrderedValue>> members);
    // A plain object's members, in Qt's (sorted) order; converts implicitly,
    // so a plain object goes wherever an ordered one is asked for.
    OrderedObject(const QJsonObject& object);

    // Adds a member at the end; a key already there keeps its place and takes
    // the new value.
    OrderedObject& insert(const QString& key, const OrderedValue& value);
    QStringList keys() const { return QStringList(keys_.begin(), keys_.end()); }
    qsizetype size() const { return qsizetype(keys_.size()); }
    bool isEmpty() const { return keys_.empty(); }

    // The same object as a QJsonObject (for reading by key).
    QJsonObject toJsonObject() const;
    // Compact UTF-8 text, the members in order.
    QByteArray toJson() const;

private:
    friend class OrderedValue;
    void write(QByteArray& out) const;

    std::vector<QString> keys_;
    std::vector<OrderedValue> values_;
};

class OrderedValue {
public:
    OrderedValue() = default;  // null
    // Values convert implicitly, as they do to QJsonValue.
    OrderedValue(const QJsonValue& value) : value_(value) {}
    OrderedValue(const QJsonObject& object) : value_(QJsonValue(object)) {}
    OrderedValue(const QJsonArray& array) : value_(QJsonValue(array)) {}
    OrderedValue(const QString& text) : value_(QJsonValue(text)) {}
    OrderedValue(const char* text) : value_(QJsonValue(QString::fromUtf8(text))) {}
    OrderedValue(bool b) : value_(QJsonValue(b)) {}
    OrderedValue(int n) : value_(QJsonValue(n)) {}
    OrderedValue(qint64 n) : value_(QJsonValue(n)) {}
    OrderedValue(double d) : value_(QJsonValue(d)) {}
    OrderedValue(const OrderedObject& object) : value_(object) {}
    OrderedValue(const std::vector<OrderedValue>& array) : value_(array) {}

    QJsonValue toJsonValue() const;

private:
    friend class OrderedObject;
    void write(QByteArray& out) const;

    std::variant<QJsonValue, OrderedObject, std::vector<OrderedValue>> value_;
};

// Decodes T with T::fromJson(QJsonObject) (which may throw DecodeError);
// nullopt on malformed text or any decoding error.
template <typename T>
std::optional<T> decodeObject(const QByteArray& utf8) {
    const auto object = parseObject(utf8);
    if (!object) return std::nullopt;
    try {
        return T::fromJson(*object);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

// As decodeObject, with a fallback for anything that does not decode.
template <typename T>
T decodeOr(const QString& text, const T& fallback) {
    return decodeObject<T>(text.toUtf8()).value_or(fallback);
}

}  // namespace vantorel::core::json
