#pragma once

#include "core/cancellation.h"
#include "core/database_service.h"
#include "core/progress.h"
#include "core/project.h"
#include "core/transcript_segment.h"
#include "transcription/core_transcription_service.h"
#include "transcription/speech_activity_detector.h"
#include "transcription/transcription_types.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::transcription {

// The phases a transcription pass reports (core::Progress::phase, with the
// fraction 0...1 of that phase and no message). Reports come from worker
// threads, so a GUI receiver queues the update itself.
namespace TranscriptionProgressPhase {
inline const QString extractingAudio = QStringLiteral("extractingAudio");
inline const QString transcribing = QStringLiteral("transcribing");
}  // namespace TranscriptionProgressPhase

// What a transcription pass works with: the project being analysed, the
// language, and where its status lines go. Callbacks may come from any thread.
struct TranscriptionPassContext {
    core::Project project;
    TranscriptionLanguage language = TranscriptionLanguage::autoDetect;
    bool forceFreshTranscription = false;
    core::CancellationToken token;

    std::function<void(const QString&)> setStatusMessage;       // "Transcription error: ..."
    std::function<void(const QString&)> setLiveTranscriptText;  // latest partial transcript

    // Null: the shared instances.
    CoreTranscriptionService* service = nullptr;
    core::DatabaseService* database = nullptr;
    // Windows transcribed at once within one job; 0: one per core this
    // process may run on.
    int workerThreads = 0;
    // Where window files are written; empty: the application's temp folder.
    QString windowFolder;
    // Waits of the cache-hit steps (seconds); tests set them to 0.
    double cacheHitPauseScale = 1.0;

    CoreTranscriptionService& transcriptionService() const;
    core::DatabaseService& store() const;
    // The project's duration, or 21,600 s when unknown, capped at 21,600 s.
    double effectiveDuration() const;
};

// Holds back `cores` of the window workers of every transcription job while
// it lives: heavy work beside the transcription (a video's frame scan) gets
// those cores, and fewer speech decoders (about 80 MB each) are loaded at
// once. A job begun under a hold starts its held-back workers when the hold
// ends; a hold taken during a job lets each held-back worker finish its
// window and pause until the hold ends. The first worker always works.
class CoresSetAside {
public:
    explicit CoresSetAside(int cores);
    ~CoresSetAside();
    CoresSetAside(const CoresSetAside&) = delete;
    CoresSetAside& operator=(const CoresSetAside&) = delete;

    // Cores held back now, by every hold together.
    static int heldBack();

private:
    int cores_;
};

// One window of audio to transcribe: [start, end] within the file that is cut,
// and the offset that moves its transcript onto the source time line.
struct TranscriptionWindow {
    double start = 0.0;
    double end = 0.0;
    double offset = 0.0;
};

// The windowed transcription of the analysis pipeline. Windows of one job are
// transcribed on several worker threads at once under a single hold of the
// heavy-job slot; each window's audio goes to its own uniquely named file,
// deleted once the window is transcribed.
class WindowedTranscription {
public:
    explicit WindowedTranscription(TranscriptionPassContext context);

    const TranscriptionPassContext& context() const { return context_; }

    // Transcribes one window's file and moves the result by `offset`. Never
    // throws: a failure is logged, sets the status line and gives no segment.
    // Saves the project's transcription preferences on success.
    std::vector<core::TranscriptSegment> transcribeWithSpeechAnalyzer(
        const QString& audioPath, const core::ProgressCallback& progress, double offset);

    // A long-form segment's WAV (time 0 = `segmentStart` on the source):
    // its speech chunks, or the whole segment when none is found.
    std::vector<core::TranscriptSegment> transcribeSpeechWindows(
        const QString& segmentAudioPath, int segmentIndex, int segmentCount, double segmentStart,
        double segmentDuration, const core::ProgressCallback& reporter);

    // The speech chunks of the master (offset = chunk start). `levels`, when
    // given, lets long chunks be split at pauses for the worker threads.
    std::vector<core::TranscriptSegment> transcribeSpeechChunks(
        const QString& masterPath, const std::vector<SpeechActivityDetector::SpeechChunk>& chunks,
        const core::ProgressCallback& reporter,
        const std::optional<SpeechActivityDetector::EnergyLevels>& levels = std::nullopt);

    // Clip ranges padded by 2 s each side (within the source duration).
    std::vector<core::TranscriptSegment> transcribeClipRanges(
        const QString& masterPath, const std::vector<std::pair<double, double>>& ranges,
        double sourceDuration, const core::ProgressCallback& reporter);

    // Writes a window's audio into its own file: a fresh name per call, so a
    // window being read is never overwritten by the next one. When a WAV
    // request covers the whole file (start ≤ 0.01 s, reaching within 0.25 s of
    // the project's end) the input itself is returned and nothing is written.
    // Throws when the folder or the audio cannot be written.
    struct ExtractedAudioChunk {
        QString path;
        bool isTemporary = false;  // the caller deletes it after use
    };
    ExtractedAudioChunk extractAudioSegment(const QString& audioPath, double start,
                                            double duration);

    // Splits chunks longer than `targetSeconds` at the quietest level window
    // near each multiple of the target, so workers get comparable shares.
    // Windows that start in the last kTailShare of the speech aim at half the
    // target: handed out last (the longest go first), they let the workers
    // end at about the same time however many there are, where windows of
    // one length leave some workers idle while others finish.
    static constexpr double kTailShare = 1.0 / 3.0;
    static std::vector<SpeechActivityDetector::SpeechChunk> splitAtPauses(
        const std::vector<SpeechActivityDetector::SpeechChunk>& chunks,
        const SpeechActivityDetector::EnergyLevels& levels, double targetSeconds = 30.0);

    // How many of `available` workers a job of windows `seconds` long needs:
    // the fewest that, each taking the longest window left when it is free,
    // finish no more than kWorkerPlanSlack later than all of them would. A
    // worker that would only wait at the end never loads its decoder, and
    // its core is left to the work beside the transcription.
    static constexpr double kWorkerPlanSlack = 0.02;
    static std::size_t plannedWorkers(const std::vector<double>& seconds, std::size_t available);

    // Moves segments and words by `offset`, with fresh ids and no speaker ids.
    static std::vector<core::TranscriptSegment> rebase(
        const std::vector<core::TranscriptSegment>& segments, double offset);

    // The loop shared by the three users: returns the sorted, cleaned
    // transcript of every window (what was gathered when cancelled). Throws
    // when a window's audio cannot be written even on a second try: the media
    // engine's disk-space error when the disk is full, else the writer's own.
    // A window the recogniser fails on gives no segment and is not an error.
    struct LoopLabels {
        QString firstFailure;  // "[Transcription] Window 0 extract failed: "
        QString windowName;    // "Window" or "Clip range"
    };
    std::vector<core::TranscriptSegment> runWindowLoop(
        const QString& audioPath, const std::vector<TranscriptionWindow>& windows,
        const core::ProgressCallback& reporter, const LoopLabels& labels,
        std::vector<size_t>* segmentsPerWindow = nullptr);

private:
    void persist(const std::vector<core::TranscriptSegment>& list, const QString& modelUsed,
                 const QString& refusalLine);

    friend class CachedTranscriptionPass;
    TranscriptionPassContext context_;
};

}  // namespace vantorel::transcription
