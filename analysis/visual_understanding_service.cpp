#include "analysis/visual_understanding_service.h"

#include "analysis/analysis_logging.h"
#include "analysis/media_pipes.h"
#include "core/error.h"
#include "platform/feature_print.h"

#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace vantorel::analysis {

std::pair<std::optional<QString>, double> VisualUnderstandingService::classifyImage(
    const platform::ImageFrame&) {
    return {std::nullopt, 0.0};
}

std::optional<QByteArray> VisualUnderstandingService::extractFeaturePrintData(
    const platform::ImageFrame& frame) {
    const auto print = platform::generateFeaturePrint(frame);
    if (!print) return std::nullopt;
    return print->toData();
}

std::optional<QString> VisualUnderstandingService::displayLabel(
    const std::optional<QString>& identifier, double confidence) {
    if (!identifier || !(confidence > kLabelConfidence)) return std::nullopt;
    QString text = *identifier;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& piece : pieces) piece[0] = piece[0].toUpper();
    return pieces.join(QLatin1Char(' '));
}

core::ActivitySegment VisualUnderstandingService::analyzeSegment(
    const core::ActivitySegment& segment, const QString& path,
    const core::CancellationToken& token) const {
    std::optional<MediaInfo> info;
    try {
        info = probeMedia(path, token);
    } catch (const std::exception& e) {
        // An unreadable file leaves the segment as it was.
        qCWarning(lcAnalysis).noquote() << "[Analysis] media not probed:" << core::userMessage(e);
    }
    return analyzeSegment(segment, path, info, token);
}

core::ActivitySegment VisualUnderstandingService::analyzeSegment(
    const core::ActivitySegment& segment, const QString& path, const std::optional<MediaInfo>& info,
    const core::CancellationToken& token) const {
    if (!info) return segment;
    std::optional<platform::ImageFrame> frame;
    try {
        frame = grabFrame(path, *info, segment.keyframeTime, kFrameWidth, 0,
                          platform::PixelFormat::Bgr24, token);
    } catch (const std::exception& e) {
        qCWarning(lcAnalysis).noquote()
            << "[Analysis] keyframe not grabbed, segment kept:" << core::userMessage(e);
        return segment;
    }
    if (!frame) return segment;
    core::ActivitySegment enriched = segment;
    const auto [identifier, confidence] = classifyImage(*frame);
    if (auto label = displayLabel(identifier, confidence)) enriched.activityLabel = label;
    enriched.classificationConfidence = confidence;
    enriched.featurePrintData = extractFeaturePrintData(*frame);
    return enriched;
}

std::vector<core::ActivitySegment> VisualUnderstandingService::analyzeFrames(
    const std::vector<core::ActivitySegment>& segments, const QString& path,
    const std::optional<QString>&, const core::ProgressCallback& progress,
    const core::CancellationToken& token) const {
    const std::size_t n = segments.size();
    std::vector<core::ActivitySegment> results(segments);
    std::optional<MediaInfo> info;
    if (n > 0) {
        try {
            info = probeMedia(path, token);
        } catch (const std::exception& e) {
            // Every segment then comes back unchanged.
            qCWarning(lcAnalysis).noquote()
                << "[Analysis] media not probed:" << core::userMessage(e);
        }
    }
    std::atomic<std::size_t> next{0};
    std::mutex progressMutex;
    std::size_t completed = 0;
    const int workers = int(std::clamp<std::size_t>(n, 1, kConcurrentSegments));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < n; i = next++) {
                results[i] = analyzeSegment(segments[i], path, info, token);
                std::lock_guard lock(progressMutex);
                ++completed;
                core::reportFraction(progress,
                                     double(completed) / double(std::max<std::size_t>(n, 1)));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    core::reportFraction(progress, 1.0);
    return results;
}

}  // namespace vantorel::analysis
