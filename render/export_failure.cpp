/*
 * Turns what can go wrong with an export into errors that name a cause, before, during and after
 * the FFmpeg run. Overlay images can be checked up front, a failure can be translated from its log
 * text and those same images, and a finished file is probed and measured against an
 * ExpectedLength. The two checks throw FFmpegError and return quietly when they find nothing to
 * report, while the translation returns an error for its caller to use. No state is kept between
 * calls.
 */
#include "render/export_failure.h"

#include "brandkit/logo_image_check.h"
#include "core/disk_space.h"
#include "core/number_format.h"
#include "media/ffmpeg_failure.h"
#include "media/media_logging.h"
#include "media/media_probes.h"
#include "media/mp4_sample_table.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace vantorel::render::ExportFailure {

using media::FFmpegError;

namespace {

// Below this much room a video that stopped short ran out of it: no export
// ends a megabyte before a full disk by chance.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;

// A picture frozen longer than this is no rounding of a stretch's end.
constexpr double kLongestRounding = 0.5;

bool isOwnSentence(FFmpegError::Kind kind) {
    return kind == FFmpegError::Kind::exportDiskFull ||
           kind == FFmpegError::Kind::exportIncomplete || kind == FFmpegError::Kind::unusableImage;
}

}  // namespace

// The order decides the answer: a log that speaks of both a full disk and a failed write is
// reported as a full disk. Images are blamed last, and the failure comes back unchanged when
// nothing more exact is found.
FFmpegError translate(const FFmpegError& failure, const QStringList& images) {
    if (isOwnSentence(failure.kind())) return failure;
    const QString log = failure.detail().isEmpty() ? failure.userMessage() : failure.detail();
    if (media::FFmpegFailure::saysDiskFull(log)) {
        qCWarning(lcFFmpeg).noquote() << "[FFmpeg] Export stopped, the disk is full.";
        return FFmpegError::exportDiskFull();
    }
    if (media::FFmpegFailure::namesWriteFailure(log)) return FFmpegError::exportIncomplete(log);
    // The log tests above apply to other kinds too, but only a failed process can be put down to
    // an overlay image.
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
        // A missing image is passed over here, so only files that exist can stop the export.
        if (!info.exists()) continue;
        if (const auto problem = brandkit::LogoImageCheck::check(image)) {
            qCWarning(lcFFmpeg).noquote() << "[FFmpeg] Overlay image unusable:" << image;
            throw FFmpegError::unusableImage(brandkit::LogoImageCheck::exportSentence(*problem));
        }
    }
}

// Takes the widest gap between neighbouring presentation times, so the last frame, which has no
// successor, is not measured. At a timescale of 600, times 0, 20 and 140 give 120 / 600 = 0.2 s.
// Unreadable timing or fewer than two times give 0.
double longestFrame(const QString& path) {
    const auto timing = media::readMP4VideoTrackTiming(path);
    if (!timing || timing->timescale <= 0) return 0.0;
    qint64 longest = 0;
    const auto& times = timing->presentationTimes;
    for (size_t i = 1; i < times.size(); ++i) longest = std::max(longest, times[i] - times[i - 1]);
    return std::min(double(longest) / double(timing->timescale), kLongestRounding);
}

ExpectedLength ExpectedLength::whole(double seconds, int stretches) {
    return {seconds, seconds, stretches, seconds};
}

void verifyVideo(const QString& path, const ExpectedLength& expected) {
    const double atLeast = expected.pictureAtLeast;
    // Keeps the range from being inverted when the upper bound is below the lower one.
    const double atMost = std::max(expected.pictureAtMost, atLeast);
    if (!QFileInfo::exists(path)) {
        qCWarning(lcFFmpeg).noquote()
            << "[FFmpeg]" << QFileInfo(path).fileName() << "was removed before it was finished";
        throw FFmpegError::exportFileRemoved(QFileInfo(path).absolutePath());
    }
    QString why;
    std::optional<double> longer;
    try {
        const media::MediaInfo info = media::probeMedia(path);
        // Each stretch joined ends on a whole frame: the picture may end a
        // frame off the plan for each. The sound is cut to the sample, and
        // allowed its encoder's priming and the joins' rounding besides.
        const int stretches = std::max(expected.stretches, 1);
        // 25 fps gives 0.04 s and 5 fps is capped at 0.1 s; a rate below 1 counts as unknown and
        // also gets 0.04 s.
        double frame = info.frameRate >= 1.0 ? std::min(1.0 / info.frameRate, 0.1) : 0.04;
        const double picture = info.pictureSeconds();
        // A stretch cut from a variable-rate source can end as far off as
        // the source's longest frame lasts.
        frame = std::max(frame, std::min(expected.sourceFrame, kLongestRounding));
        // Three stretches at 0.04 s allow 0.122 s, so a 10 s plan accepts a picture down to 9.878
        // s.
        const double pictureSlack = stretches * frame + 0.002;
        // The 2 % share outgrows the 0.25 s floor once more than 12.5 s of sound is planned.
        const double soundSlack = std::max(0.25, expected.soundSeconds * 0.02) + stretches * frame;
        const double sound = info.soundSeconds();
        // Planned sound no longer than its own slack could not be told from none, so it is not
        // checked.
        const bool soundExpected = expected.soundSeconds > soundSlack;
        if (!info.hasVideo) {
            why = QStringLiteral("no picture");
        } else if (picture + pictureSlack < atLeast) {
            why = QStringLiteral("picture %1 s of %2 s")
                      .arg(core::fixed(picture, 3), core::fixed(atLeast, 3));
        } else if (soundExpected && !info.hasAudio) {
            why = QStringLiteral("no sound where %1 s were planned")
                      .arg(core::fixed(expected.soundSeconds, 3));
        } else if (soundExpected && sound + soundSlack < expected.soundSeconds) {
            why = QStringLiteral("sound %1 s of %2 s")
                      .arg(core::fixed(sound, 3), core::fixed(expected.soundSeconds, 3));
        } else if (picture > atMost + pictureSlack) {
            why = QStringLiteral("picture %1 s where %2 s were asked")
                      .arg(core::fixed(picture, 3), core::fixed(atMost, 3));
            longer = picture;
        }
    } catch (const FFmpegError& error) {
        // A file that cannot be probed counts as not whole, with the probe's own error as the
        // reason.
        why = error.detail().isEmpty() ? error.userMessage() : error.detail();
    }
    if (why.isEmpty()) return;
    qCWarning(lcFFmpeg).noquote() << QStringLiteral("[FFmpeg] %1 is not whole: %2")
                                         .arg(QFileInfo(path).fileName(), why.trimmed());
    // Must come before the disk test, since a lack of room cannot explain a picture that is too
    // long.
    if (longer) throw FFmpegError::exportWrongLength(*longer, atMost, why);
    if (core::DiskSpace::availableBytes(path) < kNearlyFullBytes)
        throw FFmpegError::exportDiskFull();
    throw FFmpegError::exportIncomplete(why);
}

}  // namespace vantorel::render::ExportFailure
