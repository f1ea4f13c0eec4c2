#pragma once

#include "analysis/media_pipes.h"
#include "analysis/unified_visual_scanner_service.h"
#include "core/cancellation.h"
#include "core/progress.h"
#include "core/scored_moment.h"
#include "platform/image_frame.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vantorel::analysis {

// Looks at the keyframe of every activity segment: its label and confidence
// from an image classifier, and its feature print. This platform has no image
// classifier without a downloaded model, so the label stays absent and the
// confidence 0; the feature print is our own descriptor. Thread-safe.
class VisualUnderstandingService {
public:
    static constexpr int kConcurrentSegments = 3;
    static constexpr double kLabelConfidence = 0.15;
    static constexpr int kFrameWidth = 256;

    // One enriched segment per input, in input order; never throws (a segment
    // whose frame cannot be read comes back unchanged). The progress gets
    // done ÷ n as segments finish, then 1.0 once more.
    std::vector<core::ActivitySegment> analyzeFrames(
        const std::vector<core::ActivitySegment>& segments, const QString& path,
        const std::optional<QString>& focusPrompt, const core::ProgressCallback& progress = {},
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    core::ActivitySegment analyzeSegment(
        const core::ActivitySegment& segment, const QString& path,
        const core::CancellationToken& token = core::CancellationToken::none()) const;
    // The same with the file already probed (nothing when it could not be).
    core::ActivitySegment analyzeSegment(const core::ActivitySegment& segment, const QString& path,
                                         const std::optional<MediaInfo>& info,
                                         const core::CancellationToken& token) const;

    // Feature prints a frame scan made of a file at its sample times. While the
    // file is unchanged (same size and modification time), a keyframe at one
    // of those times takes the scan's print instead of decoding the video
    // again: it is the print of the frame the scan cut its shots by, and, as
    // there is no classifier, the print is all a keyframe gives. The prints of
    // the last two files scanned are kept; a later scan of a file replaces its
    // own.
    static void keepScannedPrints(const QString& path, std::vector<double> sampleTimes,
                                  FeaturePrints prints);
    // The kept print of `path` at exactly `time`, if any.
    static std::optional<platform::FeaturePrint> scannedPrint(const QString& path, double time);

    // (identifier, confidence) of the first classification: always none, as
    // no image classifier model is installed here (see the README).
    static std::pair<std::optional<QString>, double> classifyImage(
        const platform::ImageFrame& frame);
    static std::optional<QByteArray> extractFeaturePrintData(const platform::ImageFrame& frame);
    // "golden_retriever" → "Golden Retriever"; none at or below 0.15.
    static std::optional<QString> displayLabel(const std::optional<QString>& identifier,
                                               double confidence);
};

}  // namespace vantorel::analysis
