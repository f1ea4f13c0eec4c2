#pragma once

#include "treatments/model/video_adjustments.h"

#include <QImage>
#include <QRgb>

#include <array>

namespace vantorel::players {

// The preview grade of a VideoAdjustments, built from the fields the export
// reads and nothing else (highlights, shadows, the black point and their
// warmth and tint are not rendered):
//  1. eq on luma and chroma: contrast and brightness around mid grey, then the
//     exposure power; saturation scales chroma. Contrast, brightness and
//     saturation apply whenever the grade is not neutral; the exposure power
//     only beyond 0.01;
//  2. colorbalance of the midtones (warmth and tint beyond 0.01), weighted by
//     each pixel's lightness (max + min of its channels), as the export's
//     filter does.
struct LiveAdjustmentParameters {
    bool identity = true;  // the neutral grade: frames pass untouched

    bool eq = false;
    double contrast = 1.0;    // 1 + mix × contrast / 100
    double brightness = 0.0;  // mix × brightness / 100
    double saturation = 1.0;  // 1 + mix × saturation / 100
    double power = 1.0;       // 1 − mix × exposure / 200 (eq's gamma is 1 / power)

    bool balance = false;
    std::array<double, 3> midtones{};  // per channel (r, g, b)

    static LiveAdjustmentParameters from(const treatments::VideoAdjustments& adjustments);
};

// One pixel (channels 0…1) through the grade, at the 8-bit precision the
// frames have.
std::array<double, 3> adjustPixel(const LiveAdjustmentParameters& parameters,
                                  const std::array<double, 3>& rgb);

// The graded copy of a frame (RGB32/ARGB32 output); the frame itself when the
// grade is neutral. Alpha is kept.
QImage applyLiveAdjustments(const QImage& frame, const LiveAdjustmentParameters& parameters);

}  // namespace vantorel::players
