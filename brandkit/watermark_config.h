#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantorel::brandkit {

enum class WatermarkPosition { topLeft, topRight, bottomLeft, bottomRight };
enum class WatermarkSize { small, medium, large };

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
    double opacity = 1.0;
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
