/*
 * Turns transcript words into caption lines in clip time, and groups words into timed on-screen
 * chunks. captionLinesForClip cleans the segments, cuts each overlapping one through
 * segmentCaptionLine, sorts the results and hands them to buildClipCaptionLines, which fits,
 * repairs, localizes, clamps and frame-aligns the words. syncChunks is a second path: it measures
 * words with the export font, packs them in start order and ends in applyChunkVisibility, which
 * sets the intervals.
 */
#include "captions/caption_sync_chunks.h"

#include "captions/caption_font.h"
#include "captions/caption_pill_layout.h"
#include "captions/caption_timing_passes.h"
#include "captions/caption_timing_repair.h"
#include "captions/captions_logging.h"
#include "core/number_format.h"
#include "core/transcript_quality_filter.h"

#include <QFontMetricsF>

#include <algorithm>

namespace vantorel::captions::CaptionTimingRepair {

namespace {

namespace Filter = core::TranscriptQualityFilter;
using core::WordTiming;

QStringList textsOf(const std::vector<WordTiming>& words) {
    QStringList texts;
    for (const auto& w : words) texts << w.word;
    return texts;
}

}  // namespace

CaptionLines buildClipCaptionLines(const CaptionLines& lines, double clipDuration,
                                   double frameRate) {
    if (lines.empty()) return {};
    const double D = clipDuration;

    CaptionLines timed;
    for (const CaptionLine& line : lines) {
        const double s = line.startTime;
        const double e = line.endTime;
        // The span is kept at least 0.25 s long even where the line runs past the clip. With s =
        // 9.9, e = 12 and D = 10 it ends at 10.15, and the excess is cut later by the caps at D.
        std::vector<WordTiming> words =
            fitWordsToSpan(line.wordTimings, s, std::max(s + 0.25, std::min(e, D)));
        words = repairWordTimings(Filter::cleanWordTimings(words));
        QString stripped;
        // Cleaning can remove every word, or the line had none to begin with. Word times are then
        // made up by spreading the tag-free text over the line's own span.
        if (words.empty()) {
            stripped = Filter::stripNonSpeechTags(line.text);
            words = spreadWords(stripped, s, std::max(s + 0.25, e));
        }
        if (!words.empty()) {
            timed.push_back(CaptionLine::make(joinedWordText(words), words.front().start,
                                              std::min(words.back().end, D), words));
        } else {
            // A line without words still goes through localization, and the last loop drops it if
            // it has no words by then.
            timed.push_back(CaptionLine::make(stripped, s, std::min(e, D)));
        }
    }

    // Clamping and frame alignment come after this step because they must act on the times it
    // returns.
    const CaptionLines local = localizeCaptionLinesIfNeeded(timed, D);

    CaptionLines out;
    for (const CaptionLine& line : local) {
        const auto words = quantizeWordsToFrames(clampWords(line.wordTimings, D), frameRate);
        if (words.empty()) continue;
        // The text is rebuilt from the words that survived clamping, so text and word list agree.
        // The end is capped at D once more because the words were moved to frames after the clamp.
        out.push_back(CaptionLine::make(joinedText(textsOf(words)), words.front().start,
                                        std::min(words.back().end, D), words));
    }
    return out;
}

std::optional<CaptionLine> segmentCaptionLine(const core::TranscriptSegment& segment, double a,
                                              double b, int& debugCounter) {
    std::vector<WordTiming> words;
    for (const auto& w : segment.wordTimings) {
        // Both ends are inclusive and a word cut by a clip edge is left out whole. For a clip of
        // 10 to 20, a word at 9.8 to 10.1 is dropped and one at 19.9 to 20.0 is kept.
        if (!(a <= w.start && w.end <= b)) continue;
        if (debugCounter <= 9) {
            // Transcript words are the user's speech: debug category only.
            qCDebug(lcCaptionTranscript).noquote()
                << QStringLiteral("Word: \"%1\" | Original: [%2 - %3] | Local: [%4 - %5]")
                       .arg(w.word, core::shortest(w.start), core::shortest(w.end),
                            core::shortest(w.start - a), core::shortest(w.end - a));
            ++debugCounter;
        }
        words.push_back(WordTiming::make(w.word, w.start - a, w.end - a, w.isWordStart));
    }
    // Also guards the front() and back() calls below.
    if (words.empty()) return std::nullopt;
    return CaptionLine::make(joinedWordText(words), words.front().start, words.back().end, words);
}

CaptionLines captionLinesForClip(const core::TranscriptSegments& segments, double a, double b,
                                 double frameRate) {
    const auto cleaned = Filter::cleanTranscriptSegments(segments);
    qCDebug(lcCaptionTiming).noquote() << "--- DEBUG: CLIP CAPTION MAPPING ---";
    qCDebug(lcCaptionTiming).noquote()
        << QStringLiteral("Clip Range: [%1 - %2]").arg(core::shortest(a), core::shortest(b));

    // Shared by all segments of this mapping, so at most ten words are logged in total, not ten
    // per segment.
    int counter = 0;
    CaptionLines lines;
    for (const auto& segment : cleaned) {
        // The comparison is strict, so a segment that only touches a clip edge is skipped. One
        // that overlaps can still yield no line when none of its words lies wholly inside.
        if (!(a < segment.endTime && b > segment.startTime)) continue;
        if (auto line = segmentCaptionLine(segment, a, b, counter)) lines.push_back(*line);
    }
    // Stable, so lines with equal starts keep their transcript order.
    std::stable_sort(lines.begin(), lines.end(), [](const CaptionLine& x, const CaptionLine& y) {
        return x.startTime < y.startTime;
    });
    lines = Filter::cleanCaptionLineWords(Filter::cleanCaptionLines(lines));
    // An empty or reversed range still gives a duration of 0.1 s.
    return buildClipCaptionLines(lines, std::max(b - a, 0.1), frameRate);
}

double chunkBaseFontSize(const std::optional<CaptionStyle>& style) {
    return style ? exportPointSize(style->size) : 78.0;
}

std::vector<SyncChunk> syncChunks(const std::vector<WordTiming>& input, int maxWords,
                                  const std::optional<CaptionStyle>& style, int frameWidth,
                                  std::optional<double> clipDuration) {
    std::vector<WordTiming> words = input;
    std::stable_sort(words.begin(), words.end(),
                     [](const WordTiming& x, const WordTiming& y) { return x.start < y.start; });
    if (words.empty()) return {};

    // With a limit of zero the loop below would push an empty chunk before the first word, so the
    // limit is at least one.
    const int N = std::max(maxWords, 1);
    const double usable = frameWidth - 56.0;
    // Word spacing scales with the frame, 4 px at a width of 1080 and 8 px at 2160, while the 56
    // px margin above is fixed.
    const double spacing = frameWidth * 4.0 / 1080.0;
    const QString family =
        style ? style->layoutFontName() : layoutFamilyName(CaptionFont::impact, true);
    const int pixelSize = captionExportFontSize(frameWidth, chunkBaseFontSize(style));
    const QFontMetricsF metrics(
        captionMeasureFont(family, pixelSize, style ? style->isFontBold : true));

    std::vector<SyncChunk> chunks;
    SyncChunk current;
    double currentWidth = 0.0;
    for (const WordTiming& w : words) {
        const double width = metrics.horizontalAdvance(w.word);
        // The first word of a chunk is accepted at any width, so an overwide word gets a chunk to
        // itself. At width 1080, 1024 px are usable: words of 600 and 400 px take 1004 with
        // spacing, and a third of 100 px would need 1108 and starts the next chunk.
        const bool fits = current.words.empty() || currentWidth + spacing + width <= usable;
        if (static_cast<int>(current.words.size()) < N && fits) {
            currentWidth = current.words.empty() ? width : currentWidth + spacing + width;
            current.words.push_back(w);
            continue;
        }
        chunks.push_back(current);
        current = SyncChunk{};
        current.words.push_back(w);
        currentWidth = width;
    }
    if (!current.words.empty()) chunks.push_back(current);

    // Pairing comes before the visibility step so that both rows share one interval. Five chunks
    // become three, and the odd last one stays a single row with no firstLineWordCount.
    if (style && style->stackedDuoEnabled) {
        std::vector<SyncChunk> paired;
        for (size_t i = 0; i < chunks.size(); i += 2) {
            if (i + 1 >= chunks.size()) {
                paired.push_back(chunks[i]);
                break;
            }
            SyncChunk pair;
            pair.words = chunks[i].words;
            pair.words.insert(pair.words.end(), chunks[i + 1].words.begin(),
                              chunks[i + 1].words.end());
            pair.firstLineWordCount = static_cast<qint64>(chunks[i].words.size());
            paired.push_back(pair);
        }
        chunks = paired;
    }
    return applyChunkVisibility(chunks, clipDuration);
}

// Keeps a chunk on screen until the next one starts, unless the gap is over 3 s. If a chunk's
// words end at 5.0 and the next starts at 5.6 it stays until 5.6; if the next starts at 9.0 it
// goes at 6.5. The last chunk lingers 0.2 s. Times come from the first and last word, so the words
// must already be in order.
std::vector<SyncChunk> applyChunkVisibility(const std::vector<SyncChunk>& chunks,
                                            std::optional<double> clipDuration) {
    std::vector<SyncChunk> out = chunks;
    for (size_t i = 0; i < out.size(); ++i) {
        SyncChunk& chunk = out[i];
        const double first = chunk.words.empty() ? 0.0 : chunk.words.front().start;
        const double last = chunk.words.empty() ? 0.0 : chunk.words.back().end;
        double nextStart = last + 0.2;
        if (i + 1 < out.size()) {
            nextStart = out[i + 1].words.empty() ? last : out[i + 1].words.front().start;
        }
        chunk.visibleStart = first;
        chunk.visibleEnd = nextStart - last > 3.0 ? last + 1.5 : nextStart;
        if (clipDuration)
            chunk.visibleEnd = std::min(chunk.visibleEnd, std::max(*clipDuration, 0.1));
    }
    return out;
}

}  // namespace vantorel::captions::CaptionTimingRepair
