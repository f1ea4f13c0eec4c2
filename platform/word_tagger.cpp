/*
 * Splits English text into tokens and gives each one a lexical class, in two passes over the token
 * list. The first pass gives every word token either a fixed class or a set of open-class weights
 * from WordNet. The second walks from left to right, carries along the class it gave last, and
 * lets the neighbours choose between the weights. tagWords filters the result of tag, and
 * classOfWord takes the first word of that, so all three follow the same rules. The lexicon is
 * shared: it is filled once, when a word or hasLexicon first needs it, and only read afterwards.
 */
#include "platform/word_tagger.h"

#include "core/word_sets.h"
#include "platform/text_tokenizer.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTextStream>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

Q_LOGGING_CATEGORY(lcWordTagger, "vantorel.platform.wordtagger")

namespace vantorel::platform::WordTagger {
namespace {

// Weights of the four open classes for one spelling.
struct Scores {
    // Zero means that WordNet gives no support for that class; resolve counts the non-zero fields
    // as the classes still possible.
    int noun = 0;
    int verb = 0;
    int adjective = 0;
    int adverb = 0;

    // analyse takes an empty result as an unknown word and turns to suffixGuess.
    bool empty() const { return noun == 0 && verb == 0 && adjective == 0 && adverb == 0; }
    void add(const Scores& o) {
        noun += o.noun;
        verb += o.verb;
        adjective += o.adjective;
        adverb += o.adverb;
    }
};

// Each word list is a function-local static, built on first use and handed out by reference.
// Entries are in lower case with a straight apostrophe, the form analyse gives a word before it
// looks it up.
const QSet<QString>& pronouns() {
    static const QSet<QString> s = core::wordSet(
        {"i",         "me",       "you",     "he",         "him",        "she",        "her",
         "it",        "we",       "us",      "they",       "them",       "myself",     "yourself",
         "himself",   "herself",  "itself",  "ourselves",  "yourselves", "themselves", "mine",
         "yours",     "hers",     "ours",    "theirs",     "who",        "whom",       "what",
         "something", "anything", "nothing", "everything", "someone",    "anyone",     "everyone",
         "nobody",    "somebody", "anybody", "everybody",  "whoever",    "whatever",   "y'all",
         "ya"});
    return s;
}

// "that" stands here and not among the pronouns, so apostropheClass has to name it itself to make
// "that's" a Pronoun.
const QSet<QString>& determiners() {
    static const QSet<QString> s = core::wordSet(
        {"the",   "a",       "an",      "this", "that",   "these",   "those",  "my",
         "your",  "his",     "its",     "our",  "their",  "some",    "any",    "no",
         "every", "each",    "all",     "both", "either", "neither", "much",   "many",
         "few",   "several", "another", "such", "which",  "whose",   "enough", "whichever"});
    return s;
}

// "to" gets Preposition from this list; tag() changes it to Particle when a likely verb follows.
const QSet<QString>& prepositions() {
    static const QSet<QString> s = core::wordSet(
        {"about",  "above",  "across",  "after",   "against", "along",      "among",   "around",
         "at",     "before", "behind",  "below",   "beneath", "beside",     "besides", "between",
         "beyond", "by",     "despite", "down",    "during",  "except",     "for",     "from",
         "in",     "inside", "into",    "like",    "near",    "of",         "off",     "on",
         "onto",   "out",    "outside", "over",    "past",    "per",        "through", "throughout",
         "till",   "to",     "toward",  "towards", "under",   "underneath", "unlike",  "until",
         "up",     "upon",   "via",     "with",    "within",  "without",    "amid",    "versus",
         "vs",     "as",     "since",   "than"});
    return s;
}

// "yet" is also among the adverbs, but closedClass asks this list first, so it comes out as
// Conjunction. "'cause" can only be matched here, because apostropheClass ignores a word that
// starts with an apostrophe.
const QSet<QString>& conjunctions() {
    static const QSet<QString> s =
        core::wordSet({"and", "or", "but", "nor", "yet", "because", "although", "though", "while",
                       "if", "unless", "whereas", "whether", "so", "plus", "cause", "'cause"});
    return s;
}

const QSet<QString>& interjections() {
    static const QSet<QString> s = core::wordSet(
        {"oh",    "wow", "hey",    "yeah",   "yes", "ok",  "okay", "um",  "uh",   "hmm",
         "hello", "hi",  "ouch",   "oops",   "yay", "ah",  "aha",  "huh", "whoa", "yep",
         "nope",  "bye", "please", "thanks", "lol", "omg", "er",   "erm", "mhm"});
    return s;
}

// Auxiliaries and modals are always verbs.
const QSet<QString>& auxiliaries() {
    // Contracted forms are spelled out because this list is asked before apostropheClass, where
    // "let's" would end as a possessive Noun.
    static const QSet<QString> s = core::wordSet(
        {"is",       "are",       "was",      "were",   "be",      "been",    "being",  "am",
         "do",       "does",      "did",      "have",   "has",     "had",     "will",   "would",
         "can",      "could",     "should",   "shall",  "may",     "might",   "must",   "ought",
         "gonna",    "wanna",     "gotta",    "let's",  "don't",   "doesn't", "didn't", "can't",
         "won't",    "isn't",     "aren't",   "wasn't", "weren't", "haven't", "hasn't", "hadn't",
         "couldn't", "shouldn't", "wouldn't", "mustn't"});
    return s;
}

// After one of these, resolve picks Verb for any word with some verb weight. Forms of "be" and
// "have" are absent, so after "is" the weights decide.
const QSet<QString>& modalsAndInfinitiveMarkers() {
    static const QSet<QString> s =
        core::wordSet({"will",   "would", "can",   "could",    "should",    "shall",    "may",
                       "might",  "must",  "do",    "does",     "did",       "don't",    "doesn't",
                       "didn't", "can't", "won't", "couldn't", "shouldn't", "wouldn't", "let's",
                       "gonna",  "wanna", "gotta", "to"});
    return s;
}

// Narrower than pronouns(): "it", "them" or "what" does not force a verb on the next word.
const QSet<QString>& subjectPronouns() {
    static const QSet<QString> s = core::wordSet({"i", "you", "we", "they", "he", "she"});
    return s;
}

// A hit here fixes the class, so "back" or "still" never gets weights and its neighbours are not
// looked at.
const QSet<QString>& adverbs() {
    static const QSet<QString> s = core::wordSet(
        {"not",        "very",    "too",     "also",     "just",      "really",    "quite",
         "rather",     "never",   "always",  "often",    "sometimes", "here",      "there",
         "now",        "then",    "already", "still",    "even",      "only",      "almost",
         "again",      "ever",    "soon",    "however",  "how",       "why",       "when",
         "where",      "maybe",   "perhaps", "actually", "basically", "literally", "seriously",
         "definitely", "totally", "pretty",  "away",     "back",      "together",  "instead",
         "anyway",     "else",    "once",    "twice",    "later",     "ago",       "yet",
         "somehow",    "n't"});
    return s;
}

// These also steer the next word: after "two", resolve prefers a noun or adjective reading.
const QSet<QString>& numberWords() {
    static const QSet<QString> s = core::wordSet(
        {"zero",     "one",      "two",     "three",     "four",     "five",     "six",
         "seven",    "eight",    "nine",    "ten",       "eleven",   "twelve",   "thirteen",
         "fourteen", "fifteen",  "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
         "thirty",   "forty",    "fifty",   "sixty",     "seventy",  "eighty",   "ninety",
         "hundred",  "thousand", "million", "billion",   "trillion", "dozen"});
    return s;
}

// ---------------------------------------------------------------------------
// Lexicon

struct Lexicon {
    // True when the index files gave at least one lemma; analyse asks for weights only then.
    bool fromWordNet = false;
    // One entry holds the weights from all four index files, so a spelling listed as noun, verb
    // and adjective keeps the three side by side.
    QHash<QString, Scores> lemmas;
    // Irregular inflections: form -> (lemma, class index 0 noun, 1 verb, 2 adjective).
    QHash<QString, QList<QPair<QString, int>>> exceptions;
    QSet<QString> plainWords;  // wamerican, only when WordNet is missing
};

const char* kWordNetDir = "/usr/share/wordnet";

// Reads one WordNet index file: "lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt
// tagsense_cnt synset_offset...". Parsed by hand from one buffer: this runs once
// over about 150,000 lines.
void readIndex(Lexicon& lex, const QString& path, int cls) {
    QFile file(path);
    // A missing file adds nothing; lexicon() judges by the number of lemmas whether any index was
    // there.
    if (!file.open(QIODevice::ReadOnly)) return;
    // The string_views made below point into this buffer, so it has to outlive the loop.
    const QByteArray data = file.readAll();
    const char* p = data.constData();
    const char* end = p + data.size();
    // Moves the caller's cursor past one space-separated field. At the end of the line it returns
    // an empty view, which toInt reads as 0.
    auto nextField = [&](const char*& cursor, const char* lineEnd) {
        while (cursor < lineEnd && *cursor == ' ') ++cursor;
        const char* start = cursor;
        while (cursor < lineEnd && *cursor != ' ') ++cursor;
        return std::string_view(start, size_t(cursor - start));
    };
    // One character that is not a digit makes the whole field 0.
    auto toInt = [](std::string_view v) {
        int n = 0;
        for (char c : v) {
            if (c < '0' || c > '9') return 0;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        // The last line may lack a newline; p then lands beyond end and the loop stops.
        if (!lineEnd) lineEnd = end;
        const char* cursor = p;
        p = lineEnd + 1;
        if (*cursor == ' ') continue;  // licence header
        const std::string_view lemma = nextField(cursor, lineEnd);
        // WordNet joins the parts of a multi-word entry with underscores; only single words are
        // kept.
        if (lemma.empty() || lemma.find('_') != std::string_view::npos) continue;
        nextField(cursor, lineEnd);  // pos
        const int senses = toInt(nextField(cursor, lineEnd));
        const int pointerCount = toInt(nextField(cursor, lineEnd));
        // The number of pointer symbols differs from line to line, so they are stepped over one by
        // one to bring the cursor to the right field.
        for (int i = 0; i < pointerCount; ++i) nextField(cursor, lineEnd);
        nextField(cursor, lineEnd);  // sense_cnt (same as synset_cnt)
        // For the fields "x n 3 2 @ ~ 3 1", senses is 3, two pointers are skipped, tagged is 1,
        // and the weight below becomes 1 * 4 + 3 = 7.
        const int tagged = toInt(nextField(cursor, lineEnd));
        // Senses found in the tagged corpus say far more about frequency than
        // the number of senses does.
        const int weight = tagged * 4 + senses;
        // operator[] creates an all-zero entry at first sight of a lemma; adding to it keeps what
        // another index file stored there.
        Scores& s = lex.lemmas[QString::fromLatin1(lemma.data(), qsizetype(lemma.size()))];
        switch (cls) {
            case 0:
                s.noun += weight;
                break;
            case 1:
                s.verb += weight;
                break;
            case 2:
                s.adjective += weight;
                break;
            default:
                s.adverb += weight;
                break;
        }
    }
}

// Reads lines such as "children child". Only the first lemma on a line is used, while a form found
// on several lines or in several files collects a pair for each. The lemmas need not be loaded
// yet, since the pairs are followed only at lookup.
void readExceptions(Lexicon& lex, const QString& path, int cls) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    while (!file.atEnd()) {
        // trimmed() removes the newline, which would otherwise stay on the last lemma and make its
        // lookup fail.
        const QList<QByteArray> f = file.readLine().trimmed().split(' ');
        if (f.size() < 2 || f[0].contains('_')) continue;
        lex.exceptions[QString::fromLatin1(f[0])].append({QString::fromLatin1(f[1]), cls});
    }
}

// call_once makes other threads wait until the load is complete. Nothing writes to the lexicon
// after that, so readers need no lock; code that changed it later would break this.
const Lexicon& lexicon() {
    static Lexicon lex;
    static std::once_flag once;
    std::call_once(once, [] {
        // Sets room aside so the hash is not rebuilt again and again while the files are read. It
        // is no limit; more lemmas still fit.
        lex.lemmas.reserve(90000);
        const QString dir = QString::fromLatin1(kWordNetDir);
        readIndex(lex, dir + "/index.noun", 0);
        readIndex(lex, dir + "/index.verb", 1);
        readIndex(lex, dir + "/index.adj", 2);
        readIndex(lex, dir + "/index.adv", 3);
        readExceptions(lex, dir + "/noun.exc", 0);
        readExceptions(lex, dir + "/verb.exc", 1);
        readExceptions(lex, dir + "/adj.exc", 2);
        // Rests on the lemmas alone, because exception lists without an index would lead to lemmas
        // that have no weights.
        lex.fromWordNet = !lex.lemmas.isEmpty();
        if (lex.fromWordNet) {
            qCInfo(lcWordTagger) << "[WordTagger] lexicon loaded:" << lex.lemmas.size() << "lemmas";
            return;
        }
        qCWarning(lcWordTagger) << "[WordTagger] WordNet index not found in" << dir
                                << "— using word lists and suffix rules only";
        QFile words(QStringLiteral("/usr/share/dict/american-english"));
        if (words.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&words);
            while (!in.atEnd()) lex.plainWords.insert(in.readLine().trimmed().toLower());
        }
    });
    return lex;
}

// Returns only the weight of class cls, so a noun rule applied to "boots" takes the noun weight of
// "boot" and leaves its verb weight to the verb rules. Class 3 gives empty scores, as adverbs have
// neither an exception list nor suffix rules here.
Scores lemmaScores(const Lexicon& lex, const QString& lemma, int cls) {
    const auto it = lex.lemmas.constFind(lemma);
    if (it == lex.lemmas.constEnd()) return {};
    Scores s;
    if (cls == 0) s.noun = it->noun;
    if (cls == 1) s.verb = it->verb;
    if (cls == 2) s.adjective = it->adjective;
    return s;
}

// Undoes one suffix, also trying an undoubled consonant ("running" -> "run").
void tryStem(const Lexicon& lex, const QString& word, const char* suffix, const char* replacement,
             int cls, Scores& out) {
    const QString suf = QString::fromLatin1(suffix);
    // At least two letters must remain, so "ring" is not read as "r" plus "ing".
    if (!word.endsWith(suf) || word.size() <= suf.size() + 1) return;
    const QString stem = word.left(word.size() - suf.size());
    Scores s = lemmaScores(lex, stem + QString::fromLatin1(replacement), cls);
    // Tried only when the first lookup found nothing for this class. From "running" the stem is
    // "runn"; its last two letters match, so "run" is looked up, without the replacement.
    if (s.empty() && stem.size() >= 3 && stem.at(stem.size() - 1) == stem.at(stem.size() - 2))
        s = lemmaScores(lex, stem.left(stem.size() - 1), cls);
    // An inflected form is a little less telling than the lemma itself.
    if (!s.empty()) {
        // A weight of 10 becomes 11 / 2 = 5, plus 1 = 6. Zero stays zero, since (0 + 1) / 2 is 0
        // in integer division, so no new class appears.
        s.noun = (s.noun + 1) / 2 + (s.noun > 0 ? 1 : 0);
        s.verb = (s.verb + 1) / 2 + (s.verb > 0 ? 1 : 0);
        s.adjective = (s.adjective + 1) / 2 + (s.adjective > 0 ? 1 : 0);
        out.add(s);
    }
}

// Sums the word's own weights, those of its irregular lemmas and those of every suffix rule that
// fits. One spelling can so carry several classes: "boots" may gain noun weight from nounRules and
// verb weight from verbRules. An empty result means that neither the word nor a stem of it was
// found.
Scores lexiconScores(const QString& word) {
    const Lexicon& lex = lexicon();
    // value() returns empty scores for a missing key and does not insert it, which the shared
    // lexicon requires.
    Scores total = lex.lemmas.value(word);
    for (const auto& [lemma, cls] : lex.exceptions.value(word))
        total.add(lemmaScores(lex, lemma, cls));
    // Pairs of an ending and its replacement, each tried on its own: "cities" leads to "city"
    // through "ies", "boxes" to "box" through "xes".
    static const std::array<std::pair<const char*, const char*>, 8> nounRules{{{"s", ""},
                                                                               {"ses", "s"},
                                                                               {"xes", "x"},
                                                                               {"zes", "z"},
                                                                               {"ches", "ch"},
                                                                               {"shes", "sh"},
                                                                               {"men", "man"},
                                                                               {"ies", "y"}}};
    // Endings appear with and without "e" because the spelling does not tell which is right:
    // "baked" needs it back for "bake", while "walked" gives "walk" without it.
    static const std::array<std::pair<const char*, const char*>, 8> verbRules{{{"s", ""},
                                                                               {"ies", "y"},
                                                                               {"es", "e"},
                                                                               {"es", ""},
                                                                               {"ed", "e"},
                                                                               {"ed", ""},
                                                                               {"ing", "e"},
                                                                               {"ing", ""}}};
    // "taller" gives "tall", "wider" gives "wide", and "bigger" gives "bigg", which tryStem
    // shortens to "big".
    static const std::array<std::pair<const char*, const char*>, 4> adjRules{
        {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}}};
    for (const auto& [suf, rep] : nounRules) tryStem(lex, word, suf, rep, 0, total);
    for (const auto& [suf, rep] : verbRules) tryStem(lex, word, suf, rep, 1, total);
    for (const auto& [suf, rep] : adjRules) tryStem(lex, word, suf, rep, 2, total);
    return total;
}

// Three or more letters must stand before the suffix, so "ugly" does not match "ly".
bool endsWithAny(const QString& word, std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes)
        if (word.endsWith(QLatin1String(s)) && word.size() > int(qstrlen(s)) + 2) return true;
    return false;
}

// Guess for a word the lexicon does not know.
LexicalClass suffixGuess(const QString& word) {
    // analyse stores this guess as a fixed class, so context does not change it: an unknown word
    // in "ing" stays Verb even after "the".
    if (endsWithAny(word, {"ly"})) return LexicalClass::Adverb;
    if (endsWithAny(word, {"ing", "ed", "ize", "ise", "ify"})) return LexicalClass::Verb;
    if (endsWithAny(word, {"ous", "ful", "ive", "able", "ible", "less", "ish", "ical", "ic", "al",
                           "ary", "ent", "ant"}))
        return LexicalClass::Adjective;
    return LexicalClass::Noun;
}

// Takes digits with commas and full stops in any place, as in "1,250.5". One digit is required, so
// "..." and an empty string are refused.
bool isNumberText(const QString& word) {
    bool digit = false;
    for (const QChar c : word) {
        if (c.isDigit()) {
            digit = true;
            continue;
        }
        if (c == u',' || c == u'.') continue;
        return false;
    }
    return digit;
}

// One symbol character is enough. Each half of a surrogate pair has a category of its own that
// none of the four symbol tests match, so isSurrogate is what catches emoji outside the 16-bit
// range.
bool isSymbolToken(const QString& text) {
    for (const QChar c : text) {
        const auto cat = c.category();
        if (cat == QChar::Symbol_Other || cat == QChar::Symbol_Math ||
            cat == QChar::Symbol_Currency || cat == QChar::Symbol_Modifier || c.isSurrogate())
            return true;
    }
    return false;
}

// The class a closed list gives, if any.
std::optional<LexicalClass> closedClass(const QString& w) {
    // The first list that holds the word wins, so a word added to two lists takes the class asked
    // for earlier here.
    if (auxiliaries().contains(w)) return LexicalClass::Verb;
    if (determiners().contains(w)) return LexicalClass::Determiner;
    if (pronouns().contains(w)) return LexicalClass::Pronoun;
    if (prepositions().contains(w)) return LexicalClass::Preposition;
    if (conjunctions().contains(w)) return LexicalClass::Conjunction;
    if (adverbs().contains(w)) return LexicalClass::Adverb;
    if (interjections().contains(w)) return LexicalClass::Interjection;
    if (numberWords().contains(w) || isNumberText(w)) return LexicalClass::Number;
    return std::nullopt;
}

// Contractions and possessives: "it's", "we're", "john's", "boots'".
std::optional<LexicalClass> apostropheClass(const QString& w) {
    const int apos = w.indexOf(QLatin1Char('\''));
    // Covers both no apostrophe (-1) and a leading one (0), which leaves no base to judge.
    if (apos <= 0) return std::nullopt;
    const QString base = w.left(apos);
    const QString tail = w.mid(apos + 1);
    // The part before the apostrophe decides: "they're" has the base "they" and becomes Pronoun,
    // while "john's" goes on to Noun.
    if (pronouns().contains(base) || base == QLatin1String("that") ||
        base == QLatin1String("there") || base == QLatin1String("here"))
        return LexicalClass::Pronoun;
    // Catches negative contractions that auxiliaries() does not list: "needn't" splits into
    // "needn" and "t".
    if (tail == QLatin1String("t")) return LexicalClass::Verb;
    return LexicalClass::Noun;  // possessive of a name or thing
}

// What is known of a word before its context is seen. After analyse, either fixed is set or at
// least one weight is not zero.
struct Word {
    QString lower;
    std::optional<LexicalClass> fixed;  // closed class or contraction
    Scores scores;                      // open-class weights from the lexicon
};

// The strict comparisons let the earlier class win a tie, in the order noun, verb, adjective,
// adverb. Noun 5 and verb 5 give Noun; noun 5, verb 6 and adjective 6 give Verb.
LexicalClass bestOf(const Scores& s) {
    LexicalClass best = LexicalClass::Noun;
    int top = s.noun;
    if (s.verb > top) top = s.verb, best = LexicalClass::Verb;
    if (s.adjective > top) top = s.adjective, best = LexicalClass::Adjective;
    if (s.adverb > top) best = LexicalClass::Adverb;
    return best;
}

// Asks the sources in a fixed order and stops at the first answer. The lexicon is touched only by
// a word that gets past the closed lists, the apostrophe forms and the letter check.
Word analyse(const QString& text) {
    Word w;
    w.lower = text.toLower();
    // Turns the typographic apostrophe into the straight one that the lists and apostropheClass
    // look for.
    w.lower.replace(QChar(0x2019), QLatin1Char('\''));
    if (auto c = closedClass(w.lower)) {
        w.fixed = c;
        return w;
    }
    if (auto c = apostropheClass(w.lower)) {
        w.fixed = c;
        return w;
    }
    bool hasLetter = false;
    for (const QChar c : w.lower) hasLetter = hasLetter || c.isLetter();
    // Without this stop, a token with no letters that isNumberText refused would go on to
    // suffixGuess and come out as Noun.
    if (!hasLetter) {
        w.fixed = LexicalClass::OtherWord;
        return w;
    }
    const Lexicon& lex = lexicon();
    if (lex.fromWordNet) w.scores = lexiconScores(w.lower);
    // Without WordNet the scores are still empty here, so the ending settles every word that gets
    // this far.
    if (w.scores.empty()) w.fixed = suffixGuess(w.lower);
    return w;
}

// Picks among the open classes a word may take, looking at its neighbours.
LexicalClass resolve(const Word& w, const Word* prev, bool hasPrev, LexicalClass pc,
                     const Word* next) {
    // A fixed class is final; context chooses only between lexicon weights.
    if (w.fixed) return *w.fixed;
    const Scores& s = w.scores;
    // Each comparison counts as 0 or 1, so this is the number of classes with any weight.
    const int candidates = (s.noun > 0) + (s.verb > 0) + (s.adjective > 0) + (s.adverb > 0);
    if (candidates <= 1 || !hasPrev) {
        // First word: a noun/verb spelling before a noun reads as a modifier or
        // an imperative; keep the lexicon's choice.
        return bestOf(s);
    }
    // A next word with a fixed class does not count, even if suffixGuess made it a Noun, because
    // it carries no weights.
    const bool nextIsNounish =
        next && !next->fixed && (next->scores.noun > 0 || next->scores.adjective > 0);
    // Any verb weight is enough: after "can", noun 20 and verb 1 still give Verb.
    if (prev && modalsAndInfinitiveMarkers().contains(prev->lower) && s.verb > 0)
        return LexicalClass::Verb;
    if (prev && subjectPronouns().contains(prev->lower) && s.verb > 0) return LexicalClass::Verb;
    if (pc == LexicalClass::Determiner || pc == LexicalClass::Adjective ||
        pc == LexicalClass::Preposition || pc == LexicalClass::Number) {
        // Adjective 10 against noun 20 passes (20 >= 20); against noun 21 it fails and the word
        // becomes Noun. This is how "clean" can be an adjective in "the clean boots".
        if (s.adjective > 0 && nextIsNounish && s.adjective * 2 >= s.noun)
            return LexicalClass::Adjective;
        if (s.noun > 0) return LexicalClass::Noun;
        if (s.adjective > 0) return LexicalClass::Adjective;
    }
    // Also reached after a determiner or the like when the word has neither noun nor adjective
    // weight.
    return bestOf(s);
}

// Whether the word token at index i is the last word before punctuation or the end.
bool endsClause(const QList<TextToken>& tokens, int i) {
    // Only white space may lie between the word and the clause end; a following word or emoji
    // gives false.
    for (int j = i + 1; j < tokens.size(); ++j) {
        if (tokens[j].kind == TokenKind::Whitespace) continue;
        return tokens[j].kind == TokenKind::Punctuation && !isSymbolToken(tokens[j].text);
    }
    return true;
}

}  // namespace

// All words are analysed before any class is given, because resolve needs the weights of the word
// ahead. Classes are then given in text order, since each depends on the one before.
QList<TaggedToken> tag(const QString& text) {
    const QList<TextToken> tokens = TextTokenizer::tokens(text);
    QList<TaggedToken> out;
    out.reserve(tokens.size());
    QList<Word> words;
    QList<int> wordIndex;  // token index -> index in words, or -1
    for (const auto& t : tokens) {
        if (t.kind == TokenKind::Word) {
            wordIndex.append(words.size());
            words.append(analyse(t.text));
        } else {
            wordIndex.append(-1);
        }
    }
    // True while a word precedes in the same clause; prevClass has a meaning only then.
    bool hasPrev = false;
    LexicalClass prevClass = LexicalClass::Punctuation;
    for (int i = 0; i < tokens.size(); ++i) {
        const TextToken& t = tokens[i];
        LexicalClass cls;
        if (t.kind == TokenKind::Whitespace) {
            cls = LexicalClass::Whitespace;
        } else if (t.kind == TokenKind::Punctuation) {
            // An emoji or other symbol leaves hasPrev and prevClass alone, so the word after it
            // still sees the word before it.
            cls = isSymbolToken(t.text) ? LexicalClass::OtherWord : LexicalClass::Punctuation;
            // Punctuation that ends a clause resets the context.
            if (cls == LexicalClass::Punctuation) hasPrev = false;
        } else {
            const int wi = wordIndex[i];
            // words has no entries for spaces or punctuation, so wi - 1 is the word before;
            // hasPrev keeps it from reaching back over a clause end.
            const Word* prev = wi > 0 && hasPrev ? &words[wi - 1] : nullptr;
            const Word* next = wi + 1 < words.size() ? &words[wi + 1] : nullptr;
            // The two corrections below handle what resolve cannot: the tokens after the word, and
            // "to", whose class is fixed. Words in "ss", such as "press", are left out because
            // that ending marks no plural.
            cls = resolve(words[wi], prev, hasPrev, prevClass, next);
            // A plural after a noun or adjective at the end of a phrase ("winter
            // tires", "garden hoses") is a noun, not a verb with no object.
            if (cls == LexicalClass::Verb && hasPrev &&
                (prevClass == LexicalClass::Noun || prevClass == LexicalClass::Adjective) &&
                endsClause(tokens, i) && words[wi].scores.noun > 0 &&
                words[wi].lower.endsWith(QLatin1Char('s')) &&
                !words[wi].lower.endsWith(QLatin1String("ss")))
                cls = LexicalClass::Noun;
            // "to" before a verb is the infinitive marker.
            if (words[wi].lower == QLatin1String("to") && next && !next->fixed &&
                next->scores.verb > 0 && next->scores.verb * 2 >= next->scores.noun)
                cls = LexicalClass::Particle;
            // Stored after the corrections, so the next word sees the final class.
            prevClass = cls;
            hasPrev = true;
        }
        out.append({t.text, t.start, t.length, cls});
    }
    return out;
}

// Filters the finished result, because punctuation has to take part in the context rules first.
// Emoji stay in, as isWord excludes only white space and punctuation.
QList<TaggedToken> tagWords(const QString& text) {
    QList<TaggedToken> out;
    for (const auto& t : tag(text))
        if (t.isWord()) out.append(t);
    return out;
}

// Text with several words gives the class of the first; text with no word token gives OtherWord.
LexicalClass classOfWord(const QString& word) {
    const QList<TaggedToken> words = tagWords(word.trimmed());
    return words.isEmpty() ? LexicalClass::OtherWord : words.first().lexicalClass;
}

// With no default case, a compiler can warn about an enumerator that has no name here; the last
// return covers values outside the enum.
QString className(LexicalClass c) {
    switch (c) {
        case LexicalClass::Noun:
            return QStringLiteral("noun");
        case LexicalClass::Verb:
            return QStringLiteral("verb");
        case LexicalClass::Adjective:
            return QStringLiteral("adjective");
        case LexicalClass::Adverb:
            return QStringLiteral("adverb");
        case LexicalClass::Pronoun:
            return QStringLiteral("pronoun");
        case LexicalClass::Determiner:
            return QStringLiteral("determiner");
        case LexicalClass::Preposition:
            return QStringLiteral("preposition");
        case LexicalClass::Conjunction:
            return QStringLiteral("conjunction");
        case LexicalClass::Particle:
            return QStringLiteral("particle");
        case LexicalClass::Interjection:
            return QStringLiteral("interjection");
        case LexicalClass::Number:
            return QStringLiteral("number");
        case LexicalClass::OtherWord:
            return QStringLiteral("otherWord");
        case LexicalClass::Whitespace:
            return QStringLiteral("whitespace");
        case LexicalClass::Punctuation:
            return QStringLiteral("punctuation");
    }
    return QStringLiteral("otherWord");
}

// Loads the lexicon if nothing has done so yet, so a first call can take as long as the load.
bool hasLexicon() {
    return lexicon().fromWordNet;
}

}  // namespace vantorel::platform::WordTagger
