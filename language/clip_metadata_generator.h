#pragma once

#include "language/clip_content_analysis.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Clip metadata without the language model: offline titles from the clip's own
// words, hook lines, and the clip counts around an analysis run.
namespace vantorel::language::ClipMetadataGenerator {

// The caption text of a clip: each line's text in order, joined with spaces.
QString transcriptText(const QStringList& captionLineTexts);

std::optional<QString> offlineTitle(const QString& text);
QStringList candidateSentences(const QString& text, int limit);
// One hook line for a clip (never empty).
QString generateHooks(const QString& title, const QStringList& captionLineTexts);
QString clipCountMessage(int found, int requested);
int cappedClipCount(int requested, double durationSeconds);
int notificationClipTarget(int maxClips, bool isMaxRequest, double durationSeconds);

QStringList uniqueLines(const QStringList& lines, int limit);
// Whether a hook is one of the stock lines used when a clip's words give none
// ("Watch until the end").
bool isStockHookLine(const QString& text);
std::optional<QString> shortenHookText(const QString& text);
// A hook line in the clip's own words: its first sentence of 16 to 72
// characters that does not dangle, else the longest opening of 6 to 12 words
// of one of its first sentences that does not dangle; capitalised. None when
// the text has no such line (the caller then uses its stock line).
std::optional<QString> ownWordsHook(const QString& text);

// Three ranked offline titles for a hand-made clip (see title_ranking.h).
QStringList generateTitleCandidates(const QString& text, int limit, int rotation,
                                    const std::optional<QString>& projectTitle);

}  // namespace vantorel::language::ClipMetadataGenerator
