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

// The one sound track of a file that every step reads: its first, the one
// the probe describes. A file may hold more (a second language, a music bed
// flagged to play by default); left to itself ffmpeg would pick one of those
// for a copy and read all of them for a raw dump, so the words transcribed
// would not be the sound of the master, the proxy, the clips or the waveform.
//
// The track as a "-map" stream specifier of input `input`: "0:a:0".
QString soundTrack(int input = 0);
// The track as a filter graph input: "[0:a]", which ffmpeg connects to the
// first of the input's sound streams, the very track soundTrack() maps.
QString soundTrackInput(int input = 0);
// The "-map" arguments of a file that carries an input's picture and sound on
// (the master, the proxy): its first picture that is not a cover image and its
// sound track, each only when the input has one. Other streams (subtitles,
// attachments, more tracks) are left out.
QStringList pictureAndSoundMaps(int input = 0);

// Argument list of the voice-over mix run.
QStringList voiceOverMixArguments(const QString& clipPath, const QString& voicePath,
                                  const QString& outputPath, double voiceStartOffset,
                                  double voiceDuration, double clipVolume, double voiceVolume);

// Argument list of the audio gain run.
QStringList volumeFilterArguments(const QString& inputPath, const QString& outputPath, double gain);

}  // namespace vantorel::media
