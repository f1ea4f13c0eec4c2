/*
 * Writes the WAV files for transcription to disk. Master and segment extraction go through
 * media::extractAudio into new files in the temporary folder, and return the path with the
 * expected format. sliceWindow takes its destination from the caller and first tries
 * slicePCMWindow, which reads, mixes, resamples and writes the samples itself; if that throws, the
 * media engine does the same window. The caller owns the files: nothing here deletes a finished
 * one later.
 */
#include "transcription/core_audio_extraction_service.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/number_format.h"
#include "media/audio_service.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"
#include "platform/speech_engine_audio.h"
#include "transcription/transcription_logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vantorel::transcription::CoreAudioExtractionService {

namespace {

// Keeps a zero or negative length from asking for an empty window; at 16 kHz it is 800 frames.
constexpr double kMinimumLength = 0.05;

QString ensureTempFolder() {
    const QString folder = core::AppPaths::tempDir();
    // mkpath also succeeds when the folder is already there, so a throw means it cannot be used.
    if (!QDir().mkpath(folder))
        throw core::Error(QStringLiteral("Could not create the temporary folder %1").arg(folder));
    return folder;
}

// Gives each extraction its own file name, so runs at the same time do not write over one another.
QString freshUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

AudioExtractionResult extractMasterAudio(const QString& sourcePath,
                                         const core::ProgressCallback& progress,
                                         const core::CancellationToken& token) {
    QElapsedTimer timer;
    timer.start();
    const QString destination =
        QDir(ensureTempFolder()).filePath("master_audio_" + freshUuid() + ".wav");
    QFile::remove(destination);
    double duration = 0.0;
    try {
        duration = media::probeDuration(sourcePath);
    } catch (const std::exception& e) {
        // Without a duration the extraction runs with no progress fraction.
        qCWarning(lcAudioExtraction).noquote()
            << "[AudioExtractionEngine] source duration unknown:" << core::userMessage(e);
        duration = 0.0;
    }
    // The media engine's extraction: a sound track shorter than the picture
    // is padded with silence to the picture's end, never a failure.
    media::extractAudio(sourcePath, destination, 0.0, std::nullopt, token, progress);
    qCInfo(lcAudioExtraction).noquote() << "[AudioExtractionEngine] Completed in " +
                                               core::fixed(timer.nsecsElapsed() / 1e9, 2) +
                                               "s for " + core::fixed(duration, 1) + "s source";
    // Rate and channel count are the format asked for, not values read back from the file.
    return {destination, {duration, 16000, 1}};
}

AudioExtractionResult extractSegmentAudio(const QString& sourcePath, double start, double length,
                                          const core::ProgressCallback& progress,
                                          const core::CancellationToken& token) {
    const QString folder = ensureTempFolder();
    const double clampedStart = std::max(start, 0.0);
    // Cut down to whole milliseconds for the file name alone: 12.3456 s gives 12345, while the
    // extraction gets the full value.
    const auto startMs = static_cast<qint64>(clampedStart * 1000.0);
    const QString destination = QDir(folder).filePath(
        QStringLiteral("segment_audio_%1_%2.wav").arg(startMs).arg(freshUuid()));
    QFile::remove(destination);
    const double clampedLength = std::max(length, kMinimumLength);
    // No progress callback is passed on, so the caller hears nothing until the single 1.0 below.
    media::extractAudio(sourcePath, destination, clampedStart, clampedLength, token);
    core::reportFraction(progress, 1.0);
    // The length is the one requested, at least 0.05 s; it is not measured, so it can be more than
    // the source had left.
    return {destination, {clampedLength, 16000, 1}};
}

void sliceWindow(const QString& masterPath, const QString& destination, double start, double length,
                 const core::CancellationToken& token) {
    // The destination is the caller's and may hold an earlier window; a missing file just makes
    // remove return false.
    QFile::remove(destination);
    try {
        // The direct cut does not look at the token; cancelling takes effect in the fallback
        // alone.
        slicePCMWindow(masterPath, destination, start, length);
        qCInfo(lcAudioExtraction).noquote()
            << "[AudioExtractionEngine] Sliced master WAV window " + core::fixed(start, 2) + "s+" +
                   core::fixed(length, 2) + "s (no FFmpeg re-encode)";
        return;
    } catch (const std::exception& error) {
        qCInfo(lcAudioExtraction).noquote()
            << "[AudioExtractionEngine] PCM slice failed (" + core::userMessage(error) +
                   QString::fromUtf8(") \u2014 falling back to FFmpeg");
    }
    // An error from here reaches the caller, as there is no further way to get the window.
    media::extractAudio(masterPath, destination, start, length, token);
}

void slicePCMWindow(const QString& masterPath, const QString& destination, double start,
                    double length) {
    platform::WavReader reader(masterPath);
    const platform::WavFormat& format = reader.format();
    if (format.sampleRate <= 0 || format.channels <= 0)
        throw AudioSliceError(1, QStringLiteral("Invalid master WAV format"));
    const double rate = format.sampleRate;
    const auto startFrame = static_cast<qint64>(std::max(start, 0.0) * rate);
    // A start past the end gives 0 here, and so "Empty audio window" below. With 600 s at 16 kHz,
    // a 30 s window from 590 s has 160000 frames available of 480000 wanted and is cut to 10 s.
    const qint64 available = std::max<qint64>(format.frameCount - startFrame, 0);
    const auto wanted = static_cast<qint64>(std::max(length, kMinimumLength) * rate);
    const qint64 frames = std::min(available, wanted);
    if (frames <= 0) throw AudioSliceError(2, QStringLiteral("Empty audio window"));

    std::vector<float> buffer;
    try {
        buffer.reserve(static_cast<size_t>(frames * format.channels));
    } catch (const std::bad_alloc&) {
        throw AudioSliceError(3, QStringLiteral("Could not allocate PCM buffer"));
    }
    reader.seek(startFrame);
    const qint64 got = reader.read(frames, buffer);
    // The header can promise frames that the reader then does not deliver, so the count is checked
    // again after reading.
    if (got <= 0) throw AudioSliceError(2, QStringLiteral("Empty audio window"));

    std::vector<float> mono;
    try {
        // Mixed down first, so that a single channel has to be resampled.
        mono = platform::resampleMono(platform::mixToMono(buffer, format.channels),
                                      format.sampleRate, platform::kSpeechSampleRate);
    } catch (const std::bad_alloc&) {
        throw AudioSliceError(4, QStringLiteral("Could not convert window to 16 kHz mono"));
    }
    std::vector<std::int16_t> pcm(mono.size());
    std::transform(mono.begin(), mono.end(), pcm.begin(), platform::toPcm16);
    // The destination is first written here, so a failure in reading or converting leaves no
    // half-written file for the fallback.
    platform::writeSpeechWav(destination, pcm);
}

}  // namespace vantorel::transcription::CoreAudioExtractionService
