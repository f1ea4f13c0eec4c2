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
QString firstUnusedTitle(const QList<GeneratedTitle>& candidates, const QSet<QString>& used,
                         const QString& fallback);

}  // namespace vantorel::language
