#include "treatments/model/reframe_preview_layout.h"

#include <algorithm>
#include <cmath>

namespace vantorel::treatments {

double ReframePreviewLayout::Layout::offsetX(double previewWidth) const {
    return (previewWidth - drawnWidth()) / 2.0 + drawnWidth() * (0.5 - anchorX);
}

double ReframePreviewLayout::Layout::offsetY(double previewHeight) const {
    return (previewHeight - drawnHeight()) / 2.0 + drawnHeight() * (0.5 - anchorY);
}

ReframePreviewLayout::Layout ReframePreviewLayout::layout(double previewWidth, double previewHeight,
                                                          double sourceAspect,
                                                          const core::CropRect& c) {
    const double w = previewWidth >= 1.0 ? previewWidth : 1.0;
    const double h = previewHeight >= 1.0 ? previewHeight : 1.0;
    const double aspect = sourceAspect >= 0.01 ? sourceAspect : 0.01;
    Layout out;
    if (w / h < aspect) {
        out.videoWidth = w;
        out.videoHeight = w / aspect;
    } else {
        out.videoWidth = h * aspect;
        out.videoHeight = h;
    }
    const bool fullFrame = c.x <= 0.001 && c.y <= 0.001 && c.width >= 0.999 && c.height >= 0.999;
    out.scale = fullFrame ? 1.0
                          : std::max(w / std::max(c.width * out.videoWidth, 1.0),
                                     h / std::max(c.height * out.videoHeight, 1.0));
    out.anchorX = c.x + c.width / 2.0;
    out.anchorY = c.y + c.height / 2.0;
    return out;
}

}  // namespace vantorel::treatments
