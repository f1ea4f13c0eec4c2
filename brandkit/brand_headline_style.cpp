#include "brandkit/brand_headline_style.h"

#include "core/json.h"
#include "core/record_coding.h"

namespace vantorel::brandkit {

namespace coding = core::coding;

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
    const auto font = core::fromRawValue<captions::CaptionFont>(
        coding::requireString(o, QStringLiteral("fontName")));
    if (!font) throw core::json::DecodeError(QStringLiteral("fontName"));
    s.fontName = *font;
    s.isBold = coding::requireBool(o, QStringLiteral("isBold"));
    s.sizeScale = coding::requireNumber(o, QStringLiteral("sizeScale"));
    s.textColorHex = coding::requireString(o, QStringLiteral("textColorHex"));
    s.backgroundColorHex = coding::requireString(o, QStringLiteral("backgroundColorHex"));
    s.cornerRadius = coding::requireNumber(o, QStringLiteral("cornerRadius"));
    s.textBoxWidth = coding::requireNumber(o, QStringLiteral("textBoxWidth"));
    s.duration = coding::requireNumber(o, QStringLiteral("duration"));
    return s;
}

}  // namespace vantorel::brandkit
