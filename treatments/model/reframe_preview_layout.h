#pragma once

#include "core/clip_framing.h"

namespace vantorel::treatments {

// How a reframe preview draws the whole source frame so that a crop fills
// the preview: the frame fitted inside the preview, zoomed by `scale` and
// shifted so the crop's centre lands on the preview's centre.
struct ReframePreviewLayout {
    struct Layout {
        double videoWidth = 0.0;  // the whole frame fitted inside the preview
        double videoHeight = 0.0;
        double scale = 1.0;    // zoom at which the crop covers the preview
        double anchorX = 0.5;  // the crop's centre, normalised
        double anchorY = 0.5;
        bool operator==(const Layout&) const = default;

        // Where the scaled frame lies, relative to the preview's top-left corner.
        double drawnWidth() const { return videoWidth * scale; }
        double drawnHeight() const { return videoHeight * scale; }
        double offsetX(double previewWidth) const;
        double offsetY(double previewHeight) const;
    };

    // Preview sides below 1 count as 1; an aspect (width over height) below
    // 0.01 or not a number counts as 0.01.
    static Layout layout(double previewWidth, double previewHeight, double sourceAspect,
                         const core::CropRect& crop);
};

}  // namespace vantorel::treatments
