/*
 * Works out the words that go with a clip from plain text rules: its transcript and hook, a
 * one-line reason, a category and hashtags. keepOwnWords edits the clips in place and needs their
 * final start and end times, since the text is cut by those. The other three methods build a value
 * from their arguments alone, and a category from classifyCategory is what suggestHashtags starts
 * from. The helpers at the top settle how words are compared and stripped, so a change there
 * alters which hooks are kept and which tags come out.
 */
#include "pipeline/clip_generation_service.h"

#include <QSet>

#include <algorithm>

namespace vantorel::pipeline {

using Kind = Finding::Kind;

namespace {

QString lowerFirst(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toLower() + text.mid(1);
}

// Must list the same kinds as the cases of repairPhrase: a kind added here alone would put an
// empty phrase into the reason line.
bool isRepairKind(Kind kind) {
    return kind == Kind::backfilledOpening || kind == Kind::extendedForPayoff ||
           kind == Kind::pulledInQualifier;
}

QString repairPhrase(Kind kind) {
    switch (kind) {
        case Kind::backfilledOpening:
            return QStringLiteral(
                "boundaries adjusted so the opening is explained inside the clip");
        case Kind::extendedForPayoff:
            return QStringLiteral("extended to capture the payoff");
        case Kind::pulledInQualifier:
            return QStringLiteral("kept the speaker's follow-up qualifier for accuracy");
        default:
            return {};
    }
}

QString lettersOnly(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetter()) out += c;
    return out;
}

// The words of a text, lower case, without punctuation, each with a space on
// both sides, so that a quote is found only as whole words.
QString wordKey(const QString& text) {
    QString out;
    // "Wait, what?" becomes " wait what ". Text without letters or digits becomes two spaces, not
    // an empty string, which is why the caller trims before testing for an empty hook.
    for (const QChar c : text.toLower()) out += c.isLetterOrNumber() ? c : QLatin1Char(' ');
    return QLatin1Char(' ') + out.simplified() + QLatin1Char(' ');
}

}  // namespace

void ClipGenerationService::keepOwnWords(std::vector<ClipResult>& clips,
                                         const core::TranscriptSegments& transcript) {
    QStringList said;
    for (const auto& segment : transcript) said << segment.text;
    // Joined over all segments, so a hook that runs across a segment border is still recognised as
    // spoken.
    const QString everything = wordKey(said.join(QLatin1Char(' ')));
    for (ClipResult& clip : clips) {
        const QString own = transcriptText(transcript, clip.startTime, clip.endTime);
        clip.transcriptText = own;
        // A hook chosen before the edges last moved may quote what is now
        // outside the clip; a stock line or the model's own wording stays.
        const QString hook = wordKey(clip.hookText);
        // The hook is replaced only when it has words, is missing from the clip and is spoken
        // elsewhere in the transcript.
        if (hook.trimmed().isEmpty() || wordKey(own).contains(hook) || !everything.contains(hook))
            continue;
        clip.hookText = own.isEmpty() ? QString() : offlineHook(own);
    }
}

QString ClipGenerationService::describeBoundaryRepairs(const QString& base,
                                                       const std::vector<Finding>& findings,
                                                       double hookEnergy, double closingEnergy,
                                                       double deadAir, double confidence) {
    QStringList phrases;
    QString first = base.trimmed();
    if (!first.isEmpty()) {
        // The return adds the closing full stop, so one already on the base text would be doubled.
        if (first.endsWith(QLatin1Char('.'))) first.chop(1);
        phrases << first;
    }
    for (const Finding& f : findings)
        if (isRepairKind(f.kind)) {
            phrases << repairPhrase(f.kind);
            break;
        }
    for (const Finding& f : findings)
        if (!isRepairKind(f.kind)) {
            phrases << lowerFirst(f.description);
            break;
        }
    // At most one energy phrase is added. Hook 0.5 and closing 0.7 pass 0.65 and give the first;
    // hook 0.8 and closing 0.9 miss 0.95 and give the second.
    if (closingEnergy > hookEnergy + 0.15)
        phrases << QStringLiteral("vocal energy builds toward the ending");
    else if (hookEnergy > 0.7)
        phrases << QStringLiteral("opens with high vocal energy");
    if (deadAir > 0.25) phrases << QStringLiteral("note: contains noticeable pauses");
    if (confidence < 0.5)
        phrases << QStringLiteral("note: transcription confidence is low here");
    else if (phrases.isEmpty())
        return QStringLiteral("Selected for complete thought and semantic coherence.");
    // Three phrases at most, so the order of the appends is their priority: a base text, a repair
    // and another finding together leave no room for energy or the notes.
    QString joined = phrases.mid(0, 3).join(QStringLiteral("; "));
    if (!joined.isEmpty()) joined[0] = joined[0].toUpper();
    return joined + QLatin1Char('.');
}

core::ClipCategory ClipGenerationService::classifyCategory(
    const QString& text, const std::optional<core::ClipRationale::ContentType>& contentType) {
    using core::ClipCategory;
    using CT = core::ClipRationale::ContentType;
    // An empty optional equals neither value, so a clip without a content type goes on to the
    // cues.
    if (contentType == CT::asmr) return ClipCategory::insight;
    if (contentType == CT::action) return ClipCategory::emotion;
    static const std::vector<std::pair<ClipCategory, QStringList>> cues = {
        {ClipCategory::tutorial,
         {"step", "how to", "tutorial", "guide", "learn", "first", "next", "then", "finally"}},
        {ClipCategory::story,
         {"i was", "i went", "i found", "story", "when i", "happened", "remember"}},
        {ClipCategory::emotion,
         {"amazing", "incredible", "wow", "beautiful", "love", "hate", "shocked", "crying"}},
        {ClipCategory::controversy,
         {"wrong", "truth", "actually", "no one", "secret", "they don't", "hidden"}},
    };
    const QString lower = text.toLower();
    for (const auto& [category, list] : cues)
        for (const QString& cue : list)
            if (lower.contains(cue)) return category;
    return ClipCategory::insight;
}

QStringList ClipGenerationService::suggestHashtags(core::ClipCategory category, const QString& text,
                                                   const std::optional<QString>& activityLabel) {
    using core::ClipCategory;
    QStringList tags;
    switch (category) {
        case ClipCategory::insight:
            tags = {"satisfying", "fyp", "trending"};
            break;
        case ClipCategory::story:
            tags = {"storytime", "fyp", "trending"};
            break;
        case ClipCategory::controversy:
            tags = {"controversial", "truth", "fyp"};
            break;
        case ClipCategory::tutorial:
            tags = {"tutorial", "howto", "learnontiktok"};
            break;
        case ClipCategory::emotion:
            tags = {"emotional", "fyp", "relatable"};
            break;
    }
    int taken = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Length is measured with punctuation still attached: "great," has six characters, passes
        // and yields the tag "great".
        if (word.size() <= 5) continue;
        if (taken++ >= 2) break;
        const QString letters = lettersOnly(word.toLower());
        if (!letters.isEmpty()) tags << letters;
    }
    if (activityLabel) {
        QStringList labelWords;
        for (const QString& word :
             activityLabel->toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word.size() < 4) continue;
            const QString letters = lettersOnly(word);
            if (!letters.isEmpty()) labelWords << letters;
        }
        tags << labelWords.mid(0, 2);
    }
    tags.removeDuplicates();
    tags = tags.mid(0, 10);
    // The result is alphabetical, not by relevance: satisfying, fyp, trending comes back as fyp,
    // satisfying, trending.
    std::sort(tags.begin(), tags.end());
    return tags;
}

}  // namespace vantorel::pipeline
