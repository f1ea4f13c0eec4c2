/*
 * Produces ranked titles for one clip, from a language model where possible and from formulas
 * otherwise. generateTitles extracts slots from the transcript, requests model drafts, and turns
 * to formula drafts if none survive the filters. Whatever the source, drafts are then scored,
 * lowered for resembling sibling titles, sorted and ranked. A clip with too little usable text, or
 * one where ranking leaves nothing, gets a single fallback title, so a normal return holds at
 * least one title.
 */
#include "language/title_generation.h"

#include "core/error.h"
#include "core/transcript_quality_filter.h"
#include "language/clip_content_analysis.h"
#include "language/language_logging.h"
#include "language/title_quality_gate.h"
#include "language/title_ranking.h"
#include "language/title_scoring.h"
#include "language/title_slots.h"
#include "language/title_text.h"

#include <QSet>

#include <algorithm>

namespace vantorel::language {
namespace {

// Ends with a line break, which buildTitlePrompt needs so that the user tag starts on its own
// line. It is decoded as UTF-8 where it is used.
const char* kSystemLines =
    "You are a YouTube title expert.\n"
    "Your #1 priority is producing grammatically complete, natural-sounding sentences or phrases.\n"
    "You write titles using ONLY what the clip transcript actually contains.\n"
    "Before writing each title, confirm: \"Is this grammatically coherent? Does it sound natural? "
    "Is it accurate to the clip?\"\n";

// Descriptive takes the final return and asks for curiosity hooks; requestModelTitleDrafts matches
// this by marking drafts of that style as aggressive. Change the two together.
QString styleLine(TitleGenerationStyle style) {
    switch (style) {
        case TitleGenerationStyle::viral:
            return QStringLiteral(
                "Mix Safe SEO and curiosity hooks — both must stay accurate to the clip.");
        case TitleGenerationStyle::professional:
            return QStringLiteral(
                "Prefer clear SEO / search titles. Light curiosity is OK; no hype.");
        case TitleGenerationStyle::descriptive:
            break;
    }
    return QStringLiteral(
        "Prefer high-CTR curiosity hooks like vidIQ / top YouTube titles, still accurate.");
}

// The user part of the prompt up to (not including) the transcript excerpt.
QString userLines(const std::optional<QString>& projectTitle, const TitleSlots& sl,
                  TitleGenerationStyle style, const QStringList& siblingTitles) {
    // A missing title and one made of spaces both become an empty string, which later selects the
    // "(none)" text.
    const QString project = projectTitle ? projectTitle->trimmed() : QString();
    // Fills the brackets in the last hard rule, going from the entity found in the clip to the
    // project title and then to a neutral phrase, so the brackets are never empty for want of an
    // entity or project.
    const QString topic =
        sl.entity ? *sl.entity
                  : (!project.isEmpty() ? project : QStringLiteral("the topic in the transcript"));
    QString p = QStringLiteral(
        "Write five unique YouTube titles for this clip. Use the format archetypes below for "
        "inspiration, but prioritize grammatical coherence over forcing an exact template. If no "
        "archetype cleanly fits, default to a simple, accurate, plain-language description.\n"
        "\n"
        "HARD RULES:\n"
        "- MUST BE GRAMMATICALLY COHERENT. Never output broken fragments ending in prepositions "
        "(e.g. \"Before vs After Using\").\n"
        "- Titles must describe what THIS clip actually talks about (from the transcript).\n"
        "- Correct obvious phonetic transcription misspellings of brand names or industry terms "
        "(e.g. if the transcript says \"wild conditioning\", correct it to \"while "
        "conditioning\"). Rely on semantic context.\n"
        "- Do NOT invent tip counts. Never write \"50 Tips\" / \"10 Ways\" unless the transcript "
        "explicitly lists that many.\n"
        "- Do NOT write \"Deal Breakdown\" unless this clip discusses a sale, deal, or discount.\n"
        "- Title Case. Max 60 characters. No emojis. No quotes inside titles.\n"
        "- Use concrete details FROM THE TRANSCRIPT — real numbers, names, specific outcomes.\n"
        "- Frontload the strongest word or phrase. Avoid generic intensifiers (crazy, insane, "
        "amazing).\n"
        "- Titles must sound natural when spoken aloud.\n"
        "- Prefer the real product/brand name when the clip or project mentions it (");
    p += topic + QStringLiteral(").\n- Never copy a long spoken sentence as the title.\n\n");
    p += styleLine(style) + QStringLiteral("\n");
    if (!siblingTitles.isEmpty()) {
        p += QStringLiteral(
            "\nAlready used on sibling clips — do NOT copy these shells or near-duplicates:\n");
        QStringList numbered;
        // Only the first twelve siblings are listed, which bounds the prompt. Later ones still
        // count, because the shell checks on the drafts look at the full list.
        const QStringList first = siblingTitles.mid(0, 12);
        for (int i = 0; i < first.size(); ++i)
            numbered << QString::number(i + 1) + QStringLiteral(". ") + first[i];
        p += numbered.join(QLatin1Char('\n'));
    }
    p += QStringLiteral("\n\nProject title (brand/context): ") +
         (project.isEmpty() ? QStringLiteral("(none)") : project);
    p += QStringLiteral(
        "\n\nFORMAT ARCHETYPES (one title per slot):\n"
        "\n"
        "clip_angle: Identify which archetype fits this clip's content best, in one phrase.\n"
        "\n"
        "curiosity_title: Curiosity Gap / Open Loop archetype.\n"
        "Creates an information gap the viewer must close. Withholds the payoff.\n"
        "Pattern: [setup implying something surprising] + [withheld resolution]\n"
        "\n"
        "benefit_title: Direct Benefit / Outcome-Led archetype.\n"
        "Leads with what the viewer gains. Answers \"what's in it for me\" first.\n"
        "Pattern: [concrete benefit] + [how or why it works]\n"
        "\n"
        "howto_title: How-To / Instructional archetype.\n"
        "Use ONLY if this clip shows an actual technique or step-by-step process.\n"
        "If the clip is not instructional, substitute the Direct Benefit archetype instead.\n"
        "Pattern: \"How to [specific action from transcript]\"\n"
        "\n"
        "story_title: Witness / Documentation Frame archetype — ALWAYS THIRD-PERSON.\n"
        "Frames this as a real, observed moment. Never \"I\" or \"My\". Write as if documenting "
        "someone else.\n"
        "Pattern: \"[Someone] [tests/tries/does] [thing] so you don't have to\"\n"
        "\n"
        "specificity_title: Specificity Anchor archetype.\n"
        "Replaces vague claims with concrete numbers, names, or facts pulled from the "
        "transcript.\n"
        "If no real numbers or names exist, substitute the Curiosity Gap archetype instead.\n"
        "Pattern: Real number + real detail + real outcome\n"
        "\n"
        "FORMAT SELECTION RULE: If a clip does not clearly support a given archetype, substitute "
        "the\n"
        "closest-fitting alternative. A confident, accurate substitution beats a forced, awkward "
        "fit.\n"
        "\n"
        "Clip transcript (ground truth):\n");
    // The text stops right after the transcript heading, so callers must append the excerpt
    // directly.
    return p;
}

// Keeps the start of the transcript and drops the rest, then trims again because the cut can leave
// a space at the end.
QString excerpt(const QString& transcript) {
    return textPrefix(transcript, 1400).trimmed();
}

// Ties one field of the model's answer to the formula id and tags its draft will carry, so one
// loop can handle the five titles.
struct ModelDraftSpec {
    QString TitleOptionsOutput::*field;
    const char* formulaId;
    QStringList tags;
};

}  // namespace

// Flattens the prompt into a single string with role tags, ending at the assistant tag where the
// model is to continue.
QString buildTitlePrompt(const QString& transcript, const std::optional<QString>& projectTitle,
                         const TitleSlots& sl, TitleGenerationStyle style,
                         const QStringList& siblingTitles) {
    return QStringLiteral("<|system|>\n") + QString::fromUtf8(kSystemLines) +
           QStringLiteral("<|user|>\n") + userLines(projectTitle, sl, style, siblingTitles) +
           excerpt(transcript) + QStringLiteral("\n<|assistant|>");
}

// The same wording as buildTitlePrompt without role tags, as two separate parts. Both use
// userLines and excerpt, so an edit to either one reaches both forms.
ModelPrompt buildTitleRequestPrompt(const QString& transcript,
                                    const std::optional<QString>& projectTitle,
                                    const TitleSlots& sl, TitleGenerationStyle style,
                                    const QStringList& siblingTitles) {
    return {QString::fromUtf8(kSystemLines),
            userLines(projectTitle, sl, style, siblingTitles) + excerpt(transcript)};
}

// Makes one request and passes its titles through a chain of filters. The list can come back
// shorter than five or empty, and errors from the service go to the caller. Grounding tests use
// the whole transcript, although the model saw only the excerpt.
QList<DraftTitle> requestModelTitleDrafts(const TitleRequest& request, const TitleSlots& sl,
                                          const LLMService& service,
                                          const core::CancellationToken& token) {
    const QString& transcript = request.transcript;
    const auto answer = service.respondStructured<TitleOptionsOutput>(
        buildTitleRequestPrompt(transcript, request.projectTitle, sl, request.style,
                                request.siblingTitles),
        token);
    // A shell is the title pattern detectTitleShell finds, so a sibling blocks its pattern and not
    // just its exact words.
    QSet<QString> siblingShells;
    for (const QString& s : request.siblingTitles) siblingShells.insert(detectTitleShell(s));
    // Order matters: if two fields hold the same title, the one listed first keeps it, and drafts
    // leave in this order.
    const QList<ModelDraftSpec> specs{
        {&TitleOptionsOutput::curiosity_title, "llm_curiosity", {"Curiosity", "AI"}},
        {&TitleOptionsOutput::benefit_title, "llm_benefit", {"Desire", "SafeSEO", "AI"}},
        {&TitleOptionsOutput::howto_title, "llm_howto", {"HowTo", "SafeSEO", "AI"}},
        {&TitleOptionsOutput::story_title, "llm_story", {"Story", "AI"}},
        {&TitleOptionsOutput::specificity_title,
         "llm_specificity",
         {"Specificity", "Number", "AI"}},
    };
    const QString aggressiveness = request.style == TitleGenerationStyle::descriptive
                                       ? QStringLiteral("aggressiveHook")
                                       : QStringLiteral("safeSEO");
    QList<DraftTitle> drafts;
    // Holds lowercased titles, so drafts that differ only in case count as duplicates.
    QSet<QString> accepted;
    for (const auto& spec : specs) {
        // Cleaned first, so that the length, shell and duplicate checks see the text that will be
        // shown.
        const QString title = cleanTitleText(answer.*(spec.field));
        const int len = textLength(title);
        const QString shell = detectTitleShell(title);
        // The model may ignore the length rule in the prompt. Titles of 12 to 70 characters pass,
        // which tolerates a little more than the 60 requested.
        if (accepted.contains(title.toLower()) || len < 12 || len > 70) continue;
        // Enforces the prompt's ban on invented tip counts, since a prompt alone does not bind the
        // model.
        if (isUngroundedListClaim(title, transcript)) continue;
        // The deal wording is allowed only when the transcript itself is about a deal.
        if (shell == QLatin1String("shell:deal_breakdown") && !isDealContent(transcript)) continue;
        if (siblingShells.contains(shell)) continue;
        if (!isSlotGroundedTitle(title, sl, transcript)) continue;
        // This and the next check refuse titles lifted from the speech: one for copied text, one
        // for the clip's spoken opening.
        if (copiesTranscript(title, transcript)) continue;
        if (ClipMetadataGenerator::isSpokenOpening(title, transcript)) continue;
        if (isDanglingFragment(title)) continue;
        // A title without a recognised hook shape can still pass by containing a question mark.
        if (!hasHookShape(title) && !title.contains(QLatin1Char('?'))) continue;
        if (hasBadOpener(title)) continue;
        const QString id = QString::fromLatin1(spec.formulaId);
        // mid(4) drops the "llm_" prefix, so "llm_curiosity" reads "LLM title — curiosity
        // archetype". New ids need the same four-character prefix.
        drafts << DraftTitle{
            title, id, spec.tags, aggressiveness,
            QStringLiteral("LLM title — ") + id.mid(4) + QStringLiteral(" archetype")};
        // Recorded only after all filters, so a rejected title does not block a later field.
        accepted.insert(title.toLower());
    }
    return drafts;
}

// Model errors do not reach the caller, who gets offline titles instead; cancellation is the
// exception and passes through.
QList<GeneratedTitle> generateTitles(const TitleRequest& request, const LLMService& service,
                                     const core::CancellationToken& token) {
    // Works on a copy so that each later step sees the same trimmed transcript while the caller's
    // request stays unchanged.
    TitleRequest r = request;
    r.transcript = request.transcript.trimmed();
    // Twelve characters or fewer, or a phrase the filter takes for a transcription artefact, give
    // nothing to base a title on. Returning here also saves the model request.
    if (textLength(r.transcript) < 13 ||
        core::TranscriptQualityFilter::isHallucinationPhrase(r.transcript))
        return {safeFallbackTitle(r.projectTitle, r.transcript)};
    const TitleSlots sl = extractTitleSlots(r.transcript, r.projectTitle);
    QList<DraftTitle> drafts;
    // Asked first so that an offline setup goes straight to the formulas without a failed request.
    if (service.isAvailable()) {
        try {
            drafts = requestModelTitleDrafts(r, sl, service, token);
        } catch (const core::CancelledError&) {
            // Must come before the general handler, or a cancelled job could carry on with formula
            // drafts.
            throw;
        } catch (const std::exception& e) {
            // The offline drafts below take over.
            qCInfo(lcLanguage).noquote() << "[Titles] model drafts failed:" << core::userMessage(e);
            drafts.clear();
        }
    }
    // Covers three cases: no service, a failed request, and an answer whose titles were all
    // filtered out. A single surviving model draft is enough to skip the formulas.
    if (drafts.isEmpty())
        drafts = buildFormulaDrafts(sl, r.transcript, r.style, r.safeFirst, r.rotation);
    // Computed again because buildFormulaDrafts is not given the sibling titles; this is where its
    // drafts are compared with them.
    QSet<QString> siblingShells;
    for (const QString& s : r.siblingTitles) siblingShells.insert(detectTitleShell(s));
    QList<GeneratedTitle> kept;
    for (const DraftTitle& d : drafts) {
        GeneratedTitle g = scoreDraftTitle(d, sl, r.transcript);
        // Weak drafts are dropped at 24 or below, but the known generic titles may stay as a last
        // resort. The test runs before the sibling penalty, so a draft at 40 that loses 30 is kept
        // with 10.
        if (g.hookScore <= 24 && !genericFallbackTitles().contains(g.text.trimmed())) continue;
        // Lowers the draft instead of removing it, so a clip whose patterns are all taken still
        // has candidates. The floor keeps the score at zero or above: 25 becomes 0, not -5.
        if (siblingShells.contains(detectTitleShell(g.text)))
            g.hookScore = std::max(0, g.hookScore - 30);
        kept << g;
    }
    // Highest score first. The stable sort keeps drafts with equal scores in the order they were
    // made, so the same drafts and scores give the same order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.hookScore > b.hookScore; });
    // Ranking comes after the penalty so that it works with the lowered scores; it also receives
    // the limit and the style.
    const QList<GeneratedTitle> ranked = rankTitleCandidates(kept, r.limit, r.style);
    // Reached when every draft was dropped or ranking returned none.
    if (ranked.isEmpty()) return {safeFallbackTitle(r.projectTitle, r.transcript)};
    return ranked;
}

}  // namespace vantorel::language
