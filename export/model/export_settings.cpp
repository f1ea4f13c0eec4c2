/*
 * Computes the pixel size of an exported picture from the source size, the chosen shape and output
 * size, and an optional cap. An uncropped size comes from targetDimensions and has odd sides
 * rounded down; a source-shaped output with a crop goes through evenDimensions, which rounds the
 * long side up instead. Both paths end in capToMaxShortEdge, so the cap is applied last.
 */
#include "export/model/export_settings.h"

#include <algorithm>
#include <cmath>

namespace vantorel::exporting {

namespace {

int shortEdgeFor(ExportOutputSize size, int sourceShort) {
    switch (size) {
        case ExportOutputSize::source:
            return sourceShort;
        case ExportOutputSize::hd720:
            return 720;
        case ExportOutputSize::hd1080:
            return 1080;
        case ExportOutputSize::uhd4K:
            return 2160;
    }
    return 1080;
}

int roundAway(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

Dimensions ExportSettings::targetDimensions(ExportAspectRatio aspect, ExportOutputSize size, int w,
                                            int h) {
    if (aspect == ExportAspectRatio::source && size == ExportOutputSize::source) {
        return {std::max(w, 1), std::max(h, 1)};
    }
    // The floor of 480 matters only when the output size is source and the shape is fixed: a
    // 640x360 source made square gives 480x480.
    const int s = shortEdgeFor(size, std::max(std::min(w, h), 480));
    switch (aspect) {
        case ExportAspectRatio::source: {
            const double ratio = static_cast<double>(w) / std::max(h, 1);
            if (ratio >= 1) return {static_cast<int>(ratio * s), s};
            return {s, static_cast<int>(s / ratio)};
        }
        case ExportAspectRatio::portrait:
            return {s, static_cast<int>(s * 16.0 / 9.0)};
        case ExportAspectRatio::portrait45:
            return {s, static_cast<int>(s * 5 * 0.25)};
        case ExportAspectRatio::square:
            return {s, s};
        case ExportAspectRatio::classic43:
            return {static_cast<int>(s * 4.0 / 3.0), s};
        case ExportAspectRatio::landscape:
            return {static_cast<int>(s * 16.0 / 9.0), s};
    }
    return {s, s};
}

// An odd short edge loses a pixel while an odd long side gains one: 480 at 16:9 gives 853, then
// 854.
Dimensions ExportSettings::evenDimensions(int shortEdge, double aspect) {
    int e2 = shortEdge - (shortEdge % 2);
    e2 = std::max(e2, 2);
    double q = aspect;
    // NaN needs its own test because it compares false with 0.05; the floor also keeps the
    // division by q finite.
    if (std::isnan(q) || q < 0.05) q = 0.05;
    auto evenLong = [](int value) { return std::max(value % 2 ? value + 1 : value, 2); };
    if (q >= 1) return {evenLong(roundAway(q * e2)), e2};
    return {e2, evenLong(roundAway(e2 / q))};
}

Dimensions ExportSettings::outputDimensions(int w, int h) const {
    const auto [tw, th] = targetDimensions(aspectRatio, outputSize, w, h);
    // The encoders take 4:2:0 pictures only at even sizes (a 480-pixel 16:9
    // frame is 853 wide): odd sides lose their last pixel.
    auto even = [](int value) { return std::max(value - value % 2, 2); };
    return capToMaxShortEdge(even(tw), even(th));
}

Dimensions ExportSettings::croppedOutputDimensions(int w, int h, double x, double y, double cw,
                                                   double ch) const {
    if (aspectRatio != ExportAspectRatio::source) return outputDimensions(w, h);
    const int s = outputSize == ExportOutputSize::source ? std::clamp(std::min(w, h), 480, 2160)
                                                         : shortEdgeFor(outputSize, 1080);
    double ratio = static_cast<double>(w <= 0 ? 1 : w) / std::max(h, 1);
    const bool fullFrame = x <= 0.001 && y <= 0.001 && cw >= 0.999 && ch >= 0.999;
    // The crop is a fraction of each side, so its own ratio is scaled by the source's: the left
    // half of 1920x1080 has ratio 0.889, and a short edge of 1080 gives 1215, evened to 1216.
    if (!fullFrame) ratio = cw / (ch <= 0.001 ? 0.001 : ch) * ratio;
    const auto [ew, eh] = evenDimensions(s, ratio);
    return capToMaxShortEdge(std::max(ew, 1), std::max(eh, 1));
}

Dimensions ExportSettings::capToMaxShortEdge(int width, int height) const {
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    const int shortEdge = std::min(w, h);
    // A cap never enlarges: 720 turns 1080x1920 into 720x1280, while 1440 leaves it alone.
    if (!maxOutputShortEdge || *maxOutputShortEdge <= 0 || *maxOutputShortEdge >= shortEdge) {
        return {w, h};
    }
    return evenDimensions(*maxOutputShortEdge, static_cast<double>(w) / h);
}

}  // namespace vantorel::exporting
