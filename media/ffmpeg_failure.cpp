#include "media/ffmpeg_failure.h"

#include "core/disk_space.h"

#include <QStringList>

namespace vantorel::media::FFmpegFailure {

bool namesWriteFailure(const QString& log) {
    static const QStringList kWriteFailures = {
        QStringLiteral("Error writing trailer"),
        QStringLiteral("av_interleaved_write_frame()"),
        QStringLiteral("Error closing file"),
        QStringLiteral("Error submitting a packet to the muxer"),
        QStringLiteral("Error muxing a packet"),
    };
    for (const QString& words : kWriteFailures) {
        if (log.contains(words, Qt::CaseInsensitive)) return true;
    }
    return saysDiskFull(log);
}

bool saysDiskFull(const QString& log) {
    return core::DiskSpace::saysDiskFull(log);
}

}  // namespace vantorel::media::FFmpegFailure
