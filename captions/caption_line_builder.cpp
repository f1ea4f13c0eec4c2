#include "captions/caption_line_builder.h"

#include "captions/ass_caption_timing.h"
#include "captions/caption_sync_chunks.h"
#include "captions/caption_timing_repair.h"
#include "core/transcript_quality_filter.h"

#include <algorithm>
#include <limits>

namespace vantorel::captions {

namespace {

namespace Filter = core::TranscriptQualityFilter;
using core::WordTiming;

QString trimSpacesTabs(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

}  // namespace

std::optional<CaptionLine> clampCaptionLine(const CaptionLine& line, double D) {
    std::vector<WordTiming> kept;
    for (const WordTiming& w : line.wordTimings) {
        if (!(w.end > 0.0 && w.start < D)) continue;
        kept.push_back(
            WordTiming::make(w.word, std::max(w.start, 0.0), std::min(w.end, D), w.isWordStart));
    }
    if (kept.empty()) return std::nullopt;
    const QString text = CaptionTimingRepair::joinedWordText(kept);
    if (text.trimmed().isEmpty()) return std::nullopt;
    const double start = std::max(std::min(kept.front().start, D), 0.0);
    const double end = std::min(std::max(kept.back().end, kept.front().start + 0.1), D);
    return CaptionLine::make(text, start, end, kept);
}

CaptionLines clampCaptionLines(const CaptionLines& lines, double duration) {
    const double D = std::max(duration, 0.1);
    CaptionLines out;
    for (const CaptionLine& line : lines) {
        if (auto clamped = clampCaptionLine(line, D)) out.push_back(*clamped);
    }
    return out;
}

CaptionLines rebaseCaptionLines(const CaptionLines& lines, double D) {
    if (lines.empty()) return lines;
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -std::numeric_limits<double>::infinity();
    for (const CaptionLine& line : lines) {
        earliest = std::min(earliest, line.startTime);
        latest = std::max(latest, line.endTime);
        for (const WordTiming& w : line.wordTimings) {
            earliest = std::min(earliest, w.start);
            latest = std::max(latest, w.end);
        }
    }
    if (!(D * 0.5 < earliest) || earliest <= 0.02) return lines;
    // Lines that fit the clip are on its timeline: late speech is real.
    if (latest <= D + 0.02) return lines;

    CaptionLines out;
    for (const CaptionLine& line : lines) {
        std::vector<WordTiming> words;
        for (const WordTiming& w : line.wordTimings) {
            words.push_back(WordTiming::make(w.word, std::max(w.start - earliest, 0.0),
                                             std::max(w.end - earliest, 0.0), true));
        }
        out.push_back(CaptionLine::make(line.text, std::max(line.startTime - earliest, 0.0),
                                        std::max(line.endTime - earliest, 0.0), words));
    }
    return out;
}

CaptionLines buildCaptionLines(const CaptionLines& lines, double duration,
                               const std::optional<CaptionStyle>& style, double frameRate) {
    const double D = std::max(duration, 0.1);
    CaptionLines base = Filter::cleanCaptionLines(lines);
    base = clampCaptionLines(base, D);
    base = CaptionTimingRepair::buildClipCaptionLines(base, D, frameRate);
    base = Filter::cleanCaptionLines(base);
    base = clampCaptionLines(base, D);
    base = rebaseCaptionLines(base, D);

    std::vector<WordTiming> words;
    for (const CaptionLine& line : base) {
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const WordTiming& a, const WordTiming& b) { return a.start < b.start; });
    words = Filter::cleanWordTimings(words);

    if (!words.empty()) {
        const CaptionStyle chosen = style.value_or(CaptionStyle{});
        const int rowSize = static_cast<int>(std::clamp<qint64>(chosen.wordsPerRow, 1, 4));
        CaptionLines grouped =
            CoreASSGenerator::groupWordsIntoLines(words, chosen, rowSize, false, D);
        return grouped.empty() ? base : grouped;
    }
    CaptionLines out;
    for (const CaptionLine& line : base) {
        if (!trimSpacesTabs(line.text).isEmpty()) out.push_back(line);
    }
    return out;
}

CaptionStyle decodeClipCaptionStyle(const core::Clip& clip, const CaptionStyle& fallback) {
    if (!clip.captionStyleJSON) return fallback;
    auto style = CaptionStyle::decode(clip.captionStyleJSON->toUtf8());
    if (!style) return fallback;
    if (style->hasEmojiReact && !style->emojiReactEnabled) {
        style->hasEmojiReact = false;
        style->emojiReactEnabled = true;
    }
    return *style;
}

}  // namespace vantorel::captions
