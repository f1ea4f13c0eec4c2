#include "language/title_text.h"

#include "platform/text_tokenizer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vantorel::language {
namespace {

bool isSpaceOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

QString trimSpacesAndTabs(const QString& text) {
    int s = 0;
    int e = text.size();
    while (s < e && isSpaceOrTab(text.at(s))) ++s;
    while (e > s && isSpaceOrTab(text.at(e - 1))) --e;
    return text.mid(s, e - s);
}

QString trimChars(const QString& text, const QString& set) {
    int s = 0;
    int e = text.size();
    while (s < e && set.contains(text.at(s))) ++s;
    while (e > s && set.contains(text.at(e - 1))) --e;
    return text.mid(s, e - s);
}

}  // namespace

int textLength(const QString& text) {
    // Plain text without surrogates or combining marks has one character per unit.
    bool simple = true;
    for (const QChar c : text) {
        if (c.isSurrogate() || c.isMark() || c == u'\r' || c.unicode() == 0x200D ||
            (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F)) {
            simple = false;
            break;
        }
    }
    return simple ? int(text.size()) : platform::TextTokenizer::graphemeCount(text);
}

QString textPrefix(const QString& text, int n) {
    if (textLength(text) == int(text.size())) return text.left(n);
    return platform::TextTokenizer::leftGraphemes(text, n);
}

QStringList wordsAtSpaces(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList sentencePieces(const QString& text) {
    QStringList out;
    QString current;
    for (const QChar c : text) {
        if (c == u'.' || c == u'!' || c == u'?') {
            out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    out << current.trimmed();
    return out;
}

QString trimPunctuation(const QString& text) {
    int s = 0;
    int e = text.size();
    while (s < e && text.at(s).isPunct()) ++s;
    while (e > s && text.at(e - 1).isPunct()) --e;
    return text.mid(s, e - s);
}

QString cleanTitleText(const QString& text) {
    QString t = text.trimmed();
    while (t.startsWith(QLatin1Char('['))) t = trimSpacesAndTabs(t.mid(1));
    while (t.endsWith(QLatin1Char(']'))) t = trimSpacesAndTabs(t.left(t.size() - 1));
    static const QString quotes = QStringLiteral("\"'“”‘’");
    t = trimChars(t, quotes);
    while (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char(';')))
        t = trimSpacesAndTabs(t.left(t.size() - 1));
    return t.trimmed();
}

QStringList parseTitleList(const QString& reply, int limit) {
    const QString t = reply.trimmed();
    QStringList out;
    const int close = t.lastIndexOf(QLatin1Char(']'));
    if (close >= 0) {
        int open = close > 0 ? t.lastIndexOf(QLatin1Char('['), close - 1) : -1;
        while (open >= 0) {
            const QJsonDocument doc =
                QJsonDocument::fromJson(t.mid(open, close - open + 1).toUtf8());
            bool allStrings = doc.isArray();
            if (allStrings)
                for (const auto& v : doc.array()) allStrings = allStrings && v.isString();
            if (allStrings) {
                for (const auto& v : doc.array()) {
                    const QString c = cleanTitleText(v.toString());
                    if (c.isEmpty()) continue;
                    if (out.size() >= limit) break;
                    out << c;
                }
                return out;
            }
            open = open > 0 ? t.lastIndexOf(QLatin1Char('['), open - 1) : -1;
        }
    }
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = trimSpacesAndTabs(line);
        if (line.endsWith(QLatin1Char('\r'))) line = trimSpacesAndTabs(line.chopped(1));
        if (line.isEmpty()) continue;
        const int dot = line.indexOf(QLatin1Char('.'));
        if (dot >= 0 && dot <= 2 && dot != line.size() - 1)
            line = trimSpacesAndTabs(line.mid(dot + 1));
        line = trimChars(line, QStringLiteral("-•* "));
        const QString c = cleanTitleText(line);
        if (!c.isEmpty() && !out.contains(c)) out << c;
        if (out.size() >= limit) break;
    }
    if (out.isEmpty()) {
        const QString first = cleanTitleText(t.section(QLatin1Char('\n'), 0, 0));
        if (!first.isEmpty()) out << first;
    }
    return out;
}

}  // namespace vantorel::language
