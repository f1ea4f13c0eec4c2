/*
 * Moves word and line times so that captions fit their clip: into a span, under a maximum length,
 * onto video frames, and from source time to clip time. Each pass returns new values and leaves
 * its input alone. Frame snapping calls the length cap on its own result and then verifies it, and
 * lines that run past the clip are handed to the shift. Words are rebuilt through one helper that
 * passes on text, times and the word-start flag.
 */
#include "captions/caption_timing_passes.h"

#include "captions/caption_timing_repair.h"
#include "captions/captions_logging.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::captions::CaptionTimingRepair {

namespace {

using core::WordTiming;

// The speaker is not among the values passed to make, so a pass that needs it must carry it
// separately.
WordTiming retimed(const WordTiming& w, double start, double end) {
    return WordTiming::make(w.word, start, end, w.isWordStart);
}

QStringList textsOf(const std::vector<WordTiming>& words) {
    QStringList texts;
    for (const auto& w : words) texts << w.word;
    return texts;
}

}  // namespace

std::vector<WordTiming> fitWordsToSpan(const std::vector<WordTiming>& words, double a, double b) {
    std::vector<WordTiming> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WordTiming& x, const WordTiming& y) { return x.start < y.start; });
    if (sorted.empty()) return {};

    QSet<double> starts;
    QSet<double> ends;
    for (const auto& w : sorted) {
        starts.insert(w.start);
        ends.insert(w.end);
    }
    // The sets compare exact values, so one differing start and one differing end are enough to
    // keep the timings. A single word has one start and one end and therefore goes to the
    // re-spread below.
    if (starts.size() > 1 && ends.size() > 1) {
        std::vector<WordTiming> out;
        for (const auto& w : sorted) {
            double start = std::max(a, w.start);
            double end = std::max(std::min(w.end, b), start + 0.01);
            // A word that begins before its predecessor ends is pushed back to that end. After
            // 1.0-2.0, a word at 1.2-1.4 would end too early and becomes 2.0-2.01; one at 1.5-2.5
            // becomes 2.0-2.5.
            if (!out.empty() && start < out.back().end) {
                const double p = out.back().end;
                if (!(end > p)) end = p + 0.01;
                start = p;
            }
            out.push_back(retimed(w, start, end));
        }
        return out;
    }
    // The span is widened to at least 0.25 s, so a lone word in 3.0-3.1 lasts until 3.25.
    return spreadWords(joinedText(textsOf(sorted)), a, a + std::max(b - a, 0.25));
}

std::vector<WordTiming> capWordDurations(const std::vector<WordTiming>& words) {
    // A lone word has no neighbour to make room for and keeps its full length, even beyond 0.7 s.
    if (words.size() < 2) return words;
    std::vector<WordTiming> out;
    for (size_t i = 0; i < words.size(); ++i) {
        const WordTiming& w = words[i];
        const double limit = i + 1 < words.size() ? words[i + 1].start : w.end;
        // The outer maximum wins over the other limits: a word still gets 10 ms when the next one
        // starts at the same moment. The input must therefore be sorted by start with distinct
        // starts if the result is to be free of overlaps.
        const double end =
            std::max(w.start + 0.01, std::min(w.start + 0.7, std::min(limit, w.end)));
        out.push_back(retimed(w, w.start, end));
    }
    return out;
}

std::vector<WordTiming> quantizeWordsToFrames(const std::vector<WordTiming>& words,
                                              double frameRate) {
    // Written as a negated comparison so that a NaN frame rate is turned away along with zero and
    // negative ones.
    if (words.empty() || !(frameRate > 0.0)) return words;
    std::vector<WordTiming> framed;
    long long previousStart = std::numeric_limits<long long>::min();
    for (const auto& w : words) {
        long long startFrame = std::llround(w.start * frameRate);
        // Two words may round to the same frame; the later one moves on by one. At 30 frames per
        // second, starts 1.001 and 1.010 both round to frame 30, so the second goes to 31.
        if (previousStart != std::numeric_limits<long long>::min() && startFrame <= previousStart) {
            startFrame = previousStart + 1;
        }
        long long endFrame = std::llround(w.end * frameRate);
        if (endFrame < startFrame + 1) endFrame = startFrame + 1;
        previousStart = startFrame;
        framed.push_back(retimed(w, static_cast<double>(startFrame) / frameRate,
                                 static_cast<double>(endFrame) / frameRate));
    }
    // Rounding can leave an end beyond the next start, and the cap trims it back. An end cut at
    // 0.7 s may lie between frames, since 0.7 x 24 = 16.8.
    const auto capped = capWordDurations(framed);
    for (size_t i = 0; i < capped.size(); ++i) {
        if (!(capped[i].end > capped[i].start)) {
            qCWarning(lcCaptionTiming).noquote() << QString::fromUtf8(
                "⚠️ Quantization validation failed: negative or zero duration");
            return words;
        }
        // Reached above 100 frames per second, where the cap's 10 ms minimum is longer than a
        // frame and neighbouring one-frame words collide.
        if (i + 1 < capped.size() && capped[i].end > capped[i + 1].start) {
            qCWarning(lcCaptionTiming).noquote()
                << QString::fromUtf8("⚠️ Quantization validation failed: words overlap");
            return words;
        }
    }
    return capped;
}

CaptionLines localizeCaptionLinesIfNeeded(const CaptionLines& lines, double clipDuration) {
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -std::numeric_limits<double>::infinity();
    for (const auto& line : lines) {
        for (const auto& w : line.wordTimings) {
            earliest = std::min(earliest, w.start);
            latest = std::max(latest, w.end);
        }
    }
    // Stays infinite when no line has timed words; there is then nothing to measure the offset
    // from.
    if (!std::isfinite(earliest)) return lines;
    // Only words running past the clip's end show that the lines are still in
    // source time. Speech that merely starts late in the clip stays where it is.
    if (latest > clipDuration + 1.0) return shiftCaptionLines(lines, earliest, clipDuration);
    return lines;
}

CaptionLines shiftCaptionLines(const CaptionLines& lines, double offset, double clipDuration) {
    CaptionLines out;
    for (const auto& line : lines) {
        std::vector<WordTiming> words;
        for (const auto& w : line.wordTimings) {
            // A word that lies wholly before the offset is kept at the start of the clip: with
            // offset 10, 9.0-9.5 becomes 0-0.04.
            words.push_back(retimed(w, std::max(0.0, w.start - offset),
                                    std::max(std::min(w.end - offset, clipDuration), 0.04)));
        }
        // The line text is rebuilt from its words rather than copied, so the two agree after the
        // shift.
        out.push_back(
            CaptionLine::make(joinedText(textsOf(words)), std::max(0.0, line.startTime - offset),
                              std::max(0.0, std::min(line.endTime - offset, clipDuration)), words));
    }
    return out;
}

}  // namespace vantorel::captions::CaptionTimingRepair
