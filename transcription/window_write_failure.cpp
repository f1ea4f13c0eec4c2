/*
 * Estimates how many bytes a window file takes and turns a failed window write into the error that
 * ends the run. The failure's text and the folder's free space are both consulted, and either one
 * is enough to report a full disk.
 */
#include "transcription/window_write_failure.h"

#include "core/disk_space.h"
#include "core/error.h"
#include "media/ffmpeg_error.h"
#include "transcription/transcription_logging.h"

#include <algorithm>

namespace vantorel::transcription::WindowWriteFailure {

namespace {

constexpr qint64 kWavHeaderBytes = 44;
constexpr qint64 kBytesPerSecond = 16000 * 2;
// A run writes more than its next window (the windows after it, thumbnails,
// the store), and a sentence saying "Need 0.0 GB" helps nobody.
constexpr qint64 kLeastNamedNeed = 107374183;  // 0.1 GB

}  // namespace

qint64 windowFileBytes(double seconds) {
    // A negative length counts as zero, leaving the header alone; 30 seconds give 44 + 960000 =
    // 960044 bytes.
    return kWavHeaderBytes + static_cast<qint64>(std::max(seconds, 0.0) * kBytesPerSecond);
}

std::exception_ptr runError(std::exception_ptr failure, const QString& folder, qint64 neededBytes) {
    QString text;
    try {
        // Rethrowing is the way to reach the type and text behind an exception_ptr; a null failure
        // skips it and leaves the text empty.
        if (failure) std::rethrow_exception(failure);
    } catch (const media::FFmpegError& error) {
        if (error.kind() == media::FFmpegError::Kind::diskSpaceInsufficient) return failure;
        text = error.userMessage() + QLatin1Char(' ') + error.detail();
    } catch (const std::exception& error) {
        text = core::userMessage(error);
    }
    const qint64 available = core::DiskSpace::availableBytes(folder);
    if (!core::DiskSpace::saysDiskFull(text) && available >= neededBytes) {
        if (failure) return failure;
        return std::make_exception_ptr(media::FFmpegError::extractionFailed(
            QStringLiteral("A transcription window could not be written.")));
    }
    qCWarning(lcTranscription).noquote()
        << "[Transcription] Window not written, the disk is full: " + text.trimmed();
    return std::make_exception_ptr(media::FFmpegError::diskSpaceInsufficient(
        std::max(neededBytes, kLeastNamedNeed), available));
}

}  // namespace vantorel::transcription::WindowWriteFailure
