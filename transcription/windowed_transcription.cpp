/*
 * Cuts a recording into windows, transcribes them on several threads and returns one list of
 * segments in the recording's time. The windows come from speech measured in a segment, from given
 * speech chunks or from padded clip ranges, and runWindowLoop takes them from there. It holds one
 * hardware slot for the whole run while its workers extract a window's audio, have it transcribed,
 * shift the times by the window's offset and store the result by window index. The chunk and clip
 * paths then cache the list. CoresSetAside changes a process-wide count that can keep some of the
 * workers waiting.
 */
#include "transcription/windowed_transcription.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/number_format.h"
#include "core/transcript_checks.h"
#include "core/transcript_quality_filter.h"
#include "media/audio_service.h"
#include "transcription/core_audio_extraction_service.h"
#include "transcription/project_transcription_preferences.h"
#include "transcription/transcript_coverage.h"
#include "transcription/transcription_logging.h"
#include "transcription/window_write_failure.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantorel::transcription {

namespace {

// Six hours in seconds: both the cap on a project's length and the value used when the length is
// unknown.
constexpr double kMaximumDuration = 21600.0;

// Guards the saving of project preferences, which several window workers may reach at the same
// moment. Being a function-local static, it is one mutex for the process, so separate passes take
// turns too.
std::mutex& preferencesMutex() {
    static std::mutex mutex;
    return mutex;
}

// The sort is stable, so segments with equal start times keep the order in which their windows
// were listed. Sorting comes first, so the quality filter is handed the segments in time order.
std::vector<core::TranscriptSegment> sortedAndCleaned(std::vector<core::TranscriptSegment> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return core::TranscriptQualityFilter::cleanTranscriptSegments(list);
}

QString wholeSeconds(double seconds) {
    return QString::number(static_cast<qint64>(seconds));
}

// The number of cores that work beside the transcription has claimed, for the whole process. The
// count is read and changed under the mutex; the condition variable wakes workers waiting for it
// to fall.
struct HeldCores {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

HeldCores& heldCores() {
    static HeldCores held;
    return held;
}

}  // namespace

// A negative request is stored as zero, and the destructor subtracts the stored value, so each
// object takes back exactly what it added. Several holds may exist at once and simply add up.
CoresSetAside::CoresSetAside(int cores) : cores_(std::max(0, cores)) {
    std::lock_guard lock(heldCores().mutex);
    heldCores().count += cores_;
}

CoresSetAside::~CoresSetAside() {
    {
        std::lock_guard lock(heldCores().mutex);
        heldCores().count -= cores_;
    }
    // Notified after the inner block has released the mutex, so a woken worker can lock it at
    // once. Running loops look at the count again before they take their next window.
    heldCores().changed.notify_all();
}

int CoresSetAside::heldBack() {
    std::lock_guard lock(heldCores().mutex);
    return heldCores().count;
}

// The context's own service when one is set, otherwise the shared one; store() chooses the
// database in the same way.
CoreTranscriptionService& TranscriptionPassContext::transcriptionService() const {
    return service ? *service : CoreTranscriptionService::shared();
}

core::DatabaseService& TranscriptionPassContext::store() const {
    return database ? *database : core::DatabaseService::shared();
}

// Keeps the result above zero and at most kMaximumDuration: a duration of 0 gives 21600, 90 stays
// 90, and 30000 is cut to 21600.
double TranscriptionPassContext::effectiveDuration() const {
    const double d = project.duration > 0.0 ? project.duration : kMaximumDuration;
    return std::min(d, kMaximumDuration);
}

WindowedTranscription::WindowedTranscription(TranscriptionPassContext context)
    : context_(std::move(context)) {}

namespace {

// The job's transcription of one window, with or without a slot already held.
struct WindowRun {
    CoreTranscriptionService& service;
    core::HardwareSlotGuard* slot;
    const TranscriptionPassContext& context;

    TranscriptionJobResult operator()(const QString& path,
                                      const core::ProgressCallback& progress) const {
        if (slot)
            return service.runEngineHoldingSlot(*slot, path, context.language, progress,
                                                context.token, context.setLiveTranscriptText);
        return service.transcribeJob(path, context.language, progress, context.token,
                                     context.setLiveTranscriptText);
    }
};

// Transcribes one audio file and returns its segments moved by the offset. Failures do not leave
// this function as exceptions when they derive from std::exception: they are logged, shown as a
// status message and turned into an empty list, so the other windows of the loop carry on. That
// differs from a window that cannot be written, which ends the whole loop.
std::vector<core::TranscriptSegment> transcribeWindow(const WindowRun& run, const QString& path,
                                                      const core::ProgressCallback& progress,
                                                      double offset) {
    try {
        const TranscriptionJobResult job = run(path, progress);
        {
            std::lock_guard lock(preferencesMutex());
            ProjectTranscriptionPreferences::save(job, run.context.project.id);
        }
        auto rebased = WindowedTranscription::rebase(job.segments, offset);
        qCInfo(lcTranscription).noquote()
            << QString::fromUtf8("[Transcription] SpeechAnalyzer (precise) \u2014 ") +
                   QString::number(rebased.size()) + " segments (offset " + core::shortest(offset) +
                   "s).";
        return rebased;
    } catch (const core::CancelledError&) {
        // A cancel is not an error to the user, so it gives an empty list with no warning and no
        // status message. This handler has to stand before the general one.
        return {};
    } catch (const std::exception& error) {
        const QString description = core::userMessage(error);
        qCWarning(lcTranscription).noquote()
            << "[Transcription] SpeechAnalyzer failed: " + description;
        if (run.context.setStatusMessage)
            run.context.setStatusMessage("Transcription error: " + description);
        return {};
    }
}

}  // namespace

std::vector<core::TranscriptSegment> WindowedTranscription::transcribeWithSpeechAnalyzer(
    const QString& audioPath, const core::ProgressCallback& progress, double offset) {
    const WindowRun run{context_.transcriptionService(), nullptr, context_};
    return transcribeWindow(run, audioPath, progress, offset);
}

// Moves segment and word times from the window's own clock to the recording's. With an offset of
// 120, a word at 1.5 to 1.9 lands at 121.5 to 121.9. Text, confidence and word-start flags are
// carried over unchanged, and the input list is left as it was.
std::vector<core::TranscriptSegment> WindowedTranscription::rebase(
    const std::vector<core::TranscriptSegment>& segments, double offset) {
    std::vector<core::TranscriptSegment> out;
    out.reserve(segments.size());
    for (const auto& segment : segments) {
        std::vector<core::WordTiming> words;
        words.reserve(segment.wordTimings.size());
        for (const auto& word : segment.wordTimings)
            words.push_back(core::WordTiming::make(word.word, word.start + offset,
                                                   word.end + offset, word.isWordStart));
        out.push_back(core::TranscriptSegment::make(segment.startTime + offset,
                                                    segment.endTime + offset, segment.text,
                                                    segment.confidence, std::move(words)));
    }
    return out;
}

// Provides the audio of one window as a file and tells the caller whether that file is temporary.
// The caller must delete a temporary one and must leave the other alone, since it is the master
// itself. Failures to create the folder or write the file are thrown.
WindowedTranscription::ExtractedAudioChunk WindowedTranscription::extractAudioSegment(
    const QString& audioPath, double start, double duration) {
    const double projectDuration = context_.project.duration;
    // The end is clamped to the project when its length is known: a window asked for at 50 for 30
    // seconds in a 60 second project becomes 10 seconds long.
    if (projectDuration > 0.0) duration = std::min(duration, projectDuration - start);
    const bool isWav = QFileInfo(audioPath).suffix().compare("wav", Qt::CaseInsensitive) == 0;
    qCInfo(lcTranscription).noquote() << "[TIMER] Audio extraction start";
    QElapsedTimer clock;
    clock.start();
    // A WAV window that covers the whole project needs no copy. The tolerances allow for rounding:
    // in a 20 second project, a window from 0 to 19.8 still counts as whole because it reaches
    // past 19.75. An unknown project length rules this out, as nothing shows where the end is.
    if (isWav && start <= 0.01 && projectDuration > 0.0 &&
        start + duration >= projectDuration - 0.25) {
        qCInfo(lcTranscription).noquote()
            << QString::fromUtf8("[TIMER] Audio extraction skipped \u2014 reusing master WAV");
        return {audioPath, false};
    }
    const QString folder =
        context_.windowFolder.isEmpty() ? core::AppPaths::tempDir() : context_.windowFolder;
    if (!QDir().mkpath(folder))
        throw core::Error(QStringLiteral("Could not create the folder %1").arg(folder));
    QString name = context_.project.id.toString(QUuid::WithoutBraces);
    // The start goes into the name in milliseconds, so 12.5 seconds adds "_12500"; a window at
    // zero adds nothing.
    if (start > 0.0) name += "_" + QString::number(static_cast<qint64>(start * 1000.0));
    // A fresh suffix per window: two windows may start at the same millisecond,
    // and the file being transcribed must never be overwritten by the next.
    name += "_" + QUuid::createUuid().toString(QUuid::Id128).left(12) + ".wav";
    const QString destination = QDir(folder).filePath(name);
    // A WAV master is cut directly by sliceWindow; any other suffix goes through extractAudio. The
    // choice rests on the file name alone, not on the content.
    if (isWav)
        CoreAudioExtractionService::sliceWindow(audioPath, destination, start, duration,
                                                context_.token);
    else
        media::extractAudio(audioPath, destination, start, duration, context_.token);
    qCInfo(lcTranscription).noquote()
        << QString::fromUtf8("[TIMER] Audio extraction done \u2014 ") +
               QString::number(double(clock.elapsed()) / 1000.0, 'f', 2) + "s";
    return {destination, true};
}

// Splits long chunks at their quietest moments so that a cut is less likely to fall inside a word.
// The pieces of a chunk touch each other, with no gap and no overlap, and keep the chunk's outer
// bounds. Without usable levels or a positive target the chunks come back unchanged.
std::vector<SpeechActivityDetector::SpeechChunk> WindowedTranscription::splitAtPauses(
    const std::vector<SpeechActivityDetector::SpeechChunk>& chunks,
    const SpeechActivityDetector::EnergyLevels& levels, double targetSeconds) {
    const double ws = levels.windowSeconds;
    if (ws <= 0.0 || levels.levels.empty() || targetSeconds <= 0.0) return chunks;
    // Where the last part of the speech begins: windows that start there aim
    // at half the length.
    double speech = 0.0;
    for (const auto& chunk : chunks) speech += std::max(0.0, chunk.end - chunk.start);
    double tailFrom = chunks.empty() ? 0.0 : chunks.back().end;
    double left = speech * kTailShare;
    // Walks back from the end until the tail share of the speech is used up, counting speech only
    // and not the gaps. With chunks 0 to 60 and 100 to 120 and 30 seconds to place, the last chunk
    // takes 20 and the first gives the other 10, so the tail begins at 50.
    for (auto chunk = chunks.rbegin(); chunk != chunks.rend() && left > 0.0; ++chunk) {
        const double length = std::max(0.0, chunk->end - chunk->start);
        tailFrom = chunk->end - std::min(left, length);
        left -= length;
    }
    std::vector<SpeechActivityDetector::SpeechChunk> out;
    for (const auto& chunk : chunks) {
        double start = chunk.start;
        for (;;) {
            const double target = start >= tailFrom ? targetSeconds / 2.0 : targetSeconds;
            // A rest of up to one and a half targets stays whole, which avoids a very short last
            // piece. With a target of 60, a chunk of 90 is not cut, while one of 100 is.
            if (chunk.end - start <= target * 1.5) break;
            // The search covers a quarter of the target on either side of the aim: for a target of
            // 60 and a start at 0, the cut is sought between 45 and 75. Each cut therefore moves
            // the start on by at least three quarters of the target, which is what ends the loop.
            const double reach = target / 4.0;
            const double aim = start + target;
            const double low = aim - reach;
            const double high = std::min(aim + reach, chunk.end - reach);
            std::optional<size_t> quietest;
            for (auto i = static_cast<size_t>(std::max(low, 0.0) / ws);
                 i < levels.levels.size() && (double(i) + 0.5) * ws <= high; ++i) {
                if ((double(i) + 0.5) * ws < low) continue;
                // The strict comparison keeps the earliest of several equally quiet frames.
                if (!quietest || levels.levels[i] < levels.levels[*quietest]) quietest = i;
            }
            // The cut falls in the middle of the quietest frame. If the frames give no candidate
            // in the range, for instance because the levels end too early, the cut is made at the
            // aim.
            const double cut = quietest ? (double(*quietest) + 0.5) * ws : aim;
            out.push_back({start, cut});
            start = cut;
        }
        out.push_back({start, chunk.end});
    }
    return out;
}

namespace {

// When the last of `workers` finishes, each taking the longest window left
// (`seconds` sorted longest first) as soon as it is free.
double finishingTime(const std::vector<double>& seconds, std::size_t workers) {
    std::vector<double> busyUntil(workers, 0.0);
    for (double length : seconds) {
        auto first = std::min_element(busyUntil.begin(), busyUntil.end());
        *first += length;
    }
    return *std::max_element(busyUntil.begin(), busyUntil.end());
}

}  // namespace

// Finds the smallest number of workers that finishes nearly as early as the largest number
// allowed. For windows of 60, 30 and 30 seconds and three workers the best time is 60; one worker
// needs 120, but two also reach 60, so two are enough. The answer is at least 1, even with no
// windows or none available.
std::size_t WindowedTranscription::plannedWorkers(const std::vector<double>& seconds,
                                                  std::size_t available) {
    const std::size_t most = std::min(available, seconds.size());
    if (most <= 1) return std::max<std::size_t>(most, 1);
    std::vector<double> longestFirst = seconds;
    std::stable_sort(longestFirst.begin(), longestFirst.end(), std::greater<>());
    const double best = finishingTime(longestFirst, most);
    for (std::size_t workers = 1; workers < most; ++workers)
        if (finishingTime(longestFirst, workers) <= best * (1.0 + kWorkerPlanSlack)) return workers;
    return most;
}

// Runs the windows and returns their segments sorted and cleaned. With no windows, or after a
// cancel before the slot is obtained, the list is empty. A window that cannot be written makes the
// loop throw, but only after its threads have been joined. If given, segmentsPerWindow receives
// the count for each window in the caller's order, taken before the final cleaning.
std::vector<core::TranscriptSegment> WindowedTranscription::runWindowLoop(
    const QString& audioPath, const std::vector<TranscriptionWindow>& windows,
    const core::ProgressCallback& reporter, const LoopLabels& labels,
    std::vector<size_t>* segmentsPerWindow) {
    const size_t n = windows.size();
    const double d = std::max<double>(double(n), 1.0);
    // Guards the counters, the fractions, the results and the failure while workers are running.
    std::mutex reportMutex;
    double lastTranscribing = 0.0;
    std::vector<double> fractions(n, 0.0);
    size_t started = 0;
    size_t finished = 0;
    auto report = [&](const QString& phase, double fraction) {
        if (reporter) reporter({phase, {}, std::min(fraction, 1.0)});
    };
    // Combines the windows' own progress into one value: 12 percent for windows started and 88
    // percent for transcription done. With four windows, two started and fractions adding up to
    // 0.5, that is 0.12 * 1.85 / 4 + 0.88 * 0.5 / 4, about 0.17.
    auto reportTranscribing = [&](size_t i, double x) {
        std::lock_guard lock(reportMutex);
        fractions[i] = std::clamp(x, 0.0, 1.0);
        double done = 0.0;
        for (double f : fractions) done += f;
        const double value = std::min(
            0.12 * std::min((double(started) - 1.0 + 0.85) / d, 1.0) + 0.88 * done / d, 1.0);
        // A recogniser may report a lower fraction than before; such a value is dropped here so
        // this calculation does not move the bar backwards.
        if (value < lastTranscribing) return;
        lastTranscribing = value;
        report(TranscriptionProgressPhase::transcribing, value);
    };

    report(TranscriptionProgressPhase::extractingAudio, 0.0);
    // Sized before the early returns, so a caller can index it for each window even when nothing
    // ran.
    if (segmentsPerWindow) segmentsPerWindow->assign(n, 0);
    std::vector<std::vector<core::TranscriptSegment>> results(n);
    if (n == 0 || context_.token.isCancelled()) return {};

    CoreTranscriptionService& service = context_.transcriptionService();
    std::unique_ptr<core::HardwareSlotGuard> slot;
    try {
        // Taken once, before any worker starts, and kept until the threads are joined; the workers
        // then run the engine under this slot.
        slot = service.acquireSlot(context_.token);
    } catch (const core::CancelledError&) {
        return {};
    }
    const WindowRun run{service, slot.get(), context_};
    // Each worker keeps its recogniser loaded from one window to the next.
    auto recognizers = service.keepRecognizersLoaded();

    // Longest windows first: a long window handed out last would keep one
    // worker busy while the others have nothing left to do.
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    // Only the indices are sorted. Results are still stored under the original index, so the order
    // of work does not change the order of the output.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return windows[a].end - windows[a].start > windows[b].end - windows[b].start;
    });
    std::atomic<size_t> next{0};
    // The first window that could not be written stops the loop: a transcript
    // with a hole would quietly make other clips.
    std::atomic<bool> stopped{false};
    std::exception_ptr failure;
    const QString folder =
        context_.windowFolder.isEmpty() ? core::AppPaths::tempDir() : context_.windowFolder;
    size_t workers = 0;  // set before any worker starts
    // Worker `w` takes a window only while no hold keeps it back; the wait
    // looks again now and then, so a cancel or the last window taken by the
    // others ends it too. A worker kept back from its first window loads its
    // decoder only once the hold ends, when the work beside the transcription
    // (and the memory it took) is done.
    auto mayTakeWindow = [&](size_t w) {
        HeldCores& held = heldCores();
        std::unique_lock lock(held.mutex);
        for (;;) {
            // Worker 0 is exempt, so the run goes on even when all cores are set aside. The others
            // compare with the allowed number of workers, not the number started: with eight
            // allowed and two held, workers 0 to 5 continue and 6 and 7 wait. If just three were
            // started, that hold keeps none of them back.
            if (w == 0 || w + size_t(std::max(0, held.count)) < workers) return true;
            if (next >= n || context_.token.isCancelled() || stopped) return false;
            // The other ways out of this wait, a cancel, a stop or the last window being taken, do
            // not signal this condition, hence the time limit.
            held.changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    };
    auto worker = [&](size_t w) {
        for (;;) {
            if (!mayTakeWindow(w)) return;
            // The atomic increment gives each window to one worker. The counter may run past n as
            // workers finish, which is why it is tested with "at least n" rather than for
            // equality.
            const size_t k = next++;
            if (k >= n || context_.token.isCancelled() || stopped) return;
            const size_t i = order[k];
            const TranscriptionWindow& window = windows[i];
            {
                std::lock_guard lock(reportMutex);
                ++started;
                report(TranscriptionProgressPhase::extractingAudio, double(k) / d);
            }
            std::optional<ExtractedAudioChunk> chunk;
            std::exception_ptr lastError;
            // Writing gets a second try, as a failure may be a passing one. The first failure is
            // logged for window 0 alone, the second for whichever window it hits, and the last
            // exception is kept for the error that ends the run.
            for (int attempt = 0; attempt < 2 && !chunk; ++attempt) {
                try {
                    chunk = extractAudioSegment(audioPath, window.start, window.end - window.start);
                } catch (const std::exception& error) {
                    lastError = std::current_exception();
                    const QString description = core::userMessage(error);
                    if (attempt == 0 && i == 0)
                        qCWarning(lcTranscription).noquote() << labels.firstFailure + description;
                    if (attempt == 1)
                        qCWarning(lcTranscription).noquote()
                            << "[Transcription] " + labels.windowName + " " + QString::number(i) +
                                   " failed: " + description;
                }
            }
            if (!chunk) {
                // An extraction that ended because of a cancel must not be recorded as a write
                // failure.
                if (context_.token.isCancelled()) return;
                std::lock_guard lock(reportMutex);
                // The first failure wins, since several workers may fail at about the same time.
                // Setting the flag keeps workers from starting further windows; those already
                // being transcribed run to their end.
                if (!failure)
                    failure = WindowWriteFailure::runError(
                        lastError, folder,
                        WindowWriteFailure::windowFileBytes(window.end - window.start));
                stopped = true;
                return;
            }
            report(TranscriptionProgressPhase::extractingAudio, (double(k) + 0.85) / d);
            auto segments = transcribeWindow(
                run, chunk->path,
                [&, i](const core::Progress& p) { reportTranscribing(i, p.fraction); },
                window.offset);
            // The window's file goes as soon as its text exists, so the disk holds about one
            // window per worker at a time. A reused master is not temporary and stays.
            if (chunk->isTemporary) QFile::remove(chunk->path);
            std::lock_guard lock(reportMutex);
            if (segmentsPerWindow) (*segmentsPerWindow)[i] = segments.size();
            results[i] = std::move(segments);
            fractions[i] = 1.0;
            ++finished;
            report(TranscriptionProgressPhase::transcribing, double(finished) / d);
        }
    };
    // The cores this process may run on, not every core of the machine: a
    // process kept to a few of them (a container, taskset) would otherwise load
    // a decoder per core it cannot use and share its few cores among them all.
    const int cores = std::max(1, QThread::idealThreadCount());
    // Never more workers than windows; a positive workerThreads in the context replaces the core
    // count. This must be set before the threads start, because mayTakeWindow reads it without a
    // lock of its own.
    workers = std::min<size_t>(n, context_.workerThreads > 0 ? context_.workerThreads : cores);
    // Only as many workers start as the windows keep busy to the end; those
    // a hold keeps back wait for it to end before they take a window.
    std::vector<double> lengths;
    lengths.reserve(n);
    for (const TranscriptionWindow& window : windows) lengths.push_back(window.end - window.start);
    const size_t starting = plannedWorkers(lengths, workers);
    qCInfo(lcTranscription).noquote()
        << QStringLiteral("[Transcription] %1 window(s) on %2 of %3 worker(s)")
               .arg(n)
               .arg(starting)
               .arg(workers);
    std::vector<std::thread> threads;
    // Worker 0 runs on the calling thread, so threads are created from index 1 and a plan of one
    // worker creates none. The join must come before anything else, as the threads use this
    // function's local variables by reference.
    for (size_t t = 1; t < starting; ++t) threads.emplace_back(worker, t);
    worker(0);
    for (auto& thread : threads) thread.join();
    // The loaded recognisers are let go while the slot is still held, so the slot is not given up
    // ahead of them.
    recognizers.clear();
    slot.reset();
    // After a cancel the failure is not thrown: the run ends as cancelled, not as an error.
    if (failure && !context_.token.isCancelled()) std::rethrow_exception(failure);

    std::vector<core::TranscriptSegment> all;
    for (auto& list : results)
        all.insert(all.end(), std::make_move_iterator(list.begin()),
                   std::make_move_iterator(list.end()));
    return sortedAndCleaned(std::move(all));
}

// Transcribes one segment file whose own clock starts at zero, while segmentStart places it in the
// recording. Speech found at 12 to 40 in a segment that starts at 600 becomes a window from 12 to
// 40 with offset 612. Unlike the chunk and clip paths, it does not write to the cache itself.
std::vector<core::TranscriptSegment> WindowedTranscription::transcribeSpeechWindows(
    const QString& segmentAudioPath, int segmentIndex, int segmentCount, double segmentStart,
    double segmentDuration, const core::ProgressCallback& reporter) {
    Q_UNUSED(segmentIndex);
    Q_UNUSED(segmentCount);
    std::vector<SpeechActivityDetector::SpeechChunk> chunks;
    std::optional<SpeechActivityDetector::EnergyLevels> levels;
    try {
        levels = SpeechActivityDetector::energyWindows(segmentAudioPath,
                                                       SpeechActivityDetector::kWindowSeconds);
        if (!levels->levels.empty())
            chunks = SpeechActivityDetector::speechChunks(
                levels->levels, SpeechActivityDetector::kWindowSeconds,
                std::max(segmentDuration, 0.1), SpeechActivityDetector::kMergeGap,
                SpeechActivityDetector::kPadding, SpeechActivityDetector::kMinimumChunk,
                SpeechActivityDetector::kMaximumChunk);
    } catch (const std::exception& e) {
        // Without energy levels the segment is transcribed in plain windows.
        qCWarning(lcTranscription).noquote()
            << "[Transcription] speech activity not measured:" << core::userMessage(e);
        levels.reset();
    }
    std::vector<TranscriptionWindow> windows;
    if (chunks.empty()) {
        // With no speech found, or no levels, the whole segment becomes a single window of at
        // least half a second.
        windows.push_back({0.0, std::max(segmentDuration, 0.5), segmentStart});
    } else {
        // Chunks are filled only after the levels have been measured, so the optional has a value
        // on this branch.
        for (const auto& chunk : splitAtPauses(chunks, *levels))
            windows.push_back({chunk.start, chunk.end, segmentStart + chunk.start});
    }
    return runWindowLoop(segmentAudioPath, windows, reporter,
                         {"[Transcription] Window 0 extract failed: ", "Window"});
}

// The chunks are already in the master's time, so a window's start is also its offset. Without
// levels they are used as given. The list is returned even when persist declines to store it, but
// a full disk in the store comes out as an exception.
std::vector<core::TranscriptSegment> WindowedTranscription::transcribeSpeechChunks(
    const QString& masterPath, const std::vector<SpeechActivityDetector::SpeechChunk>& chunks,
    const core::ProgressCallback& reporter,
    const std::optional<SpeechActivityDetector::EnergyLevels>& levels) {
    std::vector<TranscriptionWindow> windows;
    for (const auto& chunk : levels ? splitAtPauses(chunks, *levels) : chunks)
        windows.push_back({chunk.start, chunk.end, chunk.start});
    auto list = runWindowLoop(masterPath, windows, reporter,
                              {"[Transcription] Window 0 extract failed: ", "Window"});
    persist(list, "speech-chunks",
            QString::fromUtf8("[CACHE GUARD] refused persist \u2014 speech-chunk import has no "
                              "usable content (") +
                QString::number(list.size()) + " segments)");
    return list;
}

// Transcribes just the clips, with two seconds added on both sides so that words at the edges are
// heard whole. In a source of 100 seconds, a clip from 1 to 5 gives the window 0 to 7, and one
// from 95 to 99 gives 93 to 100. A window is at least half a second long.
std::vector<core::TranscriptSegment> WindowedTranscription::transcribeClipRanges(
    const QString& masterPath, const std::vector<std::pair<double, double>>& ranges,
    double sourceDuration, const core::ProgressCallback& reporter) {
    std::vector<TranscriptionWindow> windows;
    for (const auto& [start, end] : ranges) {
        const double paddedStart = std::max(start - 2.0, 0.0);
        const double duration = std::max(std::min(end + 2.0, sourceDuration) - paddedStart, 0.5);
        windows.push_back({paddedStart, paddedStart + duration, paddedStart});
    }
    std::vector<size_t> perWindow;
    auto list =
        runWindowLoop(masterPath, windows, reporter,
                      {"[Transcription] Clip range 0 extract failed: ", "Clip range"}, &perWindow);
    for (size_t i = 0; i < ranges.size(); ++i)
        qCInfo(lcTranscription).noquote()
            << "[Transcription] Clip range " + QString::number(i) + " (" +
                   wholeSeconds(ranges[i].first) + QString::fromUtf8("s\u2013") +
                   wholeSeconds(ranges[i].second) + QString::fromUtf8("s) \u2192 ") +
                   QString::number(perWindow[i]) + " segment(s)";
    if (list.empty()) return list;
    // Checked here as well as in persist, because without usable speech the coverage lines below
    // would report a cache entry that was not made. The list still goes back to the caller.
    if (!core::TranscriptChecks::hasMeaningfulSpeech(list)) {
        qCInfo(lcTranscription).noquote()
            << QString::fromUtf8(
                   "[CACHE GUARD] refused persist \u2014 import segments have no "
                   "usable content (") +
                   QString::number(list.size()) + " segments)";
        return list;
    }
    persist(list, "clip-ranges", {});
    // Coverage and overlap feed the log line alone and do not change what is returned or stored.
    const bool covers = TranscriptCoverage::cachedTranscriptCoversClips(list, ranges);
    const auto overlapped = std::count_if(ranges.begin(), ranges.end(), [&](const auto& range) {
        return std::any_of(list.begin(), list.end(), [&](const auto& s) {
            // Strict comparisons: a segment that merely touches a clip's edge does not count as
            // overlapping it.
            return range.first < s.endTime && range.second > s.startTime;
        });
    });
    const qint64 share =
        ranges.empty() ? 0
                       : static_cast<qint64>(100.0 * double(overlapped) / double(ranges.size()));
    qCInfo(lcTranscription).noquote()
        << "[Transcription] Cached " + QString::number(list.size()) +
               QString::fromUtf8(" segment(s) \u2014 clip overlap ") + QString::number(share) +
               "% (coverage gate=" + (covers ? "true" : "false") + ")";
    return list;
}

// Stores the list under the project unless it is empty or has no meaningful speech. An empty list
// is skipped silently; a refused one is logged when the caller supplies a line for it.
void WindowedTranscription::persist(const std::vector<core::TranscriptSegment>& list,
                                    const QString& modelUsed, const QString& refusalLine) {
    if (list.empty()) return;
    if (!core::TranscriptChecks::hasMeaningfulSpeech(list)) {
        if (!refusalLine.isEmpty()) qCInfo(lcTranscription).noquote() << refusalLine;
        return;
    }
    try {
        context_.store().saveTranscriptSegments(context_.project.id, list, modelUsed,
                                                core::TranscriptCacheSource::whisperImport);
    } catch (const core::DatabaseError& error) {
        // A full disk ends the run; other refusals only cost the cache.
        if (error.isDiskFull()) throw;
        qCWarning(lcTranscription).noquote()
            << "[Transcription] Transcript cache write failed: " + error.userMessage();
    } catch (const std::exception& error) {
        qCWarning(lcTranscription).noquote()
            << "[Transcription] Transcript cache write failed: " + core::userMessage(error);
    }
}

}  // namespace vantorel::transcription
