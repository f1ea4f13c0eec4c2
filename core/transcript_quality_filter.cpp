#include "core/transcript_quality_filter.h"

#include "core/text_units.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace vantorel::core::TranscriptQualityFilter {

namespace {

const QRegularExpression& nonSpeechTagPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\[_[A-Z_0-9]+\\]|\\[BLANK_AUDIO\\]|\\[MUSIC\\]|\\[NOISE\\]|\\[APPLAUSE\\]|"
                       "\\[LAUGHTER\\]|\\(music\\)|\\(applause\\)|\\(laughter\\)|\\(noise\\)|"
                       "\\(inaudible\\)|\\(crosstalk\\)|\\[inaudible\\]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& silenceLinePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^\\[?\\s*(BLANK[\\s_]*AUDIO|SILENCE|MUSIC|NOISE|INAUDIBLE)\\s*\\]?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& repeatedLettersPattern() {
    static const QRegularExpression pattern(QStringLiteral("([A-Za-z])\\1{3,}"));
    return pattern;
}

const QStringList& trivialFillerFragments() {
    static const QStringList list{QStringLiteral("i'm not going to do it"),
                                  QStringLiteral("thank you"), QStringLiteral("music"),
                                  QStringLiteral("[blank_audio]")};
    return list;
}

const QStringList& bracketTagTokens() {
    static const QStringList list{QStringLiteral("[BLANK_AUDIO]"), QStringLiteral("[MUSIC]"),
                                  QStringLiteral("[NOISE]")};
    return list;
}

const QString& markupCharacters() {
    static const QString set = QStringLiteral("[]<>|{}");
    return set;
}

const QStringList& awkwardNounPhrases() {
    static const QStringList list{
        QStringLiteral(" a damage"),        QStringLiteral(" a dirt"),
        QStringLiteral(" a mold"),          QStringLiteral(" a debris"),
        QStringLiteral(" a stain"),         QStringLiteral(" covered in damage"),
        QStringLiteral(" save this damage")};
    return list;
}

const QSet<QString>& massNouns() {
    static const QSet<QString> set{
        "damage",   "dirt",          "mold",      "debris", "dust",        "stains",   "stain",
        "wear",     "discoloration", "furniture", "advice", "information", "research", "evidence",
        "progress", "success",       "failure",   "money",  "traffic",     "growth",   "leather",
        "pain",     "problem",       "issue",     "error"};
    return set;
}

bool isDashOnly(const QString& word) {
    return !word.isEmpty() &&
           std::all_of(word.begin(), word.end(), [](QChar c) { return c == QLatin1Char('-'); });
}

bool allLetters(const QString& text) {
    const auto cps = text.toUcs4();
    return std::all_of(cps.begin(), cps.end(), [](uint c) { return text::isLetter(c); });
}

// The repetition rule of isNoiseText on an already lower-cased, trimmed text.
bool isRepetitive(const QString& t) {
    const QStringList words = text::splitOnSpaces(t);
    if (words.size() < 6) return false;
    const auto distinct = QSet<QString>(words.begin(), words.end()).size();
    return distinct <= 6 &&
           static_cast<double>(distinct) / static_cast<double>(words.size()) < 0.25;
}

bool containsAny(const QString& text, const QStringList& fragments) {
    return std::any_of(fragments.begin(), fragments.end(),
                       [&](const QString& f) { return text.contains(f); });
}

bool hasNumberCharacter(const QString& token) {
    const auto cps = token.toUcs4();
    return std::any_of(cps.begin(), cps.end(), [](uint c) { return text::isNumber(c); });
}

bool isOnlyPunctuation(const QString& token) {
    const auto cps = token.toUcs4();
    return std::all_of(cps.begin(), cps.end(), [](uint c) { return text::isPunctuation(c); });
}

// Marks the words of `lowered` (joined by single spaces) that overlap any
// occurrence of one of `phrases`, or only a leading one when `prefixOnly`.
void markPhraseWords(const QStringList& lowered, const QStringList& phrases, bool prefixOnly,
                     std::vector<bool>& marks, size_t offset) {
    std::vector<qsizetype> starts;
    QString joined;
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        if (i > 0) joined += QLatin1Char(' ');
        starts.push_back(joined.size());
        joined += lowered[i];
    }
    for (const auto& phrase : phrases) {
        qsizetype from = 0;
        while (true) {
            const qsizetype at =
                prefixOnly ? (joined.startsWith(phrase) ? 0 : -1) : joined.indexOf(phrase, from);
            if (at < 0) break;
            const qsizetype end = at + phrase.size();
            for (qsizetype i = 0; i < lowered.size(); ++i) {
                const qsizetype ws = starts[static_cast<size_t>(i)];
                const qsizetype we = ws + lowered[i].size();
                if (ws < end && at < we) marks[offset + static_cast<size_t>(i)] = true;
            }
            if (prefixOnly) break;
            from = at + 1;
        }
    }
}

int letterCount(const QString& t) {
    int count = 0;
    for (const uint c : t.toUcs4())
        if (text::isLetter(c)) ++count;
    return count;
}

// A token trimmed of the caption punctuation and quotes around it ("back." →
// "back", "\"so\"," → "so").
QString bareToken(const QString& token) {
    QString t = token.trimmed();
    static const QString edges =
        QString::fromUtf8(".,!?;:\"'\u2026\u2013\u2014\u201C\u201D\u2018\u2019");
    auto isEdge = [](QChar c) { return edges.contains(c); };
    qsizetype first = 0;
    qsizetype last = t.size();
    while (first < last && isEdge(t[first])) ++first;
    while (last > first && isEdge(t[last - 1])) --last;
    return t.mid(first, last - first);
}

// A subtitle timing stamp ("00:00:01,000") or the arrow between two.
const QRegularExpression& timingPiecePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\d{1,2}:\\d{2}:\\d{2}[,.]\\d{1,3}|-->"));
    return pattern;
}

bool isCutOffWord(const QString& word) {
    if (!word.endsWith(QLatin1Char('-'))) return false;
    const int length = text::characterCount(word);
    return length >= 2 && length <= 6 && allLetters(word.chopped(1));
}

// Stock phrases that are also ordinary speech ("I'm not going to lie"): they
// count as recogniser filler only when they are all that was heard.
const QStringList& speechLikeStockPhrases() {
    static const QStringList list{
        QStringLiteral("i'm not going to do it"), QStringLiteral("i'm not going to"),
        QStringLiteral("i'm not gonna do it"),    QStringLiteral("i'm not gonna"),
        QStringLiteral("i will be right back"),   QStringLiteral("i'll be right back")};
    return list;
}

// The embedded stock phrases nobody says in the middle of a thought (closing
// lines of a video); their own words go wherever they occur.
const QStringList& closingStockPhrases() {
    static const QStringList list = [] {
        QStringList out;
        for (const auto& p : embeddedHallucinationPhrases())
            if (!speechLikeStockPhrases().contains(p)) out << p;
        return out;
    }();
    return list;
}

// The text lower-cased, as bare words joined by single spaces.
QString bareWords(const QString& input) {
    QStringList out;
    for (const auto& w : text::splitOnWhiteSpace(input.toLower())) {
        const QString b = bareToken(w);
        if (!b.isEmpty()) out << b;
    }
    return out.join(QLatin1Char(' '));
}

// How many words of `bare` are left over besides the first whole-word
// occurrence of one of `phrases`; none when no phrase occurs.
std::optional<qsizetype> wordsBesidePhrase(const QString& bare, const QStringList& phrases) {
    const QString padded = QLatin1Char(' ') + bare + QLatin1Char(' ');
    const qsizetype total = text::splitOnSpaces(bare).size();
    std::optional<qsizetype> best;
    for (const auto& p : phrases) {
        if (!padded.contains(QLatin1Char(' ') + p + QLatin1Char(' '))) continue;
        const qsizetype left = total - text::splitOnSpaces(p).size();
        if (!best || left < *best) best = left;
    }
    return best;
}

template <typename T, typename Key>
std::vector<T> sortedBy(std::vector<T> items, Key key) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return key(a) < key(b); });
    return items;
}

}  // namespace

const QStringList& hallucinationPhrases() {
    static const QStringList list{
        QStringLiteral("wait until you see this"), QStringLiteral("wait until you see"),
        QStringLiteral("you won't believe this"),  QStringLiteral("you wont believe this"),
        QStringLiteral("watch until the end"),     QStringLiteral("watch this until the end"),
        QStringLiteral("thanks for watching"),     QStringLiteral("thank you for watching"),
        QStringLiteral("please subscribe"),        QStringLiteral("like and subscribe"),
        QStringLiteral("see you next time"),       QStringLiteral("i'll see you in the next one"),
        QStringLiteral("see you in the next one")};
    return list;
}

const QStringList& embeddedHallucinationPhrases() {
    static const QStringList list{
        QStringLiteral("i'm not going to do it"), QStringLiteral("i'm not going to"),
        QStringLiteral("i'm not gonna do it"),    QStringLiteral("i'm not gonna"),
        QStringLiteral("i will be right back"),   QStringLiteral("i'll be right back"),
        QStringLiteral("thank you for watching"), QStringLiteral("thanks for watching"),
        QStringLiteral("like and subscribe"),     QStringLiteral("subscribe to my channel"),
        QStringLiteral("see you next time"),      QStringLiteral("see you in the next")};
    return list;
}

bool isGibberishText(const QString& input) {
    const QString t = input.trimmed();
    if (text::characterCount(t) < 2) return false;
    const QStringList words = text::splitOnWhiteSpace(t);
    if (words.isEmpty()) return false;
    const auto total = static_cast<double>(words.size());
    const auto dashOnly = std::count_if(words.begin(), words.end(), isDashOnly);
    if (words.size() >= 2 && static_cast<double>(dashOnly) / total >= 0.35) return true;
    const auto doubleDash = std::count_if(words.begin(), words.end(), [](const QString& w) {
        return w.contains(QStringLiteral("--"));
    });
    if (static_cast<double>(doubleDash) / total >= 0.20) return true;
    if (repeatedLettersPattern().match(t).hasMatch()) return true;
    if (std::any_of(words.begin(), words.end(), isCutOffWord)) return true;
    const int characters = text::characterCount(t);
    return characters >= 8 && static_cast<double>(letterCount(t)) / characters < 0.55;
}

bool isHallucinationPhrase(const QString& input) {
    const QString t = input.trimmed().toLower();
    if (t.isEmpty()) return false;
    if (hallucinationPhrases().contains(t)) return true;
    if (text::characterCount(t) > 48) return false;
    return std::any_of(hallucinationPhrases().begin(), hallucinationPhrases().end(),
                       [&](const QString& p) { return t.startsWith(p); });
}

bool containsHallucinationPhrase(const QString& input) {
    return containsAny(input.trimmed().toLower(), embeddedHallucinationPhrases());
}

bool containsClosingPhrase(const QString& input) {
    return containsAny(bareWords(input), closingStockPhrases()) || isHallucinationPhrase(input);
}

bool isNoiseText(const QString& input) {
    if (isGibberishText(input) || isHallucinationPhrase(input)) return true;
    const QString t = input.trimmed().toLower();
    if (text::characterCount(t) < 7) return false;
    // A stock phrase inside real speech leaves the speech alone: a closing
    // line makes the text noise only when at most one word stands beside it,
    // an ordinary-speech phrase only when it is all there is.
    const QString bare = bareWords(t);
    const auto besideClosing = wordsBesidePhrase(bare, closingStockPhrases());
    if (besideClosing && *besideClosing <= 1) return true;
    const auto besideSpeech = wordsBesidePhrase(bare, speechLikeStockPhrases());
    if (besideSpeech && *besideSpeech == 0) return true;
    return isRepetitive(t);
}

QString stripNonSpeechTags(const QString& input) {
    QString s = input;
    s.remove(nonSpeechTagPattern());
    while (s.startsWith(QStringLiteral(". ")) || s.startsWith(QStringLiteral(".\u00A0")))
        s.remove(0, 2);
    if (s.startsWith(QLatin1Char('.')) && s.size() > 1 && !s.startsWith(QStringLiteral(".."))) {
        s.remove(0, 1);
    }
    QStringList pieces;
    QString current;
    for (const QChar c : s) {
        if (c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            if (!current.isEmpty()) pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) pieces << current;
    return pieces.join(QLatin1Char(' ')).trimmed();
}

bool isNonSpeechToken(const QString& token) {
    const QString t = token.trimmed();
    if (t.isEmpty()) return true;
    if (t.startsWith(QStringLiteral("[_"))) return true;
    if (t.startsWith(QStringLiteral("<|")) && t.endsWith(QStringLiteral("|>"))) return true;
    if (bracketTagTokens().contains(t.toUpper())) return true;
    return stripNonSpeechTags(t).isEmpty();
}

bool isSymbolNoiseToken(const QString& token) {
    const QString t = token.trimmed();
    if (t.isEmpty()) return true;
    if (t.contains(QLatin1Char('[')) || t.contains(QLatin1Char(']'))) return true;
    const uint c = t.toUcs4().front();
    if (text::isLetter(c) || text::isNumber(c) || text::isCurrencySymbol(c) ||
        text::isMathSymbol(c)) {
        return false;
    }
    if (c == '\'' || c == 0x2019) return false;
    if (TranscriptChecks::isPunctuationOnlyToken(t)) return false;
    return true;
}

bool isImpossibleWord(const QString& word) {
    return text::characterCount(word.trimmed()) > kLongestWordCharacters ||
           timingPiecePattern().match(word).hasMatch();
}

QString withoutImpossibleWords(const QString& text) {
    QStringList kept;
    for (const QString& piece : text::splitOnWhiteSpace(text))
        if (!isImpossibleWord(piece)) kept << piece;
    return kept.join(QLatin1Char(' '));
}

std::vector<WordTiming> cleanWordTimings(const std::vector<WordTiming>& words) {
    if (words.empty()) return words;
    const auto sorted = sortedBy(words, [](const WordTiming& w) { return w.start; });
    std::vector<WordTiming> kept;
    for (const auto& w : sorted) {
        const QString cleaned = stripNonSpeechTags(w.word.trimmed());
        if (cleaned.isEmpty() || isNonSpeechToken(cleaned) || isSymbolNoiseToken(cleaned) ||
            isImpossibleWord(cleaned)) {
            continue;
        }
        kept.push_back(WordTiming::make(cleaned, w.start, w.end, w.isWordStart));
    }

    // Phrase pass over windows of 3 to 8 words. A window judged gibberish or
    // repeated goes whole. A stock phrase takes only its own words, never the
    // speech around it, and an ordinary-speech stock phrase ("I'm not going
    // to") goes only when it is all there is.
    const size_t n = kept.size();
    std::vector<bool> remove(n, false);
    QStringList bare;
    for (const auto& w : kept) bare << bareToken(w.word).toLower();
    if (n > 0 && speechLikeStockPhrases().contains(bare.join(QLatin1Char(' '))))
        std::fill(remove.begin(), remove.end(), true);
    for (size_t j = 0; j < n; ++j) {
        const size_t m = std::min<size_t>(8, n - j);
        if (m < 3) continue;
        for (size_t length = 3; length <= m; ++length) {
            QStringList texts;
            for (size_t k = j; k < j + length; ++k) texts << kept[k].word;
            const QString phrase = texts.join(QLatin1Char(' '));
            const QString lowered = phrase.trimmed().toLower();
            if (isGibberishText(phrase) ||
                (text::characterCount(lowered) >= 7 && isRepetitive(lowered))) {
                for (size_t k = j; k < j + length; ++k) remove[k] = true;
            }
            QStringList loweredWords;
            for (const auto& t : texts) loweredWords << t.toLower();
            if (isHallucinationPhrase(phrase)) {
                markPhraseWords(loweredWords, hallucinationPhrases(), true, remove, j);
            }
            if (containsAny(lowered, closingStockPhrases())) {
                markPhraseWords(loweredWords, closingStockPhrases(), false, remove, j);
            }
        }
    }
    std::vector<WordTiming> out;
    for (size_t i = 0; i < n; ++i) {
        if (!remove[i]) out.push_back(kept[i]);
    }
    return out;
}

QHash<QString, int> textFrequencies(const std::vector<TranscriptSegment>& segments) {
    QHash<QString, int> counts;
    for (const auto& s : segments) counts[s.text.trimmed().toLower()] += 1;
    return counts;
}

bool isNoiseSegment(const TranscriptSegment& segment) {
    if (isGibberishText(segment.text) || isHallucinationPhrase(segment.text)) return true;
    QStringList tokens;
    if (!segment.wordTimings.empty()) {
        for (const auto& w : segment.wordTimings) tokens << w.word;
        if (tokens.size() < 2) return false;
    } else {
        tokens = text::splitOnWhiteSpace(segment.text);
        if (tokens.size() < 3) return false;
    }
    int suspicious = 0;
    for (const auto& token : tokens) {
        const bool markup = std::any_of(markupCharacters().begin(), markupCharacters().end(),
                                        [&](QChar c) { return token.contains(c); });
        if (markup || hasNumberCharacter(token)) {
            ++suspicious;
        } else if (text::characterCount(token) >= 2 && isOnlyPunctuation(token)) {
            ++suspicious;
        }
    }
    return static_cast<double>(suspicious) / static_cast<double>(tokens.size()) > 0.40;
}

bool isTrivialFillerText(const QString& t) {
    if (containsAny(t, trivialFillerFragments())) return true;
    if (text::splitOnSpaces(t).size() > 2) return false;
    return text::characterCount(t) < 12;
}

std::vector<TranscriptSegment> cleanTranscriptSegments(
    const std::vector<TranscriptSegment>& segments) {
    if (segments.empty()) return segments;
    const auto sorted = sortedBy(segments, [](const TranscriptSegment& s) { return s.startTime; });

    std::vector<TranscriptSegment> merged;
    for (const auto& s : sorted) {
        auto words = cleanWordTimings(s.wordTimings);
        const QString body = words.empty() ? withoutImpossibleWords(stripNonSpeechTags(s.text))
                                           : TranscriptChecks::joinedWordText(words);
        const QString key = body.trimmed().toLower();
        if (key.isEmpty()) continue;
        if (merged.empty() || key != merged.back().text.trimmed().toLower()) {
            merged.push_back(TranscriptSegment::make(s.startTime, s.endTime, body, s.confidence,
                                                     std::move(words)));
            continue;
        }
        const TranscriptSegment previous = merged.back();
        merged.back() = TranscriptSegment::make(
            previous.startTime, std::max(previous.endTime, s.endTime), previous.text,
            std::min(previous.confidence, s.confidence),
            previous.wordTimings.empty() ? std::move(words) : previous.wordTimings);
    }

    const auto frequencies = textFrequencies(merged);
    std::vector<TranscriptSegment> out;
    for (const auto& c : merged) {
        if (isNoiseText(c.text)) continue;
        if (silenceLinePattern().match(c.text.trimmed()).hasMatch()) continue;
        if (isNoiseSegment(c)) continue;
        const QString key = c.text.trimmed().toLower();
        const int k = frequencies.value(key);
        if (k >= 4 && (isTrivialFillerText(key) || k >= 8)) continue;
        out.push_back(c);
    }
    return out;
}

bool transcriptLooksGibberish(const std::vector<TranscriptSegment>& segments) {
    if (segments.empty()) return true;
    const auto gibberish =
        std::count_if(segments.begin(), segments.end(),
                      [](const TranscriptSegment& s) { return isGibberishText(s.text); });
    return static_cast<double>(gibberish) / static_cast<double>(segments.size()) >= 0.25;
}

bool containsAwkwardNounPhrase(const QString& input) {
    const QString t = input.toLower();
    if (containsAny(t, awkwardNounPhrases())) return true;
    static const QString pattern = QStringLiteral("\\b(a|an)\\s+(\\w+)\\b");
    const QRegularExpression article(pattern, QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::UseUnicodePropertiesOption);
    auto matches = article.globalMatch(t);
    while (matches.hasNext()) {
        if (isSingleMassNoun(matches.next().captured(2))) return true;
    }
    return false;
}

bool isSingleMassNoun(const QString& input) {
    const QStringList words = text::splitOnSpaces(input.toLower());
    return words.size() == 1 && massNouns().contains(words.front());
}

bool isUsableHeadlineText(const QString& input) {
    const QString t = input.trimmed();
    const int length = text::characterCount(t);
    return length >= 12 && length <= 70 && !isNoiseText(t) && !containsAwkwardNounPhrase(t);
}

}  // namespace vantorel::core::TranscriptQualityFilter
