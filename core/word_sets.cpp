/*
 * Builds the word lists as hash sets from UTF-8 literals. The common list is built once, on first
 * use, and handed out by reference. Extended lists start from a copy of it, so a heuristic's own
 * words don't reach the shared set.
 */
#include "core/word_sets.h"

namespace vantorel::core {

QSet<QString> wordSet(std::initializer_list<const char*> words) {
    QSet<QString> set;
    set.reserve(static_cast<qsizetype>(words.size()));
    // A literal listed twice leaves one entry, so overlapping lists need no tidying.
    for (const char* w : words) set.insert(QString::fromUtf8(w));
    return set;
}

const QSet<QString>& commonStopWords() {
    static const QSet<QString> set = wordSet(
        {"a",      "about", "actually", "all",  "also",  "an",   "and",   "any",   "are",  "at",
         "be",     "been",  "being",    "but",  "by",    "can",  "could", "did",   "do",   "does",
         "even",   "for",   "from",     "get",  "got",   "had",  "has",   "have",  "he",   "her",
         "here",   "his",   "how",      "i",    "if",    "in",   "into",  "is",    "it",   "its",
         "just",   "many",  "more",     "most", "much",  "my",   "of",    "on",    "or",   "our",
         "really", "she",   "should",   "so",   "some",  "that", "the",   "their", "then", "there",
         "these",  "they",  "this",     "to",   "very",  "was",  "we",    "were",  "what", "when",
         "which",  "who",   "will",     "with", "would", "you",  "your"});
    return set;
}

QSet<QString> stopWordsWith(std::initializer_list<const char*> extra) {
    QSet<QString> set = commonStopWords();
    // Changing the copy detaches it from the static set, which stays as it was.
    set.unite(wordSet(extra));
    return set;
}

}  // namespace vantorel::core
