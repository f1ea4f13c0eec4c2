/*
 * Produces the transcript for a recording, reusing a stored one when it passes quality and
 * coverage checks and otherwise picking the narrowest audio pass that fits. Speech detection runs
 * first, because its chunks decide both whether a stored transcript covers enough and which pass
 * follows a miss. The passes are tried in order: speech chunks, then clip ranges, then the whole
 * recording unless it is long and silent. The context lives inside the windowed transcriber, and
 * each step reads it from there. An empty result from the cache lookup means a miss, not a silent
 * recording.
 */
#include "transcription/cached_transcription_pass.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/transcript_checks.h"
#include "core/transcript_quality_filter.h"
#include "transcription/transcript_coverage.h"
#include "transcription/transcript_punctuation.h"
#include "transcription/transcription_logging.h"
#include "transcription/window_write_failure.h"

#include <QFile>
#include <QFileInfo>

#include <thread>

namespace vantorel::transcription {

namespace {

// In seconds, so 20 minutes. It matters only when neither speech chunks nor clip ranges exist; the
// comparison is strict, so a recording of exactly 1200 s still gets the full pass.
constexpr double kLongSilentRecording = 1200.0;

// Truncates toward zero instead of rounding, so 59.9 gives "59"; used for log text only.
QString whole(double seconds) {
    return QString::number(static_cast<qint64>(seconds));
}

// Waits in 10 ms slices so that a cancellation is noticed within about one slice. It returns
// normally when cancelled, without throwing, and a zero or negative duration returns at once. The
// steady clock keeps the wait unaffected by changes to the system time.
void pause(double seconds, const core::CancellationToken& token) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(static_cast<qint64>(seconds * 1e6));
    while (std::chrono::steady_clock::now() < until && !token.isCancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

// The context is moved into the windowed transcriber, which holds the one instance used here;
// other methods must go through windowed_.context().
CachedTranscriptionPass::CachedTranscriptionPass(TranscriptionPassContext context)
    : windowed_(std::move(context)) {}

std::vector<core::TranscriptSegment> CachedTranscriptionPass::transcribeWithCache(
    const QString& masterAudioPath, const QString& sourceVideoPath,
    const std::vector<core::ScoredTimeRange>& clipRanges, const core::ProgressCallback& reporter) {
    const TranscriptionPassContext& context = windowed_.context();
    auto report = [&](const QString& phase, double fraction) {
        // The callback is optional, so an empty one is skipped instead of being called, which
        // would throw.
        if (reporter) reporter({phase, {}, fraction});
    };
    const double duration = context.effectiveDuration();

    std::vector<SpeechActivityDetector::SpeechChunk> chunks;
    // Kept beside the chunks so the speech pass can be given the levels already measured here.
    std::optional<SpeechActivityDetector::EnergyLevels> levels;
    try {
        levels = SpeechActivityDetector::energyWindows(masterAudioPath,
                                                       SpeechActivityDetector::kWindowSeconds);
        if (!levels->levels.empty())
            chunks = SpeechActivityDetector::speechChunks(
                levels->levels, SpeechActivityDetector::kWindowSeconds, duration,
                SpeechActivityDetector::kMergeGap, SpeechActivityDetector::kPadding,
                SpeechActivityDetector::kMinimumChunk, SpeechActivityDetector::kMaximumChunk);
    } catch (const std::exception& error) {
        qCInfo(lcTranscription).noquote()
            << "[Transcription] Speech detection failed: " + core::userMessage(error);
        // A failure leaves chunks empty, since the assignment never completed, and drops any
        // levels already read. The run then continues as if no speech had been found, falling back
        // to clip ranges or the full pass.
        levels.reset();
    }
    // Used only for the log line: chunks 2–5 s and 10–14 s add up to 7 s.
    double speechSeconds = 0.0;
    for (const auto& chunk : chunks) speechSeconds += chunk.end - chunk.start;

    std::vector<std::pair<double, double>> ranges;
    for (const auto& range : clipRanges) ranges.emplace_back(range.startTime, range.endTime);

    // Forcing a fresh transcription skips the lookup entirely, so the stored transcript is neither
    // checked nor saved again.
    if (!context.forceFreshTranscription) {
        auto cached = loadReusableTranscript(sourceVideoPath, chunks, ranges);
        if (!cached.empty()) {
            report(TranscriptionProgressPhase::extractingAudio, 0.35);
            // The scale stretches or removes the staged waits: at 1.0 this one lasts 0.35 s and
            // the next 0.25 s, at 0 both vanish. Cancelling merely cuts them short; the cached
            // segments are still returned.
            pause(0.35 * context.cacheHitPauseScale, context.token);
            report(TranscriptionProgressPhase::extractingAudio, 1.0);
            if (context.setStatusMessage)
                context.setStatusMessage("Using cached transcript (" +
                                         QString::number(cached.size()) + " segments)");
            report(TranscriptionProgressPhase::transcribing, 0.5);
            pause(0.25 * context.cacheHitPauseScale, context.token);
            report(TranscriptionProgressPhase::transcribing, 1.0);
            return cached;
        }
    }

    if (!chunks.empty()) {
        qCInfo(lcTranscription).noquote()
            << QString::fromUtf8("[Transcription] Cache miss \u2014 silence-gated full pass: ") +
                   QString::number(chunks.size()) + " speech chunk(s), " + whole(speechSeconds) +
                   "s of " + whole(duration) + "s.";
        return windowed_.transcribeSpeechChunks(masterAudioPath, chunks, reporter, levels);
    }
    // Reached only without speech chunks, either because detection failed or because it found
    // nothing, so the clip ranges are the remaining hint of where to listen.
    if (!ranges.empty()) {
        qCInfo(lcTranscription).noquote()
            << QString::fromUtf8("[Transcription] No speech energy detected \u2014 transcribing ") +
                   QString::number(ranges.size()) + " clip range(s) individually.";
        return windowed_.transcribeClipRanges(masterAudioPath, ranges, duration, reporter);
    }
    if (duration > kLongSilentRecording) {
        qCInfo(lcTranscription).noquote() << QString::fromUtf8(
            "[Transcription] No speech energy and no clip windows \u2014 "
            "skipping Whisper for long video.");
        // Returns no segments and persists nothing.
        return {};
    }
    qCInfo(lcTranscription).noquote()
        << QString::fromUtf8("[Transcription] Cache miss \u2014 full-video pass, ") +
               whole(duration) + "s (no clip windows).";
    return fullVideoPass(masterAudioPath, duration, reporter);
}

std::vector<core::TranscriptSegment> CachedTranscriptionPass::loadReusableTranscript(
    const QString& sourceVideoPath, const std::vector<SpeechActivityDetector::SpeechChunk>& chunks,
    const std::vector<std::pair<double, double>>& clipRanges) {
    const TranscriptionPassContext& context = windowed_.context();
    // Logs the reason and returns the empty vector that the caller reads as a miss, so each
    // rejection below is a single return.
    auto miss = [](const QString& line) {
        qCInfo(lcTranscription).noquote() << line;
        return std::vector<core::TranscriptSegment>{};
    };
    std::optional<core::TranscriptSegments> cached;
    try {
        cached = context.store().loadBestTranscriptForSource(sourceVideoPath);
    } catch (const std::exception& e) {
        qCWarning(lcTranscription).noquote()
            << "[Transcription] stored transcript not readable:" << core::userMessage(e);
        // An unreadable store counts as a miss, so it costs a new transcription instead of ending
        // the run.
        cached.reset();
    }
    if (!cached || cached->empty())
        return miss("[Transcription] No cached transcript for " +
                    QFileInfo(sourceVideoPath).fileName() +
                    QString::fromUtf8(" \u2014 running Whisper."));
    if (core::TranscriptQualityFilter::transcriptLooksGibberish(*cached))
        return miss(
            QString::fromUtf8("[Transcription] Cached transcript is gibberish \u2014 discarding "
                              "and re-running Whisper."));
    if (!core::TranscriptChecks::hasMeaningfulSpeech(*cached))
        return miss(
            QString::fromUtf8("[Transcription] Cached transcript has no usable content \u2014 "
                              "discarding and re-running Whisper."));
    // Detected speech takes precedence: clip ranges are the yardstick only when there are no
    // chunks. With neither, no coverage check is made and the quality checks alone decide.
    if (chunks.empty() && !clipRanges.empty()) {
        if (!TranscriptCoverage::cachedTranscriptCoversClips(*cached, clipRanges))
            return miss("[Transcription] Cached transcript doesn't cover " +
                        QString::number(clipRanges.size()) +
                        QString::fromUtf8(" clip(s) \u2014 re-running Whisper."));
    } else if (!chunks.empty()) {
        if (!TranscriptCoverage::cachedTranscriptCoversSpeech(*cached, chunks))
            return miss(
                QString::fromUtf8("[Transcription] Cached transcript doesn't cover detected "
                                  "speech \u2014 re-running Whisper."));
    }
    // A transcript stored before sentences were restored gains them here; one
    // already punctuated is left as it is.
    auto cleaned = TranscriptPunctuation::restore(
        core::TranscriptQualityFilter::cleanTranscriptSegments(*cached));
    // Cleaning can drop segments, so a transcript that passed the earlier checks may still end up
    // empty; returning it as a hit would be indistinguishable from a miss.
    if (cleaned.empty())
        return miss(QString::fromUtf8(
            "[Transcription] Cached transcript cleaned to empty \u2014 re-running Whisper."));
    try {
        // The lookup goes by source path but this save goes by project id, so the current project
        // gets the cleaned version recorded under its own id. A failed write is only logged,
        // because the segments in memory remain usable.
        context.store().saveTranscriptSegments(context.project.id, cleaned, "cache-reuse",
                                               core::TranscriptCacheSource::cacheReuse);
    } catch (const std::exception& error) {
        qCInfo(lcTranscription).noquote()
            << "[Transcription] Cache reuse write failed: " + core::userMessage(error);
    }
    qCInfo(lcTranscription).noquote()
        << QString::fromUtf8("[Transcription] Reused cached transcript \u2014 ") +
               QString::number(cleaned.size()) + " segments.";
    return cleaned;
}

std::vector<core::TranscriptSegment> CachedTranscriptionPass::fullVideoPass(
    const QString& masterAudioPath, double duration, const core::ProgressCallback& reporter) {
    auto report = [&](const QString& phase, double fraction) {
        if (reporter) reporter({phase, {}, fraction});
    };
    report(TranscriptionProgressPhase::extractingAudio, 0.1);
    const TranscriptionPassContext& context = windowed_.context();
    WindowedTranscription::ExtractedAudioChunk chunk;
    try {
        chunk = windowed_.extractAudioSegment(masterAudioPath, 0.0, duration);
    } catch (const core::CancelledError&) {
        // Cancellation leaves unchanged, ahead of the general handler, so it is not logged as a
        // failure or turned into a run error.
        throw;
    } catch (const std::exception& error) {
        // Without its audio the pass would report silence: the run stops instead.
        qCWarning(lcTranscription).noquote()
            << "[Transcription] Full-video pass failed: " + core::userMessage(error);
        // The folder and the file size expected for this duration go along with the original
        // exception, so the error can be judged as a possible write failure.
        // std::current_exception() needs the active handler, so this must stay inside the catch
        // block.
        const QString folder =
            context.windowFolder.isEmpty() ? core::AppPaths::tempDir() : context.windowFolder;
        std::rethrow_exception(WindowWriteFailure::runError(
            std::current_exception(), folder, WindowWriteFailure::windowFileBytes(duration)));
    }
    report(TranscriptionProgressPhase::extractingAudio, 1.0);
    auto segments = windowed_.transcribeWithSpeechAnalyzer(
        chunk.path,
        [&](const core::Progress& p) {
            // Only the fraction is forwarded; the phase is always set to transcribing, whatever
            // the inner progress carries.
            report(TranscriptionProgressPhase::transcribing, p.fraction);
        },
        0.0);
    // Deleted only after transcription has read it, and only when flagged temporary; any other
    // path must stay on disk.
    if (chunk.isTemporary) QFile::remove(chunk.path);
    auto list = core::TranscriptQualityFilter::cleanTranscriptSegments(segments);
    // Receives the cleaned list, the same one that is returned, even when it is empty; the message
    // is worded for that case.
    windowed_.persist(list, "ggml-base.en",
                      "[CACHE GUARD] full-video import: " + QString::number(list.size()) +
                          QString::fromUtf8(" segments \u2014 no usable content to cache"));
    report(TranscriptionProgressPhase::transcribing, 1.0);
    return list;
}

}  // namespace vantorel::transcription
