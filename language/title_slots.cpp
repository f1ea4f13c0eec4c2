#include "language/title_slots.h"

#include "language/clip_content_analysis.h"
#include "language/title_brief.h"
#include "language/title_quality_gate.h"
#include "language/title_text.h"
#include "platform/word_tagger.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace vantorel::language {
namespace {

std::optional<QString> firstCue(const QString& lower,
                                std::initializer_list<std::pair<const char*, const char*>> rows) {
    for (const auto& [cue, value] : rows)
        if (lower.contains(QLatin1String(cue))) return QString::fromUtf8(value);
    return std::nullopt;
}

std::optional<QString> findActivity(const QString& lower) {
    for (const char* w :
         {"clean", "condition", "protect", "restore", "learn", "build", "grow", "sell", "launch"})
        if (lower.contains(QLatin1String(w))) return titleCase(QLatin1String(w));
    return std::nullopt;
}

std::optional<QString> findTimeframe(const QString& lower) {
    static const QRegularExpression re(
        QStringLiteral("\\b\\d+\\s*(?:minutes?|hours?|days?|weeks?|months?|years?)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(lower);
    if (m.hasMatch()) return m.captured(0);
    if (lower.contains(QLatin1String("today"))) return QStringLiteral("Today");
    if (lower.contains(QLatin1String("prime day"))) return QStringLiteral("Prime Day");
    return std::nullopt;
}

std::optional<QString> findNumber(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("\\b(\\d{1,2})\\s+(tips?|ways?|steps?|secrets?|things)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int n = m.captured(1).toInt();
    if (n < 2 || n > 12) return std::nullopt;
    return QString::number(n);
}

std::optional<QString> keywordEntity(const TitleBrief& brief, const QString& lower,
                                     bool requireThing) {
    if (requireThing && brief.keywordKind == TitleBrief::KeywordKind::topic) return std::nullopt;
    if (!brief.hasUsableKeyword() || !isUsableKeywordPhrase(brief.primaryKeyword))
        return std::nullopt;
    if (!lower.contains(brief.primaryKeyword.toLower())) return std::nullopt;
    return titleCase(brief.primaryKeyword);
}

}  // namespace

QString rawValue(TitleGenerationStyle style) {
    switch (style) {
        case TitleGenerationStyle::viral:
            return QStringLiteral("Viral");
        case TitleGenerationStyle::professional:
            return QStringLiteral("Professional");
        case TitleGenerationStyle::descriptive:
            break;
    }
    return QStringLiteral("Descriptive");
}

std::optional<TitleGenerationStyle> titleGenerationStyleFromRaw(const QString& raw) {
    for (auto s : {TitleGenerationStyle::viral, TitleGenerationStyle::professional,
                   TitleGenerationStyle::descriptive})
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

std::optional<QString> entityFromProjectTitle(const std::optional<QString>& projectTitle) {
    if (!projectTitle || projectTitle->isEmpty()) return std::nullopt;
    QString t = stripProjectTitleNoise(*projectTitle);
    t = trimPunctuation(t.trimmed()).trimmed();
    if (t.isEmpty() || !isUsableKeywordPhrase(t)) return std::nullopt;
    return titleCase(t);
}

std::pair<std::optional<QString>, bool> detectEntity(const QString& text,
                                                     const std::optional<QString>& projectTitle) {
    const QString lower = text.toLower();
    const TitleBrief brief = makeTitleBrief(text, projectTitle);
    if (auto e = keywordEntity(brief, lower, true)) return {e, false};
    if (auto e = entityFromProjectTitle(projectTitle)) return {e, true};
    if (auto e = keywordEntity(brief, lower, false)) return {e, false};

    // Repeated neighbouring pairs; the first pair found wins a tie.
    QStringList kept;
    for (const QString& w : wordsAtSpaces(text)) {
        const QString t = trimPunctuation(w);
        if (textLength(t) >= 3) kept << t;
    }
    QHash<QString, int> counts;
    QStringList order;
    for (int i = 1; i < kept.size(); ++i) {
        const QString pair = (kept[i - 1] + QLatin1Char(' ') + kept[i]).toLower();
        if (!isUsableKeywordPhrase(pair)) continue;
        if (!counts.contains(pair)) order << pair;
        ++counts[pair];
    }
    QString bestPair;
    int bestCount = 0;
    for (const QString& p : order)
        if (counts.value(p) > bestCount) bestPair = p, bestCount = counts.value(p);
    if (bestCount >= 2 && isUsableKeywordPhrase(bestPair)) return {titleCase(bestPair), false};

    const auto analysis = ClipMetadataGenerator::analyzeContent(lower);
    if (analysis.subject && isUsableKeywordPhrase(*analysis.subject))
        return {titleCase(*analysis.subject), false};

    for (const auto& token : platform::WordTagger::tagWords(lower)) {
        if (token.lexicalClass == platform::LexicalClass::Noun && textLength(token.text) > 4 &&
            isUsableKeywordPhrase(token.text))
            return {titleCase(token.text), false};
    }
    return {std::nullopt, false};
}

TitleSlots extractTitleSlots(const QString& text, const std::optional<QString>& projectTitle) {
    const QString lower = text.toLower();
    TitleSlots s;
    const auto [entity, fromProject] = detectEntity(text, projectTitle);
    s.entity = entity;
    s.activity = findActivity(lower);
    s.goal = firstCue(lower, {{"money", "Save Money"},
                              {"deal", "Save Money"},
                              {"sale", "Save Money"},
                              {"save time", "Save Time"},
                              {"faster", "Save Time"},
                              {"grow", "Grow Faster"}});
    s.result = firstCue(lower, {{"made in the usa", "Made in the USA"},
                                {"made right here", "Made in the USA"},
                                {"works", "Results That Hold Up"},
                                {"actually", "Results That Hold Up"}});
    s.timeframe = findTimeframe(lower);
    s.audience =
        firstCue(lower, {{"beginner", "Beginners"}, {"owner", "Owners"}, {"creator", "Creators"}});
    s.problem = firstCue(lower, {{"mistake", "This Mistake"},
                                 {"dirty", "Stubborn Dirt"},
                                 {"stain", "Stubborn Dirt"},
                                 {"fail", "This Failure"}});
    s.authority = firstCue(lower, {{"pro ", "Pros"}, {"pros ", "Pros"}, {"expert", "Experts"}});
    s.place = firstCue(lower, {{"usa", "the USA"}, {"america", "the USA"}});
    s.number = findNumber(text);
    if (s.entity && lower.contains(s.entity->toLower()))
        s.tool = s.entity;
    else if (lower.contains(QLatin1String("formula")))
        s.tool = QStringLiteral("This Formula");
    else
        s.tool = s.entity;
    s.entityFromProject = fromProject && s.entity.has_value();
    QSet<QString> tokens;
    for (const auto& v : {s.entity, s.activity, s.goal, s.result, s.tool, s.problem}) {
        if (!v) continue;
        for (const QString& w : titleWords(*v))
            if (textLength(w) > 3) tokens.insert(w);
    }
    s.groundingTokens = QStringList(tokens.begin(), tokens.end());
    s.groundingTokens.sort();
    return s;
}

const QList<HookFormula>& builtInHookFormulas() {
    static const QList<HookFormula> formulas{
        {"fallback_moment",
         "{entity}: The Key Moment",
         {"entity"},
         {"Fallback", "Desire"},
         "safeSEO",
         "Entity-anchored moment fallback"},
        {"fallback_takeaway",
         "What {entity} Actually Means",
         {"entity"},
         {"Fallback", "Clarity"},
         "safeSEO",
         "Entity-anchored takeaway fallback"},
        {"fallback_why",
         "Why {entity} Matters",
         {"entity"},
         {"Fallback", "Curiosity"},
         "safeSEO",
         "Entity-anchored why fallback"},
    };
    return formulas;
}

std::optional<QString> composeFormulaTitle(const HookFormula& formula, const TitleSlots& sl) {
    if (formula.required.contains(QLatin1String("entity"))) {
        if (!sl.entity || !isUsableKeywordPhrase(*sl.entity)) return std::nullopt;
    }
    QHash<QString, std::optional<QString>> table{
        {"entity", sl.entity},
        {"activity", sl.activity},
        {"goal", sl.goal},
        {"result", sl.result},
        {"timeframe",
         sl.timeframe ? std::optional<QString>(titleCase(*sl.timeframe)) : std::nullopt},
        {"audience", sl.audience},
        {"tool", sl.tool},
        {"authority", sl.authority},
        {"place", sl.place},
        {"number", sl.number
                       ? std::optional<QString>(sl.number->left(1).toUpper() + sl.number->mid(1))
                       : std::nullopt},
        {"problem", sl.problem}};
    for (const QString& name : formula.required) {
        if (!table.contains(name)) return std::nullopt;
        const auto value = table.value(name);
        if (!value || value->isEmpty()) return std::nullopt;
        if (name == QLatin1String("activity") && sl.entity &&
            !activityFitsEntity(*value, *sl.entity))
            return std::nullopt;
    }
    QString result = formula.pattern;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value()) result.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), *it.value());
    if (result.contains(QLatin1Char('{'))) return std::nullopt;
    return result;
}

bool activityFitsEntity(const QString& activity, const QString& entity) {
    static const QSet<QString> fitting{"clean", "condition", "protect", "restore",
                                       "fix",   "build",     "make"};
    const QString a = activity.toLower();
    const QString e = entity.toLower();
    if (!fitting.contains(a) || wordsAtSpaces(e).size() <= 1) return true;
    for (const char* o : {"boot", "jacket", "shoe", "bag", "sofa", "seat", "wallet"})
        if (e.contains(QLatin1String(o))) return true;
    return false;
}

bool isWellFormedFormulaTitle(const QString& title, const TitleSlots& sl) {
    const QString l = title.toLower();
    if (sl.entity) {
        if (!isUsableKeywordPhrase(*sl.entity)) return false;
        const QString e = sl.entity->toLower();
        if (wordsAtSpaces(e).size() > 1)
            for (const char* v : {"clean", "build", "make", "fix", "repair"})
                if (l.startsWith(QStringLiteral("how to ") + QLatin1String(v) + QLatin1Char(' ') +
                                 e))
                    return false;
    }
    static const QRegularExpression gerund(QStringLiteral("^how to \\w+ing "));
    if (gerund.match(l).hasMatch()) return false;
    static const QStringList broken{"that you",
                                    "maybe that",
                                    "you can",
                                    "this guy",
                                    "the way",
                                    "and new",
                                    "you've been",
                                    "you've got",
                                    "has actually",
                                    "now you",
                                    "more work",
                                    "online frequently",
                                    "effective formulas",
                                    "completely preventable",
                                    "entire household",
                                    "take pride",
                                    "simplest possible",
                                    "first time",
                                    "cleaner specifically",
                                    "environmental protection",
                                    "incredibly resilient",
                                    "serious restoration"};
    for (const QString& b : broken)
        if (l.contains(b)) return false;
    for (const char* p : {"for better save ", "better save time", "better better", "how to better ",
                          "how to a cleaner"})
        if (l.contains(QLatin1String(p))) return false;
    if (l.contains(QLatin1String("master ")) && l.contains(QLatin1String(" in prime day")))
        return false;
    return true;
}

QString tokenizeTitleWords(const QString& title) {
    return titleWords(title).join(QLatin1Char(' '));
}

QString detectTitleShell(const QString& title) {
    const QString l = title.toLower();
    auto has = [&](const char* s) { return l.contains(QLatin1String(s)); };
    if (has("deal breakdown")) return QStringLiteral("shell:deal_breakdown");
    if (has("worth it or skip")) return QStringLiteral("shell:honest_review");
    if (has("tips that actually work")) return QStringLiteral("shell:number_tips");
    if (has("stop making this") && has("mistake")) return QStringLiteral("shell:stop_mistake");
    if (has("tips pros actually use")) return QStringLiteral("shell:pros_use");
    if (has("what nobody explains")) return QStringLiteral("shell:nobody_explains");
    if (has("every key step")) return QStringLiteral("shell:every_explained");
    if (l.startsWith(QLatin1String("my results using")))
        return QStringLiteral("shell:results_doing");
    if (has("mistake most people miss")) return QStringLiteral("shell:mistake_miss");
    if (has("tip works") && has("nobody use")) return QStringLiteral("shell:counterintuitive");
    if (l.startsWith(QLatin1String("why ")) && has("actually matters"))
        return QStringLiteral("shell:why_entity");
    if (has(": what you need to know")) return QStringLiteral("shell:keyword_what");
    return QStringLiteral("unique:") + tokenizeTitleWords(title);
}

}  // namespace vantorel::language
