#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <set>

// Smart keyword emphasis: within one caption line, the few words that carry
// its meaning (nouns first, then adjectives, verbs, numbers, adverbs), found
// with the application's lexical-class tagger. Stateless and thread-safe.
namespace vantorel::captions {

class SmartEmphasisService {
public:
    static const SmartEmphasisService& shared();

    // Indices (0-based) of the words to emphasise, at most max(1, ⌊0.35 n⌋).
    // `reference` (the text of all lines) lowers the weight of words that are
    // frequent in it; an empty reference halves every weight.
    std::set<int> emphasizedWordIndices(const QStringList& words,
                                        const std::optional<QString>& reference) const;

    static bool isEmphasisStopWord(const QString& lowercaseWord);
};

}  // namespace vantorel::captions
