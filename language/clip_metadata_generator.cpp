#include "language/clip_metadata_generator.h"

#include "core/transcript_quality_filter.h"
#include "language/title_quality_gate.h"
#include "language/title_text.h"
#include "platform/word_tagger.h"

#include <QSet>

#include <cmath>

namespace vantorel::language::ClipMetadataGenerator {
namespace {

namespace Filter = core::TranscriptQualityFilter;

const QStringList& fillerOpeners() {
    static const QStringList s{"it", "so", "and",  "okay",
                               "um", "uh", "well", "now at the beginning"};
    return s;
}

const QStringList& hookWords() {
    static const QStringList s{"promise", "tip", "watch", "secret", "never", "stop", "this", "you"};
    return s;
}

const QStringList& fallbackHookLines() {
    static const QStringList s{"Watch until the end", "You need to see this"};
    return s;
}

QString withCapital(QString t) {
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!t[i].isLetter()) continue;
        t[i] = t[i].toUpper();
        break;
    }
    return t;
}

QString trimSpacesAndTabs(QString t) {
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t')) t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t')) t.chop(1);
    return t;
}

const QSet<QString>& clauseOpeners() {
    static const QSet<QString> words{"and",  "but",   "or",    "so",     "because",  "then",
                                     "when", "while", "which", "who",    "where",    "if",
                                     "like", "until", "after", "before", "although", "unless"};
    return words;
}

// Whether an opening of `count` words stops where a clause stops: its last
// word closes with a comma or colon, or the next word opens a new clause. An
// opening cut anywhere else reads as cut off ("... the something, like").
bool endsAClause(const QStringList& words, int count) {
    if (count >= words.size()) return true;
    const QString last = words[count - 1];
    if (last.endsWith(QLatin1Char(',')) || last.endsWith(QLatin1Char(';')) ||
        last.endsWith(QLatin1Char(':')))
        return true;
    return clauseOpeners().contains(trimPunctuation(words[count].toLower()));
}

// A sentence without the sounds around it ("ah", "oh") and without a word
// that opens the next clause where the recogniser closed it one word late
// ("... the something, like").
QString withoutLooseWords(const QString& text) {
    static const QSet<QString> sounds{"ah", "oh", "uh", "um", "er", "eh", "hmm", "mm"};
    // "before", "after" and "then" also close a sentence ("the night before").
    static const QSet<QString> neverLast{
        "and", "but",  "or",    "so",       "because", "when", "while", "which", "who", "where",
        "if",  "like", "until", "although", "unless",  "i",    "we",    "they",  "he",  "she"};
    const auto bare = [](const QString& word) { return trimPunctuation(word.toLower()); };
    QStringList words = wordsAtSpaces(text);
    while (words.size() > 1 && sounds.contains(bare(words.first()))) words.removeFirst();
    while (words.size() > 1 &&
           (sounds.contains(bare(words.last())) || neverLast.contains(bare(words.last()))))
        words.removeLast();
    return cleanTitleText(trimPunctuation(words.join(QLatin1Char(' '))));
}

// Whether the words name a thing or an action. The recogniser sometimes
// strings words together that have neither ("what you're the other one so
// weakly"); such a run does not read as a line of its own.
bool namesSomething(const QString& text) {
    for (const auto& token : platform::WordTagger::tagWords(text))
        if (token.lexicalClass == platform::LexicalClass::Noun ||
            token.lexicalClass == platform::LexicalClass::Verb)
            return true;
    return false;
}

// The longest opening of the sentence, of `fewest` to `most` words and
// `shortest` to `longest` characters, that ends a clause and does not dangle.
std::optional<QString> clauseOpening(const QString& sentence, int fewest, int most, int shortest,
                                     int longest) {
    const QStringList words = wordsAtSpaces(cleanTitleText(sentence));
    for (int w = std::min<int>(int(words.size()), most); w >= fewest; --w) {
        if (!endsAClause(words, w)) continue;
        const QString prefix = withoutLooseWords(words.mid(0, w).join(QLatin1Char(' ')));
        const int len = textLength(prefix);
        if (len < shortest || len > longest || isDanglingFragment(prefix) ||
            Filter::isNoiseText(prefix) || Filter::containsClosingPhrase(prefix) ||
            !namesSomething(prefix))
            continue;
        return prefix;
    }
    return std::nullopt;
}

}  // namespace

QString transcriptText(const QStringList& lines) {
    return lines.join(QLatin1Char(' ')).trimmed();
}

std::optional<QString> offlineTitle(const QString& text) {
    const QString t = text.trimmed();
    if (textLength(t) <= 12) return std::nullopt;
    QStringList sentences;
    for (const QString& s : sentencePieces(t))
        if (textLength(s) >= 10) sentences << s;
    for (const QString& s : sentences.mid(0, 5)) {
        const QString l = s.toLower();
        QString c = s;
        bool filler = false;
        for (const QString& f : fillerOpeners()) filler = filler || l.startsWith(f);
        if (filler) {
            int earliest = -1;
            for (const QString& h : hookWords()) {
                const int at = l.indexOf(h);
                if (at >= 0 && (earliest < 0 || at < earliest)) earliest = at;
            }
            if (earliest < 0) continue;
            c = s.mid(earliest);
        }
        if (Filter::isNoiseText(c) || Filter::containsClosingPhrase(c)) continue;
        QString t2 = withoutLooseWords(cleanTitleText(c));
        if (textLength(t2) > 72) {
            if (const auto opening = clauseOpening(t2, 4, 12, 12, 72)) t2 = *opening;
        }
        const int len = textLength(t2);
        if (len < 12 || len > 72) continue;
        if (Filter::containsAwkwardNounPhrase(t2)) continue;
        if (isDanglingFragment(t2) || !namesSomething(t2)) continue;
        // A title starts with a capital even when it starts mid-sentence.
        if (isGroundedInTranscript(t2, t)) return withCapital(t2);
    }
    return std::nullopt;
}

std::optional<QString> ownWordsHook(const QString& text) {
    const QString t = text.trimmed();
    if (textLength(t) < 9 || Filter::isHallucinationPhrase(t)) return std::nullopt;
    const QStringList pieces = sentencePieces(t).mid(0, 6);
    for (const QString& s : pieces) {
        const QString c = withoutLooseWords(cleanTitleText(s));
        const int len = textLength(c);
        if (len < 16 || len > 72 || isDanglingFragment(c) || Filter::isNoiseText(c) ||
            Filter::containsClosingPhrase(c) || !namesSomething(c))
            continue;
        return withCapital(c);
    }
    for (const QString& s : pieces)
        if (const auto opening = clauseOpening(s, 6, 12, 16, 72)) return withCapital(*opening);
    return std::nullopt;
}

QStringList candidateSentences(const QString& text, int limit) {
    const QString t = text.trimmed();
    if (textLength(t) < 9) return {};
    QStringList kept;
    for (const QString& s : sentencePieces(t)) {
        const int len = textLength(s);
        if (len >= 16 && len <= 72) kept << s;
        if (kept.size() == 6) break;
    }
    QStringList out;
    for (const QString& s : kept) {
        const QString c = cleanTitleText(s);
        if (isDanglingFragment(c) || !isGroundedInTranscript(c, t)) continue;
        out << c;
    }
    if (out.isEmpty()) out = fallbackHookLines();
    return uniqueLines(out, limit);
}

bool isStockHookLine(const QString& text) {
    const QString t = trimPunctuation(text.trimmed());
    for (const QString& line : fallbackHookLines())
        if (t.compare(line, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList uniqueLines(const QStringList& lines, int limit) {
    QStringList out;
    QStringList seen;
    for (const QString& line : lines) {
        if (out.size() >= limit) break;
        const QString t = line.trimmed();
        if (textLength(t) < 5) continue;
        const QString key = t.toLower();
        if (seen.contains(key)) continue;
        seen << key;
        out << t;
    }
    return out;
}

std::optional<QString> shortenHookText(const QString& text) {
    const QString t = text.trimmed();
    if (textLength(t) <= 48) return t;
    const QStringList words = wordsAtSpaces(t);
    const QString firstEight = words.mid(0, 8).join(QLatin1Char(' '));
    if (t.toLower().startsWith(QLatin1String("how to "))) {
        QString r = trimSpacesAndTabs(t.mid(7));
        if (textLength(r) > 60) r = firstEight;
        const QString c = cleanTitleText(r);
        const int len = textLength(c);
        if (len >= 12 && len <= 72 && !Filter::containsAwkwardNounPhrase(c)) return c;
    }
    const QString c = cleanTitleText(firstEight);
    const int len = textLength(c);
    if (len >= 12 && len <= 72) return c;
    return std::nullopt;
}

QString generateHooks(const QString& title, const QStringList& captionLineTexts) {
    QString t = transcriptText(captionLineTexts).trimmed();
    if (textLength(t) > 280) t = textPrefix(t, 280);
    if (const auto offline = offlineTitle(t)) return *offline;
    if (textLength(t) > 8) {
        QStringList candidates;
        if (textLength(t.trimmed()) < 9 || Filter::isHallucinationPhrase(t)) {
            candidates << QStringLiteral("Watch until the end");
        } else {
            for (const QString& c : candidateSentences(t, 3))
                if (!isDanglingFragment(c)) candidates << c;
            if (candidates.isEmpty()) candidates << QStringLiteral("Watch until the end");
        }
        for (const QString& candidate : candidates) {
            const QString v = candidate.trimmed();
            const int len = textLength(v);
            if (len < 8 || len > 90 || Filter::isHallucinationPhrase(v) || isDanglingFragment(v))
                continue;
            if (isGroundedInTranscript(v, t) || wordsAtSpaces(v).size() <= 8) return candidate;
        }
        return candidates.first();
    }
    const QString trimmedTitle = title.trimmed();
    if (!trimmedTitle.isEmpty()) {
        if (textLength(trimmedTitle) <= 48 && Filter::isUsableHeadlineText(trimmedTitle))
            return trimmedTitle;
        if (const auto shortened = shortenHookText(trimmedTitle)) return *shortened;
    }
    return QStringLiteral("Watch until the end");
}

QString clipCountMessage(int found, int requested) {
    return QStringLiteral("Found %1 of %2 — more weren’t cohesive enough from this video.")
        .arg(found)
        .arg(requested);
}

int cappedClipCount(int requested, double duration) {
    // A duration that is not a finite number counts as unknown: no cap by length.
    int cap = requested;
    if (std::isfinite(duration) && duration >= 600.0)
        cap = std::clamp(int(std::trunc(duration / 180.0)), 12, 90);
    return std::min(cap, std::max(requested, 1));
}

int notificationClipTarget(int maxClips, bool isMaxRequest, double duration) {
    const int a = std::max(maxClips, 1);
    if (!isMaxRequest) return a;
    const double minutes = std::isfinite(duration) ? std::round(duration / 60.0) : 0.0;
    const int m = int(std::clamp(minutes, 0.0, 1e6));
    return std::min(a, std::max(m, 3));
}

}  // namespace vantorel::language::ClipMetadataGenerator
