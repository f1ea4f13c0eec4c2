#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The one JSON helper. Two decoding styles exist in stored data:
//  - per-key defaults: each missing or mistyped key takes its own default
//    (read with the field functions below);
//  - whole-value fallback: any missing or mistyped key replaces the whole value
//    by its default (read with the require* functions inside a try block, or
//    with decodeOr).
namespace vantorel::core::json {

// Thrown by require* when a key is missing or has the wrong type.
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

// Per-key readers: the default when the key is missing, null or of another type.
QString string(const QJsonObject& o, const QString& key, const QString& fallback = {});
double number(const QJsonObject& o, const QString& key, double fallback = 0.0);
int integer(const QJsonObject& o, const QString& key, int fallback = 0);
bool boolean(const QJsonObject& o, const QString& key, bool fallback = false);
QStringList stringList(const QJsonObject& o, const QString& key, const QStringList& fallback = {});

// Optional readers: absent when missing, null or of another type.
std::optional<QString> optString(const QJsonObject& o, const QString& key);
std::optional<double> optNumber(const QJsonObject& o, const QString& key);
std::optional<int> optInteger(const QJsonObject& o, const QString& key);
std::optional<bool> optBoolean(const QJsonObject& o, const QString& key);

// Strict readers: throw DecodeError when missing or mistyped.
QString requireString(const QJsonObject& o, const QString& key);
double requireNumber(const QJsonObject& o, const QString& key);
int requireInteger(const QJsonObject& o, const QString& key);
bool requireBool(const QJsonObject& o, const QString& key);
QJsonObject requireObject(const QJsonObject& o, const QString& key);
QJsonArray requireArray(const QJsonObject& o, const QString& key);

// Writers that leave an absent optional out rather than writing null.
void putOptional(QJsonObject& o, const QString& key, const std::optional<QString>& v);
void putOptional(QJsonObject& o, const QString& key, const std::optional<double>& v);
void putOptional(QJsonObject& o, const QString& key, const std::optional<int>& v);
void putOptional(QJsonObject& o, const QString& key, const std::optional<bool>& v);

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
