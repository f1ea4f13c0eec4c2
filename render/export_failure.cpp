#include "render/export_failure.h"

#include "brandkit/logo_image_check.h"
#include "core/disk_space.h"
#include "core/number_format.h"
#include "media/ffmpeg_failure.h"
#include "media/media_logging.h"
#include "media/media_probes.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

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

void verifyVideo(const QString& path, double expectedSeconds, double longestSeconds) {
    const double longest = std::max(expectedSeconds, longestSeconds);
    if (!QFileInfo::exists(path)) {
        qCWarning(lcFFmpeg).noquote()
            << "[FFmpeg]" << QFileInfo(path).fileName() << "was removed before it was finished";
        throw FFmpegError::exportFileRemoved(QFileInfo(path).absolutePath());
    }
    QString why;
    std::optional<double> longer;
    try {
        const media::MediaInfo info = media::probeMedia(path);
        // The picture ends within a frame of the plan (its last frame's
        // timing moves it). The sound is allowed more short of it: a source
        // whose sound stops early keeps its picture.
        const double frame = info.frameRate >= 1.0 ? std::min(1.0 / info.frameRate, 0.1) : 0.04;
        const double pictureSlack = frame + 0.002;
        const double soundSlack = std::max(0.25, expectedSeconds * 0.02);
        const double picture = info.videoDuration > 0.0 ? info.videoDuration : info.duration;
        if (!info.hasVideo) {
            why = QStringLiteral("no picture");
        } else if (picture + pictureSlack < expectedSeconds) {
            why = QStringLiteral("picture %1 s of %2 s")
                      .arg(core::fixed(picture, 3), core::fixed(expectedSeconds, 3));
        } else if (info.hasAudio && info.audioDuration > 0.0 &&
                   info.audioDuration + soundSlack < expectedSeconds) {
            why = QStringLiteral("sound %1 s of %2 s")
                      .arg(core::fixed(info.audioDuration, 3), core::fixed(expectedSeconds, 3));
        } else if (picture > longest + pictureSlack) {
            why = QStringLiteral("picture %1 s where %2 s were asked")
                      .arg(core::fixed(picture, 3), core::fixed(longest, 3));
            longer = picture;
        }
    } catch (const FFmpegError& error) {
        why = error.detail().isEmpty() ? error.userMessage() : error.detail();
    }
    if (why.isEmpty()) return;
    qCWarning(lcFFmpeg).noquote() << QStringLiteral("[FFmpeg] %1 is not whole: %2")
                                         .arg(QFileInfo(path).fileName(), why.trimmed());
    if (longer) throw FFmpegError::exportWrongLength(*longer, longest, why);
    if (core::DiskSpace::availableBytes(path) < kNearlyFullBytes)
        throw FFmpegError::exportDiskFull();
    throw FFmpegError::exportIncomplete(why);
}

}  // namespace vantorel::render::ExportFailure
