#pragma once

#include "core/error.h"
#include "platform/image_frame.h"

#include <QString>

#include <optional>
#include <vector>

// Picture analysis on OpenCV: attention saliency with salient boxes, face
// rectangles, dense optical flow. All functions are thread-safe and keep no
// state between calls except the loaded face detector (one per thread).
namespace vantorel::platform {

class VisionError : public core::Error {
public:
    using Error::Error;
};

// A box in normalised picture coordinates, origin top left, 0...1 on both axes.
struct NormalizedRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    double area() const { return width * height; }
    double midX() const { return x + width / 2.0; }
    double midY() const { return y + height / 2.0; }
};

// The salient regions of one picture, largest first is not guaranteed: they
// come in the order the labelling found them (top to bottom, left to right).
struct SaliencyObservation {
    std::vector<NormalizedRect> salientObjects;
};

namespace vision {

// Spectral-residual saliency map, thresholded and labelled into connected
// regions. A flat picture gives an observation without objects. Throws
// VisionError for an empty frame.
SaliencyObservation attentionSaliency(const ImageFrame& frame);

// The smaller of 1 and twice the summed box area of the salient objects.
double saliencyScore(const SaliencyObservation& observation);

// How closely the face cascade searches: the growth between window sizes
// and the overlapping hits a face needs. The defaults suit the scanners;
// the reframing analyses search finer to find small faces frame after frame.
struct FaceSearch {
    double scaleStep = 1.1;
    int minNeighbors = 5;
};

// Face rectangles in normalised coordinates (Haar cascade of frontal faces).
// Throws VisionError when the frame is empty or the cascade cannot be loaded.
std::vector<NormalizedRect> detectFaces(const ImageFrame& frame, const FaceSearch& search = {});

// People in the picture, most confident first: OpenCV's HOG people detector
// on a reduced copy, and when it finds nobody, the upper-body Haar cascade
// (head and shoulders, for framings too close for a whole person). Throws
// VisionError when the frame is empty or the cascade cannot be loaded.
std::vector<NormalizedRect> detectBodies(const ImageFrame& frame);

// Folder the face cascade is read from ("haarcascade_frontalface_default.xml").
// Overridden by the environment variable VANTOREL_HAAR_DIR.
QString haarCascadeFolder();

// Mean length in pixels of the dense optical flow (DIS, medium preset) from
// one picture to the next, measured on grey versions of both. Throws
// VisionError when either frame is empty or their sizes differ.
double meanOpticalFlow(const ImageFrame& from, const ImageFrame& to);

}  // namespace vision
}  // namespace vantorel::platform
