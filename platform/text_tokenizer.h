#pragma once

#include <QList>
#include <QString>

// Splits text into words, whitespace and punctuation (ICU boundaries through
// QTextBoundaryFinder), and into sentences. Offsets are UTF-16 positions in the
// text given, so a caller can slice the original with QString::mid.
namespace vantorel::platform {

enum class TokenKind { Word, Whitespace, Punctuation };

struct TextToken {
    QString text;
    int start = 0;   // offset in the source text
    int length = 0;  // UTF-16 length
    TokenKind kind = TokenKind::Word;

    int end() const { return start + length; }
    bool operator==(const TextToken&) const = default;
};

namespace TextTokenizer {

// Every token in order: words (letters, digits, apostrophes inside a word such as
// "don't"), runs of whitespace (one token per run) and punctuation or symbols
// (one token per character cluster).
QList<TextToken> tokens(const QString& text);

// Only the word tokens of tokens().
QList<TextToken> words(const QString& text);

// Only the word texts, convenient for counting and matching.
QStringList wordTexts(const QString& text);

// Sentences as ICU finds them; each token is trimmed of surrounding whitespace
// (start and length describe the trimmed text) and empty sentences are left out.
QList<TextToken> sentences(const QString& text);

// User-perceived characters (grapheme clusters): "é" written with a combining
// accent, or a flag emoji, counts as one.
int graphemeCount(const QString& text);

// The first n grapheme clusters of text (all of it when it is shorter).
QString leftGraphemes(const QString& text, int n);

}  // namespace TextTokenizer
}  // namespace vantorel::platform
