#pragma once

#include "core/cancellation.h"
#include "media/ffmpeg_runner.h"

#include <QString>
#include <QVector>

#include <optional>

// Audio operations of the media engine.
namespace vantorel::media {

// Writes a stretch of the first audio track as a 16 kHz mono 16-bit WAV (the
// speech-recognition master) on the file's time line: gaps in the track and a
// track that ends before the picture (or before the asked-for end) are
// written as silence, and the shortfall is logged. The destination is
// replaced only on success. Throws FFmpegError of kind extractionFailed
// (noAudioTrack for a file without sound; the run's sentence when ffmpeg or
// ffprobe fails, a full disk included; and when the track gives no audio).
void extractAudio(const QString& from, const QString& to, double startTime = 0.0,
                  std::optional<double> maxDuration = std::nullopt,
                  const core::CancellationToken& token = core::CancellationToken::none(),
                  const core::ProgressCallback& progress = {});

// Scales the loudness of a rendered clip; copies the file untouched when the
// gain is 1 (within 0.001). Negative or NaN gains count as 0.
void applyAudioVolume(const QString& input, const QString& output, double gain,
                      const core::CancellationToken& token = core::CancellationToken::none());

// Peak levels in 0...1 of the file's audio, reduced to `targetCount` buckets
// of equal time over the file's whole time line (its picture included):
// where the sound starts late, stops early or has gaps, those buckets are 0.
// Fewer values when the file has fewer samples than buckets.
QVector<float> extractWaveformSamples(
    const QString& path, int targetCount,
    const core::CancellationToken& token = core::CancellationToken::none());
// The same over the stretch [startTime, startTime + duration] of the file's
// time line (to its end when no duration is given): bucket i covers its own
// i-th share of the stretch, so the part of it past the end of the sound is 0.
QVector<float> extractWaveformSamples(
    const QString& path, int targetCount, double startTime, std::optional<double> duration,
    const core::CancellationToken& token = core::CancellationToken::none());

// The bucket reduction of the waveform, exposed for tests: normalises to the
// peak, then takes the maximum of each of `targetCount` equal buckets of a
// stretch `spanSamples` long that starts with the first sample (0: as long as
// the samples). Buckets past the last sample are 0; samples past the stretch
// are left out. A stretch shorter than `targetCount` gives one value a sample.
QVector<float> reduceWaveform(QVector<float> samples, int targetCount, qsizetype spanSamples = 0);

}  // namespace vantorel::media
