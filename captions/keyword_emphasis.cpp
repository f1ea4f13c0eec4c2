#include "captions/keyword_emphasis.h"

#include "core/word_sets.h"
#include "platform/word_tagger.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace vantorel::captions {

namespace {

// The common stop words, and the pronoun forms, contractions, modals and small
// numbers that never make a caption word worth emphasising.
const QSet<QString>& stopWords() {
    static const QSet<QString> set = core::stopWordsWith(
        {"another", "as",     "didn't", "doesn't", "don't",   "five",    "four",   "give",  "go",
         "going",   "he's",   "hers",   "him",     "i'm",     "i've",    "it's",   "know",  "like",
         "made",    "make",   "may",    "me",      "might",   "mine",    "must",   "need",  "no",
         "nor",     "not",    "one",    "other",   "ought",   "ours",    "same",   "shall", "she's",
         "than",    "that's", "theirs", "them",    "they're", "they've", "those",  "three", "two",
         "up",      "us",     "we're",  "we've",   "where",   "yet",     "you're", "yours"});
    return set;
}

double classWeight(platform::LexicalClass c) {
    using platform::LexicalClass;
    switch (c) {
        case LexicalClass::Noun:
            return 3.0;
        case LexicalClass::Adjective:
            return 2.5;
        case LexicalClass::Verb:
            return 2.0;
        case LexicalClass::Number:
            return 1.5;
        case LexicalClass::Adverb:
            return 1.2;
        default:
            return 0.5;
    }
}

bool isTrimmable(QChar c, bool spacesToo) {
    return c.isPunct() || (spacesToo && c.isSpace());
}

QString trimmed(const QString& text, bool spacesToo) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isTrimmable(text.at(from), spacesToo)) ++from;
    while (to > from && isTrimmable(text.at(to - 1), spacesToo)) --to;
    return text.mid(from, to - from);
}

}  // namespace

const SmartEmphasisService& SmartEmphasisService::shared() {
    static const SmartEmphasisService service;
    return service;
}

bool SmartEmphasisService::isEmphasisStopWord(const QString& lowercaseWord) {
    return stopWords().contains(lowercaseWord);
}

std::set<int> SmartEmphasisService::emphasizedWordIndices(
    const QStringList& words, const std::optional<QString>& reference) const {
    if (words.isEmpty()) return {};
    QHash<QString, double> weights;
    for (const auto& token : platform::WordTagger::tagWords(words.join(u' '))) {
        const QString key = token.text.toLower();
        if (stopWords().contains(key)) continue;
        const double w = classWeight(token.lexicalClass);
        weights[key] = std::max(weights.value(key, 0.0), w);
    }
    if (reference) {
        static const QRegularExpression separator(QStringLiteral("\\s"));
        const QStringList components = reference->toLower().split(separator, Qt::KeepEmptyParts);
        const double n = std::max<double>(components.size(), 1);
        QHash<QString, int> counts;
        for (const auto& c : components) counts[c] += 1;
        for (auto it = weights.begin(); it != weights.end(); ++it) {
            const int c = std::max(counts.value(it.key(), 0), 1);
            it.value() *= std::clamp(1.0 - 2.0 * c / n, 0.5, 1.0);
        }
    }
    const int budget = std::max(1, static_cast<int>(words.size() * 0.35));
    std::vector<std::pair<int, double>> candidates;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (trimmed(words[i], true).size() < 2) continue;
        const QString key = trimmed(words[i].toLower(), false);
        const auto it = weights.constFind(key);
        if (it != weights.constEnd() && it.value() > 1.0)
            candidates.emplace_back(static_cast<int>(i), it.value());
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::set<int> chosen;
    for (size_t i = 0; i < candidates.size() && static_cast<int>(i) < budget; ++i)
        chosen.insert(candidates[i].first);
    return chosen;
}

}  // namespace vantorel::captions
