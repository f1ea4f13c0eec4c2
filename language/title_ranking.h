#pragma once

#include "language/title_records.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The offline half of title generation: formula drafts, transcript fallbacks,
// the safe fallback entry and the diversity ranking.
namespace vantorel::language {

QList<DraftTitle> buildFormulaDrafts(const TitleSlots& sl, const QString& transcript,
                                     TitleGenerationStyle style, bool safeFirst, int rotation);
QString fallbackTranscriptTitle(const QString& transcript);
QList<DraftTitle> transcriptFallbackDrafts(const QString& transcript, int limit);
GeneratedTitle safeFallbackTitle(const std::optional<QString>& projectTitle,
                                 const std::optional<QString>& transcript);
QList<GeneratedTitle> rankTitleCandidates(const QList<GeneratedTitle>& candidates, int limit,
                                          TitleGenerationStyle style);
QStringList titleTexts(const QList<GeneratedTitle>& entries);
// The key two titles share when they read the same: lower-case words only,
// punctuation and spacing dropped ("Long40: The Key Moment" → "long40 the key
// moment"). Sibling clips of a project are kept apart by these keys.
QString normalizedTitleKey(const QString& title);
// The first candidate whose normalizedTitleKey is not in `usedKeys`, else the
// fallback when its key is unused, else the first candidate (the fallback when
// there is none).
QString firstUnusedTitle(const QList<GeneratedTitle>& candidates, const QSet<QString>& usedKeys,
                         const QString& fallback);

}  // namespace vantorel::language
