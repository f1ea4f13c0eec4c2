/*
 * Assembles the text a model reads to score one transcript segment, and holds two small helpers
 * that report boundary changes. The prompt grows in a fixed order: task line, optional summary,
 * focus and keywords, scoring rules, trigger and title rules, then the transcript as a separate
 * part. No model is called here; the templates in the header send the prompt and use the helpers
 * while refining a segment's bounds.
 */
#include "language/semantic_segment_scoring.h"

namespace vantorel::language {

// The comparison is exact, case included, so these spellings must match what the guard returns. A
// kind that is not listed is only left out of the log line; the refined bounds do not depend on
// this answer.
bool isBoundaryMovingFinding(const QString& kind) {
    return kind == QLatin1String("backfilledOpening") ||
           kind == QLatin1String("extendedForPayoff") || kind == QLatin1String("pulledInQualifier");
}

void logBoundaryRefine(double fromStart, double fromEnd, double toStart, double toEnd,
                       const QStringList& kinds) {
    // Two fixed decimals: 4.5 is logged as 4.50, and a shift of a few milliseconds can look like
    // no change.
    auto f = [](double v) { return QString::number(v, 'f', 2); };
    qCInfo(lcLanguage).noquote() << "[BoundaryRefine] expanded " + f(fromStart) + "–" + f(fromEnd) +
                                        "s → " + f(toStart) + "–" + f(toEnd) + "s (" +
                                        kinds.join(QLatin1Char(',')) + ")";
}

// The presence of a summary changes two places: its block is added near the top, and
// topic_relevance is then measured against the video thesis instead of the user's focus.
ModelPrompt buildSemanticScoringPrompt(const QString& fullText, const QStringList& themeKeywords,
                                       const std::optional<QString>& focus,
                                       const std::optional<TopicSummary>& summary) {
    QString p =
        QStringLiteral("Analyze this transcript segment for short-form video clip quality.\n");
    if (summary) p += summary->promptBlock() + QStringLiteral("\n");
    // An optional holding an empty string counts as no focus, so the label never appears with
    // nothing after it.
    if (focus && !focus->isEmpty())
        p += QStringLiteral("User focus: ") + *focus +
             QStringLiteral(
                 ".\nPRIORITY: Prefer segments matching this user focus even over strict "
                 "video-thesis relevance.\nStill score topic_relevance against the VIDEO "
                 "THESIS (for reporting/blending display).");
    // Added whether or not keywords follow. Without summary, focus and keywords, the break after
    // the task line, this one and the two that open the scoring block put four line breaks before
    // "Score"; a test pins that layout.
    p += QStringLiteral("\n");
    if (!themeKeywords.isEmpty())
        p += QStringLiteral("Theme keywords: ") + themeKeywords.join(QStringLiteral(", ")) +
             QStringLiteral(".");
    p += QStringLiteral(
        "\n\nScore 0–100 on each:\n"
        "- thought_completeness: Is this a complete, self-contained idea? HEAVILY penalize if the "
        "sentence is clearly unfinished.\n"
        "- profundity: Does it reveal something non-obvious, challenge assumptions, or deliver a "
        "memorable insight?\n"
        "- quotability: Could this be shared as a standalone spoken quote out of context?\n"
        "- hook_strength: Does the OPENING sentence immediately grab attention?\n"
        "- emotional_resonance: Does it create surprise, humor, inspiration, controversy, or "
        "vulnerability?\n");
    // Exactly one definition of topic_relevance is sent, so the model is not given two yardsticks
    // for the same score.
    p += summary
             ? QStringLiteral(
                   "- topic_relevance: How directly does this segment advance or illustrate the "
                   "VIDEO THESIS / key themes? Penalize locally funny/emotional tangents that "
                   "are off the main subject.")
             : QStringLiteral(
                   "- topic_relevance: How directly does this address the user's specified "
                   "focus? (0 if no focus)");
    p += QStringLiteral(
        "\n- standalone_clarity: 0–100 — would someone with ZERO context fully understand this "
        "clip?\n"
        "\n"
        "TRIGGER IDENTIFICATION:\n"
        "Identify which psychological trigger is present. Choose ONLY from:\n"
        "- curiosity gap | contrarian claim | transformation | loss/fear | social proof | "
        "specificity\n"
        "Do not invent a trigger that isn't present.\n"
        "\n"
        "TITLE GENERATION:\n"
        "Generate exactly TWO title variants. Each must use a DIFFERENT archetype from the options "
        "below.\n"
        "CRITICAL RULE: Every single title MUST include at least one concrete, specific detail "
        "from the transcript (a specific fact, number, object, person, or unique claim). Do not "
        "write generic or vague titles.\n"
        "Each title must sound natural when spoken aloud, frontload the strongest word/phrase, "
        "stay under 60 characters, use Title Case, and avoid generic intensifiers "
        "(crazy/insane/amazing).\n"
        "\n"
        "Available Archetypes:\n"
        "1. Curiosity Gap: Creates an information gap the viewer needs closed. Hint at a "
        "surprising reason, hidden cost, or secret trick without revealing it completely. DO NOT "
        "use the phrase \"What Nobody Explains About\". Be creative.\n"
        "2. Direct Benefit: Leads with what the viewer gains. Focus on the result or "
        "transformation the viewer will achieve by watching.\n"
        "3. How-To: Only if the clip contains an actual technique. Frame it as a guide or "
        "tutorial for achieving a specific outcome.\n"
        "4. Story: Witness/Documentation Frame in third-person. Frame the title as an observation "
        "of an event, test, or personal journey.\n"
        "\n"
        "Provide the archetype name and the title for both primary and alternate.\n"
        "\n"
        "Transcript:\n");
    // The first part ends with the "Transcript:" heading and a line break, so the segment text has
    // to follow it directly as the second part. It is passed whole, with no length cut.
    return {p, fullText};
}

}  // namespace vantorel::language
