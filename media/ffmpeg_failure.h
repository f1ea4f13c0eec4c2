#pragma once

#include <QString>

// Reading what went wrong from ffmpeg's own log. ffmpeg 5.1 can end with exit
// code 0 after it failed to write its output ("Error writing trailer of ...:
// No space left on device"), leaving a file without its index, so the exit
// code alone never says that a file was made.
namespace vantorel::media::FFmpegFailure {

// True when a line of ffmpeg's log says the output could not be written
// whole: a packet or the trailer not written, the file not closed, or the
// disk full.
bool namesWriteFailure(const QString& log);

// True when the log says the disk (or the user's quota) is full.
bool saysDiskFull(const QString& log);

}  // namespace vantorel::media::FFmpegFailure
