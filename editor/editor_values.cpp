/*
 * Computes, from plain values alone, what the clip editor shows and stores: setting names,
 * replaced words, crops, trim ranges and positions in a jump cut. Crops are fractions of the
 * source frame and aspects are width over height, so the framing functions turn one into the other
 * and place their result through one shared clamp. The trim functions take the current range and
 * return a new one or a new edge, leaving it to the caller to store it. Keep segments may arrive
 * in whatever order, since a sorted copy is made before they are walked. Where there is no usable
 * answer, an empty optional or a neutral value comes back.
 */
#include "editor/editor_values.h"

#include "captions/filler_word_removal_service.h"
#include "core/clock_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

QString rawValue(PlaybackMediaPreference value) {
    switch (value) {
        case PlaybackMediaPreference::original:
            return QStringLiteral("original");
        case PlaybackMediaPreference::proxyPreferred:
            return QStringLiteral("proxyPreferred");
        case PlaybackMediaPreference::proxyOnly:
            return QStringLiteral("proxyOnly");
    }
    // Reached only by a value that is none of the enumerators. With no default case, a compiler
    // can warn when a new enumerator lacks its text.
    return {};
}

// Reads back through rawValue, so the spellings live in one place. The match is exact, case
// included. A new enumerator must join this list too, or its own text reads back as nothing.
std::optional<PlaybackMediaPreference> playbackMediaPreferenceFromRaw(const QString& text) {
    for (auto value : {PlaybackMediaPreference::original, PlaybackMediaPreference::proxyPreferred,
                       PlaybackMediaPreference::proxyOnly})
        if (rawValue(value) == text) return value;
    return std::nullopt;
}

QString rawValue(SpeakerLayer value) {
    return value == SpeakerLayer::a ? QStringLiteral("a") : QStringLiteral("b");
}

// Each field's hash seeds the next, so the fields equality compares all count. A missing speaker
// hashes as -1, and the last bit flip tells it apart from a real speaker -1. The :: is needed
// because this function's own name hides the global overloads.
size_t qHash(const TrimWordItem& item, size_t seed) {
    seed = ::qHash(item.id, seed);
    seed = ::qHash(item.text, seed);
    seed = ::qHash(item.absoluteStart, seed);
    seed = ::qHash(item.absoluteEnd, seed);
    return ::qHash(item.speakerID.value_or(-1), seed) ^ (item.speakerID ? 1u : 0u);
}

namespace {

// Every code point of the character is punctuation or a symbol.
bool isPunctuationOrSymbol(uint codePoint) {
    switch (QChar::category(codePoint)) {
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Symbol_Math:
        case QChar::Symbol_Currency:
        case QChar::Symbol_Modifier:
        case QChar::Symbol_Other:
            return true;
        default:
            return false;
    }
}

// Both sides are composed first, so an accented letter stored as one code point equals the same
// letter stored as base plus combining mark.
bool sameText(const QString& a, const QString& b, bool caseSensitive) {
    return QString::compare(a.normalized(QString::NormalizationForm_C),
                            b.normalized(QString::NormalizationForm_C),
                            caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<QString> replacementForWord(const QString& word, const QString& search,
                                          const QString& replacement, bool caseSensitive) {
    // White space around the word is dropped for good: "  padded  " with "padded" replaced by
    // "done" gives "done", without the spaces.
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || search.isEmpty()) return std::nullopt;
    // The whole word is tried before its core, so a search that itself holds punctuation can
    // match; the replacement then stands for the punctuation as well.
    if (sameText(trimmed, search, caseSensitive)) return replacement;
    // Counting in code points keeps a character outside the basic plane in one piece, where UTF-16
    // units could be cut between its two surrogates.
    const QList<uint> points = trimmed.toUcs4();
    qsizetype first = 0;
    qsizetype last = points.size();
    while (first < last && isPunctuationOrSymbol(points[first])) ++first;
    while (last > first && isPunctuationOrSymbol(points[last - 1])) --last;
    // A word made of marks only, such as "--", has no core left to compare.
    if (first == last) return std::nullopt;
    const auto piece = [&points](qsizetype from, qsizetype to) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + from,
                                 to - from);
    };
    if (!sameText(piece(first, last), search, caseSensitive)) return std::nullopt;
    // For "(hello)!" the core is points 1 to 6, so "hey" comes back as "(" + "hey" + ")!".
    return piece(0, first) + replacement + piece(last, points.size());
}

bool rangeHasTranscript(const core::TranscriptSegments& segments, double start, double end) {
    return std::any_of(segments.begin(), segments.end(), [&](const core::TranscriptSegment& s) {
        return start < s.endTime && end > s.startTime;
    });
}

bool isFullFrame(const core::CropRect& crop) {
    return crop.x <= 0.001 && crop.y <= 0.001 && crop.width >= 0.999 && crop.height >= 0.999;
}

std::optional<double> exportFrameAspect(exporting::ExportAspectRatio aspect) {
    using A = exporting::ExportAspectRatio;
    switch (aspect) {
        case A::portrait:
            return 9.0 / 16.0;
        case A::portrait45:
            return 4.0 / 5.0;
        case A::square:
            return 1.0;
        case A::classic43:
            return 4.0 / 3.0;
        case A::landscape:
            return 16.0 / 9.0;
        case A::source:
            break;
    }
    return std::nullopt;
}

std::pair<double, double> inferredReframeTarget(const core::CropRect& crop, double sourceAspect) {
    // Written as a negation so that NaN also fails the test and falls back to 16:9.
    if (!(sourceAspect > 0.0) || !std::isfinite(sourceAspect)) sourceAspect = 16.0 / 9.0;
    // 16:9 stands for the whole source frame, whatever the source's shape.
    if (isFullFrame(crop)) return {16.0, 9.0};
    // Fractions become a picture shape by way of the source: 0.5625 wide and 1 high on 16:9 gives
    // 0.5625 × 1.778 = 1, a square. The floor on the height avoids dividing by zero.
    const double ratio = crop.width / (crop.height <= 0.001 ? 0.001 : crop.height) * sourceAspect;
    const std::pair<double, double> shapes[] = {{1.0, 1.0}, {4.0, 3.0}, {16.0, 9.0}};
    for (const auto& shape : shapes)
        if (std::abs(ratio - shape.first / shape.second) < 0.06) return shape;
    return {9.0, 16.0};
}

namespace {

// Turns a centre into a left or top edge that keeps the crop in the frame. Centre 0.95 with size
// 0.3164 wants 0.7918 and gets 0.6836. The inner max keeps the upper bound from falling below 0,
// which std::clamp requires.
double clampedOrigin(double centre, double size) {
    if (!std::isfinite(centre)) centre = 0.5;
    return std::clamp(centre - size / 2.0, 0.0, std::max(1.0 - size, 0.0));
}

}  // namespace

core::CropRect fittedCrop(double targetWidth, double targetHeight, double sourceAspect,
                          double focusX, double focusY) {
    const double target = targetWidth / std::max(targetHeight, 0.001);
    if (!(sourceAspect > 0.0) || !(target > 0.0) || std::abs(target - sourceAspect) < 0.01)
        return core::CropRect::fullFrame();
    // One side always stays full and the other shrinks, which makes the crop the largest possible.
    // For 9:16 on 16:9 the width is 0.5625 / 1.778 = 0.3164.
    double width = 1.0;
    double height = 1.0;
    if (target < sourceAspect)
        width = target / sourceAspect;
    else
        height = sourceAspect / target;
    return {clampedOrigin(focusX, width), clampedOrigin(focusY, height), width, height};
}

core::CropRect speakerCrop(double maxWidth, double maxHeight, double zoom, double centreX,
                           double centreY) {
    // A zoom that is NaN or infinite counts as 1, so the sizes below stay usable numbers.
    const double z = std::isfinite(zoom) ? std::max(zoom, 1.0) : 1.0;
    const double width = std::max(maxWidth / z, 0.05);
    const double height = std::max(maxHeight / z, 0.05);
    return {clampedOrigin(centreX, width), clampedOrigin(centreY, height), width, height};
}

// An unusable source aspect gives the whole frame. A stacked panel on a 9:16 source is wider than
// the source, so the width stays full and the height is 0.5625 / 1.125 = 0.5.
std::pair<double, double> speakerMaxSize(core::ReframeLayoutMode layout, double sourceAspect) {
    const double panel = layout == core::ReframeLayoutMode::sideBySide ? 0.5625 : 1.125;
    if (!(sourceAspect > 0.0) || std::abs(panel - sourceAspect) < 0.01) return {1.0, 1.0};
    if (panel < sourceAspect) return {panel / sourceAspect, 1.0};
    return {1.0, sourceAspect / panel};
}

std::optional<TrimRange> rangeForDuration(TrimRange current, double duration,
                                          double sourceDuration) {
    if (!(duration > 0.0) || !std::isfinite(duration)) return std::nullopt;
    const double centre = (current.start + current.end) / 2.0;
    const double provisional = centre - duration / 2.0;
    // The end is settled first and the start is measured back from it, which slides the range
    // instead of shortening it. For 100 to 110, duration 30 and source 112, the end goes from 120
    // to 112 and the start to 82. Only a source shorter than the duration gives a shorter range.
    double end = duration + std::max(provisional, 0.0);
    if (sourceDuration > 0.0) end = std::min(end, sourceDuration);
    return TrimRange{std::max(end - duration, 0.0), end};
}

double clampedInPoint(TrimRange current, double time) {
    if (!std::isfinite(time)) return current.start;
    // The bound at 0 is applied last and wins over the minimum length: a range 0 to 0.3 keeps its
    // start at 0, not -0.2.
    return std::max(std::min(current.end - kMinimumClipLength, time), 0.0);
}

double clampedOutPoint(TrimRange current, double time, double sourceDuration) {
    if (!std::isfinite(time)) return current.end;
    const double end = std::max(time, current.start + kMinimumClipLength);
    // The source end is applied last and wins over the minimum length: with start 99.8 and source
    // 100, the result is 100, not 100.3.
    return sourceDuration > 0.0 ? std::min(end, sourceDuration) : end;
}

std::pair<TrimRange, TrimPlayheadAction> rangeExpandedToWord(TrimRange current,
                                                             const TrimWordItem& word,
                                                             double sourceDuration) {
    TrimRange next;
    next.start = std::max(std::min(word.absoluteStart, current.start), 0.0);
    next.end = std::max(std::max(word.absoluteEnd, current.end), next.start + kMinimumClipLength);
    if (sourceDuration > 0.0) next.end = std::min(next.end, sourceDuration);
    // True when the word sits at the very start of the new range, within 0.05 s. Range 10 to 20
    // with a word at 4 to 4.3 becomes 4 to 20 and seeks; a word at 25 leaves the playhead alone.
    const bool opensRange = word.absoluteEnd <= next.end && word.absoluteStart <= next.start + 0.05;
    return {next, opensRange ? TrimPlayheadAction::seekToStart : TrimPlayheadAction::keep};
}

bool rangeMoved(TrimRange before, TrimRange after) {
    return std::abs(before.start - after.start) > kTrimChangeThreshold ||
           std::abs(before.end - after.end) > kTrimChangeThreshold;
}

namespace {

// Takes the list by value, so the caller's order is untouched; segments with equal starts keep
// their relative order.
std::vector<TimeRange> sortedByStart(std::vector<TimeRange> segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
    return segments;
}

}  // namespace

int compressedSegmentIndex(const std::vector<TimeRange>& keepSegments, double cutTime) {
    // The returned index counts in start order, which is not the caller's order if the list came
    // unsorted.
    const auto sorted = sortedByStart(keepSegments);
    double sum = 0.0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        // The sum is the cut-timeline time at which segment i ends. A segment that ends before it
        // starts adds nothing.
        sum += std::max(sorted[i].end - sorted[i].start, 0.0);
        if (cutTime < sum + 0.001) return static_cast<int>(i);
    }
    return sorted.empty() ? 0 : static_cast<int>(sorted.size()) - 1;
}

std::optional<double> nextKeptSourceTime(const std::vector<TimeRange>& keepSegments,
                                         double sourceTime, double clipStart) {
    const double offset = sourceTime - clipStart;
    for (const TimeRange& keep : sortedByStart(keepSegments)) {
        if (keep.end - keep.start <= 0.0) continue;
        // In a gap or before the first stretch, so playback jumps ahead. With stretches 0 to 2 and
        // 3 to 5 and the clip at 10, source 12.5 is offset 2.5 and continues at 13.
        if (offset < keep.start - 0.001) return clipStart + keep.start;
        // The last millisecond of a stretch counts as already played, so a player that stops just
        // short of a joint moves on to the next stretch.
        if (offset < keep.end - 0.001) return sourceTime;
    }
    return std::nullopt;
}

QString fillerCutSummary(double removedSeconds, double newLength) {
    // Both texts go into one arg call, so the first is not searched for place markers when the
    // second is put in.
    return QStringLiteral("Removed %1s of filler/pauses · new length %2")
        .arg(QString::number(removedSeconds, 'f', 1), core::clockText(newLength));
}

// The normalised token must equal an entry as a whole, so a longer word that merely contains one
// is not masked.
bool isMaskedProfanity(const QString& word) {
    static const QSet<QString> words = {"shit", "fuck", "ass", "bitch", "damn"};
    return words.contains(captions::FillerWordRemovalService::normalizedToken(word));
}

}  // namespace vantorel::editor
