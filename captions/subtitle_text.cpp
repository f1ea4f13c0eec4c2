#include "captions/subtitle_text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vantorel::captions::SubtitleText {

namespace {

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
           c == QChar(0x2029) || c == QChar(0x0085) || c == QChar(0x000B) || c == QChar(0x000C);
}

// A C0 control character that is not white space (NUL, ESC, ...): no reader
// of a caption file expects one, and ffmpeg stops reading an SRT at a NUL.
bool isStrayControl(QChar c) {
    return c.unicode() < 0x20 && !c.isSpace();
}

// The cue text with every "-->" made "->": a caption that reads like a timing
// line ("00:00:09,000 --> 00:00:10,000") would start a new cue in a reader.
QString srtCueText(const QString& text) {
    QString cue = cueText(text);
    cue.replace(QStringLiteral("-->"), QStringLiteral("->"));
    return cue;
}

}  // namespace

QString srtTimestamp(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    const qint64 s = static_cast<qint64>(std::trunc(seconds));
    const qint64 ms = static_cast<qint64>(std::trunc((seconds - static_cast<double>(s)) * 1000.0));
    return QStringLiteral("%1:%2:%3,%4")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

QString cueText(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (isStrayControl(text[i])) {
            ++i;
            continue;
        }
        if (!text[i].isSpace()) {
            out += text[i++];
            continue;
        }
        // A run of white space: kept as it is unless it breaks the line.
        const qsizetype runStart = i;
        bool breaks = false;
        for (; i < text.size() && (text[i].isSpace() || isStrayControl(text[i])); ++i) {
            if (isLineBreak(text[i])) breaks = true;
        }
        if (breaks) {
            out += QLatin1Char(' ');
        } else {
            for (qsizetype j = runStart; j < i; ++j)
                if (!isStrayControl(text[j])) out += text[j];
        }
    }
    return out.trimmed();
}

QString srtText(const CaptionLines& lines) {
    CaptionLines sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    QStringList cues;
    for (const CaptionLine& line : sorted) {
        const QString text = srtCueText(line.text);
        if (text.isEmpty()) continue;
        cues << QString::number(cues.size() + 1) + QLatin1Char('\n') +
                    srtTimestamp(line.startTime) + QStringLiteral(" --> ") +
                    srtTimestamp(line.endTime) + QLatin1Char('\n') + text + QLatin1Char('\n');
    }
    return cues.join(QLatin1Char('\n'));
}

QString plainText(const CaptionLines& lines) {
    QStringList texts;
    for (const auto& line : lines) {
        const QString text = cueText(line.text);
        if (!text.isEmpty()) texts << text;
    }
    return texts.join(QLatin1Char(' '));
}

}  // namespace vantorel::captions::SubtitleText
