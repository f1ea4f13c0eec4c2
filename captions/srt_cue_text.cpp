/*
 * Splits a caption at its line breaks and rejoins the rows that hold text.
 */
#include "captions/srt_cue_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace vantorel::captions {

QString srtCueText(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    QStringList rows;
    for (const QString& row : text.split(lineBreak)) {
        // The row is tested trimmed but added untrimmed, so its indentation stays.
        if (!row.trimmed().isEmpty()) rows << row;
    }
    return rows.join(QLatin1Char('\n'));
}

}  // namespace vantorel::captions
