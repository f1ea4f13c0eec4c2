#pragma once

#include "core/error.h"

#include <QString>

namespace vantorel::media {

// The error of the media engine; its message is the text the user sees.
class FFmpegError : public core::Error {
public:
    enum class Kind {
        processFailed,
        outputFolderNotWritable,
        captionBurnInFailed,
        extractionFailed,
        thumbnailGenerationFailed,
        binaryNotFound,
        diskSpaceInsufficient,
        exportDiskFull,
        exportIncomplete,
        unusableImage,
    };

    static FFmpegError processFailed(const QString& message);
    // A run of ffmpeg or ffprobe that failed: the user sees `sentence` (the
    // application's words, FFmpegFailure::sentence), `log` keeps the tool's
    // own words for the log and for telling causes apart. Kind processFailed.
    static FFmpegError toolFailed(const QString& sentence, const QString& log);
    // A step of the media work that is no ffmpeg run (a copy, a scratch file
    // or folder, a plan to check) failed: the user sees `sentence`, `detail`
    // keeps the system's words for the log. Kind processFailed.
    static FFmpegError stepFailed(const QString& sentence, const QString& detail = {});
    static FFmpegError outputFolderNotWritable(const QString& folder);
    static FFmpegError captionBurnInFailed(const QString& message);
    static FFmpegError extractionFailed(const QString& message);
    // An extraction whose run failed: the run's sentence as it is, its log kept.
    static FFmpegError extractionFailed(const FFmpegError& runFailure);
    // A source without a sound track, with what to do about it.
    static FFmpegError noAudioTrack();
    static FFmpegError thumbnailGenerationFailed();
    static FFmpegError binaryNotFound();
    // The free-space refusal before a master is made; the shell shows it as is.
    static FFmpegError diskSpaceInsufficient(qint64 required, qint64 available);
    // An export (clip, sidecar or montage) that ran out of room on the way,
    // on the drive of the export folder.
    static FFmpegError exportDiskFull();
    // An export that ran out of room for its scratch files, on the drive that
    // holds `folder` (the application's temporary folder).
    static FFmpegError exportScratchDiskFull(const QString& folder);
    // An export whose video did not come out whole for another reason;
    // `detail` keeps ffmpeg's or the system's words for the log.
    static FFmpegError exportIncomplete(const QString& detail);
    // An export whose unfinished file in `folder` was removed by someone else
    // before it was done.
    static FFmpegError exportFileRemoved(const QString& folder);
    // An export whose picture came out longer than its clip (or than the
    // sound it was cut with): not a clip of the length asked for.
    static FFmpegError exportWrongLength(double seconds, double expectedSeconds,
                                         const QString& detail);
    // An image the export lays over the video that ffmpeg cannot use; the
    // sentence names it and what to do.
    static FFmpegError unusableImage(const QString& sentence);

    Kind kind() const { return kind_; }
    // The payload text of the cases that carry one (empty otherwise).
    const QString& detail() const { return detail_; }

private:
    FFmpegError(Kind kind, const QString& message, const QString& detail)
        : core::Error(message), kind_(kind), detail_(detail) {}

    Kind kind_;
    QString detail_;
};

}  // namespace vantorel::media
