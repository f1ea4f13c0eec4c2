#include "export/caption_sidecars.h"

#include "captions/srt_cue_text.h"
#include "core/atomic_file.h"
#include "export/export_logging.h"
#include "export/output_files.h"
#include "media/ffmpeg_error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vantorel::exporting::CaptionSidecars {

QString srtTimestamp(double seconds) {
    const qint64 s = static_cast<qint64>(std::trunc(seconds));
    const qint64 ms = static_cast<qint64>(std::trunc((seconds - static_cast<double>(s)) * 1000.0));
    return QStringLiteral("%1:%2:%3,%4")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

QString exportTimeLabel(double seconds) {
    const qint64 s = static_cast<qint64>(std::trunc(seconds));
    const qint64 ms = static_cast<qint64>(std::trunc((seconds - static_cast<double>(s)) * 1000.0));
    return QStringLiteral("%1:%2.%3")
        .arg(s / 60)
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

QString srtText(const captions::CaptionLines& lines) {
    captions::CaptionLines sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    QStringList cues;
    for (size_t i = 0; i < sorted.size(); ++i) {
        cues << QString::number(i + 1) + QLatin1Char('\n') + srtTimestamp(sorted[i].startTime) +
                    QStringLiteral(" --> ") + srtTimestamp(sorted[i].endTime) + QLatin1Char('\n') +
                    captions::srtCueText(sorted[i].text) + QLatin1Char('\n');
    }
    return cues.join(QLatin1Char('\n'));
}

QString plainText(const captions::CaptionLines& lines) {
    QStringList texts;
    for (const auto& line : lines) texts << line.text;
    return texts.join(QLatin1Char(' '));
}

captions::CaptionLines shifted(const captions::CaptionLines& lines, double seconds) {
    if (seconds == 0.0) return lines;
    captions::CaptionLines out = lines;
    for (auto& line : out) {
        line.startTime += seconds;
        line.endTime += seconds;
        for (auto& word : line.wordTimings) {
            word.start += seconds;
            word.end += seconds;
        }
    }
    return out;
}

QStringList sidecarSuffixes(const ExportSettings& settings, bool hasCaptions) {
    QStringList suffixes;
    if (!hasCaptions) return suffixes;
    if (settings.exportSRT) suffixes << QStringLiteral("srt");
    if (settings.exportTXT) suffixes << QStringLiteral("txt");
    return suffixes;
}

QStringList write(const QString& videoPath, const captions::CaptionLines& lines,
                  const ExportSettings& settings) {
    QStringList written;
    for (const QString& suffix : sidecarSuffixes(settings, !lines.empty())) {
        const QString path = OutputFiles::withSuffix(videoPath, suffix);
        const QString text = suffix == QLatin1String("srt") ? srtText(lines) : plainText(lines);
        const auto outcome = core::AtomicFile::write(path, text.toUtf8());
        if (outcome) {
            written << path;
            continue;
        }
        qCWarning(lcExport).noquote() << QStringLiteral("[Export] Could not write %1: %2")
                                             .arg(QFileInfo(path).fileName(), outcome.reason);
        if (outcome.diskFull) {
            // A full disk fails the export: no sidecar of it is kept.
            for (const QString& done : written) QFile::remove(done);
            throw media::FFmpegError::exportDiskFull();
        }
    }
    return written;
}

}  // namespace vantorel::exporting::CaptionSidecars
