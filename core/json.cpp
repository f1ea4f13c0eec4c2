#include "core/json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace vantorel::core::json {

namespace {
QJsonDocument parse(const QByteArray& text) {
    QJsonParseError error{};
    auto doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) return {};
    return doc;
}

bool isIntegral(double v) {
    return std::isfinite(v) && v >= std::numeric_limits<int>::min() &&
           v <= std::numeric_limits<int>::max();
}
}  // namespace

std::optional<QJsonObject> parseObject(const QByteArray& text) {
    const auto doc = parse(text);
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}
std::optional<QJsonObject> parseObject(const QString& text) { return parseObject(text.toUtf8()); }

std::optional<QJsonArray> parseArray(const QByteArray& text) {
    const auto doc = parse(text);
    if (!doc.isArray()) return std::nullopt;
    return doc.array();
}
std::optional<QJsonArray> parseArray(const QString& text) { return parseArray(text.toUtf8()); }

QString toText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
QString toText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString string(const QJsonObject& o, const QString& key, const QString& fallback) {
    return optString(o, key).value_or(fallback);
}
double number(const QJsonObject& o, const QString& key, double fallback) {
    return optNumber(o, key).value_or(fallback);
}
int integer(const QJsonObject& o, const QString& key, int fallback) {
    return optInteger(o, key).value_or(fallback);
}
bool boolean(const QJsonObject& o, const QString& key, bool fallback) {
    return optBoolean(o, key).value_or(fallback);
}
QStringList stringList(const QJsonObject& o, const QString& key, const QStringList& fallback) {
    const auto v = o.value(key);
    if (!v.isArray()) return fallback;
    QStringList out;
    for (const auto& item : v.toArray()) {
        if (!item.isString()) return fallback;
        out << item.toString();
    }
    return out;
}

std::optional<QString> optString(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}
std::optional<double> optNumber(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}
std::optional<int> optInteger(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    if (!v.isDouble() || !isIntegral(v.toDouble())) return std::nullopt;
    return static_cast<int>(std::lround(v.toDouble()));
}
std::optional<bool> optBoolean(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

QString requireString(const QJsonObject& o, const QString& key) {
    if (auto v = optString(o, key)) return *v;
    throw DecodeError(key);
}
double requireNumber(const QJsonObject& o, const QString& key) {
    if (auto v = optNumber(o, key)) return *v;
    throw DecodeError(key);
}
int requireInteger(const QJsonObject& o, const QString& key) {
    if (auto v = optInteger(o, key)) return *v;
    throw DecodeError(key);
}
bool requireBool(const QJsonObject& o, const QString& key) {
    if (auto v = optBoolean(o, key)) return *v;
    throw DecodeError(key);
}
QJsonObject requireObject(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    if (!v.isObject()) throw DecodeError(key);
    return v.toObject();
}
QJsonArray requireArray(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    if (!v.isArray()) throw DecodeError(key);
    return v.toArray();
}

void putOptional(QJsonObject& o, const QString& key, const std::optional<QString>& v) {
    if (v) o.insert(key, *v);
}
void putOptional(QJsonObject& o, const QString& key, const std::optional<double>& v) {
    if (v) o.insert(key, *v);
}
void putOptional(QJsonObject& o, const QString& key, const std::optional<int>& v) {
    if (v) o.insert(key, *v);
}
void putOptional(QJsonObject& o, const QString& key, const std::optional<bool>& v) {
    if (v) o.insert(key, *v);
}

}  // namespace vantorel::core::json
