/*
 * Turns the flat word stream of a transcript into sentences by looking at the pauses between words
 * and at the words on both sides of each pause. restore joins the words of all segments into one
 * list, restoreWords marks the words that close a sentence and then rewrites the texts, and
 * restore deals the words back to their segments by position. The word sets hold lower-case
 * entries, so look-ups go through the form that bare returns. The sets and the proper-noun table
 * are function-local statics, built at first use and only read after that.
 */
#include "transcription/transcript_punctuation.h"

#include "core/transcript_checks.h"
#include "core/word_sets.h"
#include "platform/word_tagger.h"
#include "transcription/transcription_logging.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace vantorel::transcription::TranscriptPunctuation {

namespace {

using platform::LexicalClass;

// Words after which a sentence does not stop in ordinary speech: articles and
// possessives, subject pronouns and their contractions, auxiliaries and
// modals, question words, "to", "not", "very".
const QSet<QString>& nonFinalWords() {
    static const QSet<QString> s = core::wordSet(
        {"a",        "an",      "the",     "my",     "your",  "his",   "her",   "its",    "our",
         "their",    "i",       "we",      "they",   "he",    "she",   "i'm",   "i'll",   "i've",
         "i'd",      "you're",  "you'll",  "you've", "you'd", "we're", "we'll", "we've",  "we'd",
         "they're",  "they'll", "they've", "they'd", "he's",  "she's", "it's",  "that's", "there's",
         "what's",   "he'll",   "she'll",  "it'll",  "let's", "is",    "are",   "was",    "were",
         "am",       "be",      "been",    "being",  "will",  "would", "can",   "could",  "should",
         "shall",    "may",     "might",   "must",   "do",    "does",  "did",   "have",   "has",
         "had",      "gonna",   "wanna",   "gotta",  "where", "when",  "why",   "how",    "what",
         "which",    "who",     "whose",   "whom",   "to",    "not",   "very",  "if",     "because",
         "although", "than",    "of",      "and",    "or",    "but",   "nor",   "with",   "for",
         "from",     "at",      "into",    "onto",   "upon",  "as",    "like",  "about",  "whether",
         "unless",   "though",  "while",   "just",   "also"});
    return s;
}

// Determiners and prepositions that also stand at a sentence's end ("I like
// that.", "Turn it up.").
const QSet<QString>& finalFunctionWords() {
    static const QSet<QString> s = core::wordSet(
        {"this",    "that",    "these",  "those", "all",    "both",    "enough",  "much",
         "many",    "some",    "any",    "each",  "either", "neither", "several", "another",
         "few",     "up",      "out",    "down",  "off",    "on",      "in",      "over",
         "around",  "through", "before", "after", "since",  "along",   "by",      "inside",
         "outside", "behind",  "below",  "above", "back",   "away",    "home",    "again"});
    return s;
}

// Words that do not open a sentence after a pause.
const QSet<QString>& nonInitialWords() {
    // The last two entries are endings that belong to the word before them, so a stop in front of
    // them would cut one word in two.
    static const QSet<QString> s = core::wordSet({"of", "than", "'s", "n't"});
    return s;
}

// Auxiliaries and modals that open a yes/no question ("do you", "can we").
const QSet<QString>& questionAuxiliaries() {
    static const QSet<QString> s =
        core::wordSet({"do",     "does",     "did",       "is",      "are",    "was",   "were",
                       "can",    "could",    "will",      "would",   "should", "shall", "may",
                       "might",  "have",     "has",       "had",     "am",     "isn't", "aren't",
                       "wasn't", "weren't",  "don't",     "doesn't", "didn't", "can't", "couldn't",
                       "won't",  "wouldn't", "shouldn't", "haven't", "hasn't", "hadn't"});
    return s;
}

// Used in two ways by isQuestion: directly before an auxiliary ("how can"), and as the stem of a
// contraction ("where's").
const QSet<QString>& questionWords() {
    static const QSet<QString> s =
        core::wordSet({"what", "why", "how", "where", "when", "who", "which", "whose", "whom"});
    return s;
}

// Subjects that follow the auxiliary of a question ("is it", "do the").
const QSet<QString>& questionSubjects() {
    static const QSet<QString> s =
        core::wordSet({"i",      "you",     "we",       "they",     "he",      "she",    "it",
                       "there",  "this",    "that",     "the",      "a",       "an",     "my",
                       "your",   "our",     "their",    "his",      "her",     "these",  "those",
                       "anyone", "anybody", "everyone", "somebody", "someone", "people", "any"});
    return s;
}

// Openers a question may follow ("so what do you think").
const QSet<QString>& leadingFillers() {
    static const QSet<QString> s =
        core::wordSet({"so", "and", "but", "okay", "ok", "well", "now", "um", "uh", "then"});
    return s;
}

// The word's text in lower case without punctuation around it.
QString bare(const QString& word) {
    QString t = word.trimmed().toLower();
    // The apostrophe is kept at the edges because the sets contain entries such as "'s". A word
    // made only of other punctuation comes back empty, and canEnd and canStart both refuse an
    // empty word.
    auto isEdge = [](QChar c) { return c.isPunct() && c != QLatin1Char('\''); };
    while (!t.isEmpty() && isEdge(t.back())) t.chop(1);
    while (!t.isEmpty() && isEdge(t.front())) t.remove(0, 1);
    return t;
}

// The two sets are asked before the tagger because they settle words by hand: "up" or "that" may
// end a sentence even where the tagger calls it a preposition or determiner. The tagger sees the
// word alone, without its neighbours, and decides only what the sets leave open.
bool canEnd(const QString& w) {
    if (w.isEmpty()) return false;
    if (finalFunctionWords().contains(w)) return true;
    if (nonFinalWords().contains(w)) return false;
    switch (platform::WordTagger::classOfWord(w)) {
        case LexicalClass::Determiner:
        case LexicalClass::Preposition:
        case LexicalClass::Conjunction:
            return false;
        default:
            return true;
    }
}

// After a long pause only the words that can never close a sentence (an
// article, "to", "of", a conjunction) keep it open: the recogniser may have
// misheard the last word, but not the pause.
bool canEndAfterLongPause(const QString& w) {
    // Much shorter than nonFinalWords on purpose of the rule above: "will" or "she" blocks a stop
    // at a 0.6 s pause but not at a 0.9 s one, while "the" blocks both.
    static const QSet<QString> open =
        core::wordSet({"a", "an", "the", "my", "your", "our", "their", "to", "of", "and", "or",
                       "but", "nor", "because", "if", "than"});
    return !w.isEmpty() && !open.contains(w);
}

bool canStart(const QString& w) {
    return !w.isEmpty() && !nonInitialWords().contains(w);
}

// Looks only at the opening of the sentence, after skipping fillers. In "so how can we fix it" the
// filler "so" is passed over and "how" followed by "can" makes it a question; "how many people
// came" is none, since "many" is not an auxiliary.
bool isQuestion(const QStringList& words) {
    qsizetype first = 0;
    while (first < words.size() && leadingFillers().contains(words[first])) ++first;
    // The tests below read two words, so a sentence with fewer left after its fillers, such as a
    // lone "why", counts as a statement.
    if (words.size() - first < 2) return false;
    const QString& a = words[first];
    const QString& b = words[first + 1];
    if (questionAuxiliaries().contains(a)) return questionSubjects().contains(b);
    if (questionWords().contains(a)) return questionAuxiliaries().contains(b);
    // "what's the plan", "how's it going", "where's the car"
    return a.endsWith(QLatin1String("'s")) && questionWords().contains(a.chopped(2));
}

// Raises the first letter wherever it stands, so a leading quotation mark is skipped; text without
// a letter is returned unchanged.
QString capitalised(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLetter()) continue;
        QString out = text;
        out[i] = out[i].toUpper();
        return out;
    }
    return text;
}

// Title-case spellings the dictionary lists with no lower-case twin.
struct ProperNouns {
    QHash<QString, QString> spellings;
    // Tells a missing word list apart from one that yielded no names.
    bool found = false;
};

// The first list that opens is read once per process and the other is then ignored. Initialisation
// of a local static is thread-safe, so concurrent first callers wait for the same table.
const ProperNouns& properNouns() {
    static const ProperNouns nouns = [] {
        ProperNouns out;
        const QStringList paths{QStringLiteral("/usr/share/dict/american-english"),
                                QStringLiteral("/usr/share/dict/words")};
        for (const QString& path : paths) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
            // Both forms are collected before any are compared, because a lower-case twin may come
            // later in the file. "March" is dropped when "march" is also listed, whereas "Monday"
            // without a twin is stored under "monday".
            QSet<QString> lower;
            QStringList capitals;
            QTextStream in(&file);
            in.setEncoding(QStringConverter::Utf8);
            while (!in.atEnd()) {
                const QString line = in.readLine().trimmed();
                if (line.size() < 2) continue;
                if (line[0].isUpper()) {
                    // Title form only: "Monday", "John's"; not "NASA" or "McDonald".
                    if (line.mid(1) == line.mid(1).toLower()) capitals << line;
                } else {
                    lower.insert(line);
                }
            }
            for (const QString& c : capitals) {
                const QString key = c.toLower();
                if (!lower.contains(key)) out.spellings.insert(key, c);
            }
            out.found = true;
            break;
        }
        if (!out.found)
            qCInfo(lcTranscription).noquote()
                << "[Punctuation] No word list in /usr/share/dict: names stay lower case";
        return out;
    }();
    return nouns;
}

// Expects lower to be the bare form of text. Only that stretch is replaced, so "monday," becomes
// "Monday," with its comma intact.
QString casedWord(const QString& text, const QString& lower) {
    if (lower == QLatin1String("i") || lower.startsWith(QLatin1String("i'")))
        return capitalised(text);
    const QString proper = properNounSpelling(lower);
    if (proper.isEmpty()) return text;
    // Keep any punctuation around the word as it was.
    const qsizetype at = text.toLower().indexOf(lower);
    if (at < 0) return text;
    QString out = text;
    out.replace(at, lower.size(), proper);
    return out;
}

// Only the last character counts; the point inside "3.5" is not a sentence end.
bool hasSentencePunctuation(const QString& word) {
    const QString t = word.trimmed();
    return !t.isEmpty() && core::TranscriptChecks::isSentencePunctuation(t.back());
}

}  // namespace

// Single letters are never looked up; "i" is handled in casedWord instead.
QString properNounSpelling(const QString& lowerWord) {
    if (lowerWord.size() < 2) return {};
    return properNouns().spellings.value(lowerWord);
}

bool hasProperNounDictionary() {
    return properNouns().found;
}

// One word with closing punctuation is enough. Otherwise at least a fifth of the words must be
// capitalised, in a list of four or more: 2 of 10 qualifies (2 * 5 >= 10), 1 of 10 does not. "I"
// and its contractions are left out of the count because they are capitals in any position.
bool looksPunctuated(const std::vector<core::WordTiming>& words) {
    int capitals = 0;
    for (const auto& w : words) {
        if (hasSentencePunctuation(w.word)) return true;
        const QString b = bare(w.word);
        const QString t = w.word.trimmed();
        if (!t.isEmpty() && t[0].isUpper() && b != QLatin1String("i") &&
            !b.startsWith(QLatin1String("i'")))
            ++capitals;
    }
    // A few capitals are names an engine wrote; many mean it writes sentences.
    return words.size() >= 4 && capitals * 5 >= int(words.size());
}

// Works in three passes: mark sentence ends at pauses, break up overlong runs, then write case and
// punctuation. The result has the same words in the same order, which restore relies on.
std::vector<core::WordTiming> restoreWords(const std::vector<core::WordTiming>& words,
                                           const std::vector<bool>& utteranceEnds) {
    const size_t n = words.size();
    if (n == 0 || looksPunctuated(words)) return words;
    // Parallel to words: lower[i] is the bare form of words[i], and all grammar tests use it.
    QStringList lower;
    for (const auto& w : words) lower << bare(w.word);
    // Reads word i + 1, so i must not be the last word. A closed utterance counts as a pause of at
    // least 0.5 s: a 0.1 s gap there can end a sentence of three words, but never counts as a long
    // or certain pause.
    auto gapAfter = [&](size_t i) {
        const double gap = words[i + 1].start - words[i].end;
        const bool utterance = i < utteranceEnds.size() && utteranceEnds[i];
        return utterance ? std::max(gap, kSentencePause) : gap;
    };
    auto allowed = [&](size_t i) { return canEnd(lower[int(i)]) && canStart(lower[int(i + 1)]); };

    // Sentence ends: after word i.
    std::vector<bool> ends(n, false);
    // The last word closes a sentence whatever it is, so the loops below reach every word.
    ends[n - 1] = true;
    // Counts the words of the current sentence up to and including word i.
    size_t sinceEnd = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        ++sinceEnd;
        const double gap = gapAfter(i);
        const bool longPause =
            gap >= kLongPause && canEndAfterLongPause(lower[int(i)]) && canStart(lower[int(i + 1)]);
        // A reply such as "yes" needs a 1.2 s pause to stand alone. With 0.7 s after the second
        // word of a sentence no stop is set, and the last pass may write a comma there.
        if (gap >= kSentencePause && (allowed(i) || longPause) &&
            (sinceEnd >= 3 || gap >= kCertainPause)) {
            ends[i] = true;
            sinceEnd = 0;
        }
    }
    // A run of words with no sentence pause breaks at its longest allowed one.
    bool split = true;
    // Repeats because a half can still be too long. Each round that continues has added at least
    // one new end, so the loop finishes.
    while (split) {
        split = false;
        size_t first = 0;
        for (size_t last = 0; last < n; ++last) {
            if (!ends[last]) continue;
            if (last - first + 1 > size_t(kLongSentenceWords)) {
                std::optional<size_t> best;
                // The bounds leave at least four words on either side of the break. The strict
                // comparison keeps the earliest of equal pauses.
                for (size_t i = first + 3; i + 4 <= last; ++i)
                    if (allowed(i) && (!best || gapAfter(i) > gapAfter(*best))) best = i;
                // Below 0.15 s there is no audible ground for a break, so the sentence stays long.
                if (best && gapAfter(*best) >= 0.15) {
                    ends[*best] = true;
                    split = true;
                }
            }
            first = last + 1;
        }
    }

    std::vector<core::WordTiming> out = words;
    size_t first = 0;
    for (size_t last = 0; last < n; ++last) {
        if (!ends[last]) continue;
        const bool question = isQuestion(lower.mid(qsizetype(first), qsizetype(last - first + 1)));
        for (size_t i = first; i <= last; ++i) {
            // Trimming lets the mark added below attach directly to the word.
            QString text = casedWord(out[i].word.trimmed(), lower[int(i)]);
            if (i == first) text = capitalised(text);
            // The last word is tested first, which also keeps gapAfter from reading past the end
            // of the list.
            if (i == last) {
                text += question ? QLatin1Char('?') : QLatin1Char('.');
            } else if (gapAfter(i) >= kCommaPause && allowed(i) &&
                       !text.endsWith(QLatin1Char(','))) {
                text += QLatin1Char(',');
            }
            out[i].word = text;
        }
        first = last + 1;
    }
    return out;
}

// Sentences may run across segment borders, since the pauses are judged over the joined list.
std::vector<core::TranscriptSegment> restore(const std::vector<core::TranscriptSegment>& segments) {
    std::vector<core::WordTiming> all;
    std::vector<bool> utteranceEnds;
    for (const auto& s : segments) {
        for (size_t i = 0; i < s.wordTimings.size(); ++i) {
            all.push_back(s.wordTimings[i]);
            utteranceEnds.push_back(i + 1 == s.wordTimings.size());
        }
    }
    // Returning here also keeps each segment's own text, which would otherwise be rebuilt from its
    // words.
    if (all.empty() || looksPunctuated(all)) return segments;
    const auto restored = restoreWords(all, utteranceEnds);
    std::vector<core::TranscriptSegment> out = segments;
    size_t next = 0;
    for (auto& s : out) {
        // A segment without word timings put nothing into the joined list, so it keeps its text
        // and must not advance next.
        if (s.wordTimings.empty()) continue;
        for (auto& w : s.wordTimings) w.word = restored[next++].word;
        s.text = core::TranscriptChecks::joinedWordText(s.wordTimings);
    }
    return out;
}

}  // namespace vantorel::transcription::TranscriptPunctuation
