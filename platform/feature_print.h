#pragma once

#include "platform/image_frame.h"

#include <QByteArray>

#include <optional>
#include <vector>

// Our own compact image descriptor, standing in for a learned feature print:
// a hue-saturation histogram, a brightness histogram and a small grey
// thumbnail. Two prints of one shot lie close; a cut between different
// scenes gives a large distance. Distances lie in 0...1.
namespace vantorel::platform {

struct FeaturePrint {
    // Colour part: 16 hue x 4 saturation bins, then 8 brightness bins; sums to 1.
    std::vector<float> histogram;
    // 16 x 16 grey thumbnail, zero mean and unit length (all zero when flat).
    std::vector<float> thumbnail;

    static constexpr int kHueBins = 16;
    static constexpr int kSaturationBins = 4;
    static constexpr int kValueBins = 8;
    static constexpr int kThumbnailSide = 16;

    // Raw little-endian float bytes: histogram then thumbnail.
    QByteArray toData() const;
    // Nothing when the bytes are not a print of this layout.
    static std::optional<FeaturePrint> fromData(const QByteArray& data);

    bool operator==(const FeaturePrint&) const = default;
};

// Nothing for an empty frame.
std::optional<FeaturePrint> generateFeaturePrint(const ImageFrame& frame);

// 0 for equal prints, up to 1 for unrelated ones: the mean of the colour
// distance (Hellinger distance of the histograms) and the structure distance
// ((1 - correlation) / 2 of the thumbnails). Nothing when a print is malformed.
std::optional<double> featurePrintDistance(const FeaturePrint& a, const FeaturePrint& b);

}  // namespace vantorel::platform
