/*
 * Turns caption lines into subtitle files beside a video, with helpers for labelling and shifting
 * times. write() lets sidecarSuffixes choose the files, then builds each path and text and hands
 * them to AtomicFile. The functions share no state; shifting is left to the caller, since write()
 * uses the times as given.
 */
#include "export/caption_sidecars.h"

#include "captions/subtitle_text.h"
#include "core/atomic_file.h"
#include "export/export_logging.h"
#include "export/output_files.h"
#include "media/ffmpeg_error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vantorel::exporting::CaptionSidecars {

QString exportTimeLabel(double seconds) {
    // Both parts are cut, not rounded, so the milliseconds cannot reach 1000: 59.9996 gives 59 and
    // 999, shown as "0:59.999".
    const qint64 s = static_cast<qint64>(std::trunc(seconds));
    const qint64 ms = static_cast<qint64>(std::trunc((seconds - static_cast<double>(s)) * 1000.0));
    return QStringLiteral("%1:%2.%3")
        .arg(s / 60)
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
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

// The order matters to write(), which creates the files and lists their paths in this order, SRT
// first.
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
    // Without caption lines there are no suffixes, so nothing is written.
    for (const QString& suffix : sidecarSuffixes(settings, !lines.empty())) {
        const QString path = OutputFiles::withSuffix(videoPath, suffix);
        const QString text = suffix == QLatin1String("srt")
                                 ? captions::SubtitleText::srtText(lines)
                                 : captions::SubtitleText::plainText(lines);
        const auto outcome = core::AtomicFile::write(path, text.toUtf8());
        if (outcome) {
            written << path;
            continue;
        }
        qCWarning(lcExport).noquote() << QStringLiteral("[Export] Could not write %1: %2")
                                             .arg(QFileInfo(path).fileName(), outcome.reason);
        // Other failures go on to the next suffix. If the SRT was written and the TXT then fills
        // the disk, the SRT is removed before the throw.
        if (outcome.diskFull) {
            // A full disk fails the export: no sidecar of it is kept.
            for (const QString& done : written) QFile::remove(done);
            throw media::FFmpegError::exportDiskFull();
        }
    }
    return written;
}

}  // namespace vantorel::exporting::CaptionSidecars
