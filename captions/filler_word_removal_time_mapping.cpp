#include "captions/caption_timing_repair.h"
#include "captions/filler_word_removal_service.h"

#include <algorithm>

namespace vantorel::captions::FillerWordRemovalService {

namespace {

std::vector<TimeRange> sortedByStart(const std::vector<TimeRange>& segments) {
    std::vector<TimeRange> sorted = segments;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    return sorted;
}

}  // namespace

double keptDuration(const std::vector<TimeRange>& keepSegments) {
    double total = 0;
    for (const auto& s : keepSegments) total += std::max(s.end - s.start, 0.0);
    return total;
}

double cutTimelineTime(const std::vector<TimeRange>& keepSegments, double sourceTime,
                       double clipStart) {
    const double rel = sourceTime - clipStart;
    double total = 0;
    for (const auto& s : sortedByStart(keepSegments)) {
        if (rel < s.start) return total;
        if (rel <= s.end) return total + (rel - s.start);
        total += std::max(s.end - s.start, 0.0);
    }
    return total;
}

double sourceTime(const std::vector<TimeRange>& keepSegments, double cutTime, double clipStart) {
    if (keepSegments.empty()) return clipStart;
    double c = cutTime;
    double largestEnd = keepSegments.front().end;
    for (const auto& s : keepSegments) largestEnd = std::max(largestEnd, s.end);
    for (const auto& s : sortedByStart(keepSegments)) {
        const double len = s.end - s.start;
        if (len >= 0) {
            if (c <= len + 0.0001) return clipStart + s.start + c;
            c -= len;
        } else if (c <= 0.0001) {
            return clipStart + s.start + c;
        }
    }
    return clipStart + largestEnd;
}

double maxKeptEnd(const std::vector<TimeRange>& keepSegments, double clipStart) {
    if (keepSegments.empty()) return clipStart;
    double largest = keepSegments.front().end;
    for (const auto& s : keepSegments) largest = std::max(largest, s.end);
    return clipStart + largest;
}

CaptionLines remapCaptionLines(const CaptionLines& lines,
                               const std::vector<TimeRange>& keepSegments) {
    if (keepSegments.empty()) return lines;
    const auto segments = sortedByStart(keepSegments);
    CaptionLines out;
    for (const auto& line : lines) {
        Words mapped;
        for (const auto& word : line.wordTimings) {
            const double mid = (word.start + word.end) / 2.0;
            double total = 0;
            for (const auto& s : segments) {
                if (s.start <= mid && mid <= s.end) {
                    core::WordTiming w;
                    w.id = word.id;
                    w.word = word.word;
                    w.isWordStart = word.isWordStart;
                    w.start = total + std::max(word.start - s.start, 0.0);
                    w.end = total + std::max(word.end - s.start, 0.0);
                    mapped.push_back(std::move(w));
                    break;
                }
                total += std::max(s.end - s.start, 0.0);
            }
        }
        if (mapped.empty()) continue;
        const Words once = CaptionTimingRepair::repairWordTimings(mapped);
        const Words twice = CaptionTimingRepair::repairWordTimings(once);
        CaptionLine rebuilt;
        rebuilt.id = line.id;
        rebuilt.text = CaptionTimingRepair::joinedWordText(twice);
        if (!twice.empty()) {
            rebuilt.startTime = twice.front().start;
            rebuilt.endTime = twice.back().end;
        } else if (!once.empty()) {
            rebuilt.startTime = once.front().start;
            rebuilt.endTime = once.back().end;
        } else {
            rebuilt.startTime = line.startTime;
            rebuilt.endTime = line.endTime;
        }
        rebuilt.wordTimings = twice;
        out.push_back(std::move(rebuilt));
    }
    return out;
}

}  // namespace vantorel::captions::FillerWordRemovalService
