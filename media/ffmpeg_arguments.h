#pragma once

#include <QString>
#include <QStringList>

// Argument and filter text for ffmpeg runs that any media step shares (time
// stamps, quoted paths, the audio gain and voice-over mix runs). Pure
// functions; numbers are written independently of the user's locale.
namespace vantorel::media {

// A file path quoted for a filter option (the caption filter's file name).
QString quoteFilterPath(const QString& path);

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
