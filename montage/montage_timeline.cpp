#include "montage/montage_timeline.h"

#include "captions/caption_line_builder.h"
#include "captions/caption_timing_repair.h"
#include "captions/export_caption_lines.h"
#include "core/transcript_quality_filter.h"

#include <algorithm>

namespace vantorel::montage::MontageTimeline {

double overlap(Transition t) {
    switch (t) {
        case Transition::hardCut:
            return 0.0;
        case Transition::crossFade:
            return 0.3;
        case Transition::fadeBlack:
        case Transition::fadeWhite:
            return 0.5;
        case Transition::zoom:
            return 0.2;
    }
    return 0.0;
}

double segmentDuration(const MontageSegment& s) {
    return std::max(s.sourceEnd - s.sourceStart, kMinDuration);
}

Layout layout(const std::vector<MontageSegment>& segments) {
    Layout out;
    double runningEnd = 0.0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const MontageSegment& s = segments[i];
        const double d = segmentDuration(s);
        SegmentLayout l{int(i), s.sourceStart, s.sourceEnd, 0.0, d, 0.0, false};
        const double b = i == 0 ? 0.0 : overlap(s.transitionIn);
        if (i == 0) {
            runningEnd = d;
        } else if (b <= 0.0) {
            l.montageStart = runningEnd;
            l.montageContentEnd = runningEnd + d;
            runningEnd = l.montageContentEnd;
        } else {
            l.montageStart = std::max(runningEnd - b, 0.0);
            l.montageContentEnd = l.montageStart + d;
            runningEnd = runningEnd + d - b;
            l.transitionInDuration = b;
            l.usesXfade = true;
        }
        out.segments.push_back(l);
    }
    out.totalDuration = runningEnd;
    return out;
}

namespace {
core::WordTiming retimed(const core::WordTiming& w, double start, double end) {
    return core::WordTiming::make(w.word, start, end, w.isWordStart);
}
}  // namespace

captions::CaptionLines remapCaptionLines(const core::TranscriptSegments& transcript,
                                         const std::vector<MontageSegment>& segments,
                                         const Layout& layout, const captions::CaptionStyle& style,
                                         double totalDuration, double frameRate) {
    const auto cleaned = core::TranscriptQualityFilter::cleanTranscriptSegments(transcript);
    if (segments.empty() || cleaned.empty()) return {};
    std::vector<core::WordTiming> all;
    const auto& ls = layout.segments;
    for (size_t j = 0; j < ls.size(); ++j) {
        const SegmentLayout& l = ls[j];
        const double d = std::max(l.sourceEnd - l.sourceStart, kMinDuration);
        // Each segment's words as a clip of that range is captioned.
        std::vector<core::WordTiming> words;
        for (const auto& line :
             captions::transcriptCaptionLines(cleaned, l.sourceStart, l.sourceStart + d, frameRate))
            for (const auto& w : line.wordTimings)
                if (w.start < w.end) words.push_back(w);
        std::vector<core::WordTiming> kept;
        const SegmentLayout* next = j + 1 < ls.size() ? &ls[j + 1] : nullptr;
        for (const auto& w : words) {
            double s = w.start + l.montageStart, e = w.end + l.montageStart;
            if (l.usesXfade && l.transitionInDuration > 0) {
                const double cut = l.montageStart + l.transitionInDuration / 2.0;
                if (!(e > std::max(s, cut))) continue;
                s = std::max(s, cut);
            }
            if (next && next->usesXfade && next->transitionInDuration > 0) {
                const double cut = next->montageStart + next->transitionInDuration / 2.0;
                if (!(s < std::min(cut, e))) continue;
                e = std::min(cut, e);
            }
            kept.push_back(retimed(w, s, e));
        }
        all.insert(all.end(), kept.begin(), kept.end());
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    all = core::TranscriptQualityFilter::cleanWordTimings(all);
    if (all.empty()) return {};
    const auto line = captions::CaptionLine::make(
        captions::CaptionTimingRepair::joinedWordText(all), all.front().start, all.back().end, all);
    return captions::buildCaptionLines({line}, std::max(totalDuration, 0.1), style, frameRate);
}

}  // namespace vantorel::montage::MontageTimeline
