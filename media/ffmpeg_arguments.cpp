#include "media/ffmpeg_arguments.h"

#include "core/number_format.h"

#include <cmath>

namespace vantorel::media {

namespace {

// Backslash before every character in `specials`, and before whitespace at
// either end (ffmpeg's tokenizer trims unescaped whitespace there).
QString backslashEscape(const QString& text, QStringView specials) {
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool atEnd = i == 0 || i == text.size() - 1;
        if (specials.contains(c) || (atEnd && c.isSpace())) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

}  // namespace

QString escapeFilterOptionValue(const QString& value) {
    // ':' ends the value; '=' could make a path before it read as an option
    // name; quotes and backslashes are the option parser's own escapes.
    return backslashEscape(value, u"\\':=");
}

QString escapeFilterGraphText(const QString& description) {
    return backslashEscape(description, u"\\'[],;");
}

QString filterGraphPath(const QString& path) {
    return escapeFilterGraphText(escapeFilterOptionValue(path));
}

QString formatFFmpegTimestamp(double seconds) {
    const double clamped = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    const long long totalMs = std::llround(clamped * 1000.0);
    const long long hours = totalMs / 3600000;
    const long long minutes = (totalMs / 60000) % 60;
    const long long ms = totalMs % 60000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString soundTrack(int input) {
    return QStringLiteral("%1:a:0").arg(input);
}

QString soundTrackInput(int input) {
    return QStringLiteral("[%1:a]").arg(input);
}

QStringList pictureAndSoundMaps(int input) {
    return {QStringLiteral("-map"), QStringLiteral("%1:V:0?").arg(input), QStringLiteral("-map"),
            soundTrack(input) + QLatin1Char('?')};
}

QStringList voiceOverMixArguments(const QString& clip, const QString& voice, const QString& out,
                                  double offset, double length, double clipVolume,
                                  double voiceVolume) {
    const double c = clipVolume < 0 || std::isnan(clipVolume) ? 0.0 : clipVolume;
    const double v = voiceVolume < 0 || std::isnan(voiceVolume) ? 0.0 : voiceVolume;
    QStringList args{"-i", clip};
    if (offset > 0) args << "-ss" << core::fixed(offset, 3);
    if (length > 0) args << "-t" << core::fixed(length, 3);
    args << "-i" << voice;
    // A silent clip keeps only the voice, padded with silence so that a voice
    // shorter than the clip does not cut the picture short (-shortest ends
    // with the picture); otherwise both are mixed at their volumes.
    const QString graph = c <= 0.0001
                              ? QStringLiteral("[1:a]volume=%1,apad[aout]").arg(core::fixed(v, 4))
                              : QStringLiteral(
                                    "[0:a]volume=%1[a0];[1:a]volume=%2[a1];[a0][a1]amix=inputs=2:"
                                    "duration=first:dropout_transition=0:normalize=0[aout]")
                                    .arg(core::fixed(c, 4), core::fixed(v, 4));
    args << "-filter_complex" << graph;
    args << QStringList{"-map", "0:v",  "-map", "[aout]", "-c:v",
                        "copy", "-c:a", "aac",  "-b:a",   "192k"};
    if (c <= 0.0001) args << "-shortest";
    args << "-y" << out;
    return args;
}

QStringList volumeFilterArguments(const QString& in, const QString& out, double gain) {
    return {"-i",   in,     "-filter:a", "volume=" + core::fixed(gain, 4),
            "-c:v", "copy", "-c:a",      "aac",
            "-b:a", "192k", "-y",        out};
}

}  // namespace vantorel::media
