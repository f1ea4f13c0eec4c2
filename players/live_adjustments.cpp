/*
 * Reduces the adjustment settings to a few factors and grades 8-bit RGB pixels with them. The
 * factors are expanded into lookup tables, and each pixel then passes through eq first and the
 * midtone balance second. Single colours and whole frames use the same tables, so their results
 * agree. A neutral grade skips all of this and returns its input.
 */
#include "players/live_adjustments.h"

#include <algorithm>
#include <cmath>

namespace vantorel::players {

namespace {

constexpr double kThreshold = 0.01;

double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

int clampByte(int v) {
    return std::clamp(v, 0, 255);
}

double clip01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Lookup tables of one grade, built once per frame (a few hundred entries).
struct Tables {
    bool eq = false;
    std::array<quint8, 256> luma{};
    std::array<quint8, 256> chroma{};
    bool balance = false;
    // Offset in code values per channel and lightness (max + min, 0…510).
    std::array<std::array<int, 511>, 3> offset{};

    explicit Tables(const LiveAdjustmentParameters& p) {
        eq = p.eq;
        if (eq) {
            for (int i = 0; i < 256; ++i) {
                // eq's luma curve on the code value: contrast about mid grey,
                // brightness added, then raised to 1 / gamma (the power).
                double v = p.contrast * (i / 255.0 - 0.5) + 0.5 + p.brightness;
                // A negative base with a fractional power would give NaN, so everything at or
                // below black stops here.
                if (v <= 0.0) {
                    luma[i] = 0;
                } else {
                    v = std::pow(v, p.power);
                    // Scaling by 256 and truncating gives 0.5 the code 128. Values of 1 and above
                    // are caught first, as they would reach 256 or more.
                    luma[i] = v >= 1.0 ? 255 : static_cast<quint8>(clampByte(int(256.0 * v)));
                }
                // 128 is colourless, so distances from it are scaled: at saturation 1.5, 148
                // becomes 158, and at 0 every entry is 128.
                chroma[i] = static_cast<quint8>(
                    clampByte(int(std::lround((i - 128) * p.saturation + 128))));
            }
        }
        balance = p.balance;
        if (balance) {
            // colorbalance's midtone mask: around lightness 0.33…0.67.
            constexpr double a = 4.0, b = 0.333, scale = 0.7;
            for (int l = 0; l <= 510; ++l) {
                // Being max + min, lf runs to 2, not 1. Grey 64 has l = 128 and gets the full
                // weight of 0.7, so a midtone of 0.1 adds 18 codes; grey 128 has l = 256 and gets
                // none.
                const double lf = l / 255.0;
                const double mids =
                    clip01((lf - b) * a + 0.5) * clip01((1.0 - lf - b) * a + 0.5) * scale;
                for (int c = 0; c < 3; ++c)
                    offset[c][l] = int(std::lround(p.midtones[c] * mids * 255.0));
            }
        }
    }

    void apply(int& r, int& g, int& b) const {
        if (eq) {
            // Through Y'CbCr (BT.601, limited range), where ffmpeg's eq works.
            const int y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
            const int u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
            const int v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
            // Limited-range luma puts black at 16, so that offset comes off before the conversion
            // back to RGB.
            const int c = luma[clampByte(y)] - 16;
            const int d = chroma[clampByte(u)] - 128;
            const int e = chroma[clampByte(v)] - 128;
            r = clampByte((298 * c + 409 * e + 128) >> 8);
            g = clampByte((298 * c - 100 * d - 208 * e + 128) >> 8);
            b = clampByte((298 * c + 516 * d + 128) >> 8);
        }
        if (balance) {
            // Lightness is taken from the eq result, before any channel moves, so all three
            // offsets come from the same entry. The sum is at most 510, the tables' last index.
            const int l = std::max({r, g, b}) + std::min({r, g, b});
            r = clampByte(r + offset[0][l]);
            g = clampByte(g + offset[1][l]);
            b = clampByte(b + offset[2][l]);
        }
    }
};

}  // namespace

LiveAdjustmentParameters LiveAdjustmentParameters::from(const treatments::VideoAdjustments& input) {
    LiveAdjustmentParameters p;
    if (input.isDefault()) return p;
    // A stored NaN reads as the neutral value of its field.
    treatments::VideoAdjustments a = input;
    for (double* field : {&a.exposure, &a.contrast, &a.brightness, &a.saturation, &a.midtonesWarmth,
                          &a.midtonesTint})
        *field = finiteOr(*field, 0.0);
    // A NaN mix becomes full strength; 0 would cancel the whole grade.
    a.mix = finiteOr(a.mix, 1.0);

    const double m = a.mix;
    p.contrast = 1 + m * a.contrast / 100;
    p.brightness = m * a.brightness / 100;
    // Below zero the chroma would flip to the opposite hues, so -100 and anything lower end at
    // grey.
    p.saturation = std::max(0.0, 1 + m * a.saturation / 100);
    // Exposure 50 at full mix gives 0.75, and a power below 1 brightens. The floor of 0.01 keeps
    // it positive for extreme exposures.
    const double power = 1 - m * a.exposure / 200;
    if (std::abs(power - 1) > kThreshold) p.power = std::max(0.01, power);
    // Exact comparison works because zero fields, or a zero mix, leave these factors at exactly 1
    // or 0.
    p.eq = p.contrast != 1.0 || p.brightness != 0.0 || p.saturation != 1.0 || p.power != 1.0;

    const auto mid = a.midtoneBalance();
    p.balance = mid.active;
    if (p.balance) p.midtones = {mid.r, mid.g, mid.b};

    p.identity = !p.eq && !p.balance;
    return p;
}

// Tables are built on each call, which suits single colours but would be slow per pixel of a
// frame. A neutral grade returns the input without rounding it to 8 bits.
std::array<double, 3> adjustPixel(const LiveAdjustmentParameters& p,
                                  const std::array<double, 3>& rgb) {
    if (p.identity) return rgb;
    int channel[3];
    for (int c = 0; c < 3; ++c)
        channel[c] = clampByte(int(std::lround(clip01(finiteOr(rgb[c], 0.0)) * 255.0)));
    Tables(p).apply(channel[0], channel[1], channel[2]);
    return {channel[0] / 255.0, channel[1] / 255.0, channel[2] / 255.0};
}

QImage applyLiveAdjustments(const QImage& frame, const LiveAdjustmentParameters& p) {
    if (p.identity || frame.isNull()) return frame;
    // The loop below reads each line as QRgb words, which fits only these two 32-bit layouts. The
    // copy keeps the caller's frame unchanged.
    QImage image = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
                       ? frame.copy()
                       : frame.convertToFormat(QImage::Format_RGB32);
    const Tables tables(p);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            int r = qRed(px);
            int g = qGreen(px);
            int b = qBlue(px);
            tables.apply(r, g, b);
            line[x] = qRgba(r, g, b, qAlpha(px));
        }
    }
    return image;
}

}  // namespace vantorel::players
