#include "pipeline/audio_windows.h"

#include "core/cancellation.h"
#include "core/error.h"
#include "pipeline/pipeline_logging.h"

#include <algorithm>

namespace vantorel::pipeline::AudioWindows {

WindowSpan paddedRangeWindow(double start, double end, double margin, double limit) {
    const double w = std::max(start - margin, 0.0);
    const double v = std::max(std::min(end + margin, limit) - w, 0.5);
    return {w, v};
}

std::optional<PaddedRangeAudio> extractPaddedRangeAudio(
    transcription::WindowedTranscription& passes,
    const std::vector<std::pair<double, double>>& ranges, int index, const QString& source,
    double margin, double limit) {
    if (index < 0 || size_t(index) >= ranges.size()) return std::nullopt;
    const auto& [s, e] = ranges[size_t(index)];
    const WindowSpan span = paddedRangeWindow(s, e, margin, limit);
    try {
        return PaddedRangeAudio{passes.extractAudioSegment(source, span.start, span.length),
                                span.start, span.length};
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote()
            << QStringLiteral("[Transcription] Range window %1 could not be cut: ").arg(index) +
                   core::userMessage(e);
        return std::nullopt;
    }
}

std::optional<ExtractedAudioChunk> extractSpeechChunkAudio(
    transcription::WindowedTranscription& passes,
    const std::vector<transcription::SpeechActivityDetector::SpeechChunk>& chunks, int index,
    const QString& source) {
    if (index < 0 || size_t(index) >= chunks.size()) return std::nullopt;
    const auto& chunk = chunks[size_t(index)];
    try {
        return passes.extractAudioSegment(source, chunk.start, chunk.end - chunk.start);
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote()
            << QStringLiteral("[Transcription] Speech chunk %1 could not be cut: ").arg(index) +
                   core::userMessage(e);
        return std::nullopt;
    }
}

core::ProgressCallback windowTranscriptionProgress(int index, int count,
                                                   core::ProgressCallback reporter) {
    const double i = double(index);
    const double n = double(std::max(count, 1));
    return [i, n, reporter = std::move(reporter)](const core::Progress& p) {
        const double f = p.fraction;
        const double a = std::min((i + 0.85) / n, 1.0);
        const double b = i / n + f * (1.0 / n);
        const double v = std::min(0.12 * a + 0.88 * b, 1.0);
        if (reporter) reporter({transcription::TranscriptionProgressPhase::transcribing, {}, v});
    };
}

}  // namespace vantorel::pipeline::AudioWindows
