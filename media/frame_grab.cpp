#include "media/frame_grab.h"

#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>

namespace vantorel::media {

namespace {

// A scratch picture that is gone however its grab ends: a failed or
// cancelled run may have left part of it behind.
struct ScratchPicture {
    QString path;
    explicit ScratchPicture(const QString& prefix, const QString& suffix)
        : path(QDir(tempDirectory())
                   .filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                             suffix)) {}
    ~ScratchPicture() { QFile::remove(path); }
    ScratchPicture(const ScratchPicture&) = delete;
    ScratchPicture& operator=(const ScratchPicture&) = delete;
};

}  // namespace

QImage extractThumbnailFrame(const QString& videoPath, double seconds,
                             const core::CancellationToken& token) {
    const ScratchPicture scratch(QStringLiteral("thumb_"), QStringLiteral(".jpg"));
    runFFmpeg({QStringLiteral("Grabbing a frame"), {}},
              {"-ss", formatFFmpegTimestamp(seconds), "-i", videoPath, "-vframes", "1", "-q:v", "2",
               "-y", scratch.path},
              std::nullopt, {}, token);
    const QImage image(scratch.path);
    if (image.isNull()) throw FFmpegError::thumbnailGenerationFailed();
    return image;
}

QImage extractPreviewFrame(const QString& videoPath, double seconds, int maxHeight,
                           const core::CancellationToken& token) {
    // An uncompressed picture: nothing is lost before the thumbnail store
    // compresses it once, and writing and reading it costs next to nothing.
    const ScratchPicture scratch(QStringLiteral("preview_"), QStringLiteral(".ppm"));
    const QString height = QString::number(std::max(2, maxHeight));
    runFFmpeg({QStringLiteral("Grabbing a frame"), {}},
              {"-threads", "1", "-ss", formatFFmpegTimestamp(seconds), "-i", videoPath, "-frames:v",
               "1", "-vf", "scale=w='max(2,trunc(oh*dar/2)*2)':h='min(ih," + height + ")',setsar=1",
               "-c:v", "ppm", "-update", "1", "-y", scratch.path},
              std::nullopt, {}, token);
    const QImage image(scratch.path, "PPM");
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
