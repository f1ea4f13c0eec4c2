#pragma once

#include "core/cancellation.h"
#include "core/progress.h"
#include "platform/image_frame.h"

#include <QJsonObject>
#include <QString>

#include <utility>
#include <vector>

namespace vantorel::analysis {

// Where the picture moves and where the eye goes at one step of a video.
struct VisualActionEvent {
    double time = 0.0;             // seconds: the first frame of the pair
    double salientX = 0.5;         // 0 left ... 1 right
    double salientY = 0.5;         // 0 top ... 1 bottom
    double motionMagnitude = 0.0;  // mean flow length ÷ the scan's largest (0 ... 1)

    // Keys "time", "salientX", "salientY", "motionMagnitude" in this order.
    QJsonObject toJson() const;
    // Throws core::json::DecodeError when a key is missing.
    static VisualActionEvent fromJson(const QJsonObject& object);
    bool operator==(const VisualActionEvent&) const = default;
};

// At every step a pair of frames 0.1 s apart: the salient centre of the first
// and the mean optical flow between the two.
class VisualActionScanner {
public:
    static constexpr double kPairGap = 0.1;
    static constexpr int kFrameWidth = 256;

    // Events in ascending time. Throws AnalysisError when the file cannot be
    // read; CancelledError. A pair whose frames cannot be decoded or analysed
    // is skipped; the scan goes on.
    static std::vector<VisualActionEvent> scanActions(
        const QString& path, double interval,
        const core::CancellationToken& token = core::CancellationToken::none(),
        const core::ProgressCallback& progress = {});

    // (t, min(d, t + 0.1)) for t = 0, step, 2 × step, ... below d, flattened.
    static std::vector<double> requestTimes(double duration, double interval);

    // Centre of the largest salient box, (0.5, 0.5) without one. Throws VisionError.
    static std::pair<double, double> calculateSaliency(const platform::ImageFrame& frame);
    // Mean flow length between two frames. Throws VisionError.
    static double calculateOpticalFlow(const platform::ImageFrame& from,
                                       const platform::ImageFrame& to);

    // Divides every magnitude by the largest (by 1 when that is 0).
    static std::vector<VisualActionEvent> normalizeMotion(std::vector<VisualActionEvent> events);
};

}  // namespace vantorel::analysis
