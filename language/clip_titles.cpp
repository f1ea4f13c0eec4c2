#include "language/clip_titles.h"

#include "language/clip_metadata_generator.h"
#include "language/title_quality_gate.h"
#include "language/title_ranking.h"
#include "language/title_scoring.h"
#include "language/title_slots.h"
#include "language/title_text.h"

#include <algorithm>

namespace vantorel::language::ClipTitles {

namespace {

void addOnce(QStringList& list, QSet<QString>& keys, const QString& title) {
    const QString clean = title.trimmed();
    if (clean.isEmpty()) return;
    const QString key = normalizedTitleKey(clean);
    if (key.isEmpty() || keys.contains(key)) return;
    keys.insert(key);
    list << clean;
}

}  // namespace

QStringList offlineCandidates(const QString& transcript, const std::optional<QString>& projectTitle,
                              int rotation) {
    const QString t = transcript.trimmed();
    QStringList out;
    QSet<QString> keys;
    if (textLength(t) < 13) {
        addOnce(out, keys, safeFallbackTitle(projectTitle, t).text);
        return out;
    }
    // Every built-in formula ends in a stock phrase ("…: The Key Moment"); a
    // sentence the speaker said says more about this clip than any of them.
    if (const auto own = ClipMetadataGenerator::offlineTitle(t)) addOnce(out, keys, *own);

    const TitleSlots sl = extractTitleSlots(t, projectTitle);
    QList<GeneratedTitle> scored;
    for (const DraftTitle& d :
         buildFormulaDrafts(sl, t, TitleGenerationStyle::viral, false, rotation))
        scored << scoreDraftTitle(d, sl, t);
    std::stable_sort(
        scored.begin(), scored.end(),
        [](const GeneratedTitle& a, const GeneratedTitle& b) { return a.hookScore > b.hookScore; });
    for (const GeneratedTitle& g : rankTitleCandidates(scored, 5, TitleGenerationStyle::viral))
        addOnce(out, keys, g.text);
    for (const GeneratedTitle& g :
         rankTitleCandidates(scored, int(scored.size()), TitleGenerationStyle::viral))
        addOnce(out, keys, g.text);
    for (const DraftTitle& d : transcriptFallbackDrafts(t, 3)) addOnce(out, keys, d.text);
    addOnce(out, keys, safeFallbackTitle(projectTitle, t).text);
    return out;
}

QSet<QString> takenKeys(const QStringList& titles) {
    QSet<QString> keys;
    for (const QString& title : titles) {
        const QString key = normalizedTitleKey(title);
        if (!key.isEmpty()) keys.insert(key);
    }
    return keys;
}

QString uniqueTitle(const QStringList& candidates, const QString& transcript,
                    const QSet<QString>& taken) {
    const auto free = [&taken](const QString& title) {
        const QString key = normalizedTitleKey(title);
        return !title.trimmed().isEmpty() && !key.isEmpty() && !taken.contains(key);
    };
    for (const QString& c : candidates)
        if (free(c)) return c.trimmed();

    // Another of the clip's own sentences, then the opening words of one.
    QStringList fromSentences;
    for (const QString& sentence : sentencePieces(transcript.trimmed())) {
        if (textLength(sentence) < 13) continue;
        if (const auto own = ClipMetadataGenerator::offlineTitle(sentence)) fromSentences << *own;
        // The opening words stop where a phrase stops, never on "so it".
        QStringList words = wordsAtSpaces(fallbackTranscriptTitle(sentence));
        while (words.size() > 3 && isDanglingFragment(words.join(QLatin1Char(' '))))
            words.removeLast();
        if (words.size() > 3) fromSentences << words.join(QLatin1Char(' '));
    }
    for (const QString& c : fromSentences)
        if (free(c)) return c.trimmed();

    QString base = candidates.isEmpty() ? QString() : candidates.first().trimmed();
    if (base.isEmpty() && !fromSentences.isEmpty()) base = fromSentences.first().trimmed();
    if (base.isEmpty()) return {};
    for (int n = 2;; ++n) {
        const QString numbered = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (free(numbered)) return numbered;
    }
}

}  // namespace vantorel::language::ClipTitles
