#include "analysis/visual_action_scanner.h"

#include "analysis/analysis_logging.h"
#include "analysis/frame_work_pool.h"
#include "analysis/media_pipes.h"
#include "core/json.h"
#include "platform/vision_service.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace vantorel::analysis {

QJsonObject VisualActionEvent::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("time"), time);
    object.insert(QStringLiteral("salientX"), salientX);
    object.insert(QStringLiteral("salientY"), salientY);
    object.insert(QStringLiteral("motionMagnitude"), motionMagnitude);
    return object;
}

VisualActionEvent VisualActionEvent::fromJson(const QJsonObject& object) {
    using namespace core::json;
    return {requireNumber(object, QStringLiteral("time")),
            requireNumber(object, QStringLiteral("salientX")),
            requireNumber(object, QStringLiteral("salientY")),
            requireNumber(object, QStringLiteral("motionMagnitude"))};
}

std::vector<double> VisualActionScanner::requestTimes(double duration, double interval) {
    std::vector<double> times;
    if (!(duration > 0.0) || !(interval > 0.0)) return times;
    for (int k = 0;; ++k) {
        const double t = k * interval;
        if (t >= duration) break;
        times.push_back(t);
        times.push_back(std::min(duration, t + kPairGap));
    }
    return times;
}

std::pair<double, double> VisualActionScanner::calculateSaliency(
    const platform::ImageFrame& frame) {
    const auto observation = platform::vision::attentionSaliency(frame);
    const platform::NormalizedRect* best = nullptr;
    for (const auto& box : observation.salientObjects) {
        if (!best || box.area() > best->area()) best = &box;
    }
    if (!best) return {0.5, 0.5};
    // The vision layer's boxes already have their origin at the top left.
    return {best->midX(), best->midY()};
}

double VisualActionScanner::calculateOpticalFlow(const platform::ImageFrame& from,
                                                 const platform::ImageFrame& to) {
    return platform::vision::meanOpticalFlow(from, to);
}

std::vector<VisualActionEvent> VisualActionScanner::normalizeMotion(
    std::vector<VisualActionEvent> events) {
    double largest = 0.0;
    for (const auto& event : events) largest = std::max(largest, event.motionMagnitude);
    const double divisor = largest > 0.0 ? largest : 1.0;
    for (auto& event : events) event.motionMagnitude /= divisor;
    return events;
}

std::vector<VisualActionEvent> VisualActionScanner::scanActions(
    const QString& path, double interval, const core::CancellationToken& token,
    const core::ProgressCallback& progress) {
    const MediaInfo info = probeMedia(path, token);
    const double duration = info.duration;
    if (!(duration > 0.0) || !info.hasVideo) return {};

    FrameGrid grid;
    grid.fps = 1.0 / kPairGap;
    grid.period = std::max(2, int(std::lround(interval / kPairGap)));
    grid.keepPerPeriod = 2;
    const auto requested = requestTimes(duration, interval);
    const auto gridTimes = gridTimesBelow(grid, duration + kPairGap + 1e-6);
    const auto matches = matchRequestsToGrid(requested, gridTimes, kPairGap / 2.0);

    struct Pair {
        std::optional<int> first;
        std::optional<int> second;
        double time = 0.0;
    };
    std::vector<Pair> pairs(requested.size() / 2);
    std::multimap<int, int> firstOf;
    std::multimap<int, int> secondOf;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        pairs[k] = {matches[2 * k], matches[2 * k + 1], requested[2 * k]};
        if (pairs[k].first && pairs[k].second) {
            firstOf.emplace(*pairs[k].first, int(k));
            secondOf.emplace(*pairs[k].second, int(k));
        }
    }

    std::mutex mutex;
    std::map<int, platform::ImageFrame> pendingFirst;
    std::vector<std::optional<VisualActionEvent>> results(pairs.size());
    FrameWorkPool pool([&](int pair, double, const platform::ImageFrame& second) {
        platform::ImageFrame first;
        {
            std::lock_guard lock(mutex);
            auto it = pendingFirst.find(pair);
            if (it == pendingFirst.end()) return;
            first = std::move(it->second);
            pendingFirst.erase(it);
        }
        try {
            const auto [x, y] = calculateSaliency(first);
            const double flow = calculateOpticalFlow(first, second);
            results[std::size_t(pair)] =
                VisualActionEvent{pairs[std::size_t(pair)].time, x, y, flow};
        } catch (const platform::VisionError& error) {
            qCWarning(lcAnalysis).noquote()
                << "Visual scan error at" << pairs[std::size_t(pair)].time << ":"
                << error.userMessage();
        }
    });

    FrameRequest request;
    request.grid = grid;
    request.maxWidth = kFrameWidth;
    request.format = platform::PixelFormat::Gray8;
    std::atomic<int> handled{0};
    try {
        // A pair's two frames are in one period of the grid, so in one stretch.
        readFramesInParts(
            path, info, request, framePartsFor(info.duration, FrameWorkPool::defaultWorkerCount()),
            [&](int index, double time, const platform::ImageFrame& frame) {
                auto firsts = firstOf.equal_range(index);
                for (auto it = firsts.first; it != firsts.second; ++it) {
                    std::lock_guard lock(mutex);
                    pendingFirst[it->second] = frame;
                }
                auto seconds = secondOf.equal_range(index);
                for (auto it = seconds.first; it != seconds.second; ++it) {
                    pool.submit(it->second, time, frame);
                    const int done = ++handled;
                    if (progress && !pairs.empty()) {
                        progress(
                            {QStringLiteral("scanning"), {}, double(done) / double(pairs.size())});
                    }
                }
            },
            token);
    } catch (...) {
        pool.finish();
        throw;
    }
    pool.finish();

    std::vector<VisualActionEvent> events;
    for (const auto& result : results) {
        if (result) events.push_back(*result);
    }
    return normalizeMotion(std::move(events));
}

}  // namespace vantorel::analysis
