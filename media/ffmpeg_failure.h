#pragma once

#include <QString>
#include <QStringList>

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

// What a failed run's log says went wrong, as far as the user can act on it.
enum class Cause {
    diskFull,         // no room left where the run writes
    accessDenied,     // a file the run reads or writes may not be opened
    missingInput,     // a file the run reads is gone
    unreadableInput,  // a file the run reads is no media ffmpeg knows (no index, not a video)
    writeFailed,      // the output could not be written to its end for another reason
    damagedInput,     // the input's data is broken where the run read it
    other,
};

// The files a run names: every "-i" value, and its output (the last argument
// when it is a file, not a pipe or a null output). For ffprobe, the path it reads.
struct RunFiles {
    QStringList inputs;
    QString output;
};

// The cause named by the log; the first of the list above that matches. With
// the run's files, a line naming a file the run does not name (the tail of a
// line cut off at the start of a kept log) names no file, and such an
// unreadable "input" is damage met while decoding.
Cause causeOf(const QString& log, const RunFiles& files = {});
RunFiles ffmpegFiles(const QStringList& arguments);
RunFiles probeFiles(const QStringList& arguments);

// The folder to name when a run found its disk full: of the output's folder
// and the application's temporary folder, the one with (nearly) no room
// left; the output's folder when neither is (or there is no output file).
QString fullFolder(const RunFiles& files);

// The sentence the user sees for a failed run, in the application's words:
// `activity` names the work ("Exporting the clip"); ffmpeg's own log stays out
// of it (it belongs in the log).
QString sentence(const QString& log, const QString& activity, const RunFiles& files);

}  // namespace vantorel::media::FFmpegFailure
