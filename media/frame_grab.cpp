#include "media/frame_grab.h"

#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace vantorel::media {

QImage extractThumbnailFrame(const QString& videoPath, double seconds,
                             const core::CancellationToken& token) {
    const QString scratch =
        QDir(tempDirectory())
            .filePath(QStringLiteral("thumb_%1.jpg")
                          .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    runFFmpeg({QStringLiteral("Grabbing a frame"), {}},
              {"-ss", formatFFmpegTimestamp(seconds), "-i", videoPath, "-vframes", "1", "-q:v", "2",
               "-y", scratch},
              std::nullopt, {}, token);
    QImage image(scratch);
    QFile::remove(scratch);
    if (image.isNull()) throw FFmpegError::thumbnailGenerationFailed();
    return image;
}

void removeTemporaryFile(const std::optional<QString>& path) {
    if (path && !path->isEmpty()) QFile::remove(*path);
}

void removeTemporaryFiles(const std::optional<QString>& first,
                          const std::optional<QString>& second) {
    removeTemporaryFile(first);
    removeTemporaryFile(second);
}

}  // namespace vantorel::media
