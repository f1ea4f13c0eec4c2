/*
 * Grades preview frames on the CPU. LiveAdjustmentParameters::from() turns the slider amounts into
 * factors, and adjustPixel() applies them to one pixel in a fixed order: saturation, brightness,
 * contrast, gamma, white balance. applyLiveAdjustments() samples adjustPixel() into tables of 256
 * entries for whole frames and does saturation apart, in integers, because it mixes the channels.
 * A change to the saturation formula therefore has to be made in both functions.
 */
#include "clips/players/live_adjustments.h"

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

namespace {

constexpr double kNeutralKelvin = 6500.0;
constexpr double kThreshold = 0.01;

double clamp01(double v) {
    // NaN and both infinities become 0; std::clamp alone would let NaN through.
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

std::array<double, 3> blackBodyColor(double kelvin) {
    // The formulas work in hundreds of kelvin: 6500 K gives t = 65 and a colour of about (1.0,
    // 0.997, 0.981).
    const double t = std::clamp(finiteOr(kelvin, kNeutralKelvin), 1000.0, 40000.0) / 100.0;
    double r = 255.0;
    double g = 0.0;
    double b = 255.0;
    if (t > 66.0) {
        r = 329.698727446 * std::pow(t - 60.0, -0.1332047592);
        g = 288.1221695283 * std::pow(t - 60.0, -0.0755148492);
    } else {
        g = 99.4708025861 * std::log(t) - 161.1195681661;
    }
    // Blue is 0 up to 1900 K, which also keeps log() away from t = 10, the lowest value.
    if (t < 66.0) b = t <= 19.0 ? 0.0 : 138.5177312231 * std::log(t - 10.0) - 305.0447927307;
    return {std::clamp(r, 0.0, 255.0) / 255.0, std::clamp(g, 0.0, 255.0) / 255.0,
            std::clamp(b, 0.0, 255.0) / 255.0};
}

LiveAdjustmentParameters LiveAdjustmentParameters::from(const treatments::VideoAdjustments& a) {
    LiveAdjustmentParameters p;
    if (a.isDefault()) return p;
    const double mix = finiteOr(a.mix, 1.0);
    p.saturation = std::max(0.0, 1.0 + mix * finiteOr(a.saturation, 0) / 100.0);
    p.brightness = mix * finiteOr(a.brightness, 0) / 100.0;
    p.contrast = std::max(0.0, 1.0 + mix * finiteOr(a.contrast, 0) / 100.0);
    const double gamma = 1.0 - mix * finiteOr(a.exposure, 0) / 200.0;
    // At full mix an exposure of 100 gives gamma 0.5, while 1.5 gives 0.9925, too close to 1 to
    // count. The floor keeps the exponent positive.
    if (std::abs(gamma - 1.0) > kThreshold) p.gamma = std::max(0.01, gamma);

    const double warmth = mix * finiteOr(a.midtonesWarmth, 0) / 100.0;
    const double tint = mix * finiteOr(a.midtonesTint, 0) / 100.0;
    if (std::abs(warmth) > kThreshold || std::abs(tint) > kThreshold) {
        // Light assumed at the neutral temperature is re-balanced as if it had
        // been the target: a warmer target divides out more blue, so the
        // picture warms. Tint moves green against magenta.
        const auto from = blackBodyColor(kNeutralKelvin);
        // Warmth 1 targets 10000 K and −1 targets 3000 K. With warmth 1 and no tint the final
        // gains are about 1.08, 0.99 and 0.84.
        const auto to = blackBodyColor(kNeutralKelvin + 3500.0 * warmth);
        std::array<double, 3> gains{};
        for (int c = 0; c < 3; ++c) gains[c] = to[c] > 0 ? from[c] / to[c] : 1.0;
        // Tint 1 divides green by 1.333 and tint −1 by 0.667; the floor rules out a zero or
        // negative divisor.
        gains[1] /= std::max(0.05, 1.0 + (100.0 * tint) / 300.0);
        // Dividing by the weighted sum keeps the luma of a grey pixel, as long as no channel
        // clips.
        const double norm = 0.2126 * gains[0] + 0.7152 * gains[1] + 0.0722 * gains[2];
        for (double& g : gains) g /= norm;
        p.whiteBalance = gains;
    }
    p.identity = p.saturation == 1.0 && p.brightness == 0.0 && p.contrast == 1.0 &&
                 p.gamma == 1.0 && p.whiteBalance == std::array<double, 3>{1.0, 1.0, 1.0};
    return p;
}

std::array<double, 3> adjustPixel(const LiveAdjustmentParameters& p,
                                  const std::array<double, 3>& rgb) {
    if (p.identity) return rgb;
    const double luma = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c) {
        double v = luma + p.saturation * (rgb[c] - luma);
        v += p.brightness;
        v = (v - 0.5) * p.contrast + 0.5;
        // The clamp has to come before pow(), which gives NaN for a negative base with a
        // fractional exponent.
        v = clamp01(v);
        if (p.gamma != 1.0) v = std::pow(v, p.gamma);
        v *= p.whiteBalance[c];
        out[c] = clamp01(v);
    }
    return out;
}

QImage applyLiveAdjustments(const QImage& frame, const LiveAdjustmentParameters& p) {
    if (p.identity || frame.isNull()) return frame;
    // Both formats hold one QRgb per pixel, which the row cast below relies on.
    QImage image = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
                       ? frame.copy()
                       : frame.convertToFormat(QImage::Format_RGB32);

    // Everything after saturation is per channel: one table per channel.
    std::array<std::array<quint8, 256>, 3> table{};
    LiveAdjustmentParameters perChannel = p;
    perChannel.saturation = 1.0;
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        const auto out = adjustPixel(perChannel, {v, v, v});
        for (int c = 0; c < 3; ++c) table[c][i] = static_cast<quint8>(std::lround(out[c] * 255.0));
    }
    const bool saturate = p.saturation != 1.0;
    // Fixed point with 10 fraction bits: 1.4 becomes 1434, which takes a red of 200 over a luma of
    // 100 to 240.
    const int s = static_cast<int>(std::lround(p.saturation * 1024.0));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            int r = qRed(px);
            int g = qGreen(px);
            int b = qBlue(px);
            if (saturate) {
                // The weights add up to 1024, so white keeps a luma of 255.
                const int luma = (218 * r + 732 * g + 74 * b) >> 10;
                // The results index the tables, so they have to stay within 0 to 255.
                r = std::clamp(luma + (((r - luma) * s) >> 10), 0, 255);
                g = std::clamp(luma + (((g - luma) * s) >> 10), 0, 255);
                b = std::clamp(luma + (((b - luma) * s) >> 10), 0, 255);
            }
            line[x] = qRgba(table[0][r], table[1][g], table[2][b], qAlpha(px));
        }
    }
    return image;
}

}  // namespace vantorel::clips
