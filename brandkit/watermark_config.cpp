/*
 * Turns the settings of one image overlay into position expressions and width fractions, and into
 * JSON and back. The enums are stored as their display texts: rawValue() writes them, and
 * fromRawValue() finds the case again by going through the lists of all cases. Those lists, the
 * raw texts and the switches therefore have to change together.
 */
#include "brandkit/watermark_config.h"

#include "core/json.h"
#include "core/number_format.h"
#include "core/record_coding.h"

namespace vantorel::brandkit {

namespace coding = core::coding;
namespace json = core::json;

// Built on the first call and kept for the life of the program, so the reference stays valid.
// fromRawValue() looks only here: a case left out could be saved but not read back.
const std::vector<WatermarkPosition>& allWatermarkPositions() {
    static const std::vector<WatermarkPosition> all = {
        WatermarkPosition::topLeft, WatermarkPosition::topRight, WatermarkPosition::bottomLeft,
        WatermarkPosition::bottomRight};
    return all;
}

const std::vector<WatermarkSize>& allWatermarkSizes() {
    static const std::vector<WatermarkSize> all = {WatermarkSize::small, WatermarkSize::medium,
                                                   WatermarkSize::large};
    return all;
}

// W and H are the frame's size and w and h the overlay's, filled in when the expression is
// evaluated. With W = 1080 and w = 130, "W-w-10" gives 940, a margin of 10 at the right.
QString cornerExpression(WatermarkPosition position) {
    switch (position) {
        case WatermarkPosition::topLeft:
            return QStringLiteral("10:10");
        case WatermarkPosition::topRight:
            return QStringLiteral("W-w-10:10");
        case WatermarkPosition::bottomLeft:
            return QStringLiteral("10:H-h-10");
        case WatermarkPosition::bottomRight:
            return QStringLiteral("W-w-10:H-h-10");
    }
    // Reached only by a value outside the enum; it gets the same corner as WatermarkConfig's
    // default.
    return QStringLiteral("W-w-10:H-h-10");
}

double widthFraction(WatermarkSize size) {
    switch (size) {
        case WatermarkSize::small:
            return 0.08;
        case WatermarkSize::medium:
            return 0.12;
        case WatermarkSize::large:
            return 0.18;
    }
    return 0.12;
}

QString ctaOverlayPositionExpression(double x, double y) {
    return QStringLiteral("W*%1-w/2:H*%2-h/2").arg(core::fixed(x, 4), core::fixed(y, 4));
}

// These texts are in stored records, so rewording one makes older records fail in fromJson().
QString rawValue(WatermarkPosition value) {
    switch (value) {
        case WatermarkPosition::topLeft:
            return QStringLiteral("Top Left");
        case WatermarkPosition::topRight:
            return QStringLiteral("Top Right");
        case WatermarkPosition::bottomLeft:
            return QStringLiteral("Bottom Left");
        case WatermarkPosition::bottomRight:
            return QStringLiteral("Bottom Right");
    }
    return {};
}

QString rawValue(WatermarkSize value) {
    switch (value) {
        case WatermarkSize::small:
            return QStringLiteral("Small");
        case WatermarkSize::medium:
            return QStringLiteral("Medium");
        case WatermarkSize::large:
            return QStringLiteral("Large");
    }
    return {};
}

QJsonObject WatermarkConfig::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("imagePath"), imagePath);
    o.insert(QStringLiteral("position"), rawValue(position));
    o.insert(QStringLiteral("opacity"), opacity);
    o.insert(QStringLiteral("size"), rawValue(size));
    json::put(o, QStringLiteral("overlayExpression"), overlayExpression);
    json::put(o, QStringLiteral("customScaleFraction"), customScaleFraction);
    return o;
}

WatermarkConfig WatermarkConfig::fromJson(const QJsonObject& o) {
    WatermarkConfig config;
    config.imagePath = json::requireString(o, QStringLiteral("imagePath"));
    const auto position =
        core::fromRawValue<WatermarkPosition>(json::requireString(o, QStringLiteral("position")));
    // A string that names no case is refused like a missing key: "top left" throws here instead of
    // falling back to a default corner.
    if (!position) throw core::json::DecodeError(QStringLiteral("position"));
    config.position = *position;
    config.opacity = json::requireNumber(o, QStringLiteral("opacity"));
    const auto size =
        core::fromRawValue<WatermarkSize>(json::requireString(o, QStringLiteral("size")));
    if (!size) throw core::json::DecodeError(QStringLiteral("size"));
    config.size = *size;
    config.overlayExpression = json::optionalString(o, QStringLiteral("overlayExpression"));
    config.customScaleFraction = json::optionalNumber(o, QStringLiteral("customScaleFraction"));
    return config;
}

}  // namespace vantorel::brandkit

namespace vantorel::core {

// The declaration in the header lets fromJson() above use this specialization before its
// definition.
template <>
std::optional<brandkit::WatermarkPosition> fromRawValue<brandkit::WatermarkPosition>(
    const QString& text) {
    return caseWithRawValue(brandkit::allWatermarkPositions(), text);
}

template <>
std::optional<brandkit::WatermarkSize> fromRawValue<brandkit::WatermarkSize>(const QString& text) {
    return caseWithRawValue(brandkit::allWatermarkSizes(), text);
}

}  // namespace vantorel::core
