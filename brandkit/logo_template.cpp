/*
 * Turns a kit's stored logo settings into the editor's working values and back. fromKit() divides
 * the stored width share by 0.4 to get the scale, and applyTo() multiplies it back through
 * savedSizeFraction(). Positions are the logo's centre as fractions of the frame; fromKit() and
 * moveTo() both finish with clampLogoPosition(), which needs the scale set first.
 */
#include "brandkit/logo_template.h"

#include "brandkit/brand_kit_logging.h"
#include "brandkit/brand_kit_store.h"

#include <algorithm>
#include <cmath>

namespace vantorel::brandkit {

namespace {

constexpr double kWidthPerScale = 0.4;
constexpr double kFrameAspect = 0.5625;  // the preview frame is 9:16

}  // namespace

const std::vector<LogoTemplate::QuickPosition>& LogoTemplate::quickPositions() {
    static const std::vector<QuickPosition> positions = {
        {QStringLiteral("Top Left"), 0.12, 0.08},     {QStringLiteral("Top Right"), 0.88, 0.08},
        {QStringLiteral("Center"), 0.5, 0.5},         {QStringLiteral("Bottom Left"), 0.12, 0.92},
        {QStringLiteral("Bottom Right"), 0.88, 0.92},
    };
    return positions;
}

LogoTemplate LogoTemplate::fromKit(const BrandKit& kit, double aspect) {
    LogoTemplate t;
    t.kitId = kit.id;
    t.logoPath = kit.logoPath;
    t.logoOpacity = kit.watermarkOpacity;
    t.logoScale = kit.logoSizeFraction / kWidthPerScale;
    if (kit.useCustomPosition) {
        t.logoXFraction = kit.logoOffsetX;
        t.logoYFraction = kit.logoOffsetY;
    }
    t.isEnabled = kit.isEnabled;
    t.clampLogoPosition(aspect);
    return t;
}

double LogoTemplate::logoAspectRatio(const QImage& image) {
    if (image.isNull() || image.height() <= 0) return 1.0;
    return static_cast<double>(image.width()) / image.height();
}

void LogoTemplate::clampLogoPosition(double aspect) {
    // Written as a negation so that NaN falls back to 1 along with zero and negative ratios.
    if (!(aspect > 0)) aspect = 1.0;
    const double halfWidth = logoScale * kWidthPerScale * 0.5;
    // std::clamp would be undefined once a half extent passes 0.5 and the bounds cross.
    logoXFraction = std::min(1.0 - halfWidth, std::max(halfWidth, logoXFraction));
    // Multiplying by 9/16 turns a share of the width into a share of the height: scale 0.3 and
    // aspect 1 give 0.3 × 0.4 × 0.5625 × 0.5 = 0.03375.
    const double halfHeight = logoScale * kWidthPerScale * kFrameAspect * 0.5 / aspect;
    logoYFraction = std::min(1.0 - halfHeight, std::max(halfHeight, logoYFraction));
}

void LogoTemplate::moveTo(double x, double y, double aspect) {
    logoXFraction = x;
    logoYFraction = y;
    clampLogoPosition(aspect);
}

double LogoTemplate::savedSizeFraction() const {
    return std::max(std::min(logoScale * kWidthPerScale, 0.4), 0.05);
}

int LogoTemplate::percentLabel(double value) {
    // 0.29 × 100 comes out just below 29 in floating point; the nudge away from zero keeps the
    // label at 29.
    return static_cast<int>(std::trunc(value * 100.0 + 1e-9 * (value >= 0 ? 1 : -1)));
}

void LogoTemplate::applyTo(BrandKit& kit) const {
    kit.logoPath = logoPath;
    kit.watermarkOpacity = logoOpacity;
    kit.logoSizeFraction = savedSizeFraction();
    kit.logoOffsetX = logoXFraction;
    kit.logoOffsetY = logoYFraction;
    kit.useCustomPosition = true;
    kit.isEnabled = isEnabled;
}

bool LogoTemplate::save(BrandKitStore& store) const {
    const BrandKitLibrary library = store.load();
    // Edits a copy from a fresh load, so other fields changed since the sheet opened keep their
    // stored values.
    for (BrandKit kit : library.kits) {
        if (kit.id != kitId) continue;
        applyTo(kit);
        return store.saveKit(kit);
    }
    qCWarning(lcBrandKit) << "[BrandKit] the logo template's kit was deleted; nothing saved";
    return false;
}

}  // namespace vantorel::brandkit
