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

// Less than this much audio counts as nothing read.
constexpr double kMinimumReadable = 0.05;
constexpr int kSpeechBytesPerSecond = 16000 * 2;
// Samples a second the waveform is read at.
constexpr int kWaveformRate = 4000;

QStringList audioExtractionArguments(const QString& from, const QString& to, double start,
                                     std::optional<double> length) {
    QStringList args{"-hide_banner", "-nostdin"};
    if (start > 0) args << "-ss" << formatFFmpegTimestamp(start);
    args << "-i" << from;
    if (length) args << "-t" << core::fixed(*length, 3);
    // Gaps in the track's time stamps (a late start, a joined file) become
    // silence instead of pulling later words earlier.
    args << "-map" << soundTrack() << "-vn"
         << "-af"
         << "aresample=async=1:first_pts=0"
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
         << "-y" << to;
    return args;
}

// How long the written stretch should be: up to the end of the file (its
// picture included, since the sound's own length may stop short), at most the
// asked length; 0 when nothing says.
double expectedAudioLength(const MediaInfo& info, double start, std::optional<double> asked) {
    const double fileLength = std::max(info.duration, info.audioDuration);
    if (fileLength > 0) {
        const double rest = std::max(0.0, fileLength - start);
        return asked ? std::min(rest, *asked) : rest;
    }
    return asked ? *asked : 0.0;
}

// Seconds of 16 kHz mono 16-bit audio in a WAV written by ffmpeg.
double wavDataSeconds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0.0;
    const QByteArray head = file.read(4096);
    const qsizetype data = head.indexOf("data");
    const qint64 headerEnd = data >= 0 ? data + 8 : 44;
    return double(std::max<qint64>(file.size() - headerEnd, 0)) / kSpeechBytesPerSecond;
}

void writeLittleEndian32(QFile& file, qint64 offset, quint32 value) {
    const char bytes[4] = {char(value & 0xff), char((value >> 8) & 0xff),
                           char((value >> 16) & 0xff), char((value >> 24) & 0xff)};
    if (!file.seek(offset) || file.write(bytes, 4) != 4)
        throw FFmpegError::extractionFailed(QStringLiteral("Cannot write ") + file.fileName());
}

// Appends digital silence up to `seconds` and mends the RIFF and data sizes.
void padWavWithSilence(const QString& path, double seconds) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw FFmpegError::extractionFailed(QStringLiteral("Cannot write ") + path);
    const QByteArray head = file.read(4096);
    const qsizetype data = head.indexOf("data");
    if (!head.startsWith("RIFF") || data < 0)
        throw FFmpegError::extractionFailed(QStringLiteral("Unexpected audio file ") + path);
    const qint64 dataStart = data + 8;
    const qint64 wanted = static_cast<qint64>(std::llround(seconds * 16000.0)) * 2;
    qint64 have = file.size() - dataStart;
    if (have >= wanted) return;
    if (!file.seek(file.size()))
        throw FFmpegError::extractionFailed(QStringLiteral("Cannot write ") + path);
    const QByteArray zeros(64 * 1024, '\0');
    while (have < wanted) {
        const qint64 n = std::min<qint64>(zeros.size(), wanted - have);
        if (file.write(zeros.constData(), n) != n)
            throw FFmpegError::extractionFailed(QStringLiteral("Cannot write ") + path);
        have += n;
    }
    writeLittleEndian32(file, 4, quint32(dataStart + have - 8));
    writeLittleEndian32(file, data + 4, quint32(have));
}

// Whether an empty read is a stretch after the end of a readable track: the
// track says it ends before `start`, or (when it does not say) its first
// second decodes.
bool trackEndsBefore(const QString& from, const MediaInfo& info, double start,
                     const core::CancellationToken& token) {
    if (start <= 0) return false;
    if (info.audioDuration > 0) return info.audioDuration <= start + kEarlyEndTolerance;
    const QString probe = scratchNextTo(QDir(tempDirectory()).filePath("track_check.wav"));
    try {
        runFFmpeg({QStringLiteral("Checking the audio track"), {}},
                  audioExtractionArguments(from, probe, 0.0, 1.0), std::nullopt, {}, token);
    } catch (const FFmpegError& error) {
        QFile::remove(probe);
        qCInfo(lcFFmpeg).noquote() << "[FFmpeg] Audio track unreadable: " + error.detail();
        return false;
    }
    const double read = wavDataSeconds(probe);
    QFile::remove(probe);
    return read >= kMinimumReadable;
}

}  // namespace

void extractAudio(const QString& from, const QString& to, double startTime,
                  std::optional<double> maxDuration, const core::CancellationToken& token,
                  const core::ProgressCallback& progress) {
    if (!QFileInfo::exists(from)) {
        throw FFmpegError::extractionFailed(QStringLiteral("Source file not found: ") + from);
    }
    MediaInfo info;
    info.hasAudio = true;
    try {
        if (!locateBinary(QStringLiteral("ffprobe")).isEmpty()) info = probeMedia(from, token);
    } catch (const FFmpegError& error) {
        throw FFmpegError::extractionFailed(error);
    }
    if (!info.hasAudio) throw FFmpegError::noAudioTrack();

    const double start = std::isfinite(startTime) ? std::max(0.0, startTime) : 0.0;
    const std::optional<double> asked =
        maxDuration && *maxDuration >= 0 ? maxDuration : std::nullopt;
    const double expected = expectedAudioLength(info, start, asked);

    const QString scratch = scratchNextTo(to);
    try {
        runFFmpeg({QStringLiteral("Extracting the audio"), {}},
                  audioExtractionArguments(from, scratch, start, asked),
                  expected > 0 ? std::optional<double>(expected) : std::nullopt, progress, token);
    } catch (const FFmpegError& error) {
        QFile::remove(scratch);
        throw FFmpegError::extractionFailed(error);
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }

    // A sound track may end before the picture (screen recordings, joined
    // files) or a damaged file may stop early: what was read is kept and the
    // rest of the asked stretch is silence, so every time stays on the
    // picture's time line. Only a track that gives nothing at all fails.
    try {
        const double written = wavDataSeconds(scratch);
        if (expected > 0 && written + kEarlyEndTolerance < expected) {
            if (written < kMinimumReadable && !trackEndsBefore(from, info, start, token))
                throw FFmpegError::extractionFailed(
                    QStringLiteral("The audio track could not be read."));
            qCInfo(lcFFmpeg).noquote()
                << QStringLiteral(
                       "[FFmpeg] The audio track ends %1 s into the %2 s asked for "
                       "from %3 s; the rest is silence")
                       .arg(core::fixed(written, 1), core::fixed(expected, 1),
                            core::fixed(start, 1));
            padWavWithSilence(scratch, expected);
        }
    } catch (...) {
        QFile::remove(scratch);
        throw;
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
            qCWarning(lcFFmpeg).noquote()
                << "[FFmpeg] Cannot copy" << input << "to" << output << ":" << source.errorString();
            throw FFmpegError::stepFailed(
                QStringLiteral("The clip's sound could not be copied into \"%1\"; check that "
                               "the drive has room and the folder can be written, then try "
                               "again.")
                    .arg(QDir::toNativeSeparators(QFileInfo(output).absolutePath())),
                source.errorString());
        }
        return;
    }
    runFFmpeg({QStringLiteral("Adjusting the clip's volume"), {}},
              volumeFilterArguments(input, output, g), std::nullopt, {}, token);
}

QVector<float> reduceWaveform(QVector<float> samples, int targetCount, qsizetype spanSamples) {
    const qsizetype n = spanSamples > 0 ? spanSamples : samples.size();
    if (samples.size() > n) samples.resize(n);
    float peak = 0.0f;
    for (float& s : samples) {
        s = std::isfinite(s) ? std::abs(s) : 0.0f;
        peak = std::max(peak, s);
    }
    if (peak > 0.0f) {
        for (float& s : samples) s /= peak;
    }
    const qsizetype t = std::max(targetCount, 1);
    if (t >= n) {
        samples.resize(n, 0.0f);
        return samples;
    }
    // Bucket i covers samples [i n / t, (i + 1) n / t): every sample counts,
    // each in the bucket of its own time.
    QVector<float> out(t, 0.0f);
    const qsizetype have = samples.size();
    for (qsizetype i = 0; i < t; ++i) {
        const qsizetype begin = i * n / t;
        const qsizetype end = std::min(have, (i + 1) * n / t);
        float best = 0.0f;
        for (qsizetype j = begin; j < end; ++j) best = std::max(best, samples[j]);
        out[i] = best;
    }
    return out;
}

QVector<float> extractWaveformSamples(const QString& path, int targetCount,
                                      const core::CancellationToken& token) {
    return extractWaveformSamples(path, targetCount, 0.0, std::nullopt, token);
}

QVector<float> extractWaveformSamples(const QString& path, int targetCount, double startTime,
                                      std::optional<double> duration,
                                      const core::CancellationToken& token) {
    const double start = std::isfinite(startTime) ? std::max(startTime, 0.0) : 0.0;
    const bool bounded = duration && std::isfinite(*duration) && *duration > 0.0;
    // The stretch the buckets share: the one asked for, else the rest of the
    // file's time line, which lasts as long as its picture or its sound,
    // whichever is longer.
    double span = bounded ? *duration : 0.0;
    if (!bounded) {
        try {
            const MediaInfo info = probeMedia(path, token);
            span = std::max(std::max(info.duration, info.audioDuration) - start, 0.0);
        } catch (const FFmpegError& error) {
            qCInfo(lcFFmpeg).noquote()
                << "[FFmpeg] The waveform is spread over the sound alone:" << error.detail();
        }
    }
    QStringList range;
    if (start > 0.0) range << "-ss" << QString::number(start, 'f', 3);
    range << "-i" << path;
    if (bounded) range << "-t" << QString::number(*duration, 'f', 3);
    const QString scratch =
        QDir(tempDirectory())
            .filePath(QStringLiteral("waveform_%1.raw")
                          .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // A late start or a gap in the track's time stamps becomes silence, so
    // each sample keeps its place on the file's time line.
    runFFmpeg({QStringLiteral("Reading the waveform"), {}},
              range + QStringList{"-map", soundTrack(), "-af", "aresample=async=1:first_pts=0",
                                  "-ac", "1", "-ar", QString::number(kWaveformRate), "-c:a",
                                  "pcm_f32le", "-f", "f32le", "-y", scratch},
              std::nullopt, {}, token);
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFFmpeg).noquote()
            << "[FFmpeg] Cannot read waveform data" << scratch << ":" << file.errorString();
        throw FFmpegError::stepFailed(
            QStringLiteral("The sound's waveform could not be read back from the temporary "
                           "folder; try again."),
            file.errorString());
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(scratch);
    QVector<float> samples(bytes.size() / 4);
    if (!samples.isEmpty()) std::memcpy(samples.data(), bytes.constData(), samples.size() * 4);
    // A stretch asked for is exactly that long; an unbounded read keeps
    // every sample it gave, should the sound outlast what the probe said.
    const auto asked = static_cast<qsizetype>(std::llround(span * kWaveformRate));
    const qsizetype spanSamples =
        bounded ? std::max<qsizetype>(asked, 1) : std::max(asked, samples.size());
    return reduceWaveform(std::move(samples), targetCount, spanSamples);
}

}  // namespace vantorel::media
