/*
 * Turns a font entry into a JSON object and back, and hashes it over the same five fields that
 * equality compares. A new field has to be added to the writer, the reader and the hash together.
 */
#include "brandkit/brand_custom_font.h"

#include "core/json.h"
#include "core/record_coding.h"

#include <QHashFunctions>

namespace vantorel::brandkit {

namespace coding = core::coding;
namespace json = core::json;

QJsonObject BrandCustomFont::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), coding::uuidText(id));
    o.insert(QStringLiteral("displayName"), displayName);
    o.insert(QStringLiteral("filePath"), filePath);
    o.insert(QStringLiteral("familyName"), familyName);
    o.insert(QStringLiteral("isDefault"), isDefault);
    return o;
}

BrandCustomFont BrandCustomFont::fromJson(const QJsonObject& o) {
    BrandCustomFont font;
    // A throw from one of these reads leaves before the return, so a half-filled font is never
    // handed out.
    font.id = coding::requireUuid(o, QStringLiteral("id"));
    font.displayName = json::requireString(o, QStringLiteral("displayName"));
    font.filePath = json::requireString(o, QStringLiteral("filePath"));
    font.familyName = json::requireString(o, QStringLiteral("familyName"));
    font.isDefault = json::requireBool(o, QStringLiteral("isDefault"));
    return font;
}

size_t qHash(const BrandCustomFont& font, size_t seed) {
    size_t h = ::qHash(font.id, seed);
    h = coding::combine(h, ::qHash(font.displayName));
    h = coding::combine(h, ::qHash(font.filePath));
    h = coding::combine(h, ::qHash(font.familyName));
    // Entries that differ only in this flag compare unequal, so it goes into the hash too.
    return coding::combine(h, font.isDefault ? 1 : 0);
}

}  // namespace vantorel::brandkit
