/*
 * Turns transcript words into timed caption lines and finds the one being spoken. Words are moved
 * onto the clip's clock and snapped to frames, then packed into rows by measured width and given
 * display times. Lookup bisects the finished lines, so it needs them in time order and without
 * overlap. Regrouping for an export frame starts again from the words of existing lines and leaves
 * the chunking to CaptionTimingRepair. The functions keep no state between calls.
 */
#include "captions/ass_caption_timing.h"

#include "captions/ass_logging.h"
#include "captions/ass_style_values.h"
#include "captions/caption_pill_layout.h"
#include "captions/caption_sync_chunks.h"
#include "captions/caption_timing_repair.h"
#include "core/number_format.h"

#include <QElapsedTimer>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace vantorel::captions::CoreASSGenerator {

namespace {

// Rebuilds the word through make instead of copying it, so the result has its own id and no
// speaker.
core::WordTiming freshWord(const core::WordTiming& from, double start, double end) {
    return core::WordTiming::make(from.word, start, end, from.isWordStart, std::nullopt);
}

// Stable, so words with equal starts keep their transcript order.
void sortByStart(Words& words) {
    std::stable_sort(
        words.begin(), words.end(),
        [](const core::WordTiming& a, const core::WordTiming& b) { return a.start < b.start; });
}

// Clamps while still 64 bits wide, so a huge setting becomes 4 instead of wrapping in the cast to
// int.
int clampWordsPerRow(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, 1, 4));
}

}  // namespace

Words rebaseAndQuantize(const core::TranscriptSegments& segments, double clipStart,
                        double clipEnd) {
    QElapsedTimer timer;
    timer.start();
    const double d = std::max(clipEnd - clipStart, 0.1);
    Words kept;
    for (const auto& segment : segments) {
        // Segments that merely touch the clip's edge are skipped.
        if (!(segment.endTime > clipStart && segment.startTime < clipEnd)) continue;
        for (const auto& word : segment.wordTimings) {
            double s = word.start - clipStart;
            double e = word.end - clipStart;
            // Tested before the cut, so words wholly outside go. With the clip starting at 10, a
            // word at 9.8–10.3 becomes -0.2–0.3 and is then cut to 0–0.3.
            if (s >= d || e <= 0) continue;
            s = std::max(s, 0.0);
            e = std::min(e, d);
            // Drops words without any length.
            if (s >= e) continue;
            kept.push_back(freshWord(word, s, e));
        }
    }
    sortByStart(kept);
    const Words snapped = quantizeWordTimings(CaptionTimingRepair::repairWordTimings(kept), 30.0);
    qCInfo(lcCaptionEngine).noquote()
        << QStringLiteral("[CaptionEngine] Rebased and quantized in %1s")
               .arg(core::fixed(static_cast<double>(timer.nsecsElapsed()) / 1e9, 4));
    return snapped;
}

Words quantizeWordTimings(const Words& words, double fps) {
    // Written as a negation so that NaN falls back to 30 as well as zero and negative rates.
    if (!(fps > 0)) fps = 30.0;
    Words snapped;
    snapped.reserve(words.size());
    for (const auto& word : words) {
        const double f = std::round(word.start * fps);
        const double g = std::round(word.end * fps);
        // At 30 fps a word at 1.0–1.01 rounds to frame 30 at both ends; f + 1 stretches it to
        // frame 31 so it stays visible.
        snapped.push_back(freshWord(word, f / fps, std::max(g, f + 1) / fps));
    }
    // A second pass, because it needs the next word's snapped start. Two words snapped to the same
    // frame would leave the first no time at all, so it keeps 0.01 s and overlaps the second
    // slightly. The words must come in start order.
    for (size_t i = 0; i < snapped.size(); ++i) {
        auto& w = snapped[i];
        const double limit = i + 1 < snapped.size() ? std::min(snapped[i + 1].start, w.end) : w.end;
        w.end = std::max(w.start + 0.01, limit);
    }
    return snapped;
}

std::vector<Words> breakIntoRows(const Words& words, int maxWordsPerRow, const QString& fontName,
                                 int referenceWidth, int baseSize) {
    const int maxWords = std::max(maxWordsPerRow, 1);
    const QFontMetricsF metrics(
        captionMeasureFont(fontName, scaledCaptionFontSize(referenceWidth, baseSize)));
    // The gap between words scales with the width, 4 px at 1080, while the 56 px margin is fixed,
    // which leaves 1024 px at that width.
    const double spacing = referenceWidth * 4.0 / 1080.0;
    const double usable = referenceWidth - 56.0;

    std::vector<Words> rows;
    Words current;
    double currentWidth = 0;
    for (const auto& word : words) {
        const double width = metrics.horizontalAdvance(word.word);
        // The count is checked before the width. After the move, current is assigned anew at once,
        // so it is never read in its moved-from state.
        if (static_cast<int>(current.size()) >= maxWords) {
            rows.push_back(std::move(current));
            current = {word};
            currentWidth = width;
        } else if (current.empty()) {
            // Reached for the first word alone. No width test applies here, and a word wider than
            // the row is likewise accepted on a row of its own, never split.
            current.push_back(word);
            currentWidth = width;
        } else if (currentWidth + spacing + width > usable) {
            rows.push_back(std::move(current));
            current = {word};
            currentWidth = width;
        } else {
            current.push_back(word);
            currentWidth += spacing + width;
        }
    }
    if (!current.empty()) rows.push_back(std::move(current));
    return rows;
}

// Five rows become 1+2, 3+4 and 5. The stored count tells where the joined words break into the
// second row.
std::vector<std::pair<Words, std::optional<qint64>>> pairRows(const std::vector<Words>& rows) {
    std::vector<std::pair<Words, std::optional<qint64>>> lines;
    for (size_t i = 0; i < rows.size(); i += 2) {
        if (i + 1 < rows.size()) {
            Words joined = rows[i];
            joined.insert(joined.end(), rows[i + 1].begin(), rows[i + 1].end());
            lines.emplace_back(std::move(joined), static_cast<qint64>(rows[i].size()));
        } else {
            lines.emplace_back(rows[i], std::nullopt);
        }
    }
    return lines;
}

CaptionLines groupWordsIntoLines(const Words& words, const CaptionStyle& style, int maxWordsPerRow,
                                 bool useStyleWordsPerRow, double duration) {
    if (words.empty()) return {};
    const int maxWords = clampWordsPerRow(useStyleWordsPerRow ? style.wordsPerRow : maxWordsPerRow);
    // Rows are measured at a reference width of 1080, so the grouping does not depend on the
    // actual frame.
    const auto rows =
        breakIntoRows(words, maxWords, style.layoutFontName(), 1080, baseFontSize(style.size));
    std::vector<std::pair<Words, std::optional<qint64>>> groups;
    if (style.stackedDuoEnabled) {
        groups = pairRows(rows);
    } else {
        for (const auto& row : rows) groups.emplace_back(row, std::nullopt);
    }
    const double d = std::max(duration, 0.1);
    CaptionLines lines;
    for (size_t g = 0; g < groups.size(); ++g) {
        const Words& group = groups[g].first;
        if (group.empty()) continue;
        const double start = group.front().start;
        double end = 0;
        if (g + 1 < groups.size() && !groups[g + 1].first.empty()) {
            // A line lingers up to 2 s after its last word, but gives way to the next line and to
            // the clip's end: a word ending at 1 with the next line at 5 stays until 3. The last
            // line lingers just 0.1 s.
            end = std::min({group.back().end + 2.0, groups[g + 1].first.front().start, d});
        } else {
            end = std::min(group.back().end + 0.1, d);
        }
        lines.push_back(CaptionLine::make(CaptionTimingRepair::joinedWordText(group), start, end,
                                          group, groups[g].second));
    }
    return lines;
}

ActivePosition activePosition(const CaptionLines& lines, double time) {
    // Intervals include their start and exclude their end, so a time on the border of two lines
    // belongs to the later one.
    if (lines.empty() || time < lines.front().startTime || time >= lines.back().endTime) return {};
    int lo = 0;
    int hi = static_cast<int>(lines.size()) - 1;
    int found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const auto& line = lines[static_cast<size_t>(mid)];
        if (line.startTime <= time && time < line.endTime) {
            found = mid;
            break;
        }
        if (time < line.startTime) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    if (found < 0) return {};
    const auto& words = lines[static_cast<size_t>(found)].wordTimings;
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].start <= time && time < words[i].end) return {found, static_cast<int>(i)};
    // In a pause between words the latest started word stays active. Before the first word, or in
    // a line without words, the index is 0, so callers cannot take it as proof that a word exists.
    int lastStarted = -1;
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].start <= time) lastStarted = static_cast<int>(i);
    return {found, std::max(lastStarted, 0)};
}

CaptionLines rechunkLines(const CaptionLines& lines, const CaptionStyle& style, int frameWidth) {
    Words words;
    for (const auto& line : lines)
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    sortByStart(words);
    // Without any words there is nothing to regroup. Lines are judged by a trimmed copy of their
    // text, but kept unchanged.
    if (words.empty()) {
        CaptionLines visible;
        for (const auto& line : lines) {
            QString t = line.text;
            while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t')) t.remove(0, 1);
            while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t')) t.chop(1);
            if (!t.isEmpty()) visible.push_back(line);
        }
        return visible;
    }
    double latestLineEnd = 0.1;
    for (const auto& line : lines) latestLineEnd = std::max(latestLineEnd, line.endTime);
    double latestWordEnd = 0.1;
    for (const auto& w : words) latestWordEnd = std::max(latestWordEnd, w.end);
    // Covers both line and word ends, as a line may outlast its last word.
    const double duration = std::max(latestLineEnd, latestWordEnd);

    const auto chunks = CaptionTimingRepair::syncChunks(words, clampWordsPerRow(style.wordsPerRow),
                                                        style, frameWidth, duration);
    CaptionLines out;
    out.reserve(chunks.size());
    for (const auto& chunk : chunks) {
        out.push_back(CaptionLine::make(CaptionTimingRepair::joinedWordText(chunk.words),
                                        chunk.visibleStart, chunk.visibleEnd, chunk.words,
                                        chunk.firstLineWordCount));
    }
    return out;
}

}  // namespace vantorel::captions::CoreASSGenerator
