/*
 * Turns timed words into a sparse list of emoji pop-ups. Each word is looked up in the lexicon
 * together with the words before it, and phrases suggested by the language model are searched for
 * in the same normalised words; both yield scored candidates that point back to a word by index. A
 * greedy pass from the highest score down keeps what fits the budget and the spacing rules, and
 * the survivors go back into time order. The caption-line entry point gathers words and a
 * duration, then runs this same selection.
 */
#include "captions/emoji_reactions.h"

#include "captions/emoji_reaction_lexicon.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vantorel::captions {

namespace {

struct Candidate {
    size_t index = 0;
    QString emoji;
    double score = 0;
};

// Up to `size` items before index i, without the word itself; i = 2 with size 6 gives items 0 and
// 1.
QStringList window(const QStringList& normalized, size_t i, size_t size) {
    const size_t from = i > size ? i - size : 0;
    QStringList out;
    for (size_t j = from; j < i; ++j) out << normalized[static_cast<qsizetype>(j)];
    return out;
}

// Gaps are measured between word starts, and a gap equal to the bound passes. Two scores of 8 or
// more need 0.55 s, a pair with a weaker one 3 s, and equal emojis 7 s whatever their scores.
bool conflicts(const Candidate& c, double t, const Candidate& accepted, double tAccepted) {
    const double gap = std::abs(t - tAccepted);
    if (c.score >= 8.0 && accepted.score >= 8.0) {
        if (gap < 0.55) return true;
    } else if (gap < 3.0) {
        return true;
    }
    return c.emoji == accepted.emoji && gap < 7.0;
}

}  // namespace

std::vector<EmojiTimelineEvent> detectEmojiTimelineEvents(
    const std::vector<core::WordTiming>& words,
    const std::optional<std::vector<core::ClipRationale::LLMEmoji>>& llmEmojis, double duration) {
    // Written as !(duration > 0) so that NaN is turned away too.
    if (words.empty() || !(duration > 0) || !std::isfinite(duration)) return {};
    QStringList normalized;
    for (const auto& w : words) normalized << normalizeEmojiWord(w.word);

    std::vector<Candidate> candidates;
    for (size_t i = 0; i < words.size(); ++i) {
        const auto reaction =
            lookupEmojiReaction(words[i].word, window(normalized, i, 6), window(normalized, i, 3));
        if (reaction && reaction->score >= 6.0)
            candidates.push_back({i, reaction->emoji, reaction->score});
    }
    if (llmEmojis) {
        for (const auto& suggestion : *llmEmojis) {
            QStringList pieces;
            for (const auto& piece : suggestion.phrase.split(u' ', Qt::SkipEmptyParts))
                pieces << normalizeEmojiWord(piece);
            if (pieces.isEmpty() || pieces.size() > normalized.size()) continue;
            for (qsizetype i = 0; i + pieces.size() <= normalized.size(); ++i) {
                if (normalized.mid(i, pieces.size()) == pieces) {
                    // 12 outranks the lexicon's top score of 11, and only the first place where
                    // the phrase occurs counts.
                    candidates.push_back({static_cast<size_t>(i), suggestion.emoji, 12.0});
                    break;
                }
            }
        }
    }
    if (candidates.empty()) return {};

    // One reaction per full 5.5 s, but at least two if there are that many candidates: 10 s gives
    // 2, 33 s gives 6. The 1e6 cap keeps the cast in range for huge durations.
    const double n = std::trunc(duration / 5.5);
    const size_t limit =
        std::min(candidates.size(), static_cast<size_t>(std::max(2.0, std::min(n, 1e6))));
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate& a, const Candidate& b) {
                         if (a.score != b.score) return a.score > b.score;
                         return words[a.index].start < words[b.index].start;
                     });
    std::vector<Candidate> accepted;
    for (const auto& c : candidates) {
        if (accepted.size() >= limit) break;
        const double t = words[c.index].start;
        const bool rejected = std::any_of(
            accepted.begin(), accepted.end(),
            [&](const Candidate& a) { return conflicts(c, t, a, words[a.index].start); });
        if (!rejected) accepted.push_back(c);
    }
    std::stable_sort(accepted.begin(), accepted.end(), [&](const Candidate& a, const Candidate& b) {
        return words[a.index].start < words[b.index].start;
    });
    std::vector<EmojiTimelineEvent> events;
    for (const auto& c : accepted) {
        // A word at 5.0 s shows from 4.62 to 5.47; one at 0.2 s starts at 0 and still lasts 0.85
        // s.
        const double start = std::max(0.0, words[c.index].start - 0.38);
        events.push_back({c.emoji, start, start + 0.85, words[c.index].word, c.score});
    }
    return events;
}

std::vector<EmojiTimelineEvent> emojiReactionsForCaptionLines(
    const std::vector<CaptionLine>& lines,
    const std::optional<std::vector<core::ClipRationale::LLMEmoji>>& llmEmojis) {
    std::vector<core::WordTiming> words;
    double lineEnd = 0;
    for (const auto& line : lines) {
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
        lineEnd = std::max(lineEnd, line.endTime);
    }
    // List neighbours serve as context and phrase parts, so words from different lines must be
    // merged by time first.
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    double wordEnd = -1;
    for (const auto& w : words) wordEnd = std::max(wordEnd, w.end);
    const double duration = std::max(words.empty() ? 1.0 : wordEnd + 1.0, lineEnd);
    return detectEmojiTimelineEvents(words, llmEmojis, duration);
}

}  // namespace vantorel::captions
