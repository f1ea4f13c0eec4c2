#include "analysis/visual_understanding_service.h"

#include "analysis/analysis_logging.h"
#include "analysis/media_pipes.h"
#include "core/error.h"
#include "platform/feature_print.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace vantorel::analysis {

namespace {

struct KeptPrints {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    std::vector<double> times;
    FeaturePrints prints;
};

constexpr std::size_t kKeptFiles = 2;

std::mutex& keptMutex() {
    static std::mutex mutex;
    return mutex;
}

// Newest last.
std::vector<KeptPrints>& keptPrints() {
    static std::vector<KeptPrints> kept;
    return kept;
}

}  // namespace

void VisualUnderstandingService::keepScannedPrints(const QString& path,
                                                   std::vector<double> sampleTimes,
                                                   FeaturePrints prints) {
    const QFileInfo file(path);
    if (!file.isFile()) return;
    KeptPrints entry{file.absoluteFilePath(), file.size(), file.lastModified(),
                     std::move(sampleTimes), std::move(prints)};
    std::lock_guard lock(keptMutex());
    auto& kept = keptPrints();
    std::erase_if(kept, [&](const KeptPrints& k) { return k.path == entry.path; });
    kept.push_back(std::move(entry));
    if (kept.size() > kKeptFiles) kept.erase(kept.begin());
}

std::optional<platform::FeaturePrint> VisualUnderstandingService::scannedPrint(const QString& path,
                                                                               double time) {
    const QFileInfo file(path);
    std::lock_guard lock(keptMutex());
    for (const auto& k : keptPrints()) {
        if (k.path != file.absoluteFilePath()) continue;
        if (k.size != file.size() || k.modified != file.lastModified()) return std::nullopt;
        const auto it = std::lower_bound(k.times.begin(), k.times.end(), time);
        if (it == k.times.end() || *it != time) return std::nullopt;
        const auto index = std::size_t(it - k.times.begin());
        return index < k.prints.size() ? k.prints[index] : std::nullopt;
    }
    return std::nullopt;
}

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
    if (auto print = scannedPrint(path, segment.keyframeTime)) {
        core::ActivitySegment enriched = segment;
        enriched.classificationConfidence = 0.0;  // no classifier: nothing but the print to take
        enriched.featurePrintData = print->toData();
        return enriched;
    }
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
