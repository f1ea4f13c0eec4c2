/*
 * Turns a clip's transcript into a short ranked list of titles. generateTitleCandidates drives the
 * path: slots are extracted, buildFormulaDrafts fills and filters the hook formulas, each draft is
 * scored, the list is sorted by score, and rankTitleCandidates picks a varied selection from it.
 * When formulas give too little, titles cut from the transcript itself step in, and a fixed phrase
 * is the last resort. Nothing is remembered between calls here except constant word sets and
 * patterns.
 */
#include "language/title_ranking.h"

#include "language/clip_content_analysis.h"
#include "language/clip_metadata_generator.h"
#include "language/title_brief.h"
#include "language/title_quality_gate.h"
#include "language/title_scoring.h"
#include "language/title_slots.h"
#include "language/title_text.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace vantorel::language {
namespace {

// Last resort when neither transcript nor project name leaves usable text; at 13 characters it
// clears the 12-character minimum for drafts.
const QString kMustSee = QStringLiteral("Must-See Clip");

// Looked up in lower case and stripped only from the start of a title, so a "the" further in
// stays.
const QSet<QString>& fillers() {
    static const QSet<QString> s{"um",   "uh", "like", "you",  "know",   "so",       "well",
                                 "okay", "ok", "and",  "but",  "the",    "a",        "an",
                                 "i",    "we", "they", "just", "really", "actually", "basically"};
    return s;
}

}  // namespace

QList<DraftTitle> buildFormulaDrafts(const TitleSlots& sl, const QString& transcript,
                                     TitleGenerationStyle style, bool safeFirst, int rotation) {
    QList<HookFormula> formulas;
    for (const HookFormula& f : builtInHookFormulas()) {
        const bool safe = f.aggressiveness == QLatin1String("safeSEO");
        // Viral takes every formula, professional only the safe ones, descriptive the others plus
        // safe ones tagged Curiosity.
        if (style == TitleGenerationStyle::viral ||
            (style == TitleGenerationStyle::professional && safe) ||
            (style == TitleGenerationStyle::descriptive &&
             (!safe || f.styleTags.contains(QLatin1String("Curiosity")))))
            formulas << f;
    }
    if (safeFirst)
        std::stable_sort(formulas.begin(), formulas.end(), [](const auto& a, const auto& b) {
            return (a.aggressiveness == QLatin1String("safeSEO")) >
                   (b.aggressiveness == QLatin1String("safeSEO"));
        });
    // Rotation comes after the safe-first sort, so it can move safe formulas off the front. The
    // remainder keeps the offset in range: with 10 formulas, rotation 12 starts at the third. An
    // empty list would mean a division by zero.
    if (rotation > 0 && !formulas.isEmpty()) {
        const int r = rotation % int(formulas.size());
        std::rotate(formulas.begin(), formulas.begin() + r, formulas.end());
    }
    QList<DraftTitle> drafts;
    QSet<QString> accepted;
    for (const HookFormula& f : formulas) {
        const auto composed = composeFormulaTitle(f, sl);
        if (!composed) continue;
        const QString title = cleanTitleText(*composed);
        const int len = textLength(title);
        // Length is measured after cleaning. Of two titles equal but for case the earlier formula
        // wins, so formula order matters.
        if (accepted.contains(title.toLower()) || len < 12 || len > 70) continue;
        if (!isSlotGroundedTitle(title, sl, transcript) || isDanglingFragment(title) ||
            copiesTranscript(title, transcript) ||
            ClipMetadataGenerator::isSpokenOpening(title, transcript))
            continue;
        // A formula tagged Question may go without a hook shape.
        if (!hasHookShape(title) && !f.styleTags.contains(QLatin1String("Question"))) continue;
        if (hasBadOpener(title) || !isWellFormedFormulaTitle(title, sl) ||
            isUngroundedListClaim(title, transcript))
            continue;
        drafts << DraftTitle{title, f.id, f.styleTags, f.aggressiveness, f.angleExplanation};
        accepted.insert(title.toLower());
    }
    // With fewer than two formula titles, transcript snippets are appended; they face only the
    // duplicate test, not the filters above.
    if (drafts.size() >= 2) return drafts;
    for (const DraftTitle& d : transcriptFallbackDrafts(transcript, 3)) {
        if (accepted.contains(d.text.toLower())) continue;
        accepted.insert(d.text.toLower());
        drafts << d;
    }
    return drafts;
}

// Builds a title from the first sentence of at least four words, or from the whole text if there
// is none. The result is never empty.
QString fallbackTranscriptTitle(const QString& transcript) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString text = transcript;
    text.replace(spaces, QStringLiteral(" "));
    text = text.trimmed();
    if (text.isEmpty()) return kMustSee;
    QString chosen = text;
    for (const QString& piece : sentencePieces(text)) {
        if (wordsAtSpaces(piece).size() > 3) {
            chosen = piece;
            break;
        }
    }
    // Matches ASCII words, with inner apostrophes kept, so "don't" is one word. Text in another
    // script gives no words and ends at the prefix cut below.
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9]+(?:['’][A-Za-z0-9]+)*"));
    QStringList words;
    auto it = word.globalMatch(chosen);
    while (it.hasNext()) words << it.next().captured(0);
    while (!words.isEmpty() && fillers().contains(words.first().toLower())) words.removeFirst();
    if (!words.isEmpty()) {
        const QString title = cleanTitleText(titleCase(words.mid(0, 8).join(QLatin1Char(' '))));
        if (textLength(title) > 11) return title;
        // A lone "Boots" is too short at 5 characters; the 16-character suffix brings it to 21.
        const QString longer = cleanTitleText(title + QStringLiteral(": Worth Watching"));
        if (textLength(longer) > 11) return longer;
        return kMustSee;
    }
    const QString head = cleanTitleText(textPrefix(text, 48));
    return head.isEmpty() ? kMustSee : head;
}

QList<DraftTitle> transcriptFallbackDrafts(const QString& transcript, int limit) {
    QList<DraftTitle> drafts;
    const QString first = fallbackTranscriptTitle(transcript);
    drafts << DraftTitle{first,
                         "fallback_transcript_snippet",
                         {"Fallback", "Transcript"},
                         "safeSEO",
                         QStringLiteral("Pulled from the clip’s opening words")};
    QStringList words;
    QString current;
    // The added space closes the last word, which would otherwise never be stored.
    for (const QChar c : transcript + QLatin1Char(' ')) {
        if (c.isLetterOrNumber()) {
            current += c;
            continue;
        }
        // Words of one or two characters are dropped; here an apostrophe splits, so "don't" leaves
        // just "don".
        if (textLength(current) > 2) words << current;
        current.clear();
    }
    if (words.size() >= 6) {
        const QString second = cleanTitleText(titleCase(words.mid(0, 6).join(QLatin1Char(' '))));
        if (second.compare(first, Qt::CaseInsensitive) != 0 && textLength(second) >= 12)
            drafts << DraftTitle{second,
                                 "fallback_transcript_short",
                                 {"Fallback", "Transcript"},
                                 "safeSEO",
                                 "Shorter transcript-derived title"};
    }
    // QList::mid reads a length of -1 as "up to the end", so a negative limit is raised to 0.
    return drafts.mid(0, std::max(0, limit));
}

// The transcript takes precedence; the project title is used only when the transcript is absent or
// blank.
GeneratedTitle safeFallbackTitle(const std::optional<QString>& projectTitle,
                                 const std::optional<QString>& transcript) {
    QString text;
    if (transcript && !transcript->trimmed().isEmpty()) {
        text = fallbackTranscriptTitle(*transcript);
    } else if (projectTitle && !projectTitle->isEmpty()) {
        text = cleanTitleText(*projectTitle);
        if (text.isEmpty()) text = kMustSee;
    } else {
        text = kMustSee;
    }
    return {text,
            28,
            {"SafeSEO", "Fallback"},
            QStringLiteral("Short"),
            QStringLiteral("Transcript- or project-based safe fallback"),
            QStringLiteral("fallback"),
            QStringLiteral("safeSEO")};
}

// Expects candidates sorted best first. The first pass takes one title per formula, the second
// fills up to the limit from what was left over. In viral style the result need not follow the
// scores: bold A, safe B, bold C come out as B, C, A, because A is held back while a safe formula
// is unused and returns in the second pass.
QList<GeneratedTitle> rankTitleCandidates(const QList<GeneratedTitle>& candidates, int limit,
                                          TitleGenerationStyle style) {
    QList<GeneratedTitle> out;
    QSet<QString> texts;
    QSet<QString> formulas;
    QSet<QString> aggressiveness;
    const auto safeFormulaLeft = [&] {
        for (const auto& c : candidates)
            if (c.aggressiveness == QLatin1String("safeSEO") && !formulas.contains(c.formulaId))
                return true;
        return false;
    };
    for (const auto& c : candidates) {
        if (out.size() >= limit) break;
        if (formulas.contains(c.formulaId)) continue;
        // Even positions, counted from 0, are kept for safe titles as long as an unused safe
        // formula remains.
        if (style == TitleGenerationStyle::viral && out.size() % 2 == 0 &&
            c.aggressiveness != QLatin1String("safeSEO") && safeFormulaLeft())
            continue;
        const QString key = tokenizeTitleWords(c.text);
        if (texts.contains(key)) continue;
        out << c;
        texts.insert(key);
        formulas.insert(c.formulaId);
        aggressiveness.insert(c.aggressiveness);
    }
    // Formulas may repeat from here on, but texts with the same key still may not.
    for (const auto& c : candidates) {
        if (out.size() >= limit) break;
        const QString key = tokenizeTitleWords(c.text);
        if (texts.contains(key)) continue;
        out << c;
        texts.insert(key);
    }
    return out;
}

QStringList titleTexts(const QList<GeneratedTitle>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.text;
    return out;
}

QString normalizedTitleKey(const QString& title) {
    return tokenizeTitleWords(title);
}

QString firstUnusedTitle(const QList<GeneratedTitle>& candidates, const QSet<QString>& usedKeys,
                         const QString& fallback) {
    if (candidates.isEmpty()) return fallback;
    for (const auto& c : candidates)
        if (!usedKeys.contains(normalizedTitleKey(c.text))) return c.text;
    // An empty fallback is passed over, since it would yield a blank title.
    if (!fallback.isEmpty() && !usedKeys.contains(normalizedTitleKey(fallback))) return fallback;
    return candidates.first().text;
}

namespace ClipMetadataGenerator {

QStringList generateTitleCandidates(const QString& text, int limit, int rotation,
                                    const std::optional<QString>& projectTitle) {
    const QString t = text.trimmed();
    // Too short for slot extraction. An empty text leads to the project title, a few characters to
    // a title made from them.
    if (textLength(t) < 13) return {safeFallbackTitle(projectTitle, t).text};
    const TitleSlots sl = extractTitleSlots(t, projectTitle);
    QList<GeneratedTitle> scored;
    for (const DraftTitle& d :
         buildFormulaDrafts(sl, t, TitleGenerationStyle::viral, false, rotation))
        scored << scoreDraftTitle(d, sl, t);
    // Stability lets the rotated formula order decide between equal scores, so another rotation
    // can bring up another title.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.hookScore > b.hookScore; });
    QList<GeneratedTitle> ranked = rankTitleCandidates(scored, limit, TitleGenerationStyle::viral);
    // Reached when the limit is zero or less; the caller still gets one title.
    if (ranked.isEmpty()) ranked << safeFallbackTitle(projectTitle, t);
    return titleTexts(ranked);
}

}  // namespace ClipMetadataGenerator

}  // namespace vantorel::language
