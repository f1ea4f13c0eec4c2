/*
 * Reduces a picture to a colour histogram and a normalised grey thumbnail, and measures how far
 * apart two such prints are. Both parts are computed from one shrunken BGR copy of the frame. The
 * normalisation done while building a print is what lets the distance use plain sums of products.
 * Stored prints are checked for size and finite values when they are read back.
 */
#include "platform/feature_print.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace vantorel::platform {

namespace {

// 16 x 4 + 8 = 72 values.
constexpr int kHistogramSize =
    FeaturePrint::kHueBins * FeaturePrint::kSaturationBins + FeaturePrint::kValueBins;
constexpr int kThumbnailSize = FeaturePrint::kThumbnailSide * FeaturePrint::kThumbnailSide;
// The colour statistics need no detail: they are taken on a picture this wide.
constexpr int kWorkWidth = 96;
// A thumbnail whose grey levels spread less than this is flat (a solid colour).
constexpr double kFlatThumbnailStdDev = 1.5;

cv::Mat workImage(const ImageFrame& frame) {
    const int type = frame.format == PixelFormat::Gray8 ? CV_8UC1 : CV_8UC3;
    // The matrix borrows the frame's memory without copying it. The const_cast only satisfies the
    // constructor; the pixels are read and not written.
    cv::Mat image(frame.height, frame.width, type, const_cast<std::uint8_t*>(frame.pixels.data()));
    cv::Mat bgr;
    if (frame.format == PixelFormat::Gray8)
        cv::cvtColor(image, bgr, cv::COLOR_GRAY2BGR);
    else
        bgr = image;
    // The clone gives the result its own memory, since a narrow BGR picture would otherwise still
    // point into the frame.
    if (bgr.cols <= kWorkWidth) return bgr.clone();
    cv::Mat small;
    // Integer division can reach zero for very wide pictures: 1000 x 5 gives 5 * 96 / 1000 = 0,
    // which is raised to 1.
    const int height = std::max(1, bgr.rows * kWorkWidth / bgr.cols);
    cv::resize(bgr, small, cv::Size(kWorkWidth, height), 0, 0, cv::INTER_AREA);
    return small;
}

std::vector<float> colourHistogram(const cv::Mat& bgr) {
    cv::Mat hsv;
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    std::vector<float> histogram(kHistogramSize, 0.0f);
    const int hueCells = FeaturePrint::kHueBins * FeaturePrint::kSaturationBins;
    for (int y = 0; y < hsv.rows; ++y) {
        const auto* row = hsv.ptr<cv::Vec3b>(y);
        for (int x = 0; x < hsv.cols; ++x) {
            // OpenCV stores 8-bit hue as 0 to 179, so hue 90 falls in bin 90 * 16 / 180 = 8.
            // Saturation and value use the full 0 to 255 range and divide by 256, which keeps 255
            // in the last bin.
            const int hue =
                std::min(FeaturePrint::kHueBins - 1, row[x][0] * FeaturePrint::kHueBins / 180);
            const int sat = row[x][1] * FeaturePrint::kSaturationBins / 256;
            const int val = row[x][2] * FeaturePrint::kValueBins / 256;
            // Hue bin 8 with saturation bin 3 lands in cell 8 * 4 + 3 = 35; the brightness cells
            // start at 64.
            histogram[hue * FeaturePrint::kSaturationBins + sat] += 1.0f;
            histogram[hueCells + val] += 1.0f;
        }
    }
    // Both parts count every pixel once, so the whole sums to 2 before this.
    const float total = 2.0f * float(hsv.rows * hsv.cols);
    for (float& value : histogram) value /= total;
    return histogram;
}

std::vector<float> greyThumbnail(const cv::Mat& bgr) {
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    cv::Mat thumb;
    cv::resize(gray, thumb, cv::Size(FeaturePrint::kThumbnailSide, FeaturePrint::kThumbnailSide), 0,
               0, cv::INTER_AREA);
    thumb.convertTo(thumb, CV_32F);
    cv::Scalar mean;
    cv::Scalar stddev;
    cv::meanStdDev(thumb, mean, stddev);
    std::vector<float> values(kThumbnailSize, 0.0f);
    // A flat picture keeps all zeros, which avoids dividing by a tiny length and blowing up noise.
    // featurePrintDistance recognises such a thumbnail by its zero length.
    if (stddev[0] < kFlatThumbnailStdDev) return values;
    double norm = 0.0;
    for (int i = 0; i < kThumbnailSize; ++i) {
        // Removing the mean cancels an even brightness shift, and the later division by the length
        // cancels contrast, so the dot product of two thumbnails is their correlation.
        values[i] =
            thumb.at<float>(i / FeaturePrint::kThumbnailSide, i % FeaturePrint::kThumbnailSide) -
            float(mean[0]);
        norm += double(values[i]) * values[i];
    }
    norm = std::sqrt(norm);
    for (float& value : values) value = float(value / norm);
    return values;
}

double squaredLength(const std::vector<float>& values) {
    double sum = 0.0;
    for (float v : values) sum += double(v) * v;
    return sum;
}

}  // namespace

std::optional<FeaturePrint> generateFeaturePrint(const ImageFrame& frame) {
    if (frame.isEmpty()) return std::nullopt;
    const cv::Mat bgr = workImage(frame);
    return FeaturePrint{colourHistogram(bgr), greyThumbnail(bgr)};
}

std::optional<double> featurePrintDistance(const FeaturePrint& a, const FeaturePrint& b) {
    // The loops below index by the fixed sizes, so a print with other sizes has to be turned away
    // first.
    if (a.histogram.size() != std::size_t(kHistogramSize) ||
        b.histogram.size() != std::size_t(kHistogramSize) ||
        a.thumbnail.size() != std::size_t(kThumbnailSize) ||
        b.thumbnail.size() != std::size_t(kThumbnailSize)) {
        return std::nullopt;
    }
    double coefficient = 0.0;
    for (int i = 0; i < kHistogramSize; ++i) {
        // Equal histograms add up to about 1, disjoint ones to 0. Negative cells count as zero
        // because fromData accepts them and a square root would turn them into NaN.
        coefficient += std::sqrt(std::max(0.0f, a.histogram[i]) * std::max(0.0f, b.histogram[i]));
    }
    // Rounding can push the sum slightly above 1, so it is capped before the subtraction. A
    // coefficient of 0.75 gives sqrt(0.25) = 0.5.
    const double colour = std::sqrt(std::max(0.0, 1.0 - std::min(1.0, coefficient)));

    // Generated thumbnails have a squared length of 0 or about 1, so 0.5 separates the two cases
    // despite rounding.
    const bool flatA = squaredLength(a.thumbnail) < 0.5;
    const bool flatB = squaredLength(b.thumbnail) < 0.5;
    double structure = 0.0;
    if (flatA && flatB) {
        structure = 0.0;
    } else if (flatA || flatB) {
        // One flat and one textured thumbnail have no correlation to measure, so they get the
        // value that a dot product of 0 would give.
        structure = 0.5;
    } else {
        double dot = 0.0;
        for (int i = 0; i < kThumbnailSize; ++i) dot += double(a.thumbnail[i]) * b.thumbnail[i];
        structure = (1.0 - std::clamp(dot, -1.0, 1.0)) / 2.0;
    }
    return 0.5 * colour + 0.5 * structure;
}

QByteArray FeaturePrint::toData() const {
    QByteArray data;
    data.reserve(int((histogram.size() + thumbnail.size()) * sizeof(float)));
    auto append = [&data](const std::vector<float>& values) {
        for (float value : values) {
            quint32 bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            const quint32 le = qToLittleEndian(bits);
            data.append(reinterpret_cast<const char*>(&le), sizeof le);
        }
    };
    append(histogram);
    append(thumbnail);
    return data;
}

std::optional<FeaturePrint> FeaturePrint::fromData(const QByteArray& data) {
    // (72 + 256) * 4 = 1312 bytes.
    const qsizetype expected =
        qsizetype(kHistogramSize + kThumbnailSize) * qsizetype(sizeof(float));
    if (data.size() != expected) return std::nullopt;
    FeaturePrint print;
    print.histogram.resize(kHistogramSize);
    print.thumbnail.resize(kThumbnailSize);
    for (int i = 0; i < kHistogramSize + kThumbnailSize; ++i) {
        quint32 le = 0;
        std::memcpy(&le, data.constData() + i * sizeof(float), sizeof le);
        const quint32 bits = qFromLittleEndian(le);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        // One NaN or infinity would spread into every distance taken with this print, so the whole
        // print is refused.
        if (!std::isfinite(value)) return std::nullopt;
        if (i < kHistogramSize)
            print.histogram[i] = value;
        else
            print.thumbnail[i - kHistogramSize] = value;
    }
    return print;
}

}  // namespace vantorel::platform
