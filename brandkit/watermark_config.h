#pragma once

#include "core/raw_value.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace vantorel::brandkit {

// The logo overlay's preset corner and size. Raw values ("Top Left",
// "Small", ...) are both the stored form and the text the pickers show.
enum class WatermarkPosition { topLeft, topRight, bottomLeft, bottomRight };
enum class WatermarkSize { small, medium, large };

// Every case in declaration order, for pickers.
const std::vector<WatermarkPosition>& allWatermarkPositions();
const std::vector<WatermarkSize>& allWatermarkSizes();

// The fixed overlay position of a corner ("10:10", "W-w-10:10", ...).
QString cornerExpression(WatermarkPosition position);
// Default overlay width as a fraction of the output width (0.08, 0.12, 0.18).
double widthFraction(WatermarkSize size);
// Overlay position that centres the overlay on the point at fractions x, y of
// the frame: "W*{x}-w/2:H*{y}-h/2" with four decimals.
QString ctaOverlayPositionExpression(double x, double y);

// One image overlay of a render (the brand kit's logo or call-to-action image).
struct WatermarkConfig {
    QString imagePath;
    WatermarkPosition position = WatermarkPosition::bottomRight;
    double opacity = 1.0;  // multiplies the image's alpha; not clamped here
    WatermarkSize size = WatermarkSize::medium;
    std::optional<QString> overlayExpression;   // replaces the corner position
    std::optional<double> customScaleFraction;  // overlay width / output width

    bool operator==(const WatermarkConfig&) const = default;

    QJsonObject toJson() const;
    // Throws core::json::DecodeError on a missing or mistyped key.
    static WatermarkConfig fromJson(const QJsonObject& object);
};

QString rawValue(WatermarkPosition value);
QString rawValue(WatermarkSize value);

}  // namespace vantorel::brandkit

namespace vantorel::core {
// Exact, case-sensitive matches of the raw values; "top left" is not one.
template <>
std::optional<brandkit::WatermarkPosition> fromRawValue<brandkit::WatermarkPosition>(
    const QString& text);
template <>
std::optional<brandkit::WatermarkSize> fromRawValue<brandkit::WatermarkSize>(const QString& text);
}  // namespace vantorel::core
