#include "brandkit/watermark_config.h"

#include "core/json.h"
#include "core/number_format.h"

namespace vantorel::brandkit {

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

QString rawValue(WatermarkPosition value) {
    switch (value) {
        case WatermarkPosition::topLeft:
            return QStringLiteral("topLeft");
        case WatermarkPosition::topRight:
            return QStringLiteral("topRight");
        case WatermarkPosition::bottomLeft:
            return QStringLiteral("bottomLeft");
        case WatermarkPosition::bottomRight:
            return QStringLiteral("bottomRight");
    }
    return {};
}

QString rawValue(WatermarkSize value) {
    switch (value) {
        case WatermarkSize::small:
            return QStringLiteral("small");
        case WatermarkSize::medium:
            return QStringLiteral("medium");
        case WatermarkSize::large:
            return QStringLiteral("large");
    }
    return {};
}

namespace {

WatermarkPosition positionFrom(const QString& text) {
    for (auto p : {WatermarkPosition::topLeft, WatermarkPosition::topRight,
                   WatermarkPosition::bottomLeft, WatermarkPosition::bottomRight}) {
        if (rawValue(p) == text) return p;
    }
    throw core::json::DecodeError(QStringLiteral("position"));
}

WatermarkSize sizeFrom(const QString& text) {
    for (auto s : {WatermarkSize::small, WatermarkSize::medium, WatermarkSize::large}) {
        if (rawValue(s) == text) return s;
    }
    throw core::json::DecodeError(QStringLiteral("size"));
}

}  // namespace

QJsonObject WatermarkConfig::toJson() const {
    QJsonObject o;
    o.insert("imagePath", imagePath);
    o.insert("position", rawValue(position));
    o.insert("opacity", opacity);
    o.insert("size", rawValue(size));
    core::json::put(o, "overlayExpression", overlayExpression);
    core::json::put(o, "customScaleFraction", customScaleFraction);
    return o;
}

WatermarkConfig WatermarkConfig::fromJson(const QJsonObject& o) {
    WatermarkConfig config;
    config.imagePath = core::json::requireString(o, "imagePath");
    config.position = positionFrom(core::json::requireString(o, "position"));
    config.opacity = core::json::requireNumber(o, "opacity");
    config.size = sizeFrom(core::json::requireString(o, "size"));
    config.overlayExpression = core::json::optString(o, "overlayExpression");
    config.customScaleFraction = core::json::optNumber(o, "customScaleFraction");
    return config;
}

}  // namespace vantorel::brandkit
