#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Offline titles of a project's clips: each clip takes a title from its own
// words before a stock formula, and no two clips of a project share a title
// (as normalizedTitleKey reads them), whichever way the clip was made.
namespace vantorel::language::ClipTitles {

// The titles a clip may take offline, best first: its own sentence when one
// reads as a title, then the ranked formula titles whose stock ending the
// clip's words cannot replace, then titles from its opening words. Never
// empty for a transcript of 13 characters or more; `rotation` varies the
// formula order between sibling clips.
QStringList offlineCandidates(const QString& transcript, const std::optional<QString>& projectTitle,
                              int rotation);

// The keys of titles already taken (the project's other clips).
QSet<QString> takenKeys(const QStringList& titles);

// The first candidate whose key is not taken; else a title from another of
// the clip's sentences; else the first candidate with the lowest free number
// after it ("Why Bread Matters (2)"). Empty only when there is no candidate
// and no sentence.
QString uniqueTitle(const QStringList& candidates, const QString& transcript,
                    const QSet<QString>& taken);

}  // namespace vantorel::language::ClipTitles
