/*
 * Turns raw recogniser tokens into clean, timed caption words. The repair runs in a fixed order,
 * each stage feeding the next: tokens are tidied and loose marks attached, glued words split,
 * fragments merged until nothing changes, sentences that run together separated, and sentence
 * starts capitalised. The word list and the spell checker decide both splitting and merging, so a
 * change to either shifts both. Two further helpers stand apart from that chain: one invents
 * timings for plain text, the other clips words to a duration.
 */
#include "captions/caption_timing_repair.h"

#include "core/transcript_checks.h"
#include "core/transcript_quality_filter.h"
#include "platform/spell_checker.h"

#include <QSet>

#include <algorithm>

namespace vantorel::captions::CaptionTimingRepair {

namespace {

namespace Checks = core::TranscriptChecks;
namespace Filter = core::TranscriptQualityFilter;
using core::WordTiming;

// U+2581 is the block character that SentencePiece-style tokenizers put in front of a token that
// begins a word.
const QString kWordStartMarker = QString(QChar(0x2581));
const QString kEllipsis = QString(QChar(0x2026));

// Entries must be lowercase, because lookups lowercase their text first. The list does more than
// save calls to the spell checker: a piece shorter than four letters can be split off a glued word
// only if it stands here, so adding a short word allows more splits.
const QSet<QString>& knownWordLexicon() {
    static const QSet<QString> words{
        "a",          "an",     "the",      "and",     "or",      "but",        "so",
        "to",         "in",     "on",       "at",      "by",      "for",        "of",
        "as",         "is",     "it",       "be",      "we",      "you",        "he",
        "she",        "they",   "i",        "my",      "your",    "our",        "this",
        "that",       "with",   "from",     "into",    "when",    "then",       "than",
        "if",         "not",    "no",       "yes",     "all",     "can",        "will",
        "just",       "very",   "too",      "also",    "here",    "there",      "before",
        "after",      "about",  "over",     "under",   "out",     "up",         "down",
        "yours",      "their",  "them",     "what",    "how",     "why",        "who",
        "are",        "was",    "were",     "have",    "has",     "had",        "do",
        "does",       "did",    "get",      "got",     "use",     "one",        "two",
        "new",        "old",    "good",     "bad",     "big",     "way",        "say",
        "said",       "like",   "make",     "made",    "take",    "took",       "see",
        "look",       "know",   "need",     "want",    "go",      "going",      "glue",
        "next",       "ever",   "jacket",   "leather", "gotten",  "definitely", "recolor",
        "recoloring", "color",  "coloring", "bomb",    "clean",   "cleaning",   "mold",
        "truth",      "care",   "really",   "note",    "quickly", "vinyl",      "balm",
        "some",       "many",   "much",     "more",    "most",    "such",       "only",
        "back",       "well",   "even",     "still",   "once",    "never",      "always",
        "again",      "work",   "help",     "best",    "keep",    "left",       "right",
        "tell",       "told",   "come",     "came",    "give",    "gave",       "find",
        "found",      "think",  "thought",  "being",   "been",    "doing",      "done",
        "thing",      "things", "people",   "person",  "video",   "clip",       "clips"};
    return words;
}

// Entries are lowercase and without a final full stop, since the lookup strips sentence marks and
// lowercases before it compares.
const QSet<QString>& abbreviationList() {
    static const QSet<QString> words{"mr",  "mrs",    "ms",   "dr",  "jr", "sr", "vs",
                                     "etc", "approx", "dept", "est", "st", "ave"};
    return words;
}

bool isSentencePunctuation(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') ||
           c == QChar(0x2026);
}

QString trimSpacesTabs(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

// Strips Unicode punctuation at both ends and leaves inner marks alone, so "don't" keeps its
// apostrophe. Text made of marks alone comes back empty.
QString trimPunctuation(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).isPunct()) ++from;
    while (to > from && text.at(to - 1).isPunct()) --to;
    return text.mid(from, to - from);
}

// Trimmed of platform punctuation and of spaces and tabs, at both ends.
QString coreOf(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    auto strip = [](QChar c) {
        return c.isPunct() || c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    while (from < to && strip(text.at(from))) ++from;
    while (to > from && strip(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

QString trimSentencePunctuation(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSentencePunctuation(text.at(from))) ++from;
    while (to > from && isSentencePunctuation(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

WordTiming word(const QString& text, double start, double end, bool isWordStart) {
    return WordTiming::make(text, start, end, isWordStart);
}

// --- stage 1: tokens -----------------------------------------------------------

Words tokenPass(const Words& input) {
    Words out;
    for (const WordTiming& w : input) {
        // Read before the marker and the blanks are removed below, as they are the evidence that a
        // token begins a word.
        const bool s = w.isWordStart ||
                       (!w.word.isEmpty() &&
                        (w.word.at(0) == QLatin1Char(' ') || w.word.startsWith(kWordStartMarker)));
        QString text = w.word;
        if (text.startsWith(kWordStartMarker)) text.remove(0, kWordStartMarker.size());
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || Filter::isNonSpeechToken(trimmed)) continue;
        QString c = Filter::stripNonSpeechTags(trimmed);
        if (c.isEmpty()) continue;
        // The tag filter drops a stray leading full stop; here it marks the end
        // of the previous sentence, so keep it for the sentence-mark step.
        if (trimmed.startsWith(QLatin1Char('.')) && !trimmed.startsWith(QLatin1String("..")) &&
            !c.startsWith(QLatin1Char('.')) && trimmed.mid(1).trimmed() == c) {
            c.prepend(QLatin1Char('.'));
        }

        if (isPunctuationOnly(trimSpacesTabs(c))) {
            // A loose mark joins the word before it and stretches that word to the mark's end.
            // With no word before it, the mark is dropped.
            if (!out.empty()) {
                const WordTiming p = out.back();
                out.back() = word(p.word + c, p.start, w.end, p.isWordStart);
            }
            continue;
        }

        // Looks for one leading mark that really closes the previous sentence. A token beginning
        // with two full stops gets no prefix and passes through as ordinary text.
        QString prefix;
        if (c.startsWith(kEllipsis)) {
            prefix = kEllipsis;
        } else if ((c.at(0) == QLatin1Char('.') || c.at(0) == QLatin1Char('!') ||
                    c.at(0) == QLatin1Char('?')) &&
                   !c.startsWith(QLatin1String(".."))) {
            prefix = c.left(1);
        }

        if (!prefix.isEmpty() && c.size() > prefix.size()) {
            const QString r = c.mid(prefix.size());
            // After "jacket" at 1.0-1.4, a token ".Next" at 1.6-2.0 gives "jacket." at 1.0-1.6 and
            // "Next" at 1.6-2.0. The pause goes to the earlier word, the mark is not doubled if
            // that word already has it, and the rest counts as a word start whatever the token
            // said.
            if (!out.empty() && !r.isEmpty() && r.at(0).isLetter()) {
                const WordTiming p = out.back();
                const QString joined = p.word.endsWith(prefix) ? p.word : p.word + prefix;
                out.back() = word(joined, p.start, std::max(p.end, w.start), p.isWordStart);
                out.push_back(word(r, w.start, w.end, true));
            } else if (!r.isEmpty()) {
                out.push_back(word(r, w.start, w.end, s));
            }
            continue;
        }

        // A trailing hyphen means the word goes on, so "well-" and "known" become one entry, even
        // if the second token is flagged as a word start.
        if (!out.empty() && out.back().word.endsWith(QLatin1Char('-')) && c.at(0).isLetter()) {
            const WordTiming p = out.back();
            out.back() = word(p.word + c, p.start, w.end, p.isWordStart);
        } else {
            out.push_back(word(c, w.start, w.end, s));
        }
    }
    return out;
}

// --- stage 3: fragments --------------------------------------------------------

Words mergeFragments(const Words& words) {
    Words out;
    for (const WordTiming& w : words) {
        // Compares with the last word written, which may itself be a merge, so three or more
        // fragments in a row can come together in one pass.
        if (!out.empty() && shouldMergeFragments(out.back(), w)) {
            const WordTiming p = out.back();
            out.back() = word(p.word + w.word, p.start, w.end, p.isWordStart);
        } else {
            out.push_back(w);
        }
    }
    return out;
}

Words dropEmptyWords(const Words& words) {
    Words out;
    for (WordTiming w : words) {
        w.word = w.word.trimmed();
        if (!w.word.isEmpty()) out.push_back(w);
    }
    return out;
}

}  // namespace

bool isPunctuationOnly(const QString& token) {
    return Checks::isPunctuationOnlyToken(token);
}

QString joinedText(const QStringList& tokens) {
    return Checks::joinedText(tokens);
}

QString joinedWordText(const Words& words) {
    return Checks::joinedWordText(words);
}

QString fixSentenceSpacing(const QString& text) {
    return Checks::fixSentenceSpacing(text);
}

bool isKnownWord(const QString& token) {
    const QString x = trimPunctuation(token.toLower());
    // Single characters count as unknown although the list holds "a" and "i". That lets a stray
    // letter without a word-start flag be merged with its neighbour.
    if (x.size() < 2) return false;
    if (knownWordLexicon().contains(x)) return true;
    return platform::SpellChecker::isCorrectlySpelled(x);
}

// Tells a full stop that belongs to a short form from one that ends a sentence; both sentence
// splitting and capitalising depend on it. One or two letters qualify whatever they spell, so "J."
// does and "go." does too.
bool isAbbreviationOrInitial(const QString& token) {
    const QString y = trimSentencePunctuation(token);
    if (y.isEmpty()) return false;
    if (abbreviationList().contains(y.toLower())) return true;
    if (y.size() <= 2 && std::all_of(y.begin(), y.end(), [](QChar c) { return c.isLetter(); })) {
        return true;
    }
    // Short forms with inner stops: "e.g." is trimmed to "e.g", three characters, and qualifies,
    // while "a.k.a." leaves five and does not.
    if (y.contains(QLatin1Char('.'))) return y.size() < 5;
    return false;
}

Words splitGluedWord(const WordTiming& w) {
    const QString core = coreOf(w.word);
    const QString lower = core.toLower();
    if (core.size() < 6 || isKnownWord(lower)) return {w};

    auto qualifies = [](const QString& piece) {
        const QString trimmed = trimPunctuation(piece);
        if (!isKnownWord(trimmed)) return false;
        // Spell checkers accept many odd short strings, so a piece under four letters must be in
        // the list itself: "thejacket" can be cut after "the".
        return piece.size() >= 4 || knownWordLexicon().contains(piece);
    };
    qsizetype bestPosition = -1;
    qsizetype bestScore = -1;
    for (qsizetype i = 2; i <= lower.size() - 2; ++i) {
        const QString left = lower.left(i);
        const QString right = lower.mid(i);
        if (!qualifies(left) || !qualifies(right)) continue;
        // The longer the shorter piece, the better, which favours balanced cuts. On a tie the
        // strict comparison keeps the earliest cut.
        const qsizetype score = std::min(left.size(), right.size());
        if (score > bestScore) {
            bestScore = score;
            bestPosition = i;
        }
    }
    if (bestPosition < 0) return {w};

    const double split = w.start + std::max(w.end - w.start, 0.04) *
                                       (static_cast<double>(bestPosition) / core.size());
    const QString tail = w.word.mid(core.size());
    // The second piece is not flagged as a word start, yet the merge stage does not glue the pair
    // together again: both pieces are known, and the whole was split precisely because it is not.
    return {word(lower.left(bestPosition), w.start, split, w.isWordStart),
            word(lower.mid(bestPosition) + tail, split, w.end, false)};
}

bool shouldMergeFragments(const WordTiming& p, const WordTiming& w) {
    const QString pt = trimSpacesTabs(p.word);
    const QString wt = trimSpacesTabs(w.word);
    if (pt.isEmpty() || wt.isEmpty()) return false;
    // The tokenizer's own word boundary outranks the dictionary, so a flagged word is never pulled
    // into the one before it.
    if (w.isWordStart) return false;
    if (!w.word.isEmpty() && w.word.at(0).isSpace()) return false;
    if (isPunctuationOnly(pt) || isPunctuationOnly(wt)) return false;
    const QChar last = pt.back();
    if (last == QLatin1Char('.') || last == QLatin1Char('!') || last == QLatin1Char('?') ||
        last == QLatin1Char(';') || last == QLatin1Char(':')) {
        return false;
    }
    const QString a = trimPunctuation(pt).toLower();
    const QString b = trimPunctuation(wt).toLower();
    const bool knownA = isKnownWord(a);
    const bool knownB = isKnownWord(b);
    // One unknown side is enough to treat the pair as a broken word. Two known words are joined
    // only if the result is known as well: "in" and "to" give "into", while "the" and "jacket"
    // stay apart unless the spell checker accepts "thejacket".
    if (!knownA || !knownB) return true;
    return isKnownWord(a + b);
}

// Separates sentences that were written without a space. "clean.Then" at 0-1.0 has its mark after
// 6 of 10 characters, giving "clean." until 0.6 and "Then" from there. A mark at the very end or
// before a digit, as in "3.5", does not split.
Words splitAtSentencePunctuation(const WordTiming& w) {
    const QString t = w.word.trimmed();
    if (t.size() <= 2) return {w};
    qsizetype mark = -1;
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (isSentencePunctuation(t.at(i)) && t.at(i + 1).isLetter()) {
            mark = i;
            break;
        }
    }
    if (mark < 0) return {w};
    const QString left = t.left(mark + 1);
    const QString right = t.mid(mark + 1);
    // Ends the search rather than moving on to a later mark, so "Dr.Smith" stays whole.
    if (isAbbreviationOrInitial(left)) return {w};
    const double split =
        w.start + std::max(w.end - w.start, 0.04) * (static_cast<double>(left.size()) / t.size());
    Words out{word(left, w.start, split, w.isWordStart)};
    // The remainder may hold further sentences. It is shorter with each call, so the recursion
    // ends.
    const Words rest = splitAtSentencePunctuation(word(right, split, w.end, true));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Words capitalizeSentenceStarts(const Words& words) {
    Words out;
    // Starts as false, so the first word keeps its case: nothing shows that the list begins with a
    // new sentence.
    bool capitalizeNext = false;
    for (WordTiming w : words) {
        const QString t = w.word.trimmed();
        if (t.isEmpty()) {
            out.push_back(w);
            continue;
        }
        qsizetype letter = -1;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t.at(i).isLetter()) {
                letter = i;
                break;
            }
        }
        if (capitalizeNext && letter >= 0 && t.at(letter).isLower()) {
            QString changed = t;
            changed[letter] = t.at(letter).toUpper();
            w.word = changed;
            capitalizeNext = false;
        } else {
            // A token of marks alone keeps the request open for the next word. Any other token
            // uses it up, including one that is already capitalised or a number: after a full
            // stop, "5 jackets" keeps its small j.
            capitalizeNext = capitalizeNext && isPunctuationOnly(t);
        }
        // Checked after the capitalising, so one word can both begin a sentence and end it. "Dr."
        // is excluded and the word after it keeps its case.
        if (!w.word.isEmpty() && isSentencePunctuation(w.word.back()) &&
            !isAbbreviationOrInitial(w.word)) {
            capitalizeNext = true;
        }
        out.push_back(w);
    }
    return out;
}

Words repairWordTimings(const Words& words) {
    Words tokens = tokenPass(words);

    Words split;
    for (const WordTiming& w : tokens) {
        const Words pieces = splitGluedWord(w);
        split.insert(split.end(), pieces.begin(), pieces.end());
    }

    Words merged = split;
    // A merge changes the word that its left neighbour was compared with, so a pair refused
    // earlier may now fit. Each further pass needs a shorter list than the one before, which
    // guarantees an end.
    while (true) {
        const size_t before = merged.size();
        merged = dropEmptyWords(mergeFragments(merged));
        if (merged.size() >= before) break;
    }

    const Words cleaned = dropEmptyWords(merged);
    Words sentences;
    // Must come before capitalising, which looks at the first letter of whole entries:
    // "clean.then" has to be two words before "then" can become "Then".
    for (const WordTiming& w : cleaned) {
        const Words pieces = splitAtSentencePunctuation(w);
        sentences.insert(sentences.end(), pieces.begin(), pieces.end());
    }
    Words result = capitalizeSentenceStarts(sentences);
    // Repaired words leave without a speaker, whatever the input carried.
    for (WordTiming& w : result) w.speakerID.reset();
    return result;
}

// Divides the time by estimated speaking effort, with no pauses between words. Digits and sentence
// marks weigh 3, a comma 2, other characters 1. "one, two" weighs 5 + 3, so over 1.6 s the words
// get 1.0 s and 0.6 s. Blank text gives an empty list.
Words spreadWords(const QString& text, double start, double end) {
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return {};
    auto weight = [](const QString& piece) {
        double sum = 0.0;
        for (QChar c : piece) {
            if (c == QLatin1Char(' ')) {
                sum += 0.01;
            } else if (c == QLatin1Char(',')) {
                sum += 2.0;
            } else if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) {
                sum += 3.0;
            } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                sum += 3.0;
            } else {
                sum += 1.0;
            }
        }
        return std::max(sum, 1.0);
    };
    std::vector<double> weights;
    double total = 0.0;
    for (const QString& piece : pieces) {
        weights.push_back(weight(piece));
        total += weights.back();
    }
    const double span = std::max(end - start, 0.2);
    Words out;
    double running = start;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        const double pieceEnd =
            last
                ? end
                : std::min(running + std::max(span * weights[i] / std::max(total, 1.0), 0.01), end);
        out.push_back(word(pieces.at(i), running, pieceEnd, true));
        running = pieceEnd;
    }
    return out;
}

// Keeps words inside 0 to duration, with the duration raised to at least 0.1 s. For 10 s, a word
// at 9.995-12 becomes 9.995-10 and one starting at 9.9995 is dropped. A word wholly before zero is
// kept as 0-0.01.
Words clampWords(const Words& words, double duration) {
    const double d = std::max(duration, 0.1);
    Words out;
    for (const WordTiming& w : words) {
        if (w.start >= d - 0.001) continue;
        const double start = std::max(w.start, 0.0);
        const double end = std::min(std::max(w.end, start + 0.01), d);
        // A NaN start passes the first test, because comparisons with NaN are false, and is caught
        // here before it can upset the sort.
        if (!(start < end)) continue;
        out.push_back(word(w.word, start, end, w.isWordStart));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const WordTiming& a, const WordTiming& b) { return a.start < b.start; });
    return out;
}

}  // namespace vantorel::captions::CaptionTimingRepair
