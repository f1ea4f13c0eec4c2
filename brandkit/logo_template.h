#pragma once

#include "brandkit/brand_kit.h"

#include <QImage>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vantorel::brandkit {

class BrandKitStore;

// The working values of the logo template editor ("Brand Template" sheet):
// the logo's file, size, opacity and centre on a 9:16 preview frame. Widget
// free; the sheet's view model holds one and saves it on "Done".
struct LogoTemplate {
    QUuid kitId;  // the kit the sheet opened with; "Done" saves into this kit
    std::optional<QString> logoPath;
    double logoScale = 0.3;  // the logo's width is logoScale × 0.4 of the frame width
    double logoOpacity = 0.9;
    double logoXFraction = 0.85;  // centre, 0 left edge … 1 right edge
    double logoYFraction = 0.88;  // centre, 0 top edge … 1 bottom edge
    bool isEnabled = true;

    bool operator==(const LogoTemplate&) const = default;

    struct QuickPosition {
        QString label;
        double x;
        double y;
    };
    // "Top Left", "Top Right", "Center", "Bottom Left", "Bottom Right".
    static const std::vector<QuickPosition>& quickPositions();

    // The kit's values; a kit without a custom position opens at 0.85, 0.88.
    // The position is clamped for a logo of width ÷ height `aspect`.
    static LogoTemplate fromKit(const BrandKit& kit, double aspect = 1.0);
    // Width ÷ height of the loaded logo; 1 without an image or height.
    static double logoAspectRatio(const QImage& image);

    // Keeps the whole logo inside the 9:16 frame (lower bound first, so a
    // logo larger than the frame sits at 1 − half its extent).
    void clampLogoPosition(double aspect);
    // Drag or quick position: centre at x, y, then clamp.
    void moveTo(double x, double y, double aspect);
    // The stored logo width share: logoScale × 0.4, clamped to 0.05 … 0.4.
    double savedSizeFraction() const;
    // A slider's label value: value × 100, truncated towards zero.
    static int percentLabel(double value);

    // Writes the values into a kit: logo path, opacity, size, offsets, the
    // switch, and always a custom position. No other field changes.
    void applyTo(BrandKit& kit) const;
    // Saves into the kit the sheet opened with, even when another window made
    // a different kit active meanwhile. False when that kit is gone.
    bool save(BrandKitStore& store) const;
};

}  // namespace vantorel::brandkit
