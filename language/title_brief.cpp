/*
 * Reads a clip's transcript with word lists and patterns, without a language model, and condenses
 * it into a TitleBrief. makeTitleBrief drives the rest: it analyses the lowercased text, picks a
 * keyword, infers the intent, and uses both to classify the keyword. Claims and numbers come from
 * the text in its original case. Keyword candidates from different sources pass through
 * isUsableKeywordPhrase, so a change there affects the bigram, project title and subject alike.
 */
#include "language/title_brief.h"

#include "core/word_sets.h"
#include "language/title_quality_gate.h"
#include "language/title_text.h"
#include "platform/word_tagger.h"

#include <QRegularExpression>
#include <QSet>

namespace vantorel::language {
namespace {

// Words titleCase leaves in lower case unless they come first. Entries must be lowercase, as in
// the other sets here, because lookups use lowercased words.
const QSet<QString>& minorWords() {
    static const QSet<QString> s{"a",  "an", "the", "to",   "of",  "for", "in",
                                 "on", "at", "by",  "with", "and", "or"};
    return s;
}

// The common stop words, and the words too general to name a clip's topic
// ("video", "people", "thing", bare praise).
const QSet<QString>& stopWords() {
    static const QSet<QString> s = core::stopWordsWith(
        {"another",   "anything", "as",       "clip",       "completely", "doing",      "each",
         "effective", "entire",   "every",    "everything", "first",      "getting",    "guy",
         "guys",      "having",   "he's",     "i'm",        "i've",       "incredibly", "it's",
         "maybe",     "me",       "new",      "nothing",    "now",        "one",        "ones",
         "online",    "only",     "other",    "own",        "people",     "perhaps",    "same",
         "serious",   "she's",    "simplest", "something",  "such",       "take",       "than",
         "they've",   "thing",    "things",   "those",      "today",      "video",      "way",
         "ways",      "we've",    "why",      "you've",     "yours"});
    return s;
}

// A phrase that starts with one of these describes an action instead of naming a thing, so it is
// refused as a keyword.
const QSet<QString>& leadingVerbs() {
    static const QSet<QString> s{"treating", "making",  "building", "cleaning",   "choosing",
                                 "using",    "fixing",  "creating", "getting",    "doing",
                                 "trying",   "showing", "running",  "protecting", "treat",
                                 "make",     "build",   "clean",    "choose",     "use",
                                 "fix",      "create",  "get"};
    return s;
}

// Words that leave a phrase vague or cut off when they end it. They are refused only in last
// place; elsewhere in the phrase they do no harm.
const QSet<QString>& trailingNouns() {
    static const QSet<QString> s{
        "formulas",  "formula", "tips",     "tip",          "protection",  "agency",    "pride",
        "household", "time",    "possible", "specifically", "preventable", "resilient", "part",
        "ones",      "deal",    "deals",    "review",       "mistake",     "frequently"};
    return s;
}

// Too broad when they stand alone, but accepted as part of a longer phrase: this list does not
// stop "leather boots", while "leather" by itself is refused.
const QSet<QString>& loneWords() {
    static const QSet<QString> s{"failure",   "problem",    "leather",
                                 "guarantee", "specialist", "minute"};
    return s;
}

}  // namespace

// The informational case leaves the switch and shares the final return, which also covers a value
// outside the enum.
QString rawValue(TitleBrief::Intent intent) {
    switch (intent) {
        case TitleBrief::Intent::howTo:
            return QStringLiteral("howTo");
        case TitleBrief::Intent::emotional:
            return QStringLiteral("emotional");
        case TitleBrief::Intent::product:
            return QStringLiteral("product");
        case TitleBrief::Intent::informational:
            break;
    }
    return QStringLiteral("informational");
}

// Topic is the shared final return here, in the same way as informational above.
QString rawValue(TitleBrief::KeywordKind kind) {
    switch (kind) {
        case TitleBrief::KeywordKind::product:
            return QStringLiteral("product");
        case TitleBrief::KeywordKind::object:
            return QStringLiteral("object");
        case TitleBrief::KeywordKind::topic:
            break;
    }
    return QStringLiteral("topic");
}

// "This Clip" is what choosePrimaryKeyword returns when it finds nothing, so the placeholder has
// to count as no keyword.
bool TitleBrief::hasUsableKeyword() const {
    const QString k = primaryKeyword.trimmed().toLower();
    if (k.isEmpty() || k == QLatin1String("this clip") || k == QLatin1String("clip")) return false;
    return isUsableKeywordPhrase(primaryKeyword);
}

// Lowercases the phrase first and then raises initials: "how to clean THE boots" becomes "How to
// Clean the Boots". Capitals inside a word are lost, so an acronym such as "USB" comes out as
// "Usb".
QString titleCase(const QString& phrase) {
    const QStringList words = wordsAtSpaces(phrase.trimmed().toLower());
    QStringList out;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (i > 0 && minorWords().contains(w))
            out << w;
        else
            out << w.left(1).toUpper() + w.mid(1);
    }
    return out.join(QLatin1Char(' '));
}

// Accepts a phrase only if it passes each test in turn, with the word lists first and the tagger
// last. Case and outer spaces do not matter, since the phrase is normalised here.
bool isUsableKeywordPhrase(const QString& phrase) {
    const QString p = phrase.toLower().trimmed();
    if (p.isEmpty()) return false;
    static const QString endPunctuation = QStringLiteral(".,!?;:");
    // Closing punctuation suggests the end of a sentence rather than a name. Only the last
    // character is looked at.
    if (endPunctuation.contains(p.back())) return false;
    const QStringList words = wordsAtSpaces(p);
    if (words.isEmpty()) return false;
    // One stop word anywhere is enough to refuse the whole phrase.
    for (const QString& w : words)
        if (stopWords().contains(w)) return false;
    // Catches adverbs by their ending. The length condition spares short words: "fly" passes,
    // "quickly" does not.
    for (const QString& w : words)
        if (w.endsWith(QLatin1String("ly")) && textLength(w) > 4) return false;
    if (leadingVerbs().contains(words.first())) return false;
    if (trailingNouns().contains(words.last())) return false;
    if (words.size() == 1 && loneWords().contains(words.first())) return false;
    if (!ClipMetadataGenerator::isSpecificPhrase(p)) return false;
    const auto tokens = platform::WordTagger::tag(p);
    if (tokens.isEmpty()) return false;
    // The class of the last token decides, as the head of an English noun phrase usually comes
    // last. OtherWord is let through so that names the tagger does not know can still be keywords.
    const auto cls = tokens.last().lexicalClass;
    return cls == platform::LexicalClass::Noun || cls == platform::LexicalClass::OtherWord;
}

// Tries each pair of neighbouring words and returns the best one in title case. Higher frequency
// wins, then greater length, and on a full tie the pair that comes first in the text stays. Fewer
// than two words, or no usable pair, gives nullopt.
std::optional<QString> mostFrequentBigram(const QString& text) {
    const QStringList words = wordsAtSpaces(text);
    if (words.size() < 2) return std::nullopt;
    const QString lower = text.toLower();
    std::optional<QString> best;
    int bestFrequency = 0;
    int bestLength = 0;
    for (int i = 1; i < words.size(); ++i) {
        const QString a = trimPunctuation(words[i - 1]);
        const QString b = trimPunctuation(words[i]);
        // Measured after trimming, so punctuation cannot make a short word long enough.
        if (textLength(a) < 3 || textLength(b) < 3) continue;
        const QString candidate = (a + QLatin1Char(' ') + b).toLower();
        if (!isUsableKeywordPhrase(candidate)) continue;
        // Splitting at the candidate yields one piece more than there are matches: two occurrences
        // give three pieces, hence 2. These are plain substring matches, not whole-word ones.
        const int frequency = int(lower.split(candidate).size()) - 1;
        // Happens when the trimmed pair does not occur literally. In "boots, clean" the candidate
        // "boots clean" is interrupted by the comma, so it counts zero times.
        if (frequency < 1) continue;
        const int length = textLength(a + QLatin1Char(' ') + b);
        if (!best || frequency > bestFrequency ||
            (frequency == bestFrequency && length > bestLength)) {
            best = titleCase(candidate);
            bestFrequency = frequency;
            bestLength = length;
        }
    }
    if (!best) return std::nullopt;
    if (bestFrequency >= 2) return best;
    return isUsableKeywordPhrase(*best) ? best : std::nullopt;
}

// Cuts from the first run of four digits to the end of the line, along with the dashes,
// underscores and spaces before it: "Boot Care - 2024 final" becomes "Boot Care". Channel words
// are then removed wherever they stand as whole words, so the result may be empty.
QString stripProjectTitleNoise(const QString& projectTitle) {
    static const QRegularExpression yearTail(QStringLiteral("(?i)[-_\\s]*\\d{4}.*$"));
    static const QRegularExpression channel(
        QStringLiteral("(?i)\\byoutube\\b|\\byt\\b|\\bprime day\\b"));
    QString t = projectTitle;
    t.remove(yearTail);
    t.remove(channel);
    return t.trimmed();
}

// Tries the sources from closest to the transcript to furthest: a bigram, the cleaned project
// title, the analysed subject, and finally a placeholder.
QString choosePrimaryKeyword(const ClipMetadataGenerator::ContentAnalysis& analysis,
                             const QString& text, const std::optional<QString>& projectTitle) {
    if (const auto bigram = mostFrequentBigram(text); bigram && isUsableKeywordPhrase(*bigram))
        return *bigram;
    if (projectTitle && !projectTitle->isEmpty()) {
        const QString cleaned = stripProjectTitleNoise(*projectTitle);
        // A title of two or more words is accepted even if the transcript does not back it; a
        // single word must pass the grounding check.
        if (isUsableKeywordPhrase(cleaned) &&
            (isTitleGrounded(cleaned, text, 0.2) || wordsAtSpaces(cleaned).size() >= 2))
            return titleCase(cleaned);
    }
    if (analysis.subject && isUsableKeywordPhrase(*analysis.subject))
        return titleCase(*analysis.subject);
    return QStringLiteral("This Clip");
}

// The order of the checks settles mixed signals: product words beat a tutorial vibe, which beats
// an emotional one. A clip with "how to" and "buy" is therefore a product clip. The text must
// already be lowercase, since the needles are and the search respects case.
TitleBrief::Intent inferIntent(const QString& l,
                               const ClipMetadataGenerator::ContentAnalysis& analysis) {
    for (const char* w : {"deal", "prime day", "ounce", "formula", "buy", "sale", "product"})
        if (l.contains(QLatin1String(w))) return TitleBrief::Intent::product;
    using ClipMetadataGenerator::ClipVibe;
    if (analysis.vibe == ClipVibe::tutorial) return TitleBrief::Intent::howTo;
    // The trailing spaces matter: "step " does not match "steps".
    for (const char* w : {"how to", "step ", "first "})
        if (l.contains(QLatin1String(w))) return TitleBrief::Intent::howTo;
    if (analysis.vibe == ClipVibe::reaction || analysis.vibe == ClipVibe::story)
        return TitleBrief::Intent::emotional;
    if (l.contains(QLatin1String("i can't")) || l.contains(QLatin1String("believe")))
        return TitleBrief::Intent::emotional;
    return TitleBrief::Intent::informational;
}

// Product intent decides at once. Otherwise product words in the text are tried before object
// words, so a text with both "bottle" and "boots" gives product.
TitleBrief::KeywordKind inferKeywordKind(const QString& keyword, const QString& l,
                                         TitleBrief::Intent intent) {
    if (intent == TitleBrief::Intent::product) return TitleBrief::KeywordKind::product;
    for (const char* w :
         {"deal", "sale", "buy", "formula", "ounce", "bottle", "product", "brand", "kit"})
        if (l.contains(QLatin1String(w))) return TitleBrief::KeywordKind::product;
    const QString k = keyword.toLower();
    // The text and the keyword are both searched, because a keyword from the project title need
    // not occur in the transcript.
    for (const char* w :
         {"dirty", "stain", "boots", "jacket", "shoes", "bag", "cleaner", "conditioner"})
        if (l.contains(QLatin1String(w)) || k.contains(QLatin1String(w)))
            return TitleBrief::KeywordKind::object;
    // A specific single word is taken as an object; longer phrases with no listed word remain a
    // topic.
    if (ClipMetadataGenerator::isSpecificPhrase(k) && wordsAtSpaces(keyword).size() == 1)
        return TitleBrief::KeywordKind::object;
    return TitleBrief::KeywordKind::topic;
}

// Returns the first `limit` sentence pieces that can be quoted, in text order and without ranking
// them. A limit of zero gives an empty list.
QStringList extractClaims(const QString& text, int limit) {
    QStringList out;
    for (const QString& piece : sentencePieces(text)) {
        if (out.size() >= limit) break;
        // Length is measured before cleaning, so a returned claim may fall slightly outside the 20
        // to 90 range.
        const int len = textLength(piece);
        if (len < 20 || len > 90) continue;
        if (isDanglingFragment(piece)) continue;
        out << cleanTitleText(piece);
    }
    return out;
}

// Collects at most three matches in text order and keeps duplicates. "A 16 oz bottle lasts 3 days"
// gives "16 oz" and "3 days".
QStringList extractNumbers(const QString& text) {
    static const QRegularExpression quantity(
        QStringLiteral("\\b\\d+\\s?(?:ounce|oz|hours?|days?|%|percent|steps?)?\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    auto it = quantity.globalMatch(text);
    while (it.hasNext() && out.size() < 3) out << it.next().captured(0);
    return out;
}

// The steps depend on each other: intent needs the analysis, the keyword kind needs keyword and
// intent, and the topic needs claims and keyword.
TitleBrief makeTitleBrief(const QString& text, const std::optional<QString>& projectTitle) {
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    const auto analysis = ClipMetadataGenerator::analyzeContent(lower);
    TitleBrief brief;
    brief.primaryKeyword = choosePrimaryKeyword(analysis, trimmed, projectTitle);
    brief.intent = inferIntent(lower, analysis);
    brief.keywordKind = inferKeywordKind(brief.primaryKeyword, lower, brief.intent);
    brief.claims = extractClaims(trimmed, 3);
    brief.numbers = extractNumbers(trimmed);
    // Only the first claim is considered, at up to 48 characters. The fragment test is repeated
    // because cleaning may have changed the text since extractClaims ran it.
    const bool claimFits = !brief.claims.isEmpty() && textLength(brief.claims.first()) < 49 &&
                           !isDanglingFragment(brief.claims.first());
    brief.topic = claimFits ? brief.claims.first() : brief.primaryKeyword;
    // Both come from an analysis of lowercased text, unlike the claims and numbers.
    brief.action = analysis.action;
    brief.problem = analysis.problem;
    return brief;
}

}  // namespace vantorel::language
