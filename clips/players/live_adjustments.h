#pragma once

#include "treatments/model/video_adjustments.h"

#include <QImage>
#include <QRgb>

#include <array>

namespace vantorel::clips {

// The preview grade of a VideoAdjustments: the same three stages, with the
// same numbers and thresholds, that the export's ffmpeg filters apply
// (VideoAdjustments::ffmpegFilters), so what the sliders show is what the
// export writes:
//  1. eq on luma and chroma (contrast and brightness around mid grey, then the
//     exposure power; saturation scales chroma);
//  2. colorbalance: per-channel lifts of shadows, midtones and highlights,
//     weighted by each pixel's lightness (max + min of its channels);
//  3. colorlevels: the black point.
struct LiveAdjustmentParameters {
    bool identity = true;  // the neutral grade: frames pass untouched

    bool eq = false;          // some eq part beyond its threshold
    double contrast = 1.0;    // 1 + mix × contrast / 100
    double brightness = 0.0;  // mix × brightness / 100
    double saturation = 1.0;  // 1 + mix × saturation / 100
    double power = 1.0;       // 1 − mix × exposure / 200 (eq's gamma is 1 / power)

    bool balance = false;
    // Per tone range (shadows, midtones, highlights), per channel (r, g, b).
    std::array<std::array<double, 3>, 3> tones{};

    bool levels = false;
    double inputBlack = 0.0;
    double outputBlack = 0.0;

    static LiveAdjustmentParameters from(const treatments::VideoAdjustments& adjustments);
};

// One pixel (channels 0…1) through the grade, at the 8-bit precision the
// frames have.
std::array<double, 3> adjustPixel(const LiveAdjustmentParameters& parameters,
                                  const std::array<double, 3>& rgb);

// The graded copy of a frame (RGB32/ARGB32 output); the frame itself when the
// grade is neutral. Alpha is kept.
QImage applyLiveAdjustments(const QImage& frame, const LiveAdjustmentParameters& parameters);

}  // namespace vantorel::clips
