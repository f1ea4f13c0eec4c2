#include "core/json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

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

// A JSON number without a fraction that fits a signed 64-bit integer.
std::optional<qint64> asInt64(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const QVariant variant = v.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) {
        return variant.toLongLong();
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d) return std::nullopt;
    if (d < -9.2e18 || d > 9.2e18) return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<int> asInt(const QJsonValue& v) {
    const auto wide = asInt64(v);
    if (!wide || *wide < std::numeric_limits<int>::min() ||
        *wide > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*wide);
}

std::optional<double> asFinite(const QJsonValue& v) {
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
    return v.toDouble();
}

std::optional<QStringList> asStringList(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const auto& item : v.toArray()) {
        if (!item.isString()) return std::nullopt;
        out << item.toString();
    }
    return out;
}

// Strict: `read` must accept the value, else DecodeError.
template <typename Read>
auto requiredRead(const QJsonObject& o, const QString& key, Read read) {
    if (auto v = read(o.value(key))) return *v;
    throw DecodeError(key);
}

// Strict, may be absent.
template <typename Read>
auto optionalRead(const QJsonObject& o, const QString& key, Read read)
    -> decltype(read(QJsonValue())) {
    if (isAbsent(o, key)) return std::nullopt;
    return requiredRead(o, key, read);
}

// Lenient: absent for anything unreadable, reporting what was present.
template <typename Read>
auto lenientRead(const QJsonObject& o, const QString& key, Read read,
                 const UnreadableReport& unreadable) -> decltype(read(QJsonValue())) {
    auto v = read(o.value(key));
    if (!v && unreadable && !isAbsent(o, key)) unreadable(key);
    return v;
}

std::optional<QString> asString(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}
std::optional<double> asNumber(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}
std::optional<bool> asBool(const QJsonValue& v) {
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}
std::optional<QJsonObject> asObject(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    return v.toObject();
}
std::optional<QJsonArray> asArray(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    return v.toArray();
}

}  // namespace

std::optional<QJsonObject> parseObject(const QByteArray& text) {
    const auto doc = parse(text);
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}
std::optional<QJsonObject> parseObject(const QString& text) {
    return parseObject(text.toUtf8());
}

std::optional<QJsonArray> parseArray(const QByteArray& text) {
    const auto doc = parse(text);
    if (!doc.isArray()) return std::nullopt;
    return doc.array();
}
std::optional<QJsonArray> parseArray(const QString& text) {
    return parseArray(text.toUtf8());
}

QString toText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
QString toText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool isAbsent(const QJsonObject& o, const QString& key) {
    const auto v = o.value(key);
    return v.isUndefined() || v.isNull();
}

// ---- Strict set

QString requireString(const QJsonObject& o, const QString& key) {
    return requiredRead(o, key, asString);
}
double requireNumber(const QJsonObject& o, const QString& key) {
    return requiredRead(o, key, asNumber);
}
qint64 requireInt64(const QJsonObject& o, const QString& key) {
    return requiredRead(o, key, asInt64);
}
bool requireBool(const QJsonObject& o, const QString& key) {
    return requiredRead(o, key, asBool);
}
QJsonObject requireObject(const QJsonObject& o, const QString& key) {
    return requiredRead(o, key, asObject);
}
QJsonArray requireArray(const QJsonObject& o, const QString& key) {
    return requiredRead(o, key, asArray);
}
QStringList requireStringList(const QJsonObject& o, const QString& key) {
    return requiredRead(o, key, asStringList);
}

std::optional<QString> optionalString(const QJsonObject& o, const QString& key) {
    return optionalRead(o, key, asString);
}
std::optional<double> optionalNumber(const QJsonObject& o, const QString& key) {
    return optionalRead(o, key, asNumber);
}
std::optional<qint64> optionalInt64(const QJsonObject& o, const QString& key) {
    return optionalRead(o, key, asInt64);
}
std::optional<bool> optionalBool(const QJsonObject& o, const QString& key) {
    return optionalRead(o, key, asBool);
}

// ---- Lenient set

QString string(const QJsonObject& o, const QString& key, const QString& fallback,
               const UnreadableReport& unreadable) {
    return optString(o, key, unreadable).value_or(fallback);
}
double number(const QJsonObject& o, const QString& key, double fallback,
              const UnreadableReport& unreadable) {
    return optNumber(o, key, unreadable).value_or(fallback);
}
int integer(const QJsonObject& o, const QString& key, int fallback,
            const UnreadableReport& unreadable) {
    return optInteger(o, key, unreadable).value_or(fallback);
}
bool boolean(const QJsonObject& o, const QString& key, bool fallback,
             const UnreadableReport& unreadable) {
    return optBoolean(o, key, unreadable).value_or(fallback);
}
QStringList stringList(const QJsonObject& o, const QString& key, const QStringList& fallback,
                       const UnreadableReport& unreadable) {
    return lenientRead(o, key, asStringList, unreadable).value_or(fallback);
}

std::optional<QString> optString(const QJsonObject& o, const QString& key,
                                 const UnreadableReport& unreadable) {
    return lenientRead(o, key, asString, unreadable);
}
std::optional<double> optNumber(const QJsonObject& o, const QString& key,
                                const UnreadableReport& unreadable) {
    return lenientRead(o, key, asFinite, unreadable);
}
std::optional<int> optInteger(const QJsonObject& o, const QString& key,
                              const UnreadableReport& unreadable) {
    return lenientRead(o, key, asInt, unreadable);
}
std::optional<qint64> optInt64(const QJsonObject& o, const QString& key,
                               const UnreadableReport& unreadable) {
    return lenientRead(o, key, asInt64, unreadable);
}
std::optional<bool> optBoolean(const QJsonObject& o, const QString& key,
                               const UnreadableReport& unreadable) {
    return lenientRead(o, key, asBool, unreadable);
}

// ---- Writers

void put(QJsonObject& o, const QString& key, const std::optional<QString>& v) {
    if (v) o.insert(key, *v);
}
void put(QJsonObject& o, const QString& key, const std::optional<double>& v) {
    if (v) o.insert(key, *v);
}
void put(QJsonObject& o, const QString& key, const std::optional<int>& v) {
    if (v) o.insert(key, *v);
}
void put(QJsonObject& o, const QString& key, const std::optional<qint64>& v) {
    if (v) o.insert(key, *v);
}
void put(QJsonObject& o, const QString& key, const std::optional<bool>& v) {
    if (v) o.insert(key, *v);
}

// ---- Order-keeping writer

OrderedObject::OrderedObject(std::initializer_list<std::pair<QString, OrderedValue>> members) {
    for (const auto& [key, value] : members) insert(key, value);
}

OrderedObject::OrderedObject(const QJsonObject& object) {
    for (auto it = object.begin(); it != object.end(); ++it)
        insert(it.key(), QJsonValue(it.value()));
}

OrderedObject& OrderedObject::insert(const QString& key, const OrderedValue& value) {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) {
            values_[i] = value;
            return *this;
        }
    keys_.push_back(key);
    values_.push_back(value);
    return *this;
}

QJsonObject OrderedObject::toJsonObject() const {
    QJsonObject out;
    for (size_t i = 0; i < keys_.size(); ++i) out.insert(keys_[i], values_[i].toJsonValue());
    return out;
}

QByteArray OrderedObject::toJson() const {
    QByteArray out;
    write(out);
    return out;
}

namespace {

// A plain value's compact text, exactly as Qt writes it inside a document.
QByteArray plainText(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

}  // namespace

void OrderedObject::write(QByteArray& out) const {
    out += '{';
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (i > 0) out += ',';
        out += plainText(keys_[i]);
        out += ':';
        values_[i].write(out);
    }
    out += '}';
}

QJsonValue OrderedValue::toJsonValue() const {
    if (const auto* plain = std::get_if<QJsonValue>(&value_)) return *plain;
    if (const auto* object = std::get_if<OrderedObject>(&value_)) return object->toJsonObject();
    QJsonArray array;
    for (const OrderedValue& item : std::get<std::vector<OrderedValue>>(value_))
        array.append(item.toJsonValue());
    return array;
}

void OrderedValue::write(QByteArray& out) const {
    if (const auto* plain = std::get_if<QJsonValue>(&value_)) {
        out += plainText(*plain);
    } else if (const auto* object = std::get_if<OrderedObject>(&value_)) {
        object->write(out);
    } else {
        const auto& items = std::get<std::vector<OrderedValue>>(value_);
        out += '[';
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out += ',';
            items[i].write(out);
        }
        out += ']';
    }
}

}  // namespace vantorel::core::json
