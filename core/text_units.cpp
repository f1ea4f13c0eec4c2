#include "core/text_units.h"

#include <QChar>
#include <QTextBoundaryFinder>

namespace vantorel::core::text {

int characterCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QList<uint> codePoints(const QString& text) {
    return text.toUcs4();
}

bool isLetter(uint c) {
    return QChar::isLetter(c);
}
bool isNumber(uint c) {
    return QChar::isNumber(c);
}
bool isPunctuation(uint c) {
    return QChar::isPunct(c);
}
bool isCurrencySymbol(uint c) {
    return QChar::category(c) == QChar::Symbol_Currency;
}
bool isMathSymbol(uint c) {
    return QChar::category(c) == QChar::Symbol_Math;
}
bool isWhiteSpace(uint c) {
    return QChar::isSpace(c);
}

int letterCharacterCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int letters = 0;
    int start = 0;
    int next = 0;
    while ((next = static_cast<int>(finder.toNextBoundary())) != -1) {
        const auto cluster = text.mid(start, next - start).toUcs4();
        if (!cluster.isEmpty() && isLetter(cluster.front())) ++letters;
        start = next;
    }
    return letters;
}

QStringList splitOnSpaces(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList splitOnWhiteSpace(const QString& text) {
    QStringList out;
    QString current;
    for (const uint c : text.toUcs4()) {
        if (isWhiteSpace(c)) {
            if (!current.isEmpty()) out << current;
            current.clear();
        } else {
            const char32_t cp = c;
            current.append(QString::fromUcs4(&cp, 1));
        }
    }
    if (!current.isEmpty()) out << current;
    return out;
}

}  // namespace vantorel::core::text
