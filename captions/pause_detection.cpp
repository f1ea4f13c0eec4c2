#include "captions/pause_detection.h"

#include "captions/ass_logging.h"
#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "platform/speech_engine_audio.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantorel::captions::FillerWordRemovalService {

namespace {

bool looksLikeWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

MonoSamples readWav(const QString& path) {
    try {
        platform::WavReader reader(path);
        const auto& format = reader.format();
        MonoSamples out;
        out.sampleRate = format.sampleRate;
        out.samples.reserve(static_cast<size_t>(std::max<qint64>(format.frameCount, 0)));
        std::vector<float> chunk;
        while (reader.read(65536, chunk) > 0) {
            const auto mono = platform::mixToMono(chunk, std::max(format.channels, 1));
            out.samples.insert(out.samples.end(), mono.begin(), mono.end());
        }
        return out;
    } catch (const platform::SpeechAudioError& error) {
        throw AudioReadError(error.userMessage());
    }
}

MonoSamples decodeWithFFmpeg(const QString& path, const core::CancellationToken& token) {
    media::ToolRun run;
    run.purpose = {QStringLiteral("Reading the clip's audio"), {}};
    run.arguments = {QStringLiteral("-nostdin"),  QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-i"),        path,
                     QStringLiteral("-map"),      media::soundTrack(),
                     QStringLiteral("-vn"),       QStringLiteral("-ac"),
                     QStringLiteral("1"),         QStringLiteral("-ar"),
                     QStringLiteral("16000"),     QStringLiteral("-f"),
                     QStringLiteral("s16le"),     QStringLiteral("pipe:1")};
    core::ProcessResult result;
    try {
        result = media::runTool(media::MediaTool::ffmpeg, run, token);
    } catch (const media::FFmpegError& error) {
        if (error.kind() == media::FFmpegError::Kind::binaryNotFound)
            throw AudioReadError(
                QStringLiteral("The clip's audio could not be read: ffmpeg was not found."));
        throw AudioReadError(
            QStringLiteral("The clip's audio could not be read (%1).").arg(error.detail()));
    }
    if (!result.succeeded())
        throw AudioReadError(
            QStringLiteral("The clip's audio could not be read (%1).")
                .arg(QString::fromUtf8(result.standardError.trimmed().right(300))));
    MonoSamples out;
    out.sampleRate = 16000;
    const qsizetype count = result.standardOutput.size() / 2;
    out.samples.resize(static_cast<size_t>(count));
    const auto* bytes = reinterpret_cast<const unsigned char*>(result.standardOutput.constData());
    for (qsizetype i = 0; i < count; ++i) {
        const auto value = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        out.samples[static_cast<size_t>(i)] = static_cast<float>(value) / 32768.0F;
    }
    return out;
}

}  // namespace

MonoSamples readMonoSamples(const QString& path, const core::CancellationToken& token) {
    if (!QFileInfo(path).isFile())
        throw AudioReadError(QStringLiteral("The clip's audio file was not found."));
    if (looksLikeWav(path)) {
        try {
            return readWav(path);
        } catch (const AudioReadError&) {
            // A WAV in a coding our reader does not know: let ffmpeg decode it.
        }
    }
    return decodeWithFFmpeg(path, token);
}

std::vector<TimeRange> quietRangesInSamples(const MonoSamples& audio, const Words& words,
                                            double duration) {
    if (!(duration > 0) || !std::isfinite(duration) || words.size() < 2) return {};
    if (audio.samples.empty() || audio.sampleRate <= 0) return {};
    const auto count = static_cast<size_t>(std::max(1.0, std::ceil(duration / 0.05)));
    const auto windowSize = static_cast<size_t>(std::max(1.0, std::floor(audio.sampleRate * 0.05)));
    std::vector<double> values(count, 0.0);
    for (size_t k = 0; k < count; ++k) {
        const size_t from = k * windowSize;
        if (from >= audio.samples.size()) break;
        const size_t to = std::min(from + windowSize, audio.samples.size());
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += static_cast<double>(audio.samples[i]) * audio.samples[i];
        values[k] = std::sqrt(sum / static_cast<double>(to - from));
    }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double threshold = std::max(sorted[count / 2] * 0.35, 0.008);

    Words ordered = words;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<TimeRange> gaps;
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        const double prevEnd = ordered[i].end;
        const double nextStart = ordered[i + 1].start;
        const double gap = nextStart - prevEnd;
        if (gap < 0.12 || gap > 1.2) continue;
        const double first = std::max(std::floor(prevEnd / 0.05), 0.0);
        const double last = std::min(std::floor(nextStart / 0.05), static_cast<double>(count - 1));
        if (first > last) continue;
        bool quiet = true;
        for (auto k = static_cast<size_t>(first); k <= static_cast<size_t>(last); ++k)
            if (values[k] > threshold) quiet = false;
        if (!quiet) continue;
        const double start = std::max(prevEnd + 0.02, 0.0);
        const double end = std::min(nextStart - 0.04, duration);
        if (end - start >= 0.08) gaps.push_back({start, end});
    }
    return mergeRanges(std::move(gaps));
}

std::vector<TimeRange> quietRanges(const QString& audioPath, const Words& words, double duration,
                                   const core::CancellationToken& token) {
    if (!(duration > 0) || words.size() < 2) return {};
    try {
        return quietRangesInSamples(readMonoSamples(audioPath, token), words, duration);
    } catch (const AudioReadError& error) {
        qCInfo(lcFillerCuts).noquote()
            << QStringLiteral("[FillerCuts] No quiet gaps: %1").arg(error.userMessage());
        return {};
    }
}

}  // namespace vantorel::captions::FillerWordRemovalService
