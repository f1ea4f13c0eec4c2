#include "language/clip_content_analysis.h"

#include "language/title_text.h"
#include "platform/word_tagger.h"

#include <QRegularExpression>
#include <QSet>

#include <climits>
#include <utility>
#include <vector>

namespace vantorel::language::ClipMetadataGenerator {
namespace {

using platform::LexicalClass;

const QSet<QString>& genericSubjectWords() {
    static const QSet<QString> s{
        "specialist",   "guarantee", "something", "maintenance", "movement", "people",   "today",
        "minute",       "thousands", "owners",    "deals",       "year",     "product",  "brand",
        "item",         "thing",     "excited",   "confident",   "love",     "need",     "join",
        "pride",        "offer",     "launched",  "available",   "perfect",  "everyday", "bigger",
        "serious",      "running",   "best",      "general",     "video",    "clip",     "content",
        "right",        "years",     "doing",     "super",       "guys",     "money",    "back",
        "failure",      "problem",   "pain",      "error",       "issue",    "damage",   "leather",
        "american",     "british",   "canadian",  "european",    "global",   "local",    "personal",
        "professional", "natural",   "digital",   "social",      "viral"};
    return s;
}

const QStringList& commercePhrases() {
    static const QStringList s{"money back guarantee",   "money-back guarantee",
                               "satisfaction guarantee", "free shipping",
                               "customer service",       "return policy"};
    return s;
}

const QStringList& spokenOpeningPrefixes() {
    static const QStringList s{"one i'm",     "so i'm",        "and i'm",           "now i'm",
                               "well i'm",    "now, one",      "i'm super excited", "i'm just so",
                               "let me",      "before i",      "my name is",        "so these are",
                               "today we",    "today i'm",     "we are so",         "it's june",
                               "its june",    "this isn't",    "this is not",       "just clean",
                               "and this is", "and the eight", "now, step",         "now step"};
    return s;
}

const QStringList& spokenEndings() {
    static const QStringList s{" is that", " and that", " because", " for that", " is that we"};
    return s;
}

using Table = std::vector<std::pair<QString, QString>>;

const Table& problemTable() {
    static const Table t{
        {"broken", "damage"},  {"damaged", "damage"},    {"ruined", "damage"},
        {"failed", "failure"}, {"failure", "failure"},   {"mistake", "mistake"},
        {"wrong", "error"},    {"error", "error"},       {"problem", "problem"},
        {"issue", "issue"},    {"struggle", "struggle"}, {"difficult", "difficulty"},
        {"bad", "problem"},    {"terrible", "problem"},  {"awful", "problem"},
        {"stain", "stain"},    {"dirty", "dirty"},       {"pain", "pain"},
        {"hurt", "hurt"},      {"loss", "loss"},         {"miss", "mistake"},
        {"lost", "loss"},      {"dead", "failure"},      {"crash", "failure"},
        {"stuck", "problem"},  {"blocked", "problem"}};
    return t;
}

const Table& actionTable() {
    static const Table t{
        {"how to", "tutorial"},   {"step by step", "tutorial"}, {"tutorial", "tutorial"},
        {"learn", "learning"},    {"teach", "teaching"},        {"explain", "explanation"},
        {"fix", "fix"},           {"repair", "repair"},         {"solve", "solution"},
        {"solution", "solution"}, {"build", "build"},           {"create", "creation"},
        {"make", "making"},       {"review", "review"},         {"compare", "comparison"},
        {"test", "testing"},      {"clean", "clean"},           {"improve", "improvement"},
        {"upgrade", "upgrade"},   {"prove", "proof"},           {"argue", "argument"},
        {"debate", "debate"},     {"show", "demonstration"},    {"demonstrate", "demonstration"}};
    return t;
}

std::optional<QString> firstLabel(const Table& table, const QString& lowerText) {
    for (const auto& [keyword, label] : table) {
        const QRegularExpression re(QStringLiteral("\\b") + keyword + QStringLiteral("\\b"));
        if (re.match(lowerText).hasMatch()) return label;
    }
    return std::nullopt;
}

QString trimPunctuationAndSpace(const QString& text) {
    int s = 0;
    int e = text.size();
    auto strip = [](QChar c) { return c.isPunct() || c.isSpace(); };
    while (s < e && strip(text.at(s))) ++s;
    while (e > s && strip(text.at(e - 1))) --e;
    return text.mid(s, e - s);
}

}  // namespace

QString vibeName(ClipVibe vibe) {
    switch (vibe) {
        case ClipVibe::tutorial:
            return QStringLiteral("tutorial");
        case ClipVibe::transformation:
            return QStringLiteral("transformation");
        case ClipVibe::reaction:
            return QStringLiteral("reaction");
        case ClipVibe::story:
            return QStringLiteral("story");
        case ClipVibe::general:
            break;
    }
    return QStringLiteral("general");
}

ContentAnalysis analyzeContent(const QString& text) {
    const QString lower = text.trimmed().toLower();
    ContentAnalysis a;
    a.subject = extractSubject(lower);
    a.problem = extractProblem(lower);
    a.action = extractAction(lower);
    a.vibe = detectVibe(lower, a);
    return a;
}

std::optional<QString> extractSubject(const QString& lower) {
    struct Phrase {
        QString text;
        int start;
    };
    std::vector<Phrase> phrases;
    QStringList run;
    int runStart = 0;
    auto close = [&] {
        if (run.isEmpty()) return;
        const QString phrase = run.join(QLatin1Char(' '));
        if (textLength(phrase) >= 4) phrases.push_back({phrase, runStart});
        run.clear();
    };
    for (const auto& token : platform::WordTagger::tag(lower)) {
        if (token.lexicalClass == LexicalClass::Noun ||
            token.lexicalClass == LexicalClass::Adjective) {
            if (run.isEmpty()) runStart = token.start;
            run << token.text;
        } else {
            close();
        }
    }
    close();
    std::optional<Phrase> best;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < phrases.size() && i < 16; ++i) {
        const QString p = trimPunctuation(phrases[i].text);
        if (!isSpecificPhrase(p)) continue;
        const int score = subjectScore(p, phrases[i].start, lower);
        if (!best || score > bestScore) {
            best = Phrase{p, phrases[i].start};
            bestScore = score;
        }
    }
    if (!best || best->text.isEmpty()) return std::nullopt;
    return best->text;
}

bool isSpecificPhrase(const QString& phrase) {
    const QString p = trimPunctuationAndSpace(phrase).toLower();
    for (const QString& c : commercePhrases())
        if (p == c || p.contains(c)) return false;
    const QStringList words = wordsAtSpaces(p);
    if (words.isEmpty()) return false;
    if (words.size() == 1)
        return !genericSubjectWords().contains(words.first()) && textLength(words.first()) > 4;
    for (const QString& w : words)
        if (!genericSubjectWords().contains(w)) return true;
    return false;
}

int subjectScore(const QString& phrase, int offset, const QString& text) {
    const QString lowerPhrase = phrase.toLower();
    const QStringList words = wordsAtSpaces(lowerPhrase);
    const int n = int(words.size());
    if (n == 0) return INT_MIN / 2;
    int s = 10 * std::min(n, 4);
    if (n == 1 && genericSubjectWords().contains(words.first())) s = -50;
    bool allGeneric = true;
    for (const QString& w : words) allGeneric = allGeneric && genericSubjectWords().contains(w);
    if (allGeneric) s -= 40;
    for (const QString& w : words)
        if (textLength(w) >= 6 && !genericSubjectWords().contains(w)) s += 4;
    if (offset < 120)
        s += 8;
    else if (offset < 300)
        s += 4;
    const int k = int(text.toLower().split(lowerPhrase).size());
    s += 3 * (std::min(k, 4) - 1);
    return s;
}

std::optional<QString> extractProblem(const QString& lowerText) {
    return firstLabel(problemTable(), lowerText);
}

std::optional<QString> extractAction(const QString& lowerText) {
    return firstLabel(actionTable(), lowerText);
}

ClipVibe detectVibe(const QString& l, const ContentAnalysis& a) {
    if (a.action == QStringLiteral("tutorial")) return ClipVibe::tutorial;
    if (l.contains(QLatin1String("how to")) || l.contains(QLatin1String("step")))
        return ClipVibe::tutorial;
    for (const char* w : {"crazy", "insane", "believe", "shocked", "wow"})
        if (l.contains(QLatin1String(w))) return ClipVibe::reaction;
    for (const char* w : {"i was", "i went", "when i"})
        if (l.contains(QLatin1String(w))) return ClipVibe::story;
    if (a.action && a.problem) return ClipVibe::transformation;
    return ClipVibe::general;
}

bool isSpokenOpening(const QString& title, const QString& transcript) {
    const QString t = title.toLower().trimmed();
    const QString r = transcript.toLower();
    if (textLength(t) < 8) return false;
    for (const QString& p : spokenOpeningPrefixes())
        if (t.startsWith(p)) return true;
    for (const QString& e : spokenEndings())
        if (t.endsWith(e)) return true;
    const QStringList words = wordsAtSpaces(t);
    if (words.size() >= 4) {
        const QString head = words.mid(0, std::min<int>(words.size(), 5)).join(QLatin1Char(' '));
        if (r.contains(head)) return true;
    }
    return false;
}

}  // namespace vantorel::language::ClipMetadataGenerator
