#pragma once

#include "treatments/model/video_adjustments.h"

#include <QImage>
#include <QRgb>

#include <array>

namespace vantorel::clips {

// The preview grade of a VideoAdjustments, reduced to the few numbers the
// per-pixel work needs. The preview reads saturation, brightness, contrast,
// exposure, midtone warmth and tint (each scaled by mix) and nothing else;
// the full grade is the exporter's.
struct LiveAdjustmentParameters {
    bool identity = true;     // the neutral grade: frames pass untouched
    double saturation = 1.0;  // 1 + mix × saturation / 100
    double brightness = 0.0;  // mix × brightness / 100, added to each channel
    double contrast = 1.0;    // 1 + mix × contrast / 100, around mid grey
    double gamma = 1.0;       // 1 − mix × exposure / 200; 1 when within 0.01 of it
    // Per-channel gains moving the white point from 6500 K to 6500 + 3500 × w K
    // with tint 100 × t (w, t = mix × midtone warmth, tint / 100); all 1 when
    // both are within 0.01 of zero.
    std::array<double, 3> whiteBalance{1.0, 1.0, 1.0};

    static LiveAdjustmentParameters from(const treatments::VideoAdjustments& adjustments);
};

// One pixel (channels 0…1) through the grade: saturation around Rec. 709
// luma, brightness, contrast, gamma, then white balance, clamped to 0…1.
std::array<double, 3> adjustPixel(const LiveAdjustmentParameters& parameters,
                                  const std::array<double, 3>& rgb);

// The graded copy of a frame (RGB32/ARGB32 output); the frame itself when the
// grade is neutral. Alpha is kept.
QImage applyLiveAdjustments(const QImage& frame, const LiveAdjustmentParameters& parameters);

// The normalised colour of a black body at `kelvin` (1000…40000), each
// channel 0…1, from a standard curve fit.
std::array<double, 3> blackBodyColor(double kelvin);

}  // namespace vantorel::clips
