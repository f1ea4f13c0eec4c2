/*
 * Finds the shot and crop at a moment of a reframe timeline, and cuts a clip into constant-crop
 * windows for rendering. Both work on a sorted copy of the list, and cropAt and exportWindows
 * share clampEase, smoothstep and blend, so an eased entry follows one curve in both. The export
 * path trims shots to the clip, sorts them, expands eases into short steps, fills the two ends,
 * then passes the windows through contiguous and mergeWindows in that order.
 */
#include "treatments/model/timeline_reframe_resolver.h"

#include <algorithm>
#include <cmath>

namespace vantorel::treatments {

namespace {

using Segments = std::vector<ReframeTimelineSegment>;
using Window = TimelineReframeResolver::ExportWindow;

bool within(const core::CropRect& a, const core::CropRect& b, double tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance &&
           std::abs(a.width - b.width) < tolerance && std::abs(a.height - b.height) < tolerance;
}

// Rendering the windows one after another must show every frame of the clip
// once: a gap would drop footage (and pull the sound out of step, since the
// sound is cut by the same windows), an overlap would show it twice. A gap is
// closed by extending the window before it; an overlap is cut off the later
// window, which disappears when nothing of it is left.
std::vector<Window> contiguous(const std::vector<Window>& windows) {
    std::vector<Window> out;
    out.reserve(windows.size());
    for (const Window& w : windows) {
        if (out.empty()) {
            out.push_back(w);
            continue;
        }
        Window next = w;
        Window& last = out.back();
        // Taking both edges from one value makes neighbours touch exactly. [0, 3] and [4, 10]
        // become [0, 4] and [4, 10]; after [0, 10], the start of [2, 3] moves to 10, past its own
        // end, and the window goes.
        if (next.start > last.end) last.end = next.start;
        if (next.start < last.end) next.start = last.end;
        if (next.end > next.start) out.push_back(next);
    }
    return out;
}

}  // namespace

double TimelineReframeResolver::clampEase(double seconds) {
    // The comparison is written so that NaN fails it and gives kMinEase. The result is above zero,
    // which the divisions by the ease rely on.
    return seconds >= kMinEase ? std::min(seconds, kMaxEase) : kMinEase;
}

double TimelineReframeResolver::smoothstep(double progress) {
    // std::clamp would hand NaN straight through, so it is turned into 0 first.
    const double p = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
    return p * p * (3.0 - 2.0 * p);
}

core::CropRect TimelineReframeResolver::blend(const core::CropRect& previous,
                                              const core::CropRect& current, double weight) {
    return {previous.x + (current.x - previous.x) * weight,
            previous.y + (current.y - previous.y) * weight,
            previous.width + (current.width - previous.width) * weight,
            previous.height + (current.height - previous.height) * weight};
}

Segments TimelineReframeResolver::sortedSegments(const Segments& segments) {
    Segments sorted = segments;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return sorted;
}

std::optional<ReframeTimelineSegment> TimelineReframeResolver::segmentAt(const Segments& segments,
                                                                         double time) {
    const Segments sorted = sortedSegments(segments);
    for (const auto& s : sorted) {
        if (s.startTime <= time && time < s.endTime) return s;
    }
    // Reached when no shot holds the time in its half-open span, for instance exactly at the end
    // of the last shot. Walking backwards prefers the shot that starts latest.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (it->startTime <= time && time <= it->endTime) return *it;
    }
    return std::nullopt;
}

core::CropRect TimelineReframeResolver::cropAt(const Segments& segments, double time,
                                               double easeDuration,
                                               const core::CropRect& defaultCrop) {
    const Segments sorted = sortedSegments(segments);
    if (sorted.empty()) return defaultCrop;
    std::optional<size_t> index;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i].startTime <= time && time < sorted[i].endTime) {
            index = i;
            break;
        }
    }
    if (!index) {
        // Only the start is tested, so a crop holds through a gap and after the last shot: with
        // shots 10 to 13 and 14 to 20, a time of 13.5 finds the first.
        for (size_t i = sorted.size(); i-- > 0;) {
            if (sorted[i].startTime <= time) {
                index = i;
                break;
            }
        }
    }
    if (!index) return defaultCrop;
    const auto& shot = sorted[*index];
    if (*index == 0 || shot.enterTransition == ReframeTransitionStyle::hard) return shot.crop;
    const double ease = clampEase(easeDuration);
    const double elapsed = time - shot.startTime;
    if (elapsed >= ease) return shot.crop;
    return blend(sorted[*index - 1].crop, shot.crop, smoothstep(elapsed / ease));
}

std::vector<Window> TimelineReframeResolver::exportWindows(const Segments& segments,
                                                           double clipStart, double clipEnd,
                                                           double easeDuration,
                                                           const core::CropRect& defaultCrop,
                                                           double frameRate) {
    const double a = clipStart;
    const double total = std::max(clipEnd - clipStart, 0.1);
    Segments kept;
    for (ReframeTimelineSegment s : segments) {
        s.startTime = std::max(s.startTime, clipStart);
        s.endTime = std::min(s.endTime, clipEnd);
        if (s.endTime - s.startTime > kMinSpan) kept.push_back(s);
    }
    kept = sortedSegments(kept);
    if (kept.empty()) return {{0.0, total, defaultCrop}};

    // std::max returns its first argument when that is NaN, so NaN needs its own branch.
    const double rate = std::isnan(frameRate) ? 12.0 : std::max(frameRate, 12.0);
    const double step = 1.0 / rate;
    const double ease = clampEase(easeDuration);
    std::vector<Window> windows;
    for (size_t k = 0; k < kept.size(); ++k) {
        const auto& shot = kept[k];
        double s = shot.startTime;
        const double e = shot.endTime;
        if (k > 0 && shot.enterTransition == ReframeTransitionStyle::ease) {
            // A shot shorter than the ease ends mid-blend: progress is still divided by the full
            // ease, and no steady window follows.
            const double easeEnd = std::min(s + ease, e);
            if (s + kMinSpan < easeEnd) {
                const core::CropRect& previous = kept[k - 1].crop;
                double u = s;
                while (true) {
                    const double v = std::min(u + step, easeEnd);
                    // The crop is taken at the middle of the step. With a 0.3 s ease at 24 frames
                    // a second the first middle is 1/48 s, progress 0.069, weight about 0.014.
                    const double p = ((u + v) / 2.0 - s) / ease;
                    windows.push_back({u - a, v - a, blend(previous, shot.crop, smoothstep(p))});
                    // Stopping within 0.005 s of the end avoids a sliver of a window. A 0.21 s
                    // ease at 24 steps a second stops after five steps, at 0.2083, and contiguous
                    // later closes the gap.
                    if (!(v < easeEnd - 0.005)) break;
                    u = v;
                }
            }
            s = easeEnd;
        }
        if ((e - a) - (s - a) > kMinSpan) windows.push_back({s - a, e - a, shot.crop});
    }
    // Rounding after subtracting a can leave a kept shot at the limit without a window, and
    // front() and back() below need one.
    if (windows.empty()) return {{0.0, total, defaultCrop}};
    if (windows.front().start > kMinSpan) {
        windows.insert(windows.begin(), {0.0, windows.front().start, windows.front().crop});
    }
    if (windows.back().end < total - kMinSpan) {
        windows.push_back({windows.back().end, total, windows.back().crop});
    }
    // mergeWindows moves a run's end without looking at the starts, so gaps and overlaps must be
    // gone before it runs.
    return mergeWindows(contiguous(windows));
}

std::vector<Window> TimelineReframeResolver::mergeWindows(const std::vector<Window>& windows) {
    std::vector<Window> merged;
    if (windows.empty()) return merged;
    Window run = windows.front();
    for (size_t i = 1; i < windows.size(); ++i) {
        // Comparing with the run's first crop instead of the neighbour's stops a slow pan from
        // collapsing into one window.
        if (within(windows[i].crop, run.crop, kMergeTolerance)) {
            run.end = windows[i].end;
        } else {
            merged.push_back(run);
            run = windows[i];
        }
    }
    merged.push_back(run);
    return merged;
}

}  // namespace vantorel::treatments
