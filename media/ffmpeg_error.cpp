/*
 * Builds the errors of the media steps, each from a kind for code to branch on, a sentence for the
 * user and a detail with the raw cause, in that order. Several factories share a kind and differ
 * in their advice, so the kind alone does not tell which one made an error. Some put a fixed
 * prefix before the caller's message, others take a finished sentence as it is. The detail is left
 * empty where there is nothing to add.
 */
#include "media/ffmpeg_error.h"

#include "core/disk_space.h"
#include "core/number_format.h"

#include <QDir>

namespace vantorel::media {

// The prefix goes into the sentence only; the detail keeps the bare message.
FFmpegError FFmpegError::processFailed(const QString& message) {
    return {Kind::processFailed, QStringLiteral("FFmpeg process failed: ") + message, message};
}

// Same kind as processFailed, but the sentence is shown unprefixed, so it must read well on its
// own. The tool's log stays out of it and travels as the detail.
FFmpegError FFmpegError::toolFailed(const QString& sentence, const QString& log) {
    return {Kind::processFailed, sentence, log};
}

FFmpegError FFmpegError::stepFailed(const QString& sentence, const QString& detail) {
    return {Kind::processFailed, sentence, detail};
}

FFmpegError FFmpegError::outputFolderNotWritable(const QString& folder) {
    return {Kind::outputFolderNotWritable,
            QStringLiteral("Cannot write to export folder: ") + folder +
                QStringLiteral(". Choose a different folder in Export settings."),
            folder};
}

FFmpegError FFmpegError::captionBurnInFailed(const QString& message) {
    return {Kind::captionBurnInFailed, QStringLiteral("Caption burn-in failed: ") + message,
            message};
}

FFmpegError FFmpegError::extractionFailed(const QString& message) {
    return {Kind::extractionFailed, QStringLiteral("Audio extraction failed: ") + message, message};
}

// Turns a failed run into an extraction error but keeps its sentence. Passing that sentence to the
// QString overload would stack prefixes: "Audio extraction failed: FFmpeg process failed: ...".
FFmpegError FFmpegError::extractionFailed(const FFmpegError& runFailure) {
    return {Kind::extractionFailed, runFailure.userMessage(), runFailure.detail()};
}

// Shares its kind with the other extraction failures, so callers that branch on the kind treat a
// silent source like a failed run. The detail holds the cause without prefix or advice.
FFmpegError FFmpegError::noAudioTrack() {
    const QString what = QStringLiteral("No audio track found in source");
    return {Kind::extractionFailed,
            QStringLiteral("Audio extraction failed: ") + what +
                QStringLiteral(". Choose a video that has sound, or add a sound track to this one "
                               "and import it again."),
            what};
}

FFmpegError FFmpegError::thumbnailGenerationFailed() {
    return {
        Kind::thumbnailGenerationFailed, QStringLiteral("Failed to generate video thumbnail"), {}};
}

FFmpegError FFmpegError::binaryNotFound() {
    return {Kind::binaryNotFound,
            QStringLiteral("FFmpeg not found. Rebuild the app or run: sudo apt install ffmpeg"),
            {}};
}

// Both amounts have the same type, so swapping them would compile and give the user a wrong
// sentence. Required comes first.
FFmpegError FFmpegError::diskSpaceInsufficient(qint64 required, qint64 available) {
    return {
        Kind::diskSpaceInsufficient, core::DiskSpace::shortageSentence(required, available), {}};
}

FFmpegError FFmpegError::exportDiskFull() {
    return {Kind::exportDiskFull,
            QStringLiteral("Not enough disk space to finish the export. Free some space on the "
                           "drive that holds the export folder and try again."),
            {}};
}

// Same kind as exportDiskFull, but the space ran out in the temporary folder, which may be on
// another drive than the export folder. The sentence shows the path with native separators, while
// the detail keeps it as passed in.
FFmpegError FFmpegError::exportScratchDiskFull(const QString& folder) {
    return {Kind::exportDiskFull,
            QStringLiteral("Not enough disk space to finish the export. Free some space on the "
                           "drive that holds \"%1\" (the application's temporary folder) and "
                           "try again.")
                .arg(QDir::toNativeSeparators(folder)),
            folder};
}

FFmpegError FFmpegError::exportIncomplete(const QString& detail) {
    return {Kind::exportIncomplete,
            QStringLiteral("The exported video came out incomplete, so it was not saved. Check "
                           "that the source video plays to its end and that the drive that "
                           "holds the export folder works, then try again."),
            detail};
}

// Counts as an incomplete export for code that branches on the kind; only the text tells the user
// that the file disappeared rather than came out damaged.
FFmpegError FFmpegError::exportFileRemoved(const QString& folder) {
    return {Kind::exportIncomplete,
            QStringLiteral("The export's unfinished file was removed from \"%1\" before it was "
                           "done, perhaps by another Vantorel using the same export folder, so "
                           "nothing was saved; export again.")
                .arg(QDir::toNativeSeparators(folder)),
            folder};
}

// Both lengths are in seconds and shown with two decimals, so 12.5 against 14 reads "12.50 s" and
// "14.00 s". Differences below a hundredth may not show in the sentence.
FFmpegError FFmpegError::exportWrongLength(double seconds, double expectedSeconds,
                                           const QString& detail) {
    return {Kind::exportIncomplete,
            QStringLiteral("The exported video came out %1 s long where the clip lasts %2 s, so "
                           "it was not saved. The source video's picture and sound may not line "
                           "up there: try another part of it, or a copy that plays right in a "
                           "video player.")
                .arg(core::fixed(seconds, 2), core::fixed(expectedSeconds, 2)),
            detail};
}

// The caller supplies the whole sentence, including any advice, since nothing is added here and
// the detail stays empty.
FFmpegError FFmpegError::unusableImage(const QString& sentence) {
    return {Kind::unusableImage, sentence, {}};
}

}  // namespace vantorel::media
