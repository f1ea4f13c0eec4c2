/*
 * Rates a draft title from 0 to 100 by adding points for length, the clip's entity, style tags,
 * numbers and punctuation, and taking points off for unsupported list claims and quoted speech.
 * Edited titles go through the same scorer, so their scores compare with generated ones. The
 * grounding and list-claim checks also serve buildFormulaDrafts, which applies them before
 * anything is scored.
 */
#include "language/title_scoring.h"

#include "language/title_quality_gate.h"
#include "language/title_slots.h"
#include "language/title_text.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace vantorel::language {
namespace {

// The limits are tested in rising order and 40 to 60 characters score best: 29 gives 40, 30 gives
// 50, 40 gives 58, and 61 falls back to 46.
int baseScore(int length) {
    if (length <= 27) return 30;
    if (length <= 29) return 40;
    if (length <= 39) return 50;
    if (length <= 60) return 58;
    if (length <= 70) return 46;
    return 40;
}

// Tags are matched with case intact and an unlisted one adds 0, so transcript fallbacks, tagged
// Fallback and Transcript, gain nothing here.
int tagBonus(const QString& tag) {
    static const QHash<QString, int> bonus{
        {"Curiosity", 8},   {"Desire", 7},   {"List", 6},      {"Number", 6},  {"Authority", 5},
        {"Credibility", 5}, {"Question", 5}, {"Time", 5},      {"Warning", 4}, {"Negativity", 4},
        {"SafeSEO", 4},     {"Clarity", 4},  {"Aggressive", 2}};
    return bonus.value(tag, 0);
}

// Matches digits standing alone: the 3 in "3 boots" counts, the 40 in "long40" does not.
const QRegularExpression& wholeNumber() {
    static const QRegularExpression re(QStringLiteral("\\b\\d+\\b"));
    return re;
}

}  // namespace

QString lengthClassFor(int length) {
    if (length < 36) return QStringLiteral("Short");
    if (length <= 60) return QStringLiteral("Standard");
    return QStringLiteral("Long");
}

// A 34-character title starts at 50; naming the entity within its first 40 characters adds 16 and
// a Curiosity tag 8, giving 74.
GeneratedTitle scoreDraftTitle(const DraftTitle& draft, const TitleSlots& sl,
                               const QString& transcript) {
    const QString title = draft.text;
    const int length = textLength(title);
    const QString lower = title.toLower();
    double sum = baseScore(length);
    if (sl.entity) {
        const QString e = sl.entity->toLower();
        if (textPrefix(lower, 40).contains(e))
            sum += 16;
        else if (lower.contains(e))
            sum += 8;
    }
    for (const QString& tag : draft.styleTags) sum += tagBonus(tag);
    // buildFormulaDrafts already drops formula titles with an unsupported claim, so the penalty
    // bears on fallback and edited titles.
    if (wholeNumber().match(lower).hasMatch())
        sum += isUngroundedListClaim(title, transcript) ? -40 : 5;
    if (title.contains(QLatin1Char(':'))) sum += 3;
    if (title.contains(QLatin1Char('?'))) sum += 3;
    const QStringList words = wordsAtSpaces(lower);
    // Costs 25 points when the first five words occur in the transcript in the same order; titles
    // of up to four words are exempt.
    if (words.size() > 4 && transcript.toLower().contains(words.mid(0, 5).join(QLatin1Char(' '))))
        sum -= 25;
    int score = 0;
    // A dangling or circular title stays at 0 whatever the sum; otherwise the clamp catches sums
    // below 0 or above 100.
    if (!isDanglingFragment(title) && !isCircularClaim(title))
        score = std::clamp(int(std::round(sum)), 0, 100);
    return {draft.text,
            score,
            draft.styleTags,
            lengthClassFor(length),
            draft.angleExplanation,
            draft.formulaId,
            draft.aggressiveness};
}

// The first matching test wins, so "Why 3 Boots Crack" is listNumber, not curiosity.
QString classifyTitleStyle(const QString& title) {
    const QString l = title.toLower();
    if (l.startsWith(QLatin1String("how to"))) return QStringLiteral("howTo");
    if (l.contains(QLatin1Char('?'))) return QStringLiteral("question");
    if (title.contains(QLatin1Char(':'))) return QStringLiteral("keywordHook");
    if (wholeNumber().match(l).hasMatch()) return QStringLiteral("listNumber");
    if (l.startsWith(QLatin1String("why ")) || l.contains(QLatin1String("secret")) ||
        l.contains(QLatin1String("mistake")) || l.contains(QLatin1String("nobody")))
        return QStringLiteral("curiosity");
    if (l.startsWith(QLatin1String("the truth")) || l.contains(QLatin1String("right way")))
        return QStringLiteral("credibility");
    return QStringLiteral("general");
}

// An edited title is never refused here; at worst it comes back with a score of 0.
GeneratedTitle makeEditedTitle(const QString& title, const QString& transcript) {
    const TitleSlots sl = extractTitleSlots(transcript, std::nullopt);
    DraftTitle draft;
    draft.text = cleanTitleText(title);
    draft.formulaId = QStringLiteral("edited");
    draft.styleTags = classifyTitleStyle(title) == QLatin1String("howTo")
                          ? QStringList{"HowTo", "SafeSEO"}
                          : QStringList{"Custom"};
    draft.aggressiveness = QStringLiteral("safeSEO");
    draft.angleExplanation = QStringLiteral("Edited title");
    return scoreDraftTitle(draft, sl, transcript);
}

bool isUngroundedListClaim(const QString& title, const QString& transcript) {
    static const QRegularExpression re(
        QStringLiteral("\\b(\\d{1,3})\\s+(tips?|ways?|steps?|secrets?|things)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(title.toLower());
    if (!m.hasMatch()) return false;
    // Rebuilt with one space and in lower case, so "5  Tips" is sought as "5 tips"; a spoken "five
    // tips" does not support it.
    const QString claim = m.captured(1) + QLatin1Char(' ') + m.captured(2);
    return !transcript.toLower().contains(claim);
}

bool isDealContent(const QString& text) {
    const QString l = text.toLower();
    for (const char* w : {"deal", "deals", "prime day", "discount", "sale", "promo", "coupon",
                          "% off", "percent off", "savings"})
        if (l.contains(QLatin1String(w))) return true;
    return false;
}

// The tests run from general to specific: a stock title, enough title words in the transcript, an
// entity that is spoken, and last an entity known only from the project.
bool isSlotGroundedTitle(const QString& title, const TitleSlots& sl, const QString& transcript) {
    if (genericFallbackTitles().contains(title.trimmed())) return true;
    if (isTitleGrounded(title, transcript, 0.35)) return true;
    if (!sl.entity) return false;
    const QString e = sl.entity->toLower();
    if (transcript.toLower().contains(e)) return true;
    if (!sl.entityFromProject) return false;
    QStringList words;
    // Words of one or two characters are not required: for "Old XR Boiler" the title must contain
    // "old" and "boiler".
    for (const QString& w : titleWords(e))
        if (textLength(w) > 2) words << w;
    // Without this, an entity made up of short words would pass the loop below with nothing
    // checked.
    if (words.isEmpty()) return false;
    const QString lowerTitle = title.toLower();
    for (const QString& w : words)
        if (!lowerTitle.contains(w)) return false;
    return true;
}

}  // namespace vantorel::language
