/*
 * Probes a source once and turns the result into a filled SourceCheck or a SourceCheckError for
 * the first rule the source breaks. read() tests the path, the probe, the streams, the length and
 * the sound in that order, so the order decides which sentence the user sees. A missing picture is
 * only flagged there; requirePicture() turns the flag into an error for callers that need clips.
 */
#include "pipeline/source_check.h"

#include "media/ffmpeg_error.h"
#include "pipeline/pipeline_logging.h"

#include <QFileInfo>

namespace vantorel::pipeline {

QString SourceCheck::missingMessage() {
    return QStringLiteral("The file does not exist or is not a regular file.");
}

QString SourceCheck::unreadableMessage() {
    return QStringLiteral(
        "This file can't be read as a video: it may be incomplete, damaged or not a video at "
        "all. Try a copy that plays in a video player.");
}

QString SourceCheck::noStreamsMessage() {
    return QStringLiteral("This file holds no video or audio to analyze. Choose a video file.");
}

QString SourceCheck::noAudioMessage() {
    return media::FFmpegError::noAudioTrack().userMessage();
}

QString SourceCheck::noVideoMessage() {
    return QStringLiteral(
        "This file has no video, so no clips can be made from it. Turn on Captions Only to "
        "transcribe its audio.");
}

SourceCheck SourceCheck::read(const QString& path, const core::CancellationToken& token) {
    const QFileInfo file(path);
    // A folder fails here too, before any probe is started.
    if (!file.isFile()) throw SourceCheckError(SourceCheckError::Kind::missing, missingMessage());
    SourceCheck check;
    try {
        check.info = media::probeMedia(file.absoluteFilePath(), token);
    } catch (const media::FFmpegError& error) {
        // An absent tool says nothing about the source, so this error passes through unchanged
        // instead of blaming the file.
        if (error.kind() == media::FFmpegError::Kind::binaryNotFound) throw;
        qCWarning(lcPipeline).noquote()
            << "[Pipeline] Source not readable:" << file.fileName() << "—" << error.detail();
        throw SourceCheckError(SourceCheckError::Kind::unreadable, unreadableMessage(),
                               error.detail());
    }
    const media::MediaInfo& info = check.info;
    const media::VideoSize size = info.storedSize();
    // A video stream without a usable size counts as no picture: stored size 0x0 with sound gives
    // an audio-only source, without sound noStreams.
    const bool hasPicture = info.hasVideo && size.width > 0 && size.height > 0;
    if (!hasPicture && !info.hasAudio)
        throw SourceCheckError(SourceCheckError::Kind::noStreams, noStreamsMessage());
    // Written as a negation so that NaN fails along with zero and negative lengths.
    if (!(info.duration > 0.0))
        throw SourceCheckError(SourceCheckError::Kind::unreadable, unreadableMessage(),
                               QStringLiteral("ffprobe reports no duration"));
    if (!info.hasAudio) throw SourceCheckError(SourceCheckError::Kind::noAudio, noAudioMessage());
    check.isAudioOnly = !hasPicture;
    return check;
}

void SourceCheck::requirePicture() const {
    if (isAudioOnly) throw SourceCheckError(SourceCheckError::Kind::noVideo, noVideoMessage());
}

}  // namespace vantorel::pipeline
