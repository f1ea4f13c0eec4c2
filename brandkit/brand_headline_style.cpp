/*
 * Writes the headline look of a brand kit to JSON and reads it back. Both directions use the same
 * eight key strings, so a key renamed in one must be renamed in the other or stored looks stop
 * loading. Reading is strict: the first bad key throws, and no partly filled style is returned.
 */
#include "brandkit/brand_headline_style.h"

#include "core/json.h"
#include "core/record_coding.h"

namespace vantorel::brandkit {

namespace coding = core::coding;
namespace json = core::json;

QJsonObject BrandHeadlineStyle::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("fontName"), captions::rawValue(fontName));
    o.insert(QStringLiteral("isBold"), isBold);
    o.insert(QStringLiteral("sizeScale"), sizeScale);
    o.insert(QStringLiteral("textColorHex"), textColorHex);
    o.insert(QStringLiteral("backgroundColorHex"), backgroundColorHex);
    o.insert(QStringLiteral("cornerRadius"), cornerRadius);
    o.insert(QStringLiteral("textBoxWidth"), textBoxWidth);
    o.insert(QStringLiteral("duration"), duration);
    return o;
}

BrandHeadlineStyle BrandHeadlineStyle::fromJson(const QJsonObject& o) {
    BrandHeadlineStyle s;
    // The font is stored as text and looked up again here; a string that matches no font gives an
    // empty optional, which becomes an error naming the key.
    const auto font = core::fromRawValue<captions::CaptionFont>(
        json::requireString(o, QStringLiteral("fontName")));
    if (!font) throw core::json::DecodeError(QStringLiteral("fontName"));
    s.fontName = *font;
    s.isBold = json::requireBool(o, QStringLiteral("isBold"));
    s.sizeScale = json::requireNumber(o, QStringLiteral("sizeScale"));
    s.textColorHex = json::requireString(o, QStringLiteral("textColorHex"));
    s.backgroundColorHex = json::requireString(o, QStringLiteral("backgroundColorHex"));
    s.cornerRadius = json::requireNumber(o, QStringLiteral("cornerRadius"));
    s.textBoxWidth = json::requireNumber(o, QStringLiteral("textBoxWidth"));
    s.duration = json::requireNumber(o, QStringLiteral("duration"));
    return s;
}

}  // namespace vantorel::brandkit
