#include "render/export_failure.h"

#include "brandkit/logo_image_check.h"
#include "core/disk_space.h"
#include "core/number_format.h"
#include "media/ffmpeg_failure.h"
#include "media/media_logging.h"
#include "media/media_probes.h"

#include <QFileInfo>

#include <algorithm>

namespace vantorel::render::ExportFailure {

using media::FFmpegError;

namespace {

// Below this much room a video that stopped short ran out of it: no export
// ends a megabyte before a full disk by chance.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;

bool isOwnSentence(FFmpegError::Kind kind) {
    return kind == FFmpegError::Kind::exportDiskFull ||
           kind == FFmpegError::Kind::exportIncomplete || kind == FFmpegError::Kind::unusableImage;
}

}  // namespace

FFmpegError translate(const FFmpegError& failure, const QStringList& images) {
    if (isOwnSentence(failure.kind())) return failure;
    const QString log = failure.detail().isEmpty() ? failure.userMessage() : failure.detail();
    if (media::FFmpegFailure::saysDiskFull(log)) {
        qCWarning(lcFFmpeg).noquote() << "[FFmpeg] Export stopped, the disk is full.";
        return FFmpegError::exportDiskFull();
    }
    if (media::FFmpegFailure::namesWriteFailure(log)) return FFmpegError::exportIncomplete(log);
    if (failure.kind() != FFmpegError::Kind::processFailed) return failure;
    for (const QString& image : images) {
        if (const auto problem = brandkit::LogoImageCheck::check(image)) {
            qCWarning(lcFFmpeg).noquote() << "[FFmpeg] Overlay image unusable:" << image;
            return FFmpegError::unusableImage(brandkit::LogoImageCheck::exportSentence(*problem));
        }
    }
    return failure;
}

void refuseUnusableImages(const QStringList& images) {
    for (const QString& image : images) {
        const QFileInfo info(image);
        if (!info.exists()) continue;
        if (const auto problem = brandkit::LogoImageCheck::check(image)) {
            qCWarning(lcFFmpeg).noquote() << "[FFmpeg] Overlay image unusable:" << image;
            throw FFmpegError::unusableImage(brandkit::LogoImageCheck::exportSentence(*problem));
        }
    }
}

void verifyVideo(const QString& path, double expectedSeconds) {
    if (!QFileInfo::exists(path)) {
        qCWarning(lcFFmpeg).noquote()
            << "[FFmpeg]" << QFileInfo(path).fileName() << "was removed before it was finished";
        throw FFmpegError::exportFileRemoved(QFileInfo(path).absolutePath());
    }
    QString why;
    try {
        const media::MediaInfo info = media::probeMedia(path);
        // Frame timing and audio priming move the end by a frame or two.
        const double margin = std::max(0.25, expectedSeconds * 0.02);
        if (!info.hasVideo) {
            why = QStringLiteral("no picture");
        } else if (info.duration + margin < expectedSeconds) {
            why = QStringLiteral("%1 s of %2 s")
                      .arg(core::fixed(info.duration, 2), core::fixed(expectedSeconds, 2));
        }
    } catch (const FFmpegError& error) {
        why = error.detail().isEmpty() ? error.userMessage() : error.detail();
    }
    if (why.isEmpty()) return;
    qCWarning(lcFFmpeg).noquote() << QStringLiteral("[FFmpeg] %1 is not whole: %2")
                                         .arg(QFileInfo(path).fileName(), why.trimmed());
    if (core::DiskSpace::availableBytes(path) < kNearlyFullBytes)
        throw FFmpegError::exportDiskFull();
    throw FFmpegError::exportIncomplete(why);
}

}  // namespace vantorel::render::ExportFailure
