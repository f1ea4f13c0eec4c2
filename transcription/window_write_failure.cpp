#include "transcription/window_write_failure.h"

#include "core/error.h"
#include "media/ffmpeg_error.h"
#include "transcription/transcription_logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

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
    return kWavHeaderBytes + static_cast<qint64>(std::max(seconds, 0.0) * kBytesPerSecond);
}

bool saysDiskFull(const QString& text) {
    return text.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Disk quota exceeded"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
}

qint64 availableBytes(const QString& path) {
    QFileInfo where(path);
    // A folder that could not be made has no volume of its own: ask its parent.
    while (!where.exists() && !where.absolutePath().isEmpty() &&
           where.absoluteFilePath() != where.absolutePath())
        where = QFileInfo(where.absolutePath());
    const QStorageInfo storage(where.absoluteFilePath());
    if (!storage.isValid()) return 0;
    return std::max<qint64>(storage.bytesAvailable(), 0);
}

std::exception_ptr runError(std::exception_ptr failure, const QString& folder, qint64 neededBytes) {
    QString text;
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const media::FFmpegError& error) {
        if (error.kind() == media::FFmpegError::Kind::diskSpaceInsufficient) return failure;
        text = error.userMessage() + QLatin1Char(' ') + error.detail();
    } catch (const std::exception& error) {
        text = core::userMessage(error);
    }
    const qint64 available = availableBytes(folder);
    if (!saysDiskFull(text) && available >= neededBytes) {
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
