/*
 * Turns outside text into a file name in stages: single characters are replaced or dropped, the
 * ends are trimmed, and the rest is cut to the character and byte limits. The order matters, since
 * replacing characters can create leading dashes to trim, and the cut can leave a space at the end
 * that needs a second trim. The helpers return new strings and share no state.
 */
#include "core/file_names.h"

#include <QTextBoundaryFinder>

namespace vantorel::core::FileNames {

namespace {

bool isReserved(char32_t c) {
    switch (c) {
        case U'/':
        case U'\\':
        case U':':
        case U'?':
        case U'%':
        case U'*':
        case U'|':
        case U'"':
        case U'<':
        case U'>':
            return true;
        default:
            return false;
    }
}

// Characters that reorder or hide the text around them in a file manager or
// a terminal (a name ending in "txt.exe" shown as "exe.txt").
bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool isBreakingSpace(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// The last two code points of each plane end in FFFE or FFFF, and the mask catches both: 0x1FFFF
// gives 0xFFFE.
bool isNonCharacter(char32_t c) {
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

QString cleaned(const QString& text, QChar space) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            ++i;
        } else if (unit.isSurrogate()) {
            continue;  // unpaired: no encoding can hold it
        }
        if (isReserved(c)) {
            out += QLatin1Char('-');
        } else if (isBreakingSpace(c) || c == U' ') {
            out += space;
        } else if (isBidiControl(c) || isNonCharacter(c)) {
            continue;
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

// Dots and dashes go only from the start, so "..-a-" becomes "a-". The replacement space is tested
// on its own because it may be a character such as '_' that isSpace() does not cover.
QString trimmed(const QString& text, QChar space) {
    qsizetype start = 0;
    while (start < text.size() &&
           (text.at(start) == QLatin1Char('.') || text.at(start) == QLatin1Char('-') ||
            text.at(start) == space || text.at(start).isSpace()))
        ++start;
    qsizetype end = text.size();
    while (end > start && (text.at(end - 1) == space || text.at(end - 1).isSpace())) --end;
    return text.mid(start, end - start);
}

// The longest start of `text` of whole characters within both limits.
QString cut(const QString& text, int maxCharacters, qsizetype maxBytes) {
    if (maxBytes <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    int characters = 0;
    while (maxCharacters <= 0 || characters < maxCharacters) {
        const qsizetype next = finder.toNextBoundary();
        if (next <= 0) break;
        // The limit counts UTF-8 bytes, not QString units: with 7 bytes of room, three-byte
        // letters measure 3, 6, 9, and two are kept.
        if (text.left(next).toUtf8().size() > maxBytes) break;
        kept = next;
        ++characters;
    }
    return text.left(kept);
}

}  // namespace

QString fromText(const QString& text, const QString& ending, const Options& options) {
    // For ".mp4" this leaves 255 - 11 - 4 = 240 bytes for the text.
    const qsizetype room = kMaxNameBytes - kNumberRoomBytes - ending.toUtf8().size();
    QString name = trimmed(cleaned(text, options.space), options.space);
    name = trimmed(cut(name, options.maxCharacters, room), options.space);
    // The fallback is cleaned and held to the byte limit too, but maxCharacters does not apply to
    // it.
    if (name.isEmpty()) name = cut(cleaned(options.fallback, options.space), 0, room);
    return name + ending;
}

}  // namespace vantorel::core::FileNames
