/*
 * Builds the application's clip result from one model answer, or a fixed result when there is no
 * model score. The two model paths share the same breakdown and the same assembly and differ only
 * in how they lower the score of a clip that doesn't stand on its own. Model values are clamped,
 * cleaned or replaced by defaults on the way, so odd answers still give a usable result.
 */
#include "language/scoring_result_mapping.h"

#include "core/clip_rationale.h"
#include "language/language_logging.h"
#include "language/title_text.h"

#include <cmath>
#include <vector>

namespace vantorel::language {
namespace {

double unit(qint64 v) {
    return std::clamp(double(v) / 100.0, 0.0, 1.0);
}

// Adds the hook trigger to the reason unless the reason already mentions it in any letter case.
// "Strong open" with the trigger "Curiosity" becomes "Strong open (hook: Curiosity)".
QString reasonText(const ClipResultOutput& a) {
    const QString trigger = a.identified_trigger.trimmed();
    if (trigger.isEmpty()) return a.reason;
    if (a.reason.toLower().contains(trigger.toLower())) return a.reason;
    if (a.reason.isEmpty())
        return QStringLiteral("Built on a ") + trigger + QStringLiteral(" hook.");
    return a.reason + QStringLiteral(" (hook: ") + trigger + QStringLiteral(")");
}

// Strips '#', spaces and tabs from both ends only: "##boots " becomes "boots", and a lone "#" is
// dropped. Order and duplicates are kept.
QStringList cleanHashtags(const QStringList& tags) {
    QStringList out;
    for (const QString& tag : tags) {
        int s = 0;
        int e = tag.size();
        auto strip = [](QChar c) { return c == u'#' || c == u' ' || c == u'\t'; };
        while (s < e && strip(tag.at(s))) ++s;
        while (e > s && strip(tag.at(e - 1))) --e;
        if (e > s) out << tag.mid(s, e - s);
    }
    return out;
}

// Takes the lowered score as an argument, while the rationale is built from the signals as the
// model gave them.
core::ClipResult assemble(const ClipResultOutput& a, qint64 finalScore, const QString& text,
                          double start, double end) {
    const ClipScoreBreakdown b = makeScoreBreakdown(a);
    core::ClipResult r;
    r.startTime = start;
    r.endTime = end;
    r.score = finalScore;
    r.hookText = a.hook_text;
    const QStringList titles = deduplicateTitles(a);
    // value(0) gives an empty string instead of failing when the list is empty.
    r.title = titles.value(0).isEmpty() ? QStringLiteral("Untitled Clip") : titles.value(0);
    r.titleVariants = titles;
    r.reason = reasonText(a);
    r.category =
        core::fromRawValue<core::ClipCategory>(a.category).value_or(core::ClipCategory::insight);
    r.suggestedHashtags = cleanHashtags(a.suggested_hashtags);
    r.transcriptText = text;
    std::optional<std::vector<core::ClipRationale::LLMEmoji>> emojis;
    // An empty emoji list is passed on as no list at all.
    if (a.llm_emojis && !a.llm_emojis->isEmpty()) {
        emojis.emplace();
        for (const auto& e : *a.llm_emojis) emojis->push_back({e.emoji, e.phrase});
    }
    const auto rationale = core::ClipRationale::signalExplanation(
        b.thoughtCompleteness, b.profundity, b.quotability, b.hookStrength, b.emotionalResonance,
        b.topicRelevance, b.standaloneClarity, b.narrativeArc, b.informationDensity, emojis);
    r.rationaleJSON = rationale.toJsonText();
    r.topicRelevanceScore = b.topicRelevance;
    r.hookEnergy = 0.0;
    r.coherencePenalty = 1.0;
    return r;
}

}  // namespace

ClipScoreBreakdown makeScoreBreakdown(const ClipResultOutput& a) {
    // The values are matched to the fields by position. Nine of them are doubles, so a swapped
    // pair would still compile; keep this order equal to the struct's.
    return {std::clamp<qint64>(a.score, 0, 100),
            unit(a.thought_completeness),
            unit(a.profundity),
            unit(a.quotability),
            unit(a.hook_strength),
            unit(a.emotional_resonance),
            unit(a.topic_relevance),
            unit(a.standalone_clarity),
            unit(a.narrative_arc),
            unit(a.information_density)};
}

QStringList deduplicateTitles(const ClipResultOutput& a) {
    QStringList kept;
    QStringList keys;
    for (const QString& candidate : {a.primary_title, a.alternate_title}) {
        const QString cleaned = cleanTitleText(candidate);
        const int len = textLength(cleaned);
        // Keeps cleaned titles of 12 to 70 characters, so one of 11 or 71 is skipped.
        if (len <= 11 || len >= 71) continue;
        if (keys.contains(cleaned.toLower())) {
            qCInfo(lcLanguage).noquote()
                << "[LLM TITLE DEDUPLICATION] Duplicate title collapsed across archetypes: '" +
                       cleaned + "'";
            continue;
        }
        keys << cleaned.toLower();
        kept << cleaned;
    }
    if (!kept.isEmpty()) return kept;
    // Reached when neither title was kept. The shortened hook is not put through the length check,
    // so the list still gets one entry.
    const QString hook = textPrefix(a.hook_text, 50).trimmed();
    return {cleanTitleText(hook.isEmpty() ? QStringLiteral("Untitled Clip")
                                          : hook + QStringLiteral("..."))};
}

core::ClipResult makeClipResult(const ClipResultOutput& a, const QString& chunkText,
                                double windowStart, double windowEnd) {
    const ClipScoreBreakdown b = makeScoreBreakdown(a);
    qint64 s = b.score;
    // Integer division rounds down, so 75 becomes 37. A clarity of exactly 0.4 is not halved.
    if (b.standaloneClarity < 0.4) s = s / 2;
    return assemble(a, std::clamp<qint64>(s, 0, 100), chunkText, windowStart, windowEnd);
}

core::ClipResult makeSemanticClipResult(const ClipResultOutput& a, const QString& text,
                                        double startTime, double endTime) {
    const ClipScoreBreakdown b = makeScoreBreakdown(a);
    // Low clarity and low completeness work together: 88 with clarity 0.3 and completeness 0.45 is
    // multiplied by 0.2, giving 17.6 and then 17.
    double factor = 1.0;
    if (b.standaloneClarity < 0.4)
        factor = b.thoughtCompleteness < 0.5 ? 0.2 : 0.5;
    else
        factor = b.thoughtCompleteness < 0.5 ? 0.4 : 1.0;
    const qint64 s = qint64(std::trunc(double(b.score) * factor));
    // The lower bound is 1 here, not 0: a score of 4 times 0.2 is cut to 0 and raised to 1.
    return assemble(a, std::clamp<qint64>(s, 1, 100), text, startTime, endTime);
}

// Title variants, hashtags and topic relevance are not set here and keep the defaults of the
// result type.
core::ClipResult offlineFallbackResult(const QString& text, double start, double end,
                                       const QString& signalDescription) {
    core::ClipResult r;
    r.startTime = start;
    r.endTime = end;
    r.score = 50;
    r.hookText = textPrefix(text, 80);
    r.title = QStringLiteral("Untitled Clip");
    r.reason = QStringLiteral("LLM unavailable — offline fallback score");
    r.category = core::ClipCategory::insight;
    r.transcriptText = text;
    core::ClipRationale rationale;
    rationale.signalList.push_back({QStringLiteral("Offline Fallback"), 0.5, signalDescription,
                                    QStringLiteral("⚡️"), 1.0});
    rationale.contentType = core::ClipRationale::ContentType::speech;
    r.rationaleJSON = rationale.toJsonText();
    r.hookEnergy = 0.0;
    r.coherencePenalty = 1.0;
    return r;
}

}  // namespace vantorel::language
