/*
 * Walks the boundaries QTextBoundaryFinder reports and turns the spans between them into tokens,
 * sentences or counts. tokens() does the word-level work, words() filters its result and
 * wordTexts() strips that down to strings; sentences() and the two grapheme functions run finders
 * of their own. No state is kept between calls.
 */
#include "platform/text_tokenizer.h"

#include <QTextBoundaryFinder>

namespace vantorel::platform::TextTokenizer {
namespace {

// One letter, digit or combining mark makes the whole piece a word, so "3.5x" is a Word despite
// its dot. An empty piece would come out as Whitespace; tokens() passes only non-empty ones.
TokenKind kindOf(QStringView piece) {
    bool allSpace = true;
    for (const QChar c : piece) {
        if (c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing ||
            c.category() == QChar::Mark_SpacingCombining)
            return TokenKind::Word;
        if (!c.isSpace()) allSpace = false;
    }
    return allSpace ? TokenKind::Whitespace : TokenKind::Punctuation;
}

}  // namespace

QList<TextToken> tokens(const QString& text) {
    QList<TextToken> out;
    if (text.isEmpty()) return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = 0;
    finder.toStart();
    while (finder.toNextBoundary() != -1) {
        const int end = finder.position();
        // A boundary at the current start, such as position 0, would give an empty piece.
        if (end <= start) continue;
        const QStringView piece = QStringView(text).mid(start, end - start);
        const TokenKind kind = kindOf(piece);
        // ICU gives one segment per whitespace character in some cases; keep runs together.
        if (kind == TokenKind::Whitespace && !out.isEmpty() &&
            out.back().kind == TokenKind::Whitespace && out.back().end() == start) {
            // Length and text grow together, because end() is derived from length and the next
            // adjacency check relies on it. Segments 11–12 and 12–13 become one token with start
            // 11 and length 2.
            out.back().length += end - start;
            out.back().text += piece;
        } else {
            out.append({piece.toString(), start, end - start, kind});
        }
        start = end;
    }
    return out;
}

QList<TextToken> words(const QString& text) {
    QList<TextToken> out;
    for (const auto& token : tokens(text))
        if (token.kind == TokenKind::Word) out.append(token);
    return out;
}

QStringList wordTexts(const QString& text) {
    QStringList out;
    for (const auto& token : words(text)) out.append(token.text);
    return out;
}

QList<TextToken> sentences(const QString& text) {
    QList<TextToken> out;
    if (text.isEmpty()) return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    int start = 0;
    finder.toStart();
    while (finder.toNextBoundary() != -1) {
        const int end = finder.position();
        if (end <= start) continue;
        int s = start;
        int e = end;
        while (s < e && text.at(s).isSpace()) ++s;
        while (e > s && text.at(e - 1).isSpace()) --e;
        // In "  First one. Second", the segment 0–13 trims to start 2 and length 10. A segment of
        // whitespace alone leaves e == s and is dropped.
        if (e > s) out.append({text.mid(s, e - s), s, e - s, TokenKind::Word});
        // Moves on from the untrimmed end, so the next segment starts at the finder's own
        // boundary.
        start = end;
    }
    return out;
}

int graphemeCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    finder.toStart();
    while (finder.toNextBoundary() != -1)
        if (finder.position() > 0) ++count;
    return count;
}

QString leftGraphemes(const QString& text, int n) {
    if (n <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    finder.toStart();
    while (finder.toNextBoundary() != -1) {
        if (finder.position() == 0) continue;
        // The cut falls on the n-th closing boundary, so surrogate pairs and combining sequences
        // stay whole.
        if (++count == n) return text.left(finder.position());
    }
    return text;
}

}  // namespace vantorel::platform::TextTokenizer
