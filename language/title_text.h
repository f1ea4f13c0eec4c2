#pragma once

#include <QString>
#include <QStringList>

// Clean-up of titles and hook lines as models and speech give them, and the
// small text helpers every title rule shares. Lengths count user-perceived
// characters (grapheme clusters).
namespace vantorel::language {

// Characters as the user sees them.
int textLength(const QString& text);
// The first n user-perceived characters.
QString textPrefix(const QString& text, int n);
// Split at the space character with empty pieces dropped.
QStringList wordsAtSpaces(const QString& text);
// Pieces of text split at every ".", "!" and "?", each trimmed (empty pieces kept).
QStringList sentencePieces(const QString& text);
// Trims punctuation characters from both ends.
QString trimPunctuation(const QString& text);

// Brackets, quotes, trailing "," and ";" and surrounding white space removed.
QString cleanTitleText(const QString& text);

// A model reply (a JSON array of strings, or numbered / bulleted lines) as a
// list of at most `limit` cleaned titles.
QStringList parseTitleList(const QString& reply, int limit);

}  // namespace vantorel::language
