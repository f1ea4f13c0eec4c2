#include "brandkit/brand_kit.h"

#include <QFileInfo>

// The two rules that turn a kit into the render's image overlays. Both always
// set the overlay expression and scale, so the enumerations they carry never
// decide the drawing.
namespace vantorel::brandkit {

std::optional<WatermarkConfig> BrandKit::logoWatermarkConfig() const {
    if (!isEnabled || !logoPath) return std::nullopt;
    WatermarkConfig config;
    config.imagePath = *logoPath;
    config.position = watermarkPosition;
    config.opacity = watermarkOpacity;
    config.size = watermarkSize;
    config.overlayExpression = useCustomPosition
                                   ? ctaOverlayPositionExpression(logoOffsetX, logoOffsetY)
                                   : cornerExpression(watermarkPosition);
    config.customScaleFraction = logoSizeFraction;
    return config;
}

std::optional<WatermarkConfig> BrandKit::ctaWatermarkConfig() const {
    if (!ctaEnabled || !ctaPath || !QFileInfo::exists(*ctaPath)) return std::nullopt;
    WatermarkConfig config;
    config.imagePath = *ctaPath;
    config.position = WatermarkPosition::bottomRight;
    config.opacity = ctaOpacity;
    config.size = WatermarkSize::large;
    config.overlayExpression = ctaOverlayPositionExpression(ctaOffsetX, ctaOffsetY);
    config.customScaleFraction = ctaSizeFraction;
    return config;
}

}  // namespace vantorel::brandkit
