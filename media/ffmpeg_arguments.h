#pragma once

#include <QString>
#include <QStringList>

// Argument and filter text for ffmpeg runs that any media step shares (time
// stamps, quoted paths, the audio gain and voice-over mix runs). Pure
// functions; numbers are written independently of the user's locale.
namespace vantorel::media {

// ffmpeg reads a filter graph in two passes, so text inside it is escaped
// twice: once as an option value inside one filter's description, then the
// whole description for the graph parser. Quoting is not used because a
// single quote cannot appear inside '...'.
//
// An option value escaped for the option parser: backslash before \ ' : =
// and before whitespace at either end.
QString escapeFilterOptionValue(const QString& value);
// A filter description escaped for the graph parser: backslash before
// \ ' [ ] , ; and before whitespace at either end.
QString escapeFilterGraphText(const QString& description);
// A file path as an option value inside a filter graph (the caption filter's
// script and fonts folder): both levels. Pass it after an explicit option
// name ("filename=").
QString filterGraphPath(const QString& path);

// "HH:MM:SS.mmm", rounded to the millisecond first so the seconds field never
// reads 60. Negative or non-finite input counts as 0.
QString formatFFmpegTimestamp(double seconds);

// Argument list of the voice-over mix run.
QStringList voiceOverMixArguments(const QString& clipPath, const QString& voicePath,
                                  const QString& outputPath, double voiceStartOffset,
                                  double voiceDuration, double clipVolume, double voiceVolume);

// Argument list of the audio gain run.
QStringList volumeFilterArguments(const QString& inputPath, const QString& outputPath, double gain);

}  // namespace vantorel::media
