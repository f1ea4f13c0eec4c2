#include "media/audio_service.h"

#include "core/number_format.h"
#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/media_logging.h"
#include "media/media_probes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantorel::media {

namespace {

// Seconds the written WAV may fall short of the expected length (the last
// packet and codec delay) before the read counts as stopped early.
constexpr double kEarlyEndTolerance = 0.35;

QString scratchNextTo(const QString& destination) {
    const QFileInfo info(destination);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part.wav")
            .arg(info.completeBaseName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

bool hasAudioStream(const QString& path) {
    if (locateBinary(QStringLiteral("ffprobe")).isEmpty()) return true;
    return probeMedia(path).hasAudio;
}

}  // namespace

void extractAudio(const QString& from, const QString& to, double startTime,
                  std::optional<double> maxDuration, const core::CancellationToken& token,
                  const core::ProgressCallback& progress) {
    if (!QFileInfo::exists(from)) {
        throw FFmpegError::extractionFailed(QStringLiteral("Source file not found: ") + from);
    }
    bool hasAudio = true;
    try {
        hasAudio = hasAudioStream(from);
    } catch (const FFmpegError& error) {
        throw FFmpegError::extractionFailed(error.detail());
    }
    if (!hasAudio)
        throw FFmpegError::extractionFailed(QStringLiteral("No audio track found in source"));

    const double start = std::isfinite(startTime) ? std::max(0.0, startTime) : 0.0;
    const double trackLength = probeAudioDuration(from);
    double expected = trackLength > 0 ? std::max(0.0, trackLength - start) : 0.0;
    if (maxDuration && *maxDuration >= 0) {
        expected = trackLength > 0 ? std::min(expected, *maxDuration) : *maxDuration;
    }

    QStringList args{"-hide_banner", "-nostdin"};
    if (start > 0) args << "-ss" << formatFFmpegTimestamp(start);
    args << "-i" << from;
    if (maxDuration && *maxDuration >= 0) args << "-t" << core::fixed(*maxDuration, 3);
    const QString scratch = scratchNextTo(to);
    args << "-map"
         << "0:a:0"
         << "-vn"
         << "-ac"
         << "1"
         << "-ar"
         << "16000"
         << "-c:a"
         << "pcm_s16le"
         << "-map_metadata"
         << "-1"
         << "-fflags"
         << "+bitexact"
         << "-f"
         << "wav"
         << "-y" << scratch;

    try {
        runFFmpeg({QStringLiteral("Extracting the audio"), {}}, args,
                  expected > 0 ? std::optional<double>(expected) : std::nullopt, progress, token);
    } catch (const FFmpegError& error) {
        QFile::remove(scratch);
        throw FFmpegError::extractionFailed(error.detail());
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }

    // A damaged track can end the decode early while ffmpeg still exits 0.
    const qint64 dataBytes = QFileInfo(scratch).size() - 44;
    const double written = std::max<qint64>(dataBytes, 0) / (16000.0 * 2.0);
    if (expected > 0 && written + kEarlyEndTolerance < expected) {
        QFile::remove(scratch);
        throw FFmpegError::extractionFailed(
            QStringLiteral("The audio track ended after %1 s of %2 s; the file may be damaged.")
                .arg(core::fixed(written, 1), core::fixed(expected, 1)));
    }

    if (QFileInfo::exists(to) && !QFile::remove(to)) {
        QFile::remove(scratch);
        throw FFmpegError::extractionFailed(QStringLiteral("Cannot replace ") + to);
    }
    if (!QFile::rename(scratch, to)) {
        QFile::remove(scratch);
        throw FFmpegError::extractionFailed(QStringLiteral("Cannot write ") + to);
    }
}

void applyAudioVolume(const QString& input, const QString& output, double gain,
                      const core::CancellationToken& token) {
    const double g = (std::isnan(gain) || gain < 0) ? 0.0 : gain;
    if (std::abs(g - 1.0) < 0.001) {
        if (QFileInfo(input).absoluteFilePath() == QFileInfo(output).absoluteFilePath()) return;
        QFile source(input);
        if (!source.copy(output)) {
            throw FFmpegError::processFailed(QStringLiteral("Cannot copy ") + input + ": " +
                                             source.errorString());
        }
        return;
    }
    runFFmpeg({QStringLiteral("Adjusting the clip's volume"), {}},
              volumeFilterArguments(input, output, g), std::nullopt, {}, token);
}

QVector<float> reduceWaveform(QVector<float> samples, int targetCount) {
    float peak = 0.0f;
    for (float& s : samples) {
        s = std::isfinite(s) ? std::abs(s) : 0.0f;
        peak = std::max(peak, s);
    }
    if (peak > 0.0f) {
        for (float& s : samples) s /= peak;
    }
    const qsizetype n = samples.size();
    const qsizetype t = std::max(targetCount, 1);
    if (t >= n) return samples;
    const qsizetype bucket = std::max<qsizetype>(n / t, 1);
    QVector<float> out(t, 0.0f);
    for (qsizetype i = 0; i < t; ++i) {
        const qsizetype begin = i * bucket;
        const qsizetype end = std::min(n, begin + bucket);
        float best = 0.0f;
        for (qsizetype j = begin; j < end; ++j) best = std::max(best, samples[j]);
        out[i] = best;
    }
    return out;
}

QVector<float> extractWaveformSamples(const QString& path, int targetCount,
                                      const core::CancellationToken& token) {
    const QString scratch =
        QDir(tempDirectory())
            .filePath(QStringLiteral("waveform_%1.raw")
                          .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    runFFmpeg({QStringLiteral("Reading the waveform"), {}},
              {"-i", path, "-ac", "1", "-ar", "4000", "-map", "0:a", "-c:a", "pcm_f32le", "-f",
               "f32le", "-y", scratch},
              std::nullopt, {}, token);
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FFmpegError::processFailed(QStringLiteral("Cannot read waveform data: ") +
                                         file.errorString());
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(scratch);
    QVector<float> samples(bytes.size() / 4);
    if (!samples.isEmpty()) std::memcpy(samples.data(), bytes.constData(), samples.size() * 4);
    return reduceWaveform(std::move(samples), targetCount);
}

}  // namespace vantorel::media
