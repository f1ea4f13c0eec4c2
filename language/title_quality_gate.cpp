/*
 * Decides whether a proposed title may stand for a clip. The gate cleans the title, lets a few
 * stock titles through, then runs checks on length, wording and shape, and finally asks whether
 * the transcript backs the words used; the first failed check ends it. Most helpers lower-case
 * their input and compare words from titleWords with constant lists, so list entries have to be
 * lower-case as well. Apart from those lists and patterns, built on first use, no state is kept.
 */
#include "language/title_quality_gate.h"

#include "core/transcript_quality_filter.h"
#include "language/clip_content_analysis.h"
#include "language/title_text.h"
#include "platform/word_tagger.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace vantorel::language {
namespace {

namespace Filter = core::TranscriptQualityFilter;

// Compared with the last token from titleWords, so entries must be single lower-case words without
// apostrophes. "Boots you can get" ends in "get" and counts as cut off.
const QSet<QString>& danglingLastWords() {
    static const QSet<QString> s{
        "i",      "the",   "a",       "an",     "and",  "or",   "but",   "to",    "of",    "for",
        "in",     "on",    "at",      "by",     "with", "that", "this",  "these", "those", "want",
        "into",   "about", "from",    "my",     "your", "our",  "their", "is",    "are",   "was",
        "were",   "be",    "been",    "being",  "have", "has",  "had",   "will",  "would", "could",
        "should", "can",   "just",    "so",     "as",   "if",   "when",  "than",  "then",  "very",
        "really", "gonna", "gotta",   "wanna",  "tell", "say",  "show",  "share", "talk",  "get",
        "got",    "some",  "running", "excited"};
    return s;
}

// Matched as raw text at the start of the title, so a trailing space is part of the entry: "and
// that " catches "and that day" but not "and thats". Entries added here also reach
// dependentPhrases, where they are searched for anywhere in a short title.
const QStringList& dependentOpeners() {
    static const QStringList s{
        "but before",     "now one thing",   "now, one",          "one thing i'm", "one i'm",
        "you into ",      "before i get",    "before i get into", "okay so",       "alright so",
        "and that ",      "so these are",    "today we",          "today i'm",     "i want to tell",
        "i want to show", "i want to talk",  "we are so excited", "it's june",     "its june",
        "this isn't die", "this is not pain"};
    return s;
}

const QStringList& dependentPhrases() {
    static const QStringList s = [] {
        QStringList l = dependentOpeners();
        l << "i want to talk"
          << "let me "
          << "so that you"
          << "i want to tell"
          << "i want to show";
        return l;
    }();
    return s;
}

// The spaces on both sides keep matches to whole words and require something before the verb,
// because a circular claim needs a subject on its left to compare with.
const QStringList& offerVerbs() {
    static const QStringList s{
        " offers a ",    " offers an ",   " offers ",       " comes with a ", " comes with an ",
        " comes with ",  " gives you a ", " gives you an ", " gives you ",    " provides a ",
        " provides an ", " provides ",    " includes a ",   " includes an ",  " includes ",
        " features a ",  " features an ", " features ",     " fixes ",        " saved my ",
        " saves ",       " restores ",    " solves ",       " delivers "};
    return s;
}

// The trailing space keeps "so " from refusing "Solar Panels Explained".
const QStringList& weakStarts() {
    static const QStringList s{"so ",         "and ",         "but ",    "today ",   "just ",
                               "now ",        "well ",        "okay ",   "alright ", "it's ",
                               "its ",        "i'm ",         "i am ",   "we are ",  "we're ",
                               "this isn't ", "this is not ", "that's ", "thats "};
    return s;
}

const QStringList& hookKeywords() {
    static const QStringList s{"secret",  "mistake",    "truth",         "revealed",
                               "nobody",  "pros won't", "the right way", "you need",
                               "changed", "ultimate",   "guide"};
    return s;
}

// Backs up the word tagger in endsCleanly with words that must not end a title whatever class they
// are given, such as articles and "using".
const QSet<QString>& endingFunctionWords() {
    static const QSet<QString> s{"using", "and", "or", "with", "for", "to", "at", "by",
                                 "from",  "on",  "in", "of",   "the", "a",  "an"};
    return s;
}

QString trimSpacesAndTabs(QString t) {
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t')) t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t')) t.chop(1);
    return t;
}

// Makes a single pass in list order, so each prefix is removed at most once and the order of the
// list matters. The comparison is case-sensitive; callers pass lower-case text.
QString stripPrefixes(const QString& text, const QStringList& prefixes) {
    QString t = trimSpacesAndTabs(text);
    for (const QString& p : prefixes) {
        if (t.startsWith(p)) t = trimSpacesAndTabs(t.mid(p.size()));
    }
    return t;
}

// The word boundaries exclude digits glued to letters: "40 tips" matches, "long40" does not.
const QRegularExpression& wholeNumber() {
    static const QRegularExpression re(QStringLiteral("\\b\\d+\\b"));
    return re;
}

int ceilHalf(int n) {
    return (n + 1) / 2;
}

}  // namespace

// Compared exactly, including case. These titles skip the other checks; "Short", with five
// characters, would otherwise fail the minimum length.
const QSet<QString>& genericFallbackTitles() {
    static const QSet<QString> s{
        "Must-See Clip",          "Highlight",      "Short", "Must-See Short",
        "You Need to Watch This", "Watch This Clip"};
    return s;
}

// contentWords already drops words under four letters, so the short entries matter for the doubled
// first word, near-duplicates and repeated phrases. A word added here changes all of these checks
// together.
const QSet<QString>& titleStopwords() {
    static const QSet<QString> s{
        "a",    "an",    "the",  "to",  "of",    "for", "in",   "on",   "at",   "by",
        "with", "and",   "or",   "but", "is",    "are", "was",  "were", "be",   "this",
        "that", "your",  "my",   "our", "their", "how", "why",  "what", "when", "from",
        "into", "about", "just", "you", "we",    "i",   "it",   "as",   "if",   "so",
        "not",  "no",    "yes",  "do",  "does",  "did", "will", "can",  "all",  "any"};
    return s;
}

// Words that belong to title templates rather than to the clip. They need no support in the
// transcript, and they give none either: isTitleGrounded leaves them out of its count.
const QSet<QString>& titleTemplateWords() {
    static const QSet<QString> s{
        "how",      "why",     "what",  "right",    "way",        "secret",   "secrets", "mistake",
        "mistakes", "nobody",  "tells", "truth",    "everything", "ultimate", "guide",   "need",
        "know",     "changed", "think", "believe",  "happened",   "most",     "people",  "miss",
        "pros",     "wont",    "won't", "revealed", "watch",      "clip",     "must",    "see",
        "best",     "tips",    "trick", "tricks",   "things"};
    return s;
}

// Anything but letters, digits and combining marks ends a word, so "Must-See" gives "must" and
// "see", and "can't" gives "can" and "t". Marks are kept so that an accent stored as its own
// character does not split a word.
QStringList titleWords(const QString& text) {
    QStringList out;
    QString current;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber() || c.isMark()) {
            current += c;
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
    }
    if (!current.isEmpty()) out << current;
    return out;
}

QStringList contentWords(const QString& text) {
    QStringList out;
    for (const QString& w : titleWords(text))
        if (textLength(w) >= 4 && !titleStopwords().contains(w)) out << w;
    return out;
}

// Returns true for text that cannot stand alone, including text that is empty or has only
// punctuation.
bool isDanglingFragment(const QString& text) {
    const QString l = text.trimmed().toLower();
    if (l.isEmpty()) return true;
    const QStringList w = titleWords(l);
    if (w.isEmpty()) return true;
    if (danglingLastWords().contains(w.last())) return true;
    for (const QString& o : dependentOpeners())
        if (l.startsWith(o)) return true;
    // Beyond twelve words such a phrase may sit inside a complete sentence, so only shorter texts
    // are searched in full.
    if (w.size() <= 12)
        for (const QString& p : dependentPhrases())
            if (l.contains(p)) return true;
    if (l.endsWith(QLatin1Char(',')) || l.endsWith(QChar(0x2026)) ||
        l.endsWith(QLatin1String("...")))
        return true;
    if (w.size() < 2) return false;
    // A doubled first word is a stumble only for function words: "the the boots" is refused,
    // "Boots boots" is not.
    if (w[0] == w[1]) return titleStopwords().contains(w[0]);
    return false;
}

// Stricter than isTitleGrounded: at least half the content words, rounded up, must occur in the
// transcript, and so must each one of six or more letters. "Leather boots polish" against a text
// with only the first two words has 2 of 3, which is enough, but fails on "polish". Matching is by
// substring, so "care" is found in "careful".
bool isGroundedInTranscript(const QString& candidate, const QString& transcript) {
    const QString t = candidate.trimmed();
    const QStringList k = contentWords(t);
    if (k.isEmpty()) return textLength(t) > 11;
    const QString r = transcript.toLower();
    int found = 0;
    for (const QString& w : k) found += r.contains(w) ? 1 : 0;
    if (found < ceilHalf(int(k.size()))) return false;
    for (const QString& w : k)
        if (textLength(w) >= 6 && !r.contains(w)) return false;
    return true;
}

bool isTitleGrounded(const QString& title, const QString& transcript, double share) {
    const QString t = title.trimmed();
    if (genericFallbackTitles().contains(t)) return true;
    QStringList k;
    for (const QString& w : contentWords(t))
        if (!titleTemplateWords().contains(w)) k << w;
    if (k.isEmpty()) return true;
    const QString r = transcript.toLower();
    int found = 0;
    for (const QString& w : k) found += r.contains(w) ? 1 : 0;
    // With a share of 0.2, one to five words need one match and six need two (1.2 rounded up). The
    // tiny subtraction stops a product just above a whole number from being rounded up to the
    // next, and the minimum of 1 holds even for a share of 0.
    const int needed = std::max(1, int(std::ceil(share * double(k.size()) - 1e-9)));
    if (found < needed) return false;
    // One long word unknown to the transcript rejects the title, however many others match.
    for (const QString& w : k)
        if (isForeignWord(w, r)) return false;
    return true;
}

// The transcript must already be lower-case. Words of up to six letters are never foreign. Longer
// ones get a second chance with a plain ending cut off: "brushes" matches "brush", and "storing"
// matches "store" through "stor".
bool isForeignWord(const QString& word, const QString& r) {
    if (textLength(word) <= 6 || titleTemplateWords().contains(word) || r.contains(word))
        return false;
    if (word.endsWith(QLatin1Char('s')) && r.contains(word.chopped(1))) return false;
    if (word.endsWith(QLatin1String("es")) && r.contains(word.chopped(2))) return false;
    if (word.endsWith(QLatin1String("ing")) && r.contains(word.chopped(3))) return false;
    if (word.endsWith(QLatin1String("ed"))) return !r.contains(word.chopped(2));
    return true;
}

QString stripLeadingDeterminers(const QString& text) {
    static const QStringList determiners{"a ", "an ", "the ", "my ", "your ", "our ", "their "};
    return stripPrefixes(text, determiners);
}

QString stripTitleLeadIns(const QString& text) {
    // "how to " must precede "how ": the other way round, "how to clean" would be left as "to
    // clean".
    static const QStringList leadIns{"why ", "how to ", "how ", "the ", "best ", "new "};
    return stripLeadingDeterminers(stripPrefixes(text, leadIns));
}

// Compares the sets of non-stopwords, so word order and repeats do not count. Six shared words out
// of seven distinct ones give 0.857 and pass the limit; five out of six give 0.833 and do not.
// Text without words matches nothing.
bool isNearDuplicate(const QString& a, const QString& b) {
    const QStringList wa = titleWords(a);
    const QStringList wb = titleWords(b);
    const QString A = wa.join(QLatin1Char(' '));
    const QString B = wb.join(QLatin1Char(' '));
    if (A.isEmpty() || B.isEmpty()) return false;
    if (A == B) return true;
    QSet<QString> sa;
    QSet<QString> sb;
    for (const QString& w : wa)
        if (!titleStopwords().contains(w)) sa.insert(w);
    for (const QString& w : wb)
        if (!titleStopwords().contains(w)) sb.insert(w);
    if (sa.isEmpty() || sb.isEmpty()) return false;
    if (sa == sb) return true;
    // intersect and unite change the set they are called on, so both work on copies.
    const double inter = double(QSet<QString>(sa).intersect(sb).size());
    const double uni = double(QSet<QString>(sa).unite(sb).size());
    return inter / uni >= 0.85;
}

// Containment is tested on characters, not whole words, so "leather boot" is found in "leather
// boots". The minimum of eight characters and two words keeps short words from matching by
// accident.
bool isContainedPhrase(const QString& a, const QString& b) {
    const QStringList wa = titleWords(a);
    const QStringList wb = titleWords(b);
    const QString A = wa.join(QLatin1Char(' '));
    const QString B = wb.join(QLatin1Char(' '));
    if (textLength(A) < 8 || textLength(B) < 8) return false;
    if (!A.contains(B) && !B.contains(A)) return false;
    return wa.size() >= 2 && wb.size() >= 2;
}

// Finds titles whose subject and promise are the same thing. "The garden hose offers a garden hose
// (new)" splits at " offers a "; the article, the bracketed part and edge punctuation go, and
// "garden hose" meets "garden hose". An empty title counts as circular and is refused.
bool isCircularClaim(const QString& title) {
    const QString l = title.toLower().trimmed();
    if (l.isEmpty()) return true;
    for (const QString& verb : offerVerbs()) {
        const int at = l.indexOf(verb);
        if (at < 0) continue;
        const QString left = stripTitleLeadIns(l.left(at));
        QString right = stripLeadingDeterminers(l.mid(at + verb.size()));
        const int paren = right.indexOf(QLatin1Char('('));
        if (paren >= 0) right = trimSpacesAndTabs(right.left(paren));
        static const QString edge = QStringLiteral("?.!:—-");
        int s = 0;
        int e = right.size();
        while (s < e && edge.contains(right.at(s))) ++s;
        while (e > s && edge.contains(right.at(e - 1))) --e;
        right = right.mid(s, e - s);
        if (isNearDuplicate(left, right) || isContainedPhrase(left, right)) return true;
    }
    return false;
}

bool copiesTranscript(const QString& title, const QString& transcript) {
    const QString l = title.toLower().trimmed();
    const QString r = transcript.toLower();
    if (textLength(l) < 12) return false;
    if (r.contains(l)) return true;
    const QStringList w = titleWords(l);
    // Catches a title that starts with spoken words and then departs: "Rub conditioner into
    // leather boots daily" is a copy if the first five words occur in a row. They are joined by
    // single spaces, so a comma between them in the transcript prevents the match.
    if (w.size() > 4 && r.contains(w.mid(0, 5).join(QLatin1Char(' ')))) return true;
    return false;
}

bool hasHookShape(const QString& title) {
    const QString t = title.trimmed();
    if (genericFallbackTitles().contains(t)) return true;
    const QString l = t.toLower();
    // Has to come before the positive signs below, or "So the Truth About Boots" would pass on
    // "truth".
    for (const QString& w : weakStarts())
        if (l.startsWith(w)) return false;
    if (l.startsWith(QLatin1String("how to ")) || l.startsWith(QLatin1String("why ")) ||
        l.startsWith(QLatin1String("what ")))
        return true;
    if (l.contains(QLatin1Char('?')) || t.contains(QLatin1Char(':'))) return true;
    if (wholeNumber().match(l).hasMatch()) return true;
    for (const QString& k : hookKeywords())
        if (l.contains(k)) return true;
    // A subordinate clause suggests an ordinary sentence. It is checked only after the stronger
    // signs, so a question or a number still wins.
    for (const char* c : {" because ", " that ", " who ", " which ", " when ", " while "})
        if (l.contains(QLatin1String(c))) return false;
    const QStringList words = wordsAtSpaces(t);
    int capitalised = 0;
    // The last chance is title case: two capitalised words of three or more letters, in ten words
    // at most. "Leather Boots Crack" passes, "Leather boots crack" does not.
    for (const QString& w : words)
        if (!w.isEmpty() && w.at(0).isUpper() && textLength(w) > 2) ++capitalised;
    if (capitalised >= 2) return words.size() <= 10;
    return false;
}

// Stock openers need at least two words after them: "The truth about boots" is refused, "The truth
// about leather boots" is not.
bool hasBadOpener(const QString& title) {
    if (isDanglingFragment(title)) return true;
    const QString l = title.toLower();
    for (const char* o :
         {"what nobody tells you about ", "the truth about ", "everything about "}) {
        const QString opener = QLatin1String(o);
        if (l.startsWith(opener) && titleWords(l.mid(opener.size())).size() < 2) return true;
    }
    static const QRegularExpression believe(QStringLiteral("i can'?t believe this \\w+ happened"));
    static const QRegularExpression changed(QStringLiteral("^this \\w+ changed how i think"));
    return believe.match(l).hasMatch() || changed.match(l).hasMatch();
}

// Looks for the same run of two to five words twice. Runs with fewer than two content words are
// skipped, so "how to clean how to wash" passes while "leather boots or leather boots" is caught.
bool hasRepeatedPhrase(const QString& title) {
    const QStringList w = titleWords(title);
    const int n = int(w.size());
    if (n < 4) return false;
    for (int g = std::min(n / 2, 5); g >= 2; --g) {
        QSet<QString> seen;
        for (int i = 0; i + g <= n; ++i) {
            const QStringList window = w.mid(i, g);
            int content = 0;
            for (const QString& x : window) content += titleStopwords().contains(x) ? 0 : 1;
            if (content < 2) continue;
            const QString key = window.join(QLatin1Char(' '));
            if (seen.contains(key)) return true;
            seen.insert(key);
        }
    }
    return false;
}

// Relies on the tagger's word classes for the ending. Text without tokens fails, as does text made
// up of prepositions and conjunctions alone.
bool endsCleanly(const QString& title) {
    using platform::LexicalClass;
    const auto tokens = platform::WordTagger::tagWords(title);
    if (tokens.isEmpty()) return false;
    bool other = false;
    for (const auto& t : tokens)
        other = other || (t.lexicalClass != LexicalClass::Preposition &&
                          t.lexicalClass != LexicalClass::Conjunction);
    if (!other) return false;
    const auto last = tokens.last();
    if (last.lexicalClass == LexicalClass::Preposition ||
        last.lexicalClass == LexicalClass::Conjunction)
        return false;
    if (endingFunctionWords().contains(last.text.toLower())) return false;
    if (tokens.size() < 2) return true;
    // A single noun right after "using", "before" or "with" reads as cut short. If the tagger sees
    // nouns, "Clean Boots with Wax" fails, but "Clean Boots with Leather Wax" passes because
    // "leather" stands before the last word.
    if (last.lexicalClass != LexicalClass::Noun) return true;
    const QString before = tokens[tokens.size() - 2].text.toLower();
    return before != QLatin1String("using") && before != QLatin1String("before") &&
           before != QLatin1String("with");
}

// Only the cleaned form is judged and it is not handed back, so a pass does not describe the raw
// title.
bool passesTitleQualityGate(const QString& title, const QString& transcript) {
    const QString c = cleanTitleText(title);
    if (genericFallbackTitles().contains(c.trimmed())) return true;
    const int len = textLength(c);
    // Both ends are allowed: 12 and 70 characters pass, 11 and 71 do not.
    if (len < 12 || len > 70) return false;
    if (Filter::isNoiseText(c)) return false;
    if (Filter::containsAwkwardNounPhrase(c)) return false;
    if (isCircularClaim(c)) return false;
    if (hasRepeatedPhrase(c)) return false;
    if (isDanglingFragment(c)) return false;
    if (copiesTranscript(c, transcript)) return false;
    if (ClipMetadataGenerator::isSpokenOpening(c, transcript)) return false;
    if (!hasHookShape(c)) return false;
    if (hasBadOpener(c)) return false;
    if (!endsCleanly(c)) return false;
    return isTitleGrounded(c, transcript, 0.2);
}

}  // namespace vantorel::language
