#include "platform/vision_service.h"

#include <QDir>
#include <QFileInfo>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/saliency.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <memory>

namespace vantorel::platform::vision {

namespace {

// Saliency is computed on a small picture: the spectral residual works at
// 64 px internally, so more detail buys nothing.
constexpr int kSaliencyWidth = 128;
// A region must cover this share of the picture to count as an object.
constexpr double kMinObjectArea = 0.01;
// Maps whose spread is below this are flat pictures with nothing salient.
constexpr double kFlatMapStdDev = 1e-3;
// Flow is measured at this width at most; the mean length is scaled back to
// the frame's own pixels so callers see one unit whatever the size.
constexpr int kFlowMaxWidth = 256;

cv::Mat wrap(const ImageFrame& frame) {
    const int type = frame.format == PixelFormat::Gray8 ? CV_8UC1 : CV_8UC3;
    return cv::Mat(frame.height, frame.width, type, const_cast<std::uint8_t*>(frame.pixels.data()));
}

cv::Mat toGray(const ImageFrame& frame) {
    cv::Mat image = wrap(frame);
    if (frame.format == PixelFormat::Gray8) return image;
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

cv::Mat resizedToWidth(const cv::Mat& image, int width) {
    if (image.cols <= width) return image;
    const int height = std::max(1, image.rows * width / image.cols);
    cv::Mat out;
    cv::resize(image, out, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return out;
}

void requireFrame(const ImageFrame& frame) {
    if (frame.isEmpty())
        throw VisionError(QStringLiteral("The picture could not be analysed: it is empty."));
}

}  // namespace

SaliencyObservation attentionSaliency(const ImageFrame& frame) {
    requireFrame(frame);
    const cv::Mat small = resizedToWidth(toGray(frame), kSaliencyWidth);

    thread_local cv::Ptr<cv::saliency::StaticSaliencySpectralResidual> detector =
        cv::saliency::StaticSaliencySpectralResidual::create();
    cv::Mat map;
    if (!detector->computeSaliency(small, map) || map.empty()) {
        throw VisionError(QStringLiteral("The saliency of the picture could not be computed."));
    }
    map.convertTo(map, CV_32F);
    cv::GaussianBlur(map, map, cv::Size(5, 5), 0);

    cv::Scalar mean;
    cv::Scalar stddev;
    cv::meanStdDev(map, mean, stddev);
    SaliencyObservation observation;
    if (stddev[0] < kFlatMapStdDev) return observation;

    double maxValue = 0.0;
    cv::minMaxLoc(map, nullptr, &maxValue);
    const double threshold = std::max(mean[0] + 2.0 * stddev[0], 0.35 * maxValue);
    cv::Mat mask;
    cv::threshold(map, mask, threshold, 255.0, cv::THRESH_BINARY);
    mask.convertTo(mask, CV_8U);
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));

    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8);
    const double width = small.cols;
    const double height = small.rows;
    for (int label = 1; label < count; ++label) {
        const double area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (area / (width * height) < kMinObjectArea) continue;
        NormalizedRect box;
        box.x = stats.at<int>(label, cv::CC_STAT_LEFT) / width;
        box.y = stats.at<int>(label, cv::CC_STAT_TOP) / height;
        box.width = stats.at<int>(label, cv::CC_STAT_WIDTH) / width;
        box.height = stats.at<int>(label, cv::CC_STAT_HEIGHT) / height;
        observation.salientObjects.push_back(box);
    }
    return observation;
}

double saliencyScore(const SaliencyObservation& observation) {
    double sum = 0.0;
    for (const auto& box : observation.salientObjects) sum += box.area();
    return std::min(1.0, 2.0 * sum);
}

QString haarCascadeFolder() {
    const QByteArray custom = qgetenv("VANTOREL_HAAR_DIR");
    if (!custom.isEmpty()) return QString::fromLocal8Bit(custom);
    return QStringLiteral("/usr/share/opencv4/haarcascades");
}

std::vector<NormalizedRect> detectFaces(const ImageFrame& frame) {
    requireFrame(frame);
    thread_local std::unique_ptr<cv::CascadeClassifier> cascade;
    if (!cascade) {
        const QString path = QDir(haarCascadeFolder())
                                 .filePath(QStringLiteral("haarcascade_frontalface_default.xml"));
        auto loaded = std::make_unique<cv::CascadeClassifier>();
        if (!QFileInfo(path).isFile() || !loaded->load(path.toStdString())) {
            throw VisionError(
                QStringLiteral("The face detector could not be loaded from %1.").arg(path));
        }
        cascade = std::move(loaded);
    }
    cv::Mat gray = toGray(frame).clone();
    cv::equalizeHist(gray, gray);
    const int minSide = std::max(24, std::min(gray.cols, gray.rows) / 12);
    std::vector<cv::Rect> found;
    cascade->detectMultiScale(gray, found, 1.1, 5, 0, cv::Size(minSide, minSide));

    std::vector<NormalizedRect> faces;
    faces.reserve(found.size());
    for (const auto& rect : found) {
        faces.push_back({double(rect.x) / gray.cols, double(rect.y) / gray.rows,
                         double(rect.width) / gray.cols, double(rect.height) / gray.rows});
    }
    return faces;
}

double meanOpticalFlow(const ImageFrame& from, const ImageFrame& to) {
    requireFrame(from);
    requireFrame(to);
    if (from.width != to.width || from.height != to.height) {
        throw VisionError(QStringLiteral("The optical flow needs two pictures of one size."));
    }
    const cv::Mat a = resizedToWidth(toGray(from), kFlowMaxWidth);
    const cv::Mat b = resizedToWidth(toGray(to), kFlowMaxWidth);
    thread_local cv::Ptr<cv::DISOpticalFlow> flow =
        cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_MEDIUM);
    cv::Mat field;
    flow->calc(a, b, field);
    if (field.empty()) return 0.0;
    double sum = 0.0;
    for (int y = 0; y < field.rows; ++y) {
        const auto* row = field.ptr<cv::Vec2f>(y);
        for (int x = 0; x < field.cols; ++x) {
            sum += std::sqrt(double(row[x][0]) * row[x][0] + double(row[x][1]) * row[x][1]);
        }
    }
    const double scale = double(from.width) / a.cols;
    return sum / (double(field.rows) * field.cols) * scale;
}

}  // namespace vantorel::platform::vision
