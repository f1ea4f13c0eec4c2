#pragma once

#include <QString>
#include <QStringList>

// Small Unicode helpers for the transcript filters: user-perceived character
// counts, code-point classes and the two splitting rules they use.
namespace vantorel::core::text {

// Number of user-perceived characters (grapheme clusters).
int characterCount(const QString& text);
// Code points of the text.
QList<uint> codePoints(const QString& text);
bool isLetter(uint codePoint);
bool isNumber(uint codePoint);
bool isPunctuation(uint codePoint);
bool isCurrencySymbol(uint codePoint);
bool isMathSymbol(uint codePoint);
bool isWhiteSpace(uint codePoint);
// Letters among the user-perceived characters (a cluster counts when its
// first code point is a letter).
int letterCharacterCount(const QString& text);
// Split at U+0020 only, dropping empty pieces.
QStringList splitOnSpaces(const QString& text);
// Split at every white-space character, dropping empty pieces.
QStringList splitOnWhiteSpace(const QString& text);

}  // namespace vantorel::core::text
