/*
 * Analyses single frames, or a pair of them, with OpenCV and returns boxes in normalised
 * coordinates or plain numbers. Each public analysis runs inside guarded(), which turns OpenCV
 * exceptions into VisionError, and checks for an empty frame first. Frames are wrapped without
 * copying and converted to grey; all but the face search then shrink them to a working width.
 * Detectors are thread_local and created on first use, so threads share none of them and later
 * calls on a thread skip the loading.
 */
#include "platform/vision_service.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/saliency.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcVision, "vantorel.platform.vision")

namespace vantorel::platform::vision {

namespace {

// Below this many pixels on a side the optical flow has no room for its
// window (OpenCV's DIS needs 12).
constexpr int kMinAnalysedSide = 16;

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

// People are looked for at this width at most: HOG's window is 64 × 128 px,
// so a person filling a third of a 480 px picture is found, and the cost
// stays a few milliseconds.
constexpr int kBodyMaxWidth = 480;
// SVM margin a HOG detection must exceed to count; below it, textured
// backgrounds give spurious people.
constexpr double kHogMinWeight = 0.5;
// Neighbours the upper-body cascade needs; fewer fire on plain walls.
constexpr int kUpperBodyMinNeighbors = 4;

// The Mat is only a header over the frame's own bytes: the frame must outlive it, and writing to
// it would change a const frame. No row step is given, so rows must be tightly packed.
cv::Mat wrap(const ImageFrame& frame) {
    const int type = frame.format == PixelFormat::Gray8 ? CV_8UC1 : CV_8UC3;
    return cv::Mat(frame.height, frame.width, type, const_cast<std::uint8_t*>(frame.pixels.data()));
}

// A Gray8 frame comes back as an alias of its pixels, a colour frame as a new image. Callers that
// modify the result must copy it first.
cv::Mat toGray(const ImageFrame& frame) {
    cv::Mat image = wrap(frame);
    if (frame.format == PixelFormat::Gray8) return image;
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// Only shrinks; a narrower picture is returned as the same shared Mat. 640×480 at width 128
// becomes 128×96, and the floor of 1 keeps a very wide picture from getting a height of 0.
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

// Runs OpenCV work on `frame`: an OpenCV failure (a picture smaller than an
// algorithm's window, say) becomes a VisionError in our words, OpenCV's own
// text goes to the log.
template <typename Work>
auto guarded(const ImageFrame& frame, Work&& work) -> decltype(work()) {
    // Only cv::Exception is caught, so a VisionError thrown inside the work reaches the caller
    // with its own message.
    try {
        return work();
    } catch (const cv::Exception& error) {
        qCWarning(lcVision).noquote() << "[Vision] OpenCV:" << QString::fromStdString(error.what());
        // Size is looked at only after OpenCV has failed, to choose the message; a small picture
        // that OpenCV can handle still gives a result.
        if (frame.width < kMinAnalysedSide || frame.height < kMinAnalysedSide) {
            throw VisionError(QStringLiteral("The picture is too small to analyse."));
        }
        throw VisionError(QStringLiteral("The picture could not be analysed."));
    }
}

}  // namespace

SaliencyObservation attentionSaliency(const ImageFrame& frame) {
    return guarded(frame, [&] {
        requireFrame(frame);
        const cv::Mat small = resizedToWidth(toGray(frame), kSaliencyWidth);

        thread_local cv::Ptr<cv::saliency::StaticSaliencySpectralResidual> detector =
            cv::saliency::StaticSaliencySpectralResidual::create();
        cv::Mat map;
        if (!detector->computeSaliency(small, map) || map.empty()) {
            throw VisionError(QStringLiteral("The saliency of the picture could not be computed."));
        }
        map.convertTo(map, CV_32F);
        // Smoothing merges speckle, so single bright pixels have less effect on the threshold
        // below.
        cv::GaussianBlur(map, map, cv::Size(5, 5), 0);

        cv::Scalar mean;
        cv::Scalar stddev;
        cv::meanStdDev(map, mean, stddev);
        SaliencyObservation observation;
        // Without this exit the threshold would sit barely above the mean of a flat map, and tiny
        // numeric ripples would be reported as objects.
        if (stddev[0] < kFlatMapStdDev) return observation;

        double maxValue = 0.0;
        cv::minMaxLoc(map, nullptr, &maxValue);
        // The stricter of two limits wins. With mean 0.1, deviation 0.05 and maximum 0.9 they are
        // 0.2 and 0.315, so 0.315 applies.
        const double threshold = std::max(mean[0] + 2.0 * stddev[0], 0.35 * maxValue);
        cv::Mat mask;
        cv::threshold(map, mask, threshold, 255.0, cv::THRESH_BINARY);
        // The threshold keeps the float type of the map, while the labelling needs an 8-bit mask.
        mask.convertTo(mask, CV_8U);
        // Growing the mask by up to 3 px on each side joins fragments of one object before they
        // are labelled; the areas and boxes below include that margin.
        cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));

        cv::Mat labels;
        cv::Mat stats;
        cv::Mat centroids;
        const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8);
        const double width = small.cols;
        const double height = small.rows;
        // Label 0 is the background.
        for (int label = 1; label < count; ++label) {
            const double area = stats.at<int>(label, cv::CC_STAT_AREA);
            // On a 128×96 map the limit is 122.88 px: a region of 122 px is dropped, one of 123 px
            // is kept. The area counts the region's pixels, not its bounding box.
            if (area / (width * height) < kMinObjectArea) continue;
            NormalizedRect box;
            // Dividing by the size of the reduced picture gives fractions that hold for the full
            // frame too.
            box.x = stats.at<int>(label, cv::CC_STAT_LEFT) / width;
            box.y = stats.at<int>(label, cv::CC_STAT_TOP) / height;
            box.width = stats.at<int>(label, cv::CC_STAT_WIDTH) / width;
            box.height = stats.at<int>(label, cv::CC_STAT_HEIGHT) / height;
            observation.salientObjects.push_back(box);
        }
        return observation;
    });
}

// Box areas are summed as they are, so where two boxes overlap the shared part counts twice. No
// objects give 0.
double saliencyScore(const SaliencyObservation& observation) {
    double sum = 0.0;
    for (const auto& box : observation.salientObjects) sum += box.area();
    return std::min(1.0, 2.0 * sum);
}

QString haarCascadeFolder() {
    const QByteArray custom = qgetenv("VANTOREL_HAAR_DIR");
    // A variable set to an empty value counts as not set.
    if (!custom.isEmpty()) return QString::fromLocal8Bit(custom);
    return QStringLiteral("/usr/share/opencv4/haarcascades");
}

namespace {

// One cascade of the Haar folder, loaded once per thread.
cv::CascadeClassifier& cascadeFor(std::unique_ptr<cv::CascadeClassifier>& slot,
                                  const QString& fileName, const QString& what) {
    // The folder is looked up only while the slot is empty, so a thread that has loaded its
    // cascade keeps it even if the environment variable changes later.
    if (!slot) {
        const QString path = QDir(haarCascadeFolder()).filePath(fileName);
        auto loaded = std::make_unique<cv::CascadeClassifier>();
        if (!QFileInfo(path).isFile() || !loaded->load(path.toStdString())) {
            throw VisionError(
                QStringLiteral("The %1 could not be loaded from %2.").arg(what, path));
        }
        // The slot is filled only after a successful load; after a failure it stays empty and the
        // next call tries again.
        slot = std::move(loaded);
    }
    return *slot;
}

// Clamps both corners instead of the size, so a box that sticks out is cut at the edge. With x =
// -8 and width 64 in a 480 px picture, the result runs from 0 to 56/480.
NormalizedRect normalized(const cv::Rect& rect, const cv::Mat& image) {
    const double w = image.cols;
    const double h = image.rows;
    const double x0 = std::clamp(rect.x / w, 0.0, 1.0);
    const double y0 = std::clamp(rect.y / h, 0.0, 1.0);
    const double x1 = std::clamp((rect.x + rect.width) / w, 0.0, 1.0);
    const double y1 = std::clamp((rect.y + rect.height) / h, 0.0, 1.0);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::vector<NormalizedRect> detectBodies(const ImageFrame& frame) {
    return guarded(frame, [&] {
        requireFrame(frame);
        const cv::Mat gray = resizedToWidth(toGray(frame), kBodyMaxWidth);
        std::vector<NormalizedRect> bodies;
        // The reduced copy must hold at least one 64×128 detection window. A 1920×480 frame
        // shrinks to 480×120 and goes straight to the cascade.
        if (gray.cols >= 64 && gray.rows >= 128) {
            thread_local std::unique_ptr<cv::HOGDescriptor> hog;
            if (!hog) {
                hog = std::make_unique<cv::HOGDescriptor>();
                hog->setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
            }
            std::vector<cv::Rect> found;
            std::vector<double> weights;
            // The padding of 8 px lets windows reach past the picture's edge, which is why the
            // hits go through normalized().
            hog->detectMultiScale(gray, found, weights, 0.0, cv::Size(8, 8), cv::Size(8, 8), 1.05,
                                  2.0);
            std::vector<size_t> order;
            for (size_t i = 0; i < found.size() && i < weights.size(); ++i) {
                if (weights[i] > kHogMinWeight) order.push_back(i);
            }
            // Sorting indices keeps rectangles and weights paired; equal weights stay in detection
            // order.
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return weights[a] > weights[b]; });
            for (size_t i : order) bodies.push_back(normalized(found[i], gray));
        }
        // The cascade is loaded only when HOG has found nobody, so a missing cascade file goes
        // unnoticed until then.
        if (!bodies.empty()) return bodies;

        thread_local std::unique_ptr<cv::CascadeClassifier> upperBody;
        cv::CascadeClassifier& cascade =
            cascadeFor(upperBody, QStringLiteral("haarcascade_upperbody.xml"),
                       QStringLiteral("body detector"));
        cv::Mat equalized;
        // Written to a separate Mat, because gray may still alias the caller's pixels.
        cv::equalizeHist(gray, equalized);
        // The smallest hit is a sixth of the shorter side, but at least 30 px: 45 px for a 480×270
        // picture, 30 px for 100×100.
        const int minSide = std::max(30, std::min(equalized.cols, equalized.rows) / 6);
        std::vector<cv::Rect> found;
        std::vector<int> levels;
        std::vector<double> weights;
        // The final true asks for levels and weights; the weights are what the sort below ranks
        // by.
        cascade.detectMultiScale(equalized, found, levels, weights, 1.1, kUpperBodyMinNeighbors, 0,
                                 cv::Size(minSide, minSide), cv::Size(), true);
        std::vector<size_t> order(found.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const double wa = a < weights.size() ? weights[a] : 0.0;
            const double wb = b < weights.size() ? weights[b] : 0.0;
            return wa > wb;
        });
        for (size_t i : order) bodies.push_back(normalized(found[i], equalized));
        return bodies;
    });
}

std::vector<NormalizedRect> detectFaces(const ImageFrame& frame, const FaceSearch& search) {
    return guarded(frame, [&] {
        requireFrame(frame);
        thread_local std::unique_ptr<cv::CascadeClassifier> faceCascade;
        cv::CascadeClassifier* cascade =
            &cascadeFor(faceCascade, QStringLiteral("haarcascade_frontalface_default.xml"),
                        QStringLiteral("face detector"));
        // The clone is needed because equalizeHist works in place here, and for a Gray8 frame
        // toGray() returns the caller's own pixels.
        cv::Mat gray = toGray(frame).clone();
        cv::equalizeHist(gray, gray);
        // Faces are searched at full frame size. The smallest one is a twelfth of the shorter
        // side, 40 px at 640×480, with a floor of 24 px.
        const int minSide = std::max(24, std::min(gray.cols, gray.rows) / 12);
        std::vector<cv::Rect> found;
        cascade->detectMultiScale(gray, found, search.scaleStep, search.minNeighbors, 0,
                                  cv::Size(minSide, minSide));

        std::vector<NormalizedRect> faces;
        faces.reserve(found.size());
        for (const auto& rect : found) {
            faces.push_back({double(rect.x) / gray.cols, double(rect.y) / gray.rows,
                             double(rect.width) / gray.cols, double(rect.height) / gray.rows});
        }
        return faces;
    });
}

double meanOpticalFlow(const ImageFrame& from, const ImageFrame& to) {
    return guarded(from, [&] {
        requireFrame(from);
        requireFrame(to);
        // Checked before any scaling, so both pictures shrink by the same factor and the flow
        // receives equal sizes.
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
                // Each field element holds the x and y shift of one pixel; the length is summed in
                // double, so large fields lose little precision.
                sum += std::sqrt(double(row[x][0]) * row[x][0] + double(row[x][1]) * row[x][1]);
            }
        }
        // Lengths were measured in reduced pixels. For a 1280 px wide frame the factor is 1280 /
        // 256 = 5, so a mean of 2 is returned as 10.
        const double scale = double(from.width) / a.cols;
        return sum / (double(field.rows) * field.cols) * scale;
    });
}

}  // namespace vantorel::platform::vision
