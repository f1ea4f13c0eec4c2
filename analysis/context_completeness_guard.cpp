/*
 * Judges whether a run of sentences can stand alone as a clip and, where it cannot, widens it
 * within limits. Phrase lists and a word tagger decide whether a sentence leans on something said
 * before, leaves something open or qualifies the previous claim. The repair moves the start back
 * first, then the end forward, then looks at the one sentence that follows, so each stage works
 * from the bounds the one before it left. Every stage that acts or fails leaves a finding, and the
 * score is derived from the findings.
 */
#include "analysis/context_completeness_guard.h"

#include "platform/word_tagger.h"

#include <algorithm>
#include <cmath>

namespace vantorel::analysis::ContextCompletenessGuard {

namespace {

// Tested before all other opening rules, because these phrases begin with words such as "it" and
// "this" that the later rules would flag.
const QStringList kSelfContainedOpeners{"it turns out",      "it's crazy",  "it's wild",
                                        "it all started",    "this is how", "this is what",
                                        "this is the story", "they say",    "they don't want"};

const QStringList kBackReferenceOpeners{"and that",        "and this",        "and it",
                                        "and so",          "so that's why",   "that's why",
                                        "this is why",     "which is why",    "that's the reason",
                                        "because of that", "on top of that",  "in that case",
                                        "like i said",     "as i said",       "as i mentioned",
                                        "going back to",   "the other thing", "wait,",
                                        "let me back up",  "scratch that",    "i mean",
                                        "actually,"};

// Compared with the whole first word after punctuation is stripped, so "And, then" matches "and"
// but "android" does not.
const QStringList kConnectives{"and",    "but",      "so",        "because",   "which",
                               "also",   "plus",     "therefore", "however",   "meanwhile",
                               "anyway", "secondly", "thirdly",   "otherwise", "again",
                               "wait",   "actually"};

const QStringList kPronouns{"it", "that", "this", "these", "those", "he", "she", "they"};

const QStringList kSetupEndings{
    "here's the thing",      "here's why",       "here's what",   "here's how",  "let me tell you",
    "let me explain",        "listen to this",   "watch this",    "get this",    "guess what",
    "check this out",        "the reason is",    "i'll tell you", "wait for it", "and here's the",
    "pay attention to this", "you won't believe"};

// The leading space keeps whole words apart: without it "also." would match "so." and "for." would
// match "or.".
const QStringList kDanglingEndings{" and.", " but.", " so.", " because.", " or."};

// Compared as plain prefixes. The space after "but" keeps a sentence that starts with "button"
// from counting as a qualifier.
const QStringList kQualifierOpeners{"but ",
                                    "however",
                                    "unless",
                                    "except",
                                    "although",
                                    "that said",
                                    "on the other hand",
                                    "to be clear",
                                    "don't get me wrong",
                                    "i'm not saying",
                                    "just kidding",
                                    "at least not",
                                    "having said that",
                                    "the catch is",
                                    "the caveat",
                                    "one caveat",
                                    "with one exception",
                                    "wait,",
                                    "let me back up",
                                    "scratch that",
                                    "i mean",
                                    "actually"};

// Pronouns that never point back at something said before: the speaker, the
// listener, and the indefinite ones ("I learned this the hard way."). Each is
// one the tagger reads as a pronoun.
const QStringList kSelfContainedPronouns{
    "i",         "i'm",        "i'll",    "i've",    "i'd",      "me",        "we",
    "we're",     "we'll",      "we've",   "we'd",    "us",       "you",       "you're",
    "you'll",    "you've",     "you'd",   "someone", "somebody", "something", "everyone",
    "everybody", "everything", "anyone",  "anybody", "anything", "nobody",    "nothing",
    "what",      "who",        "whoever", "whatever"};

// Conjunctions that open a whole sentence of their own ("If you remember one
// thing, remember this.") rather than continue the one before.
const QStringList kSentenceOpeningConjunctions{"if",     "although", "though",
                                               "unless", "whether",  "while"};

// Words a sentence may end on after a full stop although the tagger calls
// them prepositions ("Turn it up.").
const QStringList kClosingParticles{"up",    "out",    "down",    "off",    "on",      "in",
                                    "over",  "around", "about",   "along",  "by",      "before",
                                    "after", "since",  "through", "inside", "outside", "behind"};

// Keeps letters and straight apostrophes only, so "wait," becomes "wait" and "it's" stays whole.
// Text that is blank or starts with a number such as "10" gives an empty word, which is in none of
// the lists.
QString firstWordOf(const QString& lowered) {
    const QStringList pieces = lowered.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return {};
    QString first;
    for (const QChar c : pieces.front())
        if (c.isLetter() || c == QLatin1Char('\'')) first += c;
    return first;
}

QString lastWordOf(const QString& lowered) {
    const QStringList pieces = lowered.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return {};
    QString last;
    for (const QChar c : pieces.back())
        if (c.isLetter() || c == QLatin1Char('\'')) last += c;
    return last;
}

// Limits in seconds, each measured differently: the start spacing from one sentence start to the
// next, the end spacing from one sentence end to the next, and the qualifier gap from an end to
// the following start.
constexpr double kStartSpacing = 14.0;
constexpr double kEndSpacing = 22.0;
constexpr double kQualifierGap = 2.0;
// Sentences that may be added in each direction, not counting a pulled-in qualifier.
constexpr int kMaxSteps = 3;

QString normalized(const QString& text) {
    return text.trimmed().toLower();
}

bool startsWithAny(const QString& t, const QStringList& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const QString& p) { return t.startsWith(p); });
}

bool endsWithAny(const QString& t, const QStringList& suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const QString& s) { return t.endsWith(s); });
}

}  // namespace

// With no default case, a compiler can warn when a new kind is not handled. The empty return is
// reached only by a value outside the enumerators.
QString rawValue(Finding::Kind kind) {
    switch (kind) {
        case Finding::Kind::backfilledOpening:
            return QStringLiteral("backfilledOpening");
        case Finding::Kind::extendedForPayoff:
            return QStringLiteral("extendedForPayoff");
        case Finding::Kind::pulledInQualifier:
            return QStringLiteral("pulledInQualifier");
        case Finding::Kind::unresolvedOpening:
            return QStringLiteral("unresolvedOpening");
        case Finding::Kind::missingPayoff:
            return QStringLiteral("missingPayoff");
        case Finding::Kind::severedQualifier:
            return QStringLiteral("severedQualifier");
    }
    return {};
}

QString descriptionOf(Finding::Kind kind) {
    switch (kind) {
        case Finding::Kind::backfilledOpening:
            return QStringLiteral(
                "Start moved earlier so the opening reference is explained inside the clip");
        case Finding::Kind::extendedForPayoff:
            return QStringLiteral("End extended so the setup gets its payoff inside the clip");
        case Finding::Kind::pulledInQualifier:
            return QStringLiteral(
                "Kept the follow-up qualifier so the claim isn't taken out of context");
        case Finding::Kind::unresolvedOpening:
            return QStringLiteral("Opens on a reference explained before the clip starts");
        case Finding::Kind::missingPayoff:
            return QStringLiteral("Ends on a setup or question whose payoff lands after the clip");
        case Finding::Kind::severedQualifier:
            return QStringLiteral(
                "A qualifying statement right after the clip changes the claim's meaning");
    }
    return {};
}

Finding Finding::of(Kind kind) {
    return Finding{kind, descriptionOf(kind)};
}

// These three kinds report a problem still present in the clip. The other three record a repair
// that worked and cost nothing in the score.
bool Finding::isSerious() const {
    return kind == Kind::unresolvedOpening || kind == Kind::missingPayoff ||
           kind == Kind::severedQualifier;
}

// The rules run from exemptions to flags, and the first that applies decides. "It turns out we
// won" passes at the opener list, while "It broke" is flagged as a pronoun.
bool opensOnUnresolvedReference(const QString& text) {
    const QString t = normalized(text);
    if (t.isEmpty()) return false;
    if (startsWithAny(t, kSelfContainedOpeners)) return false;
    const QString firstWord = firstWordOf(t);
    const auto words = platform::WordTagger::tagWords(text);
    if (!words.isEmpty() && !kSelfContainedPronouns.contains(firstWord) &&
        !kSentenceOpeningConjunctions.contains(firstWord)) {
        const auto cls = words.front().lexicalClass;
        if (cls == platform::LexicalClass::Pronoun || cls == platform::LexicalClass::Conjunction)
            return true;
    }
    if (startsWithAny(t, kBackReferenceOpeners)) return true;
    // Catches connectives and pronouns the tagger put in another class.
    return kConnectives.contains(firstWord) || kPronouns.contains(firstWord);
}

bool endsOnOpenSetup(const QString& text, bool endsOnCompleteSentence) {
    const QString t = normalized(text);
    if (t.isEmpty()) return false;
    // A question or an unfinished sentence counts as open whatever its words are, so the tagger is
    // not asked.
    if (t.endsWith(QLatin1Char('?')) || !endsOnCompleteSentence) return true;
    const auto words = platform::WordTagger::tagWords(text);
    // "Turn it up." ends on "up" with a full stop, so the tagger's view of the last word is
    // ignored. Without the stop, or with a word such as "of", the tagger decides.
    const bool closedParticle = (t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!'))) &&
                                kClosingParticles.contains(lastWordOf(t));
    if (!words.isEmpty() && !closedParticle) {
        const auto cls = words.back().lexicalClass;
        if (cls == platform::LexicalClass::Conjunction ||
            cls == platform::LexicalClass::Preposition)
            return true;
    }
    // Each phrase is tried with and without a full stop, so "Guess what." and "Guess what" both
    // count as setups.
    for (const QString& ending : kSetupEndings) {
        if (t.endsWith(ending + QLatin1Char('.')) || t.endsWith(ending)) return true;
    }
    if (t.endsWith(QLatin1Char(':')) || t.endsWith(QLatin1Char(',')) ||
        t.endsWith(QLatin1Char(';')))
        return true;
    return endsWithAny(t, kDanglingEndings);
}

bool startsWithQualifier(const QString& text) {
    const QString t = normalized(text);
    return !t.isEmpty() && startsWithAny(t, kQualifierOpeners);
}

// Checks a run on its own, with no view of the sentences around it, so it can report an open start
// or end but not a severed qualifier. A single sentence is tested from both sides.
std::vector<Finding> audit(const std::vector<SentenceSpan>& sentences) {
    std::vector<Finding> findings;
    if (sentences.empty()) return findings;
    if (opensOnUnresolvedReference(sentences.front().text))
        findings.push_back(Finding::of(Finding::Kind::unresolvedOpening));
    if (endsOnOpenSetup(sentences.back().text, sentences.back().endsOnCompleteSentence)) {
        findings.push_back(Finding::of(Finding::Kind::missingPayoff));
    }
    return findings;
}

// Repairs do not lower the score. One serious finding gives 0.8, and two or three give 0.6.
double completenessScore(const std::vector<Finding>& findings) {
    const auto serious = std::count_if(findings.begin(), findings.end(),
                                       [](const Finding& f) { return f.isSerious(); });
    if (serious == 0) return 1.0;
    return serious == 1 ? 0.8 : 0.6;
}

// Locates the window inside the full transcript and grows it there. An empty window or transcript
// comes back unchanged with no findings.
RepairResult repair(const std::vector<SentenceSpan>& window, const std::vector<SentenceSpan>& all,
                    double maximumDuration) {
    RepairResult result;
    result.sentences = window;
    if (window.empty() || all.empty()) return result;

    // The window is placed by the start time of its first sentence, within 0.05 seconds, and the
    // first match wins.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (std::abs(all[i].startTime - window.front().startTime) < 0.05) {
            found = i;
            break;
        }
    }
    // With no place in the transcript there are no neighbours to add, so the window is kept and
    // only audited.
    if (!found) {
        result.findings = audit(window);
        result.completenessScore = completenessScore(result.findings);
        return result;
    }
    const std::size_t k = *found;
    // Assumes the window is an unbroken run of the transcript. Three sentences from index 4 end at
    // index 6, or at the last index if the transcript is shorter. The window is not empty here, so
    // the subtraction cannot wrap.
    std::size_t last = std::min(k + window.size() - 1, all.size() - 1);
    // Repairs may exceed the maximum by a fifth, and the limit never drops below 90 seconds: a
    // maximum of 60 gives 90, and 100 gives 120.
    const double limit = std::max(1.2 * maximumDuration, 90.0);
    // The start is moved while the end still stands here, so the opening has first claim on the
    // spare length.
    const double openingEnd = all[last].endTime;

    std::size_t first = k;
    if (opensOnUnresolvedReference(all[k].text)) {
        // Goes back one sentence at a time until the opening stands alone. With the current start
        // at 30 seconds, a sentence starting at 18 is taken as the spacing is 12, but one starting
        // at 15 is not.
        for (int step = 0; step < kMaxSteps; ++step) {
            if (first == 0) break;
            const std::size_t p = first - 1;
            if (!(all[first].startTime - all[p].startTime <= kStartSpacing &&
                  openingEnd - all[p].startTime <= limit)) {
                break;
            }
            first = p;
            if (!opensOnUnresolvedReference(all[first].text)) break;
        }
        // The new first sentence decides between repaired and unresolved. Sentences already added
        // stay in the clip in both cases.
        result.findings.push_back(Finding::of(opensOnUnresolvedReference(all[first].text)
                                                  ? Finding::Kind::unresolvedOpening
                                                  : Finding::Kind::backfilledOpening));
    }

    // The same search forwards, with the length measured from the start as moved above. The end
    // spacing spans both the pause and the next sentence: from an end at 50 seconds, one ending at
    // 70 fits and one ending at 73 does not.
    if (endsOnOpenSetup(all[last].text, all[last].endsOnCompleteSentence)) {
        for (int step = 0; step < kMaxSteps; ++step) {
            if (last + 1 >= all.size()) break;
            const std::size_t n = last + 1;
            if (!(all[n].endTime - all[last].endTime <= kEndSpacing &&
                  all[n].endTime - all[first].startTime <= limit)) {
                break;
            }
            last = n;
            if (!endsOnOpenSetup(all[last].text, all[last].endsOnCompleteSentence)) break;
        }
        result.findings.push_back(
            Finding::of(endsOnOpenSetup(all[last].text, all[last].endsOnCompleteSentence)
                            ? Finding::Kind::missingPayoff
                            : Finding::Kind::extendedForPayoff));
    }

    // Looks one sentence past the final end. A qualifier that starts less than 2 seconds later is
    // taken in if it fits both limits and is otherwise reported as severed. After a longer pause
    // it is left out without a finding.
    if (last + 1 < all.size()) {
        const auto& next = all[last + 1];
        if (startsWithQualifier(next.text) && next.startTime - all[last].endTime < kQualifierGap) {
            if (next.endTime - all[first].startTime <= limit &&
                next.endTime - all[last].endTime <= kEndSpacing) {
                result.findings.push_back(Finding::of(Finding::Kind::pulledInQualifier));
                ++last;
            } else {
                result.findings.push_back(Finding::of(Finding::Kind::severedQualifier));
            }
        }
    }

    // The end of the range is exclusive, hence the added 1. The sentences are copied from the
    // transcript, not the window, even when nothing was moved.
    result.sentences.assign(all.begin() + std::ptrdiff_t(first),
                            all.begin() + std::ptrdiff_t(last + 1));
    result.completenessScore = completenessScore(result.findings);
    return result;
}

}  // namespace vantorel::analysis::ContextCompletenessGuard
