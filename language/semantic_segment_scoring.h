/*
 * Work starts in scoreSegmentsConcurrently, which runs scoreSemanticSegment for each segment on a
 * private thread pool. That function finds the sentences the segment covers, asks the model for
 * scores, and on success passes the sentences through the guard to get the final text and times.
 * If three attempts fail, it returns an offline result with the segment's own bounds. Workers
 * share the service, sentences, guard and token by reference, and a mutex protects the collected
 * results.
 */
#pragma once

#include "core/cancellation.h"
#include "core/scoring_types.h"
#include "language/language_logging.h"
#include "language/llm_service.h"
#include "language/scoring_result_mapping.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Scores the semantic segments of a video, all at once (up to the backend's
// request slots), refining each scored segment's bounds to whole sentences.
//
// The segment and sentence records belong to the analysis area; these
// functions take them as template parameters. A Segment has `startTime`,
// `endTime`, `fullText` (QString) and `themeKeywords` (QStringList); a Sentence
// has `text`, `startTime` and `endTime`. The context-completeness guard is
// passed in as a callable, holding the longest clip the user allows:
//   (clip sentences, window sentences)
//       -> std::pair<std::vector<Sentence>, QStringList /* finding kinds */>
namespace vantorel::language {

// Only fullText reaches the model as the transcript; neighbouring sentences from the window are
// used for boundaries, not for scoring.
ModelPrompt buildSemanticScoringPrompt(const QString& fullText, const QStringList& themeKeywords,
                                       const std::optional<QString>& focus,
                                       const std::optional<TopicSummary>& summary);

// Finding kinds that move a clip boundary (and are logged).
bool isBoundaryMovingFinding(const QString& kind);
// Times are in seconds, first the segment's own bounds and then the refined ones.
void logBoundaryRefine(double fromStart, double fromEnd, double toStart, double toEnd,
                       const QStringList& kinds);

// A copied run of sentences around a segment, with up to two neighbours on each side as material
// for the guard. As built by locateSegmentSentences, 0 <= first <= last < sentences.size().
template <typename Sentence>
struct SentenceWindow {
    std::vector<Sentence> sentences;
    int first = 0;  // index of the segment's first sentence inside `sentences`
    int last = 0;   // index of its last sentence
};

// Maps a time range to sentence indexes; both loops rely on sentences being sorted by start time.
// With two-second sentences from 0 to 12 and a segment of 4.2–7.5, the first start above 3.95 is
// index 2 (at 4) and the last start below 7.49 is index 3 (at 6). The window then spans indexes 0
// to 5, with first = 2 and last = 3.
template <typename Segment, typename Sentence>
std::optional<SentenceWindow<Sentence>> locateSegmentSentences(
    const Segment& segment, const std::vector<Sentence>& sentences) {
    const int n = int(sentences.size());
    if (n == 0) return std::nullopt;
    const double s = segment.startTime;
    const double e = segment.endTime;
    // Stays -1 when no sentence starts late enough, which the check after the loop turns into "not
    // found".
    int i = -1;
    for (int k = 0; k < n; ++k)
        if (sentences[k].startTime > s - 0.25) {
            i = k;
            break;
        }
    // A sentence that begins at or after the segment's end lies outside it, so the segment has no
    // sentence of its own.
    if (i < 0 || sentences[i].startTime >= e) return std::nullopt;
    int k = i;
    while (k + 1 < n && sentences[k + 1].startTime < e - 0.01) ++k;
    // Two sentences of context on each side, cut off at the ends of the list; the stored indexes
    // are then shifted by `from`.
    const int from = std::max(i - 2, 0);
    const int to = std::min(k + 2, n - 1);
    SentenceWindow<Sentence> w;
    w.sentences.assign(sentences.begin() + from, sentences.begin() + to + 1);
    w.first = i - from;
    w.last = k - from;
    return w;
}

// The text and the times in seconds that go into the clip result together.
struct RefinedBoundaries {
    QString text;
    double startTime = 0.0;
    double endTime = 0.0;
};

// Replaces the segment's rough bounds with those of whole sentences, after the guard has had its
// say. Snapping happens even if the guard reports nothing: 4.5–7.5 becomes 6–8 when the only
// sentence located runs from 6 to 8. Whenever no usable sentence range exists, the segment's own
// text and times come back unchanged.
template <typename Segment, typename Sentence, typename Guard>
RefinedBoundaries refineBoundaries(const Segment& segment,
                                   const std::optional<SentenceWindow<Sentence>>& window,
                                   Guard&& guard) {
    const RefinedBoundaries own{segment.fullText, segment.startTime, segment.endTime};
    if (!window) return own;
    const int size = int(window->sentences.size());
    // Clamped so that a window not built by locateSegmentSentences cannot push the copy below past
    // the end.
    const int last = std::min(window->last, size - 1);
    if (window->first >= size || last < window->first) return own;
    std::vector<Sentence> clip(window->sentences.begin() + window->first,
                               window->sentences.begin() + last + 1);
    // The guard sees the clip and its surroundings, so it can pull in neighbouring sentences as
    // well as return the clip as it is.
    const auto [repaired, findings] = guard(clip, window->sentences);
    // Written as a negated "less than" so that empty and reversed ranges are refused, and NaN
    // times too.
    if (repaired.empty() || !(repaired.front().startTime < repaired.back().endTime)) return own;
    RefinedBoundaries out;
    out.startTime = repaired.front().startTime;
    out.endTime = repaired.back().endTime;
    QStringList texts;
    for (const auto& s : repaired) texts << s.text;
    out.text = texts.join(QLatin1Char(' ')).trimmed();
    // Collected for the log only; the new times are already set at this point.
    QStringList moving;
    for (const QString& kind : findings)
        if (isBoundaryMovingFinding(kind)) moving << kind;
    if (!moving.isEmpty())
        logBoundaryRefine(segment.startTime, segment.endTime, out.startTime, out.endTime, moving);
    // Blank sentences still supply valid times, so only the text falls back to the segment's.
    if (out.text.isEmpty()) out.text = segment.fullText;
    return out;
}

// Makes up to three model attempts, with no pause between them. A failure of a request, or an
// exception thrown while refining, uses up one attempt; cancellation ends the call at once.
template <typename Segment, typename Sentence, typename Guard>
core::ClipResult scoreSemanticSegment(const LLMService& service, const Segment& segment,
                                      const std::vector<Sentence>& sentences,
                                      const std::optional<QString>& focus,
                                      const std::optional<TopicSummary>& summary, Guard&& guard,
                                      const core::CancellationToken& token) {
    // Located once, since the result is the same for each attempt.
    const auto window = locateSegmentSentences(segment, sentences);
    const ModelPrompt prompt =
        buildSemanticScoringPrompt(segment.fullText, segment.themeKeywords, focus, summary);
    QString lastError;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Checked before each attempt so that a cancelled job does not send another request.
        token.throwIfCancelled();
        try {
            const auto answer = service.respondStructured<ClipResultOutput>(prompt, token);
            const RefinedBoundaries b = refineBoundaries(segment, window, guard);
            return makeSemanticClipResult(answer, b.text, b.startTime, b.endTime);
        } catch (const core::CancelledError&) {
            // Rethrown ahead of the general handler; otherwise a cancelled request could be logged
            // as a failure and retried.
            throw;
        } catch (const std::exception& e) {
            lastError = core::userMessage(e);
            qCWarning(lcLanguage).noquote()
                << QStringLiteral("[LLM UNAVAILABLE] Semantic scoring attempt %1/3 failed: ")
                           .arg(attempt) +
                       lastError;
        }
    }
    qCWarning(lcLanguage).noquote()
        << "[LLM UNAVAILABLE] Semantic scoring exhausted retries — offline fallback. lastError=" +
               lastError;
    // Uses the unrefined bounds, because the guard's result is only taken together with a model
    // answer.
    return offlineFallbackResult(segment.fullText, segment.startTime, segment.endTime,
                                 QStringLiteral("LLM unavailable for semantic scoring"));
}

// Pairs in completion order. At most the backend's request slots run at once,
// so a slow or hung server cannot pile up requests.
template <typename Segment, typename Sentence, typename Guard>
std::vector<std::pair<Segment, core::ClipResult>> scoreSegmentsConcurrently(
    const LLMService& service, const std::vector<Segment>& segments,
    const std::vector<Sentence>& sentences, const std::optional<QString>& focus,
    const std::optional<TopicSummary>& summary, Guard guard, const core::CancellationToken& token) {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<Segment, core::ClipResult>> out;
    std::mutex mutex;
    bool cancelled = false;
    QThreadPool pool;
    // A backend that reports zero slots still gets one worker.
    pool.setMaxThreadCount(std::max(1, service.backend().requestSlots()));
    for (const Segment& segment : segments) {
        // The segment is copied into the task and the rest is captured by reference, which holds
        // only because waitForDone runs before these locals go away. The same guard object is
        // called from several workers, so it must tolerate concurrent calls.
        pool.start([&, segment] {
            try {
                core::ClipResult r =
                    scoreSemanticSegment(service, segment, sentences, focus, summary, guard, token);
                // Taken after scoring has finished, so the lock covers just the append and
                // requests can overlap.
                std::lock_guard lock(mutex);
                out.emplace_back(segment, std::move(r));
            } catch (const core::CancelledError&) {
                std::lock_guard lock(mutex);
                cancelled = true;
            }
        });
    }
    pool.waitForDone();
    // A single cancelled segment discards the results already collected, so callers get a full set
    // or an exception. Reading the flag needs no lock once the pool is done.
    if (cancelled) throw core::CancelledError();
    qCInfo(lcLanguage).noquote()
        << QStringLiteral("[LLM BENCHMARK] Concurrent scoring for %1 clips took %2 seconds.")
               .arg(segments.size())
               .arg(QString::number(double(clock.elapsed()) / 1000.0, 'f', 2));
    return out;
}

}  // namespace vantorel::language
