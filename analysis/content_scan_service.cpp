/*
 * Runs a picture pass and a sound pass over one video side by side and joins them into one result.
 * The sound half works on its own thread from a single decode. The picture half maps the unified
 * samples and the action pairs onto one frame grid, parks each pair's first frame until the second
 * arrives, then hands the pair to a worker pool. Workers write to slots fixed by sample or pair
 * number, so results stay in time order whatever order the work ends in. The pool must be finished
 * before those slots are read.
 */
#include "analysis/content_scan_service.h"

#include "analysis/analysis_logging.h"
#include "analysis/faceless_voice_over_profile.h"
#include "analysis/frame_work_pool.h"
#include "analysis/heuristic_scanner_service.h"
#include "analysis/score_series.h"
#include "platform/vision_service.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <mutex>

namespace vantorel::analysis {

// The times come out as 0.0, 0.1, 1.0, 1.1 and so on. scanAll depends on exactly two frames per
// second of video: it takes index / 2 as the pair and an even index as the pair's first frame.
FrameGrid ContentScanService::frameGrid() {
    return FrameGrid{10.0, 10, 2};
}

namespace {

// What the picture pass gathers for one unified sample. A sample belongs to at most one pair, and
// the reader sets the arrival flag while a worker sets the other two members, so these separate
// members need no lock.
struct SampleWork {
    std::optional<platform::FeaturePrint> print;
    std::optional<platform::SaliencyObservation> saliency;
    bool arrived = false;
};

ContentScanService::Result scanSound(const QString& path, const MediaInfo& info,
                                     ContentScanService::Scope scope,
                                     const core::CancellationToken& token) {
    ContentScanService::Result result;
    // Rounded up so that a last partial second keeps an entry: 12.3 seconds give 13 values.
    const std::size_t seconds = std::size_t(std::ceil(std::max(0.0, info.duration)));
    const int rate = int(ASMRAudioAnalyzer::sampleRate);
    const std::vector<float> samples =
        info.hasAudio ? readPcm(path, rate, token, info.duration) : std::vector<float>{};
    const auto loudness = [&] {
        return fittedToLength(normalizeByMax(HeuristicScannerService::rmsPerSecond(samples, rate)),
                              seconds);
    };
    if (scope == ContentScanService::Scope::highlightSignals) {
        result.loudnessPerSecond = loudness();
        return result;
    }
    // Both tasks read the samples by reference. Their futures are declared after the samples and
    // wait in their destructors, so the samples outlive the tasks even if the loudness below
    // throws.
    auto events = std::async(std::launch::async, [&] {
        return AudioEventScanner::scanSamples(samples, asmrTargetSoundIdentifiers(), rate);
    });
    auto features = std::async(std::launch::async, [&] {
        // Without sound the features still cover the whole seconds, at least one: 12.3 gives 12
        // and 0.4 gives 1.
        return info.hasAudio ? ASMRAudioAnalyzer::computeFeatures(samples, info.duration)
                             : ASMRAudioAnalyzer::zeroFeatures(
                                   std::size_t(std::max(1.0, std::floor(info.duration))));
    });
    result.loudnessPerSecond = loudness();
    result.soundEvents = events.get();
    result.audioFeatures = features.get();
    return result;
}

}  // namespace

ContentScanService::Result ContentScanService::scanAll(const QString& path,
                                                       const core::ProgressCallback& progress,
                                                       const core::CancellationToken& token,
                                                       Scope scope) {
    const MediaInfo info = probeMedia(path, token);
    const double duration = info.duration;
    // Written as a negation so that a NaN duration is turned away along with zero and negative
    // ones.
    if (!(duration > 0.0)) {
        Result nothing;
        nothing.duration = duration;
        return nothing;
    }
    const bool everything = scope == Scope::everything;
    // The picture and sound halves share this token, so a failure in one can stop the other early.
    const core::CancellationToken scanToken = token.child();
    auto sound = std::async(std::launch::async, [&] {
        try {
            return scanSound(path, info, scope, scanToken);
        } catch (...) {
            scanToken.cancel();
            throw;
        }
    });

    const int n = UnifiedVisualScannerService::sampleCount(duration);
    const auto sampleTimes = evenlySpacedTimes(duration, n);
    const FrameGrid grid = frameGrid();
    const auto gridTimes = gridTimesBelow(grid, duration + 1.0);
    // Unified samples use the first frame of each pair.
    std::vector<double> firstTimes;
    for (std::size_t j = 0; j < gridTimes.size(); j += 2) firstTimes.push_back(gridTimes[j]);
    const auto matches =
        matchRequestsToGrid(sampleTimes, firstTimes, UnifiedVisualScannerService::frameTolerance);
    // The reverse lookup, from pair to unified sample, with -1 for a pair no sample uses. If two
    // samples match the same pair, the lower-numbered one keeps it.
    std::vector<int> sampleOfPair(firstTimes.size(), -1);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i] && sampleOfPair[std::size_t(*matches[i])] < 0)
            sampleOfPair[std::size_t(*matches[i])] = int(i);
    }
    // The list holds two times per pair, so pair p starts at entry 2p.
    const auto actionTimes = VisualActionScanner::requestTimes(duration, 1.0);
    const std::size_t pairCount = actionTimes.size() / 2;

    std::vector<SampleWork> samples(static_cast<std::size_t>(n), SampleWork{});
    std::vector<std::optional<VisualActionEvent>> actions(pairCount);
    std::mutex mutex;
    // First frames waiting for their partner, by pair number. The reader fills it and the workers
    // empty it, so each access while the pool runs holds the mutex.
    std::map<int, platform::ImageFrame> firsts;

    auto analyseFirst =
        [&](int pair,
            const platform::ImageFrame& first) -> std::optional<platform::SaliencyObservation> {
        std::optional<platform::SaliencyObservation> observation;
        const int sample =
            std::size_t(pair) < sampleOfPair.size() ? sampleOfPair[std::size_t(pair)] : -1;
        // Only even samples' saliency counts; the pairs' motion needs all of it.
        if (!everything && (sample < 0 || sample % 2 != 0)) return observation;
        try {
            observation = platform::vision::attentionSaliency(first);
        } catch (const platform::VisionError&) {
            // No saliency: the sample counts 0 and the pair gives no event.
        }
        if (sample >= 0) {
            auto& work = samples[std::size_t(sample)];
            if (everything) work.print = platform::generateFeaturePrint(first);
            work.saliency = observation;
        }
        return observation;
    };

    // Takes the pair's first frame out of the map under the lock and does the slow analysis
    // outside it, so workers do not hold each other up.
    FrameWorkPool pool([&](int pair, double, const platform::ImageFrame& second) {
        platform::ImageFrame first;
        {
            std::lock_guard lock(mutex);
            auto it = firsts.find(pair);
            if (it == firsts.end()) return;
            first = std::move(it->second);
            firsts.erase(it);
        }
        // This comes before the pair checks because a unified sample needs its first frame
        // analysed even when the pair yields no action event.
        const auto observation = analyseFirst(pair, first);
        if (!everything || std::size_t(pair) >= pairCount || !observation) return;
        try {
            // The largest salient box gives the action's position, the earlier one on a tie. With
            // no box the centre, 0.5 by 0.5, stands in.
            const platform::NormalizedRect* best = nullptr;
            for (const auto& box : observation->salientObjects) {
                if (!best || box.area() > best->area()) best = &box;
            }
            const double flow = platform::vision::meanOpticalFlow(first, second);
            actions[std::size_t(pair)] =
                VisualActionEvent{actionTimes[2 * std::size_t(pair)], best ? best->midX() : 0.5,
                                  best ? best->midY() : 0.5, flow};
        } catch (const platform::VisionError&) {
            // A pair that cannot be compared is skipped.
        }
    });

    // The face sample's frames come from the same decoders as the grid's.
    namespace FVO = FacelessVoiceOver;
    const bool facesSampled =
        everything && info.hasVideo && duration > FVO::kShortestSampledSeconds;
    StillFrames faces;
    if (facesSampled) {
        faces.times = FVO::faceSampleTimes(duration, FVO::kDefaultFrames);
        faces.maxWidth = FVO::kMaxFrameSide;
        faces.maxHeight = FVO::kMaxFrameSide;
        faces.format = platform::PixelFormat::Bgr24;
        faces.tolerance = FVO::kFrameTolerance;
    }

    if (info.hasVideo) {
        FrameRequest request;
        request.grid = grid;
        request.maxWidth = kFrameWidth;
        std::atomic<int> handled{0};
        try {
            readFramesInParts(
                path, info, request,
                framePartsFor(info.duration, FrameWorkPool::defaultWorkerCount()),
                [&](int index, double time, const platform::ImageFrame& frame) {
                    // Index 6 is the first frame of pair 3 and index 7 its second. The first must
                    // be stored before the second is submitted, or the worker finds no entry and
                    // drops the pair.
                    const int pair = index / 2;
                    if (index % 2 == 0) {
                        if (std::size_t(pair) < sampleOfPair.size() &&
                            sampleOfPair[std::size_t(pair)] >= 0) {
                            samples[std::size_t(sampleOfPair[std::size_t(pair)])].arrived = true;
                        }
                        std::lock_guard lock(mutex);
                        firsts[pair] = frame;
                        return;
                    }
                    pool.submit(pair, time, frame);
                    // Counts pairs handed to the pool, not pairs analysed: 30 of 120 reports 0.25.
                    // The grid runs a second past the duration and may hold more pairs than
                    // expected, hence the cap at 1.
                    const int done = ++handled;
                    if (progress && pairCount > 0) {
                        progress({QStringLiteral("scanning"),
                                  {},
                                  std::min(1.0, double(done) / double(pairCount))});
                    }
                },
                scanToken, facesSampled ? &faces : nullptr);
        } catch (...) {
            // Workers use this function's locals by reference, so the pool is finished before the
            // exception unwinds them. The sound half is cancelled first and then waited for, which
            // keeps the wait short.
            pool.finish();
            scanToken.cancel();
            sound.wait();
            throw;
        }
    }
    // From here on the samples, actions and waiting first frames are read without the lock, which
    // needs the workers to be done.
    pool.finish();
    // A first frame whose partner never came still counts for the unified samples.
    for (auto& [pair, frame] : firsts) analyseFirst(pair, frame);

    Result result = sound.get();
    result.duration = duration;
    // An empty list means there was nothing to sample, while no list means the frames are still
    // wanted. Each frame is an optional, so complete() has to hold before they are dereferenced.
    if (everything && !facesSampled) {
        result.faceFrames.emplace();
    } else if (facesSampled && faces.complete()) {
        result.faceFrames.emplace();
        result.faceFrames->reserve(faces.frames.size());
        for (auto& frame : faces.frames) result.faceFrames->push_back(std::move(*frame));
    } else if (facesSampled) {
        qCInfo(lcAnalysis) << "[Scan] the read gave"
                           << std::count_if(faces.frames.begin(), faces.frames.end(),
                                            [](const auto& f) { return f.has_value(); })
                           << "of the face sample's" << faces.times.size() << "frames";
    }
    result.visual.sampleTimes = sampleTimes;
    result.visual.featurePrints.resize(std::size_t(n));
    // A vector of bool packs its flags into shared bytes and could not be written by several
    // threads at once, so it is filled here from the per-sample slots.
    std::vector<bool> arrived(std::size_t(n), false);
    std::vector<std::optional<double>> saliency(std::size_t(n), std::nullopt);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        result.visual.featurePrints[i] = samples[i].print;
        arrived[i] = samples[i].arrived;
        if (samples[i].saliency)
            saliency[i] = platform::vision::saliencyScore(*samples[i].saliency);
    }
    result.visual.saliencyPerSecond =
        UnifiedVisualScannerService::assembleSaliency(sampleTimes, arrived, saliency, duration);
    // Slots are walked in pair order, which leaves the events sorted by time. The motion is
    // normalised over the full set, so this waits until every pair is in.
    std::vector<VisualActionEvent> events;
    for (const auto& action : actions) {
        if (action) events.push_back(*action);
    }
    result.actions = VisualActionScanner::normalizeMotion(std::move(events));
    return result;
}

}  // namespace vantorel::analysis
