#include "captions/filler_word_removal_service.h"

#include "captions/caption_timing_repair.h"
#include "core/word_sets.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantorel::captions::FillerWordRemovalService {

namespace {

constexpr double kSetOffPause = 0.25;

const std::vector<std::pair<QString, QString>>& phrases() {
    static const std::vector<std::pair<QString, QString>> list{
        {QStringLiteral("you"), QStringLiteral("know")},
        {QStringLiteral("i"), QStringLiteral("mean")},
        {QStringLiteral("sort"), QStringLiteral("of")},
        {QStringLiteral("kind"), QStringLiteral("of")},
    };
    return list;
}

bool endsWithClauseMark(const QString& raw) {
    const QString t = raw.trimmed();
    if (t.isEmpty()) return false;
    static const QString marks = QStringLiteral(",.!?;:\u2026\u2014\u2013-");
    return marks.contains(t.back());
}

bool isPunctuationToken(const QString& raw) {
    return normalizedToken(raw).isEmpty() && endsWithClauseMark(raw);
}

bool setOffBefore(const Words& words, size_t i) {
    if (i == 0) return true;
    const auto& prev = words[i - 1];
    return endsWithClauseMark(prev.word) || words[i].start - prev.end >= kSetOffPause ||
           isDisfluency(normalizedToken(prev.word));
}

bool setOffAfter(const Words& words, size_t j) {
    if (j + 1 >= words.size()) return true;
    const auto& next = words[j + 1];
    return endsWithClauseMark(words[j].word) || isPunctuationToken(next.word) ||
           next.start - words[j].end >= kSetOffPause || isDisfluency(normalizedToken(next.word));
}

// First and last index of every filler (a word or a whole phrase), in order.
std::vector<std::pair<size_t, size_t>> fillerSpans(const Words& words,
                                                   const QSet<QString>& lexicon) {
    std::vector<std::pair<size_t, size_t>> spans;
    size_t i = 0;
    while (i < words.size()) {
        if (const auto count = matchFillerPhrase(i, words)) {
            const size_t last = i + static_cast<size_t>(*count) - 1;
            if (setOffBefore(words, i) && setOffAfter(words, last)) {
                spans.emplace_back(i, last);
                i = last + 1;
                continue;
            }
        }
        const QString token = normalizedToken(words[i].word);
        if (lexicon.contains(token) &&
            (isDisfluency(token) || (setOffBefore(words, i) && setOffAfter(words, i))))
            spans.emplace_back(i, i);
        ++i;
    }
    return spans;
}

TimeRange paddedRange(double s, double e, double lower, double upper) {
    TimeRange r;
    r.start = std::max(s - 0.04, lower);
    r.end = r.start + std::max(std::min(e + 0.04, upper) - r.start, 0.08);
    r.end = std::min(r.end, upper);
    return r;
}

}  // namespace

QString normalizedToken(const QString& word) {
    const QString lower = word.toLower();
    qsizetype from = 0;
    qsizetype to = lower.size();
    auto trimmable = [](QChar c) { return c.isPunct() || c.isSpace(); };
    auto isNewline = [](QChar c) { return c == u'\n' || c == u'\r'; };
    while (from < to && trimmable(lower.at(from)) && !isNewline(lower.at(from))) ++from;
    while (to > from && trimmable(lower.at(to - 1)) && !isNewline(lower.at(to - 1))) --to;
    return lower.mid(from, to - from);
}

const QSet<QString>& baseFillerWords() {
    static const QSet<QString> set =
        core::wordSet({"um", "uh", "er", "ah", "hmm", "hm", "like", "basically", "literally",
                       "actually", "well", "okay", "ok", "anyway"});
    return set;
}

const QSet<QString>& editorFillerWords() {
    static const QSet<QString> set = [] {
        QSet<QString> s = baseFillerWords();
        s.unite(core::wordSet({"right", "so", "whatever", "gonna", "kinda", "sorta", "stuff",
                               "things", "thing", "just", "very", "really"}));
        return s;
    }();
    return set;
}

bool isDisfluency(const QString& normalized) {
    static const QSet<QString> set = core::wordSet({"um", "uh", "er", "ah", "hmm", "hm"});
    return set.contains(normalized);
}

std::optional<int> matchFillerPhrase(size_t index, const Words& words) {
    for (const auto& [first, second] : phrases()) {
        if (index + 2 > words.size()) continue;
        if (normalizedToken(words[index].word) == first &&
            normalizedToken(words[index + 1].word) == second)
            return 2;
    }
    return std::nullopt;
}

std::vector<bool> fillerMask(const Words& words, const QSet<QString>& lexicon) {
    std::vector<bool> mask(words.size(), false);
    for (const auto& [first, last] : fillerSpans(words, lexicon))
        for (size_t i = first; i <= last; ++i) mask[i] = true;
    return mask;
}

CleanedLines removeFillerWords(const CaptionLines& lines, bool useEditorLexicon) {
    const QSet<QString>& lexicon = useEditorLexicon ? editorFillerWords() : baseFillerWords();
    // Decide on the clip's whole word sequence, so a word at a line boundary
    // is judged by its real neighbours.
    Words all;
    for (const auto& line : lines)
        all.insert(all.end(), line.wordTimings.begin(), line.wordTimings.end());
    const std::vector<bool> mask = fillerMask(all, lexicon);

    CleanedLines result;
    size_t flat = 0;
    for (const auto& line : lines) {
        Words remaining;
        for (const auto& word : line.wordTimings) {
            if (mask[flat++]) {
                ++result.removedCount;
            } else {
                remaining.push_back(word);
            }
        }
        if (remaining.empty()) continue;
        const Words repaired = CaptionTimingRepair::repairWordTimings(remaining);
        const Words& timesFrom = repaired.empty() ? remaining : repaired;
        CaptionLine rebuilt;
        rebuilt.id = line.id;
        rebuilt.text = CaptionTimingRepair::joinedWordText(repaired);
        rebuilt.startTime = timesFrom.front().start;
        rebuilt.endTime = timesFrom.back().end;
        rebuilt.wordTimings = repaired;
        result.lines.push_back(std::move(rebuilt));
    }
    return result;
}

CleanedLines removeFillerWords(const CaptionLines& lines) {
    return removeFillerWords(lines, false);
}

CleanedLines removeFillerWordsEditorLexicon(const CaptionLines& lines) {
    return removeFillerWords(lines, true);
}

std::vector<TimeRange> fillerRanges(const Words& words, double lower, double upper,
                                    const QSet<QString>& lexicon) {
    if (words.empty() || !(upper > lower)) return {};
    std::vector<TimeRange> ranges;
    for (const auto& [first, last] : fillerSpans(words, lexicon))
        ranges.push_back(paddedRange(words[first].start, words[last].end, lower, upper));
    return mergeRanges(std::move(ranges));
}

std::vector<TimeRange> pauseRanges(const Words& words, double duration, double minimumGap,
                                   double endMargin) {
    Words sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    if (sorted.size() < 2) return {};
    std::vector<TimeRange> cuts;
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        const double gap = sorted[i + 1].start - sorted[i].end;
        if (!(gap >= minimumGap)) continue;
        const double start = std::max(sorted[i].end + 0.04, 0.0);
        const double end = std::min(sorted[i + 1].start - endMargin, duration);
        if (end - start >= 0.08) cuts.push_back({start, end});
    }
    return mergeRanges(std::move(cuts));
}

std::vector<TimeRange> mergeRanges(std::vector<TimeRange> ranges) {
    if (ranges.empty()) return {};
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<TimeRange> merged{ranges.front()};
    for (size_t i = 1; i < ranges.size(); ++i) {
        auto& last = merged.back();
        if (ranges[i].start <= last.end + 0.06) {
            last.end = std::max(last.end, ranges[i].end);
        } else {
            merged.push_back(ranges[i]);
        }
    }
    return merged;
}

std::vector<TimeRange> keepSegmentsOutsideCuts(const std::vector<TimeRange>& cuts, double lower,
                                               double upper) {
    const double span = std::max(upper - lower, 0.0);
    if (!(span > 0)) return {};
    std::vector<TimeRange> shifted;
    for (const auto& cut : cuts) {
        const double s = std::max(cut.start - lower, 0.0);
        const double e = std::min(cut.end - lower, span);
        if (s < e) shifted.push_back({s, e});
    }
    std::stable_sort(shifted.begin(), shifted.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<TimeRange> keeps;
    double cursor = 0;
    for (const auto& cut : shifted) {
        if (cut.start > cursor + 0.01) keeps.push_back({cursor, cut.start});
        cursor = std::max(cursor, cut.end);
    }
    if (cursor < span - 0.01) keeps.push_back({cursor, span});
    std::erase_if(keeps, [](const TimeRange& r) { return r.end - r.start < 0.05; });
    return keeps;
}

std::optional<FillerCutPlan> planCuts(const Words& words, const std::vector<TimeRange>& extraCuts,
                                      double duration) {
    if (!(duration > 0) || !std::isfinite(duration) || words.empty()) return std::nullopt;
    const auto fillers = fillerRanges(words, 0, duration, editorFillerWords());
    const auto pauses = pauseRanges(words, duration, 0.18, 0.06);
    std::vector<TimeRange> all = fillers;
    all.insert(all.end(), pauses.begin(), pauses.end());
    all.insert(all.end(), extraCuts.begin(), extraCuts.end());
    all = mergeRanges(std::move(all));
    if (all.empty()) return std::nullopt;
    const auto keeps = keepSegmentsOutsideCuts(all, 0, duration);
    if (keeps.empty()) return std::nullopt;
    if (keptDuration(keeps) >= duration) return std::nullopt;
    FillerCutPlan plan;
    plan.keepSegments = keeps;
    plan.removedCount = static_cast<qint64>(fillers.size() + pauses.size() + extraCuts.size());
    plan.usesEditorLexicon = true;
    return plan;
}

std::optional<FillerCutPlan> decodePlan(const std::optional<QString>& text) {
    return FillerCutPlan::fromJSON(text);
}

}  // namespace vantorel::captions::FillerWordRemovalService
