#include "media/frame_grab.h"

#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/held_picture.h"
#include "media/media_probes.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <functional>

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

// The filters that pick the frame on show at the seek point as every export
// reads it: a slide shown since long before the seek, the last frame of a
// picture that ended before its sound. No hold when the file cannot be probed.
// The graph itself ends after that one frame: however long the slide stays
// on screen past the seek, no more of it is made.
QString shownFrameFilters(const QString& videoPath) {
    HeldPicture held;
    try {
        held = planHeldPicture(probeMedia(videoPath), 0.0, 30.0);
    } catch (const FFmpegError&) {
        held = {};
    }
    held.rate = 30.0;
    return heldFramesFilters(held, 1);
}

// One picture written by `run` to a scratch file, read back with `format`;
// `run` is handed the seek's input options and the filters that pick the
// frame shown there. Should the seek find nothing (an index that does not
// lead back to the picture's only frame), a still's picture is grabbed from
// the start instead, as a player shows it.
QImage grabOrHoldStill(const QString& videoPath, double seconds, const char* format,
                       const std::function<void(const QStringList& seek, const QString&)>& run,
                       const QString& scratch) {
    const QString shown = shownFrameFilters(videoPath);
    std::exception_ptr failure;
    try {
        run(heldPictureSeek(seconds), shown);
    } catch (const FFmpegError&) {
        failure = std::current_exception();
    }
    QImage image(scratch, format);
    if (image.isNull() && seconds > 0.0 && probeIsStillPicture(videoPath)) {
        run({}, shown);
        image = QImage(scratch, format);
    }
    if (image.isNull() && failure) std::rethrow_exception(failure);
    if (image.isNull()) throw FFmpegError::thumbnailGenerationFailed();
    return image;
}

}  // namespace

QImage extractThumbnailFrame(const QString& videoPath, double seconds,
                             const core::CancellationToken& token) {
    const ScratchPicture scratch(QStringLiteral("thumb_"), QStringLiteral(".jpg"));
    return grabOrHoldStill(
        videoPath, seconds, nullptr,
        [&](const QStringList& seek, const QString& shown) {
            runFFmpeg({QStringLiteral("Grabbing a frame"), {}},
                      QStringList(seek) << "-i" << videoPath << "-vf" << shown << "-vframes"
                                        << "1"
                                        << "-q:v"
                                        << "2"
                                        << "-y" << scratch.path,
                      std::nullopt, {}, token);
        },
        scratch.path);
}

QImage extractPreviewFrame(const QString& videoPath, double seconds, int maxHeight,
                           const core::CancellationToken& token) {
    // An uncompressed picture: nothing is lost before the thumbnail store
    // compresses it once, and writing and reading it costs next to nothing.
    const ScratchPicture scratch(QStringLiteral("preview_"), QStringLiteral(".ppm"));
    const QString height = QString::number(std::max(2, maxHeight));
    return grabOrHoldStill(
        videoPath, seconds, "PPM",
        [&](const QStringList& seek, const QString& shown) {
            runFFmpeg({QStringLiteral("Grabbing a frame"), {}},
                      QStringList{"-threads", "1"}
                          << seek << "-i" << videoPath << "-frames:v"
                          << "1"
                          << "-vf"
                          << shown + ",scale=w='max(2,trunc(oh*dar/2)*2)':h='min(ih," + height +
                                 ")',setsar=1"
                          << "-c:v"
                          << "ppm"
                          << "-update"
                          << "1"
                          << "-y" << scratch.path,
                      std::nullopt, {}, token);
        },
        scratch.path);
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
