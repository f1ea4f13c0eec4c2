/*
 * Runs the speech engine on one audio file at a time per hardware slot and turns its raw output
 * into a usable transcript. transcribe calls transcribeJob, which takes the slot and passes it to
 * runEngineHoldingSlot; that ties cancelling and the stall watchdog together around runEngine,
 * where segments are repaired, punctuated and judged. A caller with several files can take the
 * slot once with acquireSlot and call runEngineHoldingSlot for each. TranscriptCachePayload
 * converts finished segments to and from the cache's JSON.
 */
#include "transcription/core_transcription_service.h"

#include "transcription/transcript_punctuation.h"

#include "core/error.h"
#include "core/number_format.h"
#include "transcription/transcription_error.h"
#include "transcription/transcription_logging.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vantorel::transcription {

namespace {

// Least length given to a word, and to a segment without words, so that none has zero or negative
// duration.
constexpr double kMinimumWordSeconds = 0.04;

bool hasVisibleText(const std::vector<core::TranscriptSegment>& segments) {
    return std::any_of(segments.begin(), segments.end(),
                       [](const auto& s) { return !s.text.trimmed().isEmpty(); });
}

}  // namespace

QByteArray CoreTranscriptionService::TranscriptCachePayload::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("formatVersion"), formatVersion);
    object.insert(QStringLiteral("segments"), core::encodeSegments(segments));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<CoreTranscriptionService::TranscriptCachePayload>
CoreTranscriptionService::TranscriptCachePayload::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Empty or broken JSON gives a null document and ends here as "no transcript", not as an
    // error.
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("formatVersion"));
    const QJsonValue segments = object.value(QStringLiteral("segments"));
    if (!version.isDouble() || !segments.isArray()) return std::nullopt;
    TranscriptCachePayload payload;
    payload.formatVersion = version.toInt();
    // Older formats are refused, while a newer one is still tried. toInt turns a version that is
    // not a whole number into 0.
    if (payload.formatVersion < kCurrentFormatVersion) return std::nullopt;
    // A segment that cannot be decoded drops the whole payload, so the caller gets a complete
    // transcript or none.
    try {
        payload.segments = core::decodeSegments(segments.toArray());
    } catch (const std::exception& e) {
        qCInfo(lcTranscriptionEngine).noquote()
            << "[TranscriptionEngine] cached transcript not readable:" << core::userMessage(e);
        return std::nullopt;
    }
    return payload;
}

// A null engine or slot stands for the shared one, looked up at each use by engine() and slot().
// Objects passed in must outlive their use by this service.
CoreTranscriptionService::CoreTranscriptionService(SpeechAnalyzerTranscriptionService* engine,
                                                   core::HardwareResourceCoordinator* slot,
                                                   std::chrono::milliseconds stallTimeout)
    : engine_(engine), slot_(slot), stallTimeout_(stallTimeout) {}

CoreTranscriptionService& CoreTranscriptionService::shared() {
    // Built on the first call; C++ makes this initialisation safe when several threads arrive
    // together.
    static CoreTranscriptionService service;
    return service;
}

SpeechAnalyzerTranscriptionService& CoreTranscriptionService::engine() const {
    return engine_ ? *engine_ : SpeechAnalyzerTranscriptionService::shared();
}

core::HardwareResourceCoordinator& CoreTranscriptionService::slot() const {
    return slot_ ? *slot_ : core::HardwareResourceCoordinator::shared();
}

std::vector<core::TranscriptSegment> CoreTranscriptionService::transcribe(
    const QString& audioPath, TranscriptionLanguage language,
    const core::ProgressCallback& progress, const core::CancellationToken& token,
    const LiveTranscriptCallback& liveText) {
    // Drops the outcome and the engine details; a caller that must know why a transcript is empty
    // needs transcribeJob.
    return transcribeJob(audioPath, language, progress, token, liveText).segments;
}

TranscriptionJobResult CoreTranscriptionService::transcribeJob(
    const QString& audioPath, TranscriptionLanguage language,
    const core::ProgressCallback& progress, const core::CancellationToken& token,
    const LiveTranscriptCallback& liveText) {
    // Checked before the slot is requested, so a missing file fails at once instead of after a
    // wait.
    if (!QFileInfo::exists(audioPath)) throw TranscriptionError::audioFileNotFound(audioPath);
    // The guard lives until this method returns or throws, so the slot is held for the whole run.
    auto guard = acquireSlot(token);
    return runEngineHoldingSlot(*guard, audioPath, language, progress, token, liveText);
}

std::unique_ptr<core::HardwareSlotGuard> CoreTranscriptionService::acquireSlot(
    const core::CancellationToken& token) {
    // Returned by pointer so that the caller decides how long the hold lasts, even over several
    // runs.
    return std::make_unique<core::HardwareSlotGuard>(
        slot(), token, core::HardwareResourceCoordinator::AcquireOptions{stallTimeout_});
}

std::vector<std::unique_ptr<platform::SpeechModuleHold>>
CoreTranscriptionService::keepRecognizersLoaded() {
    return engine().keepRecognizersLoaded();
}

TranscriptionJobResult CoreTranscriptionService::runEngineHoldingSlot(
    core::HardwareSlotGuard& guard, const QString& audioPath, TranscriptionLanguage language,
    const core::ProgressCallback& progress, const core::CancellationToken& token,
    const LiveTranscriptCallback& liveText) {
    // Checked again because the file may have gone during the wait for the slot, and because
    // callers with their own guard start here.
    if (!QFileInfo::exists(audioPath)) throw TranscriptionError::audioFileNotFound(audioPath);
    // The run stops when the caller cancels or when the watchdog ends the hold.
    core::CancellationToken runToken = guard.token().child();
    // The child token already follows the guard; this adds the caller's token as a second source.
    // The handler is removed when the scope ends, before runToken goes away.
    core::CancelHandlerScope follow(token, [runToken] { runToken.cancel(); });
    try {
        // Each sign of life from the engine becomes a heartbeat on the guard, which lets the
        // watchdog tell a long run from a stalled one.
        return runEngine(audioPath, language, progress, liveText, runToken,
                         [&guard] { guard.heartbeat(); });
    } catch (const core::CancelledError&) {
        // Both ways of stopping arrive as CancelledError. It becomes a timeout if the watchdog
        // ended the hold and the caller had not cancelled; when both happened, the caller's
        // cancellation wins.
        if (guard.endedByWatchdog() && !token.isCancelled())
            throw TranscriptionError::transcriptionTimedOut();
        throw;
    }
}

TranscriptionJobResult CoreTranscriptionService::runEngine(const QString& audioPath,
                                                           TranscriptionLanguage language,
                                                           const core::ProgressCallback& progress,
                                                           const LiveTranscriptCallback& liveText,
                                                           const core::CancellationToken& token,
                                                           const std::function<void()>& onAlive) {
    // Started with the slot already held, so waiting for it does not lower the logged words per
    // second.
    QElapsedTimer timer;
    timer.start();
    TranscriptionJobResult result =
        engine().transcribe(audioPath, language, progress, token, liveText, onAlive);
    // The recogniser writes lower-case words without punctuation: every
    // reader of the transcript gets its sentences back here, once.
    result.segments = TranscriptPunctuation::restore(sanitizeSegments(result.segments));
    // Worked out after the repair, as sanitizeSegments can drop or move words and the flag must
    // match the segments returned.
    result.hasWordLevelTimings = detectWordLevelTimings(result.segments);
    // A success with nothing but blank text is reported as no speech; other outcomes keep their
    // own value, even without text.
    if (result.outcome == TranscriptionJobOutcome::success && !hasVisibleText(result.segments)) {
        qCInfo(lcTranscriptionEngine).noquote()
            << "[TranscriptionEngine] requested=" + result.requestedLanguage +
                   " locale=" + result.resolvedLocale + " engine=" + rawValue(result.engine) +
                   " outcome=" + rawValue(TranscriptionJobOutcome::emptyTranscriptNoSpeech);
        result.outcome = TranscriptionJobOutcome::emptyTranscriptNoSpeech;
    }
    const double elapsed = timer.nsecsElapsed() / 1e9;
    size_t words = 0;
    for (const auto& segment : result.segments) words += segment.wordTimings.size();
    // Avoids dividing by zero; 300 words in 20 s are logged as 15.0.
    const double rate = elapsed > 0.0 ? double(words) / elapsed : 0.0;
    qCInfo(lcTranscriptionEngine).noquote()
        << "[TranscriptionEngine] Completed via " + rawValue(result.engine) + " in " +
               core::fixed(elapsed, 1) + "s | " + QString::number(words) + " words | " +
               core::fixed(rate, 1) + " words/sec";
    return result;
}

std::vector<core::TranscriptSegment> CoreTranscriptionService::sanitizeSegments(
    const std::vector<core::TranscriptSegment>& segments) {
    std::vector<core::TranscriptSegment> out;
    out.reserve(segments.size());
    for (const auto& segment : segments) {
        std::vector<core::WordTiming> words;
        // The cursor stops words from overlapping or running backwards. In a segment from 10.0,
        // words at 9.8–10.2 and 10.1–10.15 become 10.0–10.2 and 10.2–10.24. It starts anew with
        // each segment, so segments are not compared with one another.
        double cursor = segment.startTime;
        for (const auto& word : segment.wordTimings) {
            // A blank word is dropped without moving the cursor, so it takes no time from the next
            // one.
            if (word.word.trimmed().isEmpty()) continue;
            const double start = std::max(cursor, word.start);
            const double end = std::max(word.end, start + kMinimumWordSeconds);
            cursor = end;
            words.push_back(core::WordTiming::make(word.word, start, end, word.isWordStart));
        }
        if (!words.empty()) {
            // The segment takes its edges from the repaired words, which may end later than it
            // did. Both are read before the call because the order of arguments is not fixed and
            // the move could empty the list first.
            const double start = words.front().start;
            const double end = words.back().end;
            out.push_back(core::TranscriptSegment::make(start, end, segment.text,
                                                        segment.confidence, std::move(words)));
        } else if (!segment.text.trimmed().isEmpty()) {
            // Text without usable words is kept with the segment's own times: 5.0–5.0 becomes
            // 5.0–5.04. A segment with neither words nor text is dropped.
            out.push_back(core::TranscriptSegment::make(
                segment.startTime,
                std::max(segment.endTime, segment.startTime + kMinimumWordSeconds), segment.text,
                segment.confidence));
        }
    }
    return out;
}

}  // namespace vantorel::transcription
