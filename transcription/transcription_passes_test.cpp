/*
 * Tests the way from a master recording to a finished transcript: slicing audio, judging coverage,
 * planning windows, transcribing them on several workers and reusing cached results. The early
 * groups call static functions with made-up segments and energy levels. The later ones build a
 * PassFixture, put a generated tone in its folder, run a pass and then read the returned list, the
 * store and the count of recogniser calls. Concurrency is observed through the beforeResults hook,
 * which has to be set before the pass starts and runs on the worker threads, so what it touches is
 * locked or atomic.
 */
#include "core/database_service.h"
#include "platform/speech_engine_audio.h"
#include "testing/cpu_affinity.h"
#include "testing/media_fixtures.h"
#include "testing/scripted_speech_engine.h"
#include "transcription/cached_transcription_pass.h"
#include "transcription/core_audio_extraction_service.h"
#include "transcription/transcript_coverage.h"
#include "transcription/transcription_pass_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace vantorel;
using namespace vantorel::transcription;
namespace SAD = vantorel::transcription::SpeechActivityDetector;
using SAD::SpeechChunk;

namespace {

// Eight words, enough for the coverage checks to count a segment as meaningful, which "ok yes" is
// not.
const QString kSentence = QStringLiteral("We talked about the new garden plans today");

// Makes a segment whose words start at even steps but last uneven shares of a step, at most 1.5 s
// each. In spoken(0, 55) a step is 6.875 s and all eight words hit the cap, so they fill 12 s in
// total while the segment spans 55 s. The coverage tests expect the full span to count.
core::TranscriptSegment spoken(double start, double end, const QString& text = kSentence) {
    std::vector<core::WordTiming> words;
    const QStringList parts = text.split(' ');
    const double step = (end - start) / parts.size();
    const double lengths[] = {0.61, 0.83, 0.72, 0.9, 0.66, 0.79};
    for (int i = 0; i < parts.size(); ++i) {
        const double s = start + i * step;
        words.push_back(
            core::WordTiming::make(parts[i], s, s + std::min(step * lengths[i % 6], 1.5)));
    }
    return core::TranscriptSegment::make(start, end, text, 1.0F, words);
}

using PassFixture = TranscriptionPassFixture;

}  // namespace

// The two numbers after the paths are start and length in seconds, so 2 s at 16000 frames a second
// gives 32000 frames. The tone is already in speech format, which lets the slice be checked to the
// exact frame. Each call writes to the same file, so each check reads the latest slice.
TEST(CoreAudioExtractionTest, SlicesWindowsStraightFromTheMaster) {
    QTemporaryDir dir;
    const QString master =
        vantorel::testing::makeToneWav(dir.filePath("m.wav"), 4.0, 16000, 1, 300.0);
    ASSERT_FALSE(master.isEmpty());
    const QString out = dir.filePath("w.wav");
    CoreAudioExtractionService::sliceWindow(master, out, 1.0, 2.0);
    auto format = platform::readWavFormat(out);
    EXPECT_TRUE(format.isSpeechFormat());
    EXPECT_EQ(format.frameCount, 32000);
    // Past the end: cut short. Too short: raised to 0.05 s. Negative start: 0.
    CoreAudioExtractionService::slicePCMWindow(master, out, 3.0, 5.0);
    // From 3 s, the 4 s master has 1 s left of the 5 s asked for: 16000 frames.
    EXPECT_EQ(platform::readWavFormat(out).frameCount, 16000);
    CoreAudioExtractionService::slicePCMWindow(master, out, -1.0, 0.01);
    // The raised length of 0.05 s makes 0.05 x 16000 = 800 frames.
    EXPECT_EQ(platform::readWavFormat(out).frameCount, 800);
}

// A start 5 s into a 2 s master leaves nothing to copy. That is reported as an AudioSliceError and
// is not raised to the minimum length, so callers of slicePCMWindow have to expect the exception.
TEST(CoreAudioExtractionTest, EmptyWindowFallsBackToTheMediaEngine) {
    QTemporaryDir dir;
    const QString master = vantorel::testing::makeToneWav(dir.filePath("m.wav"), 2.0);
    try {
        CoreAudioExtractionService::slicePCMWindow(master, dir.filePath("w.wav"), 5.0, 1.0);
        // Reached when the call returns normally, which would mean the empty window went
        // unreported.
        FAIL();
    } catch (const CoreAudioExtractionService::AudioSliceError& error) {
        EXPECT_EQ(error.code(), 2);
        EXPECT_EQ(error.userMessage(), "Empty audio window");
    }
}

// A 44100 Hz stereo master has to be converted, so the frame count may miss 16000 by up to two
// frames instead of matching exactly.
TEST(CoreAudioExtractionTest, ConvertsOtherMastersToSpeechFormat) {
    QTemporaryDir dir;
    const QString master =
        vantorel::testing::makeToneWav(dir.filePath("m.wav"), 3.0, 44100, 2, 300.0);
    const QString out = dir.filePath("w.wav");
    CoreAudioExtractionService::slicePCMWindow(master, out, 1.0, 1.0);
    const auto format = platform::readWavFormat(out);
    EXPECT_TRUE(format.isSpeechFormat());
    EXPECT_NEAR(double(format.frameCount), 16000.0, 2.0);
}

// Both extractions choose their own output path outside the test's folder argument, so the
// temporary directory is not relied on for cleanup and each result is removed by hand. The checks
// before each removal are EXPECTs, which let the test go on to the removal even when they fail.
TEST(CoreAudioExtractionTest, MasterFromAVideo) {
    QTemporaryDir dir;
    const QString video = vantorel::testing::makeVideo(dir.filePath("v.mp4"), {.seconds = 2.0});
    ASSERT_FALSE(video.isEmpty());
    const auto result = CoreAudioExtractionService::extractMasterAudio(video);
    EXPECT_TRUE(result.audioPath.contains("master_audio_"));
    EXPECT_TRUE(platform::readWavFormat(result.audioPath).isSpeechFormat());
    EXPECT_NEAR(result.metadata.durationSeconds, 2.0, 0.1);
    QFile::remove(result.audioPath);
    const auto segment = CoreAudioExtractionService::extractSegmentAudio(video, 0.25, 1.0);
    // The start time goes into the file name in milliseconds: 0.25 s becomes 250.
    EXPECT_TRUE(QFileInfo(segment.audioPath).fileName().startsWith("segment_audio_250_"));
    EXPECT_DOUBLE_EQ(segment.metadata.durationSeconds, 1.0);
    QFile::remove(segment.audioPath);
}

// The gate is 55 percent of the detected speech and includes the limit itself: of 100 s, 54.9 s
// fails and 55 s passes.
TEST(SpeechCoverageTest, CountsCoveredTimeOnce) {
    const std::vector<SpeechChunk> chunks = {{0, 100}};
    EXPECT_FALSE(TranscriptCoverage::cachedTranscriptCoversSpeech({spoken(0, 54.9)}, chunks));
    EXPECT_TRUE(TranscriptCoverage::cachedTranscriptCoversSpeech({spoken(0, 55)}, chunks));
    // Two copies of the same 30 s must not add up to 60 s.
    EXPECT_FALSE(
        TranscriptCoverage::cachedTranscriptCoversSpeech({spoken(0, 30), spoken(0, 30)}, chunks));
    // The overlap from 20 to 30 s counts once, giving 30 + 10 = 40 s where adding the two lengths
    // would give 50.
    EXPECT_DOUBLE_EQ(
        TranscriptCoverage::coveredSpeechSeconds({spoken(0, 30), spoken(20, 40)}, chunks), 40.0);
    // Short texts never count; with no chunk any meaningful segment passes.
    EXPECT_FALSE(
        TranscriptCoverage::cachedTranscriptCoversSpeech({spoken(0, 100, "ok yes")}, chunks));
    EXPECT_TRUE(TranscriptCoverage::cachedTranscriptCoversSpeech({spoken(0, 1)}, {}));
}

// A range counts when the transcript reaches it. The segment from 10 to 20 s serves one of three
// ranges in the first call, which is too few, and two of four in the second, where exactly half is
// enough. With no ranges a transcript passes, but an empty transcript fails even then.
TEST(ClipCoverageTest, NeedsHalfOfTheRanges) {
    const std::vector<core::TranscriptSegment> list = {spoken(10, 20)};
    EXPECT_FALSE(
        TranscriptCoverage::cachedTranscriptCoversClips(list, {{12, 14}, {30, 40}, {50, 60}}));
    EXPECT_TRUE(TranscriptCoverage::cachedTranscriptCoversClips(
        list, {{12, 14}, {15, 16}, {30, 40}, {50, 60}}));
    EXPECT_TRUE(TranscriptCoverage::cachedTranscriptCoversClips(list, {}));
    EXPECT_FALSE(TranscriptCoverage::cachedTranscriptCoversClips({}, {}));
}

// Each level stands for 0.5 s, and a cut falls in the middle of the quiet one: level 130 spans
// 65.0 to 65.5 s, hence 65.25. The first cut is therefore the pause near the 60 s target, not the
// target itself, and the next target is counted from that cut. The remaining 74.75 s is over the
// target but is not cut again, just as the 80 s chunk below stays whole despite the pause inside
// it.
TEST(WindowPlanningTest, SplitsLongChunksAtTheQuietestPause) {
    SAD::EnergyLevels levels;
    levels.windowSeconds = 0.5;
    levels.levels.assign(400, 0.2);  // 200 s of speech
    levels.levels[130] = 0.01;       // a pause at 65.25 s
    levels.levels[250] = 0.02;       // and at 125.25 s
    const auto pieces = WindowedTranscription::splitAtPauses({{0, 200}}, levels, 60.0);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_DOUBLE_EQ(pieces[0].end, 65.25);
    EXPECT_DOUBLE_EQ(pieces[1].start, 65.25);
    EXPECT_DOUBLE_EQ(pieces[1].end, 125.25);
    EXPECT_DOUBLE_EQ(pieces[2].end, 200.0);
    // Short chunks stay whole.
    EXPECT_EQ(WindowedTranscription::splitAtPauses({{0, 80}}, levels, 60.0).size(), 1u);
}

// The windows of the last third of the speech are half as long, so the last
// windows handed out are short ones; the rest keep the target, and the
// windows still cover the speech without a gap.
TEST(WindowPlanningTest, TheLastThirdOfTheSpeechIsCutInHalfLengthWindows) {
    SAD::EnergyLevels levels;
    levels.windowSeconds = 0.5;
    levels.levels.assign(960, 0.2);  // 480 s of speech
    // Levels 9, 19, 29 and so on are quiet, so possible cuts lie at 4.75 s, 9.75 s and on in steps
    // of 5 s. Windows can therefore come near their target length but seldom hit it, which is why
    // the checks below use bounds.
    for (size_t i = 9; i < levels.levels.size(); i += 10) levels.levels[i] = 0.01;  // every 5 s
    struct Case {
        const char* name;
        std::vector<SpeechChunk> chunks;
        double tailFrom;  // where the last third of the speech begins
    };
    // The last third is measured in speech, not in clock time. The second case has 300 + 90 + 20 =
    // 410 s of speech, and two thirds of it is 273.3 s, which still lies in the first chunk,
    // before any gap shifts the clock.
    const std::vector<Case> cases = {
        {"one chunk", {{0, 480}}, 320.0},
        {"the last third over three chunks", {{0, 300}, {310, 400}, {420, 440}}, 820.0 / 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = WindowedTranscription::splitAtPauses(c.chunks, levels, 30.0);
        // Takes the windows' total length from the chunks' total, so lost speech leaves a positive
        // rest and speech handed out twice a negative one.
        double uncovered = 0.0;
        for (const auto& chunk : c.chunks) uncovered += chunk.end - chunk.start;
        for (const auto& piece : pieces) uncovered -= piece.end - piece.start;
        EXPECT_NEAR(uncovered, 0.0, 1e-9);
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            // Only a window cut inside a chunk (the next one goes on from its
            // end) has its length from the split.
            if (pieces[i + 1].start != pieces[i].end) continue;
            const double length = pieces[i].end - pieces[i].start;
            // A window belongs to the tail by its start, so one that begins before the boundary
            // and runs across it keeps the full target.
            if (pieces[i].start >= c.tailFrom) {
                // The tail target is 15 s, and a quarter more makes 18.75.
                EXPECT_LE(length, 18.75) << "window at " << pieces[i].start;
            } else {
                // A quarter less than the 30 s target makes 22.5, so no earlier window may be cut
                // to tail size.
                EXPECT_GE(length, 22.5) << "window at " << pieces[i].start;
            }
        }
        // Makes sure that the tail really holds windows, since the length check above would pass
        // with none there.
        EXPECT_GE(std::count_if(pieces.begin(), pieces.end(),
                                [&](const SpeechChunk& p) { return p.start >= c.tailFrom; }),
                  4);
    }
}

// Workers that would only wait while the last windows finish are not
// started: the fewest that end (nearly) as early as all of them would.
TEST(WindowPlanningTest, StartsOnlyTheWorkersTheWindowsKeepBusy) {
    struct Case {
        const char* name;
        std::vector<double> seconds;
        std::size_t available;
        std::size_t workers;
    };
    // Twenty windows of 24 s on 15 workers take two rounds, 48 s. Ten workers also need two, while
    // nine would need a third, so ten is the answer. With eight cores it is three rounds, which
    // seven workers still manage and six do not.
    const std::vector<double> twenty(20, 24.0);
    // The six short windows add up to 60 s, as long as the long one, so a second worker finishes
    // all of them just as the first one ends.
    std::vector<double> oneLongAndShortOnes{60.0};
    oneLongAndShortOnes.insert(oneLongAndShortOnes.end(), 6, 10.0);
    const std::vector<Case> cases = {
        {"twenty equal windows on fifteen cores: two rounds on ten", twenty, 15, 10},
        {"twenty equal windows on eight cores: three rounds on seven", twenty, 8, 7},
        {"twenty equal windows on twenty cores: one round", twenty, 20, 20},
        {"one long window: the short ones share one worker", oneLongAndShortOnes, 7, 2},
        {"fewer windows than cores", {30.0, 30.0, 30.0}, 8, 3},
        {"two nearly equal windows need two", {100.0, 99.0}, 4, 2},
        {"a window that ends just later is fine", {50.0, 50.0, 50.0, 0.5}, 4, 3},
        {"one window", {42.0}, 8, 1},
        {"no window", {}, 8, 1},
        {"one core", twenty, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result never drops to zero in these cases: even an empty list plans one worker. For
        // 50, 50, 50 and 0.5 s, three workers end at 50.5 s instead of 50, which is near enough to
        // save the fourth.
        EXPECT_EQ(WindowedTranscription::plannedWorkers(c.seconds, c.available), c.workers);
    }
}

// Rebasing adds the window's offset to segment and word times alike: 12.4 + 1785 = 1797.4. The
// word is given a speaker first to show that rebasing clears it. Words also get new ids, so an id
// noted before the move no longer finds its word.
TEST(WindowedTranscriptionTest, RebasesOntoTheSourceTimeline) {
    auto word = core::WordTiming::make("hi", 12.4, 12.8);
    word.speakerID = 2;
    const auto moved = WindowedTranscription::rebase(
        {core::TranscriptSegment::make(12.4, 12.8, "hi", 0.5F, {word})}, 1785.0);
    EXPECT_DOUBLE_EQ(moved[0].startTime, 1797.4);
    EXPECT_DOUBLE_EQ(moved[0].wordTimings[0].start, 1797.4);
    EXPECT_FALSE(moved[0].wordTimings[0].speakerID.has_value());
    EXPECT_NE(moved[0].wordTimings[0].id, word.id);
}

// Asking twice for the same span gives two files, so workers or jobs on equal windows cannot
// overwrite or delete each other's audio. A span covering the whole recording gives back the
// master itself, marked as not temporary. Cleanup must respect that flag, or it would delete the
// master.
TEST(WindowedTranscriptionTest, WindowFilesAreUniqueAndTheWholeMasterIsReused) {
    PassFixture f;
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 40.0);
    WindowedTranscription windowed(f.context);
    const auto a = windowed.extractAudioSegment(master, 0.0, 5.0);
    const auto b = windowed.extractAudioSegment(master, 0.0, 5.0);
    EXPECT_TRUE(a.isTemporary && b.isTemporary);
    EXPECT_NE(a.path, b.path);
    EXPECT_TRUE(QFileInfo::exists(a.path) && QFileInfo::exists(b.path));
    const auto whole = windowed.extractAudioSegment(master, 0.0, 40.0);
    EXPECT_EQ(whole.path, master);
    EXPECT_FALSE(whole.isTemporary);
}

TEST(WindowedTranscriptionTest, TranscribesWindowsInParallelAndJoinsThemInOrder) {
    PassFixture f;
    f.context.workerThreads = 4;
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 40.0);
    std::mutex mutex;
    std::set<int> concurrent;
    std::atomic<int> running{0};
    int maxRunning = 0;
    f.engine.speech.beforeResults = [&](const core::CancellationToken&) {
        const int now = ++running;
        {
            std::lock_guard lock(mutex);
            maxRunning = std::max(maxRunning, now);
        }
        // Keeps each call open long enough for the others to overlap it. Without the wait, a quick
        // worker could finish its window before the next one starts, and the maximum might stay at
        // 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        --running;
    };
    const std::vector<SpeechChunk> chunks = {{0, 5}, {10, 15}, {20, 25}, {30, 35}};
    WindowedTranscription windowed(f.context);
    std::vector<double> fractions;
    const auto list = windowed.transcribeSpeechChunks(master, chunks, [&](const core::Progress& p) {
        // Progress may be reported from several workers, so the vector is guarded by a lock.
        std::lock_guard lock(mutex);
        if (p.phase == TranscriptionProgressPhase::transcribing) fractions.push_back(p.fraction);
    });
    ASSERT_EQ(list.size(), 4u);
    // The scripted recogniser puts its first word 0.1 s into each window, so window i, starting at
    // 10 x i, must give a segment at 10 x i + 0.1 whichever worker finished first.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_NEAR(list[i].startTime, 10.0 * i + 0.1, 1e-9);
    EXPECT_GT(maxRunning, 1);
    EXPECT_EQ(fractions.back(), 1.0);
    // After the job the shared slot must be free again and the window files gone, or later jobs
    // would wait and the folder would grow.
    EXPECT_FALSE(f.slot.isBusy());
    EXPECT_TRUE(QDir(f.context.windowFolder).entryList(QDir::Files).isEmpty());
    // The transcript was written to the project's cache.
    EXPECT_TRUE(f.store.loadLatestTranscript(f.context.project.id).has_value());
}

// Cores set aside for work beside the transcription keep that many window
// workers idle: fewer windows run at once, and every window is still
// transcribed, in time order.
TEST(WindowedTranscriptionTest, CoresSetAsideHoldWorkersBack) {
    struct Case {
        const char* name;
        int setAside;
        int mostAtOnce;
    };
    // Four workers less two leaves two, and less three leaves one. Setting aside ten still leaves
    // one, since a job with no worker at all would never finish.
    const std::vector<Case> cases = {
        {"two of four set aside", 2, 2},
        {"all but one set aside", 3, 1},
        {"more than there are workers", 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PassFixture f;
        f.context.workerThreads = 4;
        const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 80.0);
        std::atomic<int> running{0};
        std::atomic<int> maxRunning{0};
        f.engine.speech.beforeResults = [&](const core::CancellationToken&) {
            const int now = ++running;
            int seen = maxRunning;
            // Raises the maximum without a lock. When another thread changes it first, the failed
            // exchange loads the new value into seen, and the loop ends once that is at least now.
            while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            --running;
        };
        std::vector<SpeechChunk> chunks;
        for (int i = 0; i < 8; ++i) chunks.push_back({10.0 * i, 10.0 * i + 5.0});
        std::vector<core::TranscriptSegment> list;
        {
            // The hold lasts as long as this object, hence the inner block around the job. The
            // count is static and so shared by the whole process; a hold that outlived the block
            // would slow later cases too.
            const CoresSetAside aside(c.setAside);
            EXPECT_EQ(CoresSetAside::heldBack(), c.setAside);
            list = WindowedTranscription(f.context).transcribeSpeechChunks(master, chunks, {});
        }
        EXPECT_EQ(CoresSetAside::heldBack(), 0);
        ASSERT_EQ(list.size(), 8u);
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_NEAR(list[i].startTime, 10.0 * double(i) + 0.1, 1e-9);
        // An upper bound, because the scheduler may let fewer workers overlap than are allowed.
        EXPECT_LE(maxRunning.load(), c.mostAtOnce);
    }
}

// The threads the recogniser is called on in a pass of `f`; each call waits
// long enough for every started worker to reach a window.
class WindowWorkers {
public:
    // The hook keeps a pointer to this object, so no pass may run on the fixture after the object
    // is gone.
    explicit WindowWorkers(PassFixture& f) {
        f.engine.speech.beforeResults = [this](const core::CancellationToken&) {
            {
                // The lock covers the insert alone. Sleeping under it would make the calls queue
                // up one behind another, and they could no longer overlap.
                std::lock_guard lock(mutex_);
                threads_.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return threads_.size();
    }

private:
    std::mutex mutex_;
    std::set<std::thread::id> threads_;
};

// A process kept to a few cores (a container, taskset) runs one window worker
// per core it may use, not one per core of the machine: each worker loads a
// speech decoder of its own.
TEST(WindowedTranscriptionTest, WorkersFollowTheCoresTheProcessMayRunOn) {
    struct Case {
        const char* name;
        std::size_t cores;
    };
    const std::vector<Case> cases = {{"one core", 1}, {"two cores", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this thread is kept to them; the workers it starts inherit that.
        vantorel::testing::KeptToCores few(c.cores);
        // Skips the case when the thread could not be restricted, as the bound below would then
        // prove nothing.
        if (!few.kept()) continue;  // the machine has no more to leave out
        // The fixture leaves workerThreads unset, so the worker count has to come from the cores
        // the process may use.
        PassFixture f;
        const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 80.0);
        WindowWorkers workers(f);
        std::vector<SpeechChunk> chunks;
        for (int i = 0; i < 8; ++i) chunks.push_back({10.0 * i, 10.0 * i + 5.0});
        const auto list =
            WindowedTranscription(f.context).transcribeSpeechChunks(master, chunks, {});
        // The thread gets its cores back before the results are judged, and the test stops here if
        // that fails, so that later cases do not start out restricted.
        ASSERT_TRUE(few.restore());
        EXPECT_EQ(list.size(), 8u);
        EXPECT_LE(workers.count(), c.cores);
    }
}

// The loop starts only the workers its windows keep busy: one long window
// and short ones beside it need two, whatever the cores.
TEST(WindowedTranscriptionTest, OnlyThePlannedWorkersLoadADecoder) {
    PassFixture f;
    f.context.workerThreads = 6;
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 80.0);
    WindowWorkers workers(f);
    // One window of 30 s stands beside six of 5 s, which also add up to 30 s. Two workers
    // therefore finish together, and the other four allowed by workerThreads would have nothing to
    // gain.
    std::vector<SpeechChunk> chunks = {{0.0, 30.0}};
    for (int i = 0; i < 6; ++i) chunks.push_back({31.0 + 6.0 * i, 36.0 + 6.0 * i});
    const auto list = WindowedTranscription(f.context).transcribeSpeechChunks(master, chunks, {});
    EXPECT_EQ(list.size(), 7u);
    EXPECT_LE(workers.count(), 2u);
}

// The workers a hold keeps back take windows again once it ends, whether the
// job began under the hold or the hold was taken during the job. Either way
// every window is transcribed.
TEST(WindowedTranscriptionTest, HoldsKeepTheJobsWorkersFewUntilTheyEnd) {
    struct Case {
        const char* name;
        bool heldAtStart;
        int takeAtCall;     // the hold of three is taken before this call (0: never)
        int releaseAtCall;  // and given back at this call
    };
    // With four workers, a hold of three leaves one running. The hold ends at a counted call, so
    // that one worker has to keep taking windows; if it stopped as well, the releasing call would
    // never come and the job would hang.
    const std::vector<Case> cases = {
        {"begun under a hold", true, 0, 2},
        {"held during the job", false, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PassFixture f;
        f.context.workerThreads = 4;
        const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 80.0);
        // Optional, so that the hold can begin and end inside the hook, at a chosen call, and not
        // just at the edges of a scope.
        std::optional<CoresSetAside> aside;
        if (c.heldAtStart) aside.emplace(3);
        std::mutex mutex;
        std::set<std::thread::id> workers;
        std::set<std::thread::id> whileHeld;
        int calls = 0;
        f.engine.speech.beforeResults = [&](const core::CancellationToken&) {
            {
                // One lock covers the counter, both sets and the hold, so exactly one call sees
                // each count and takes or releases the hold.
                std::lock_guard lock(mutex);
                workers.insert(std::this_thread::get_id());
                ++calls;
                if (calls == c.takeAtCall) aside.emplace(3);
                if (calls == c.releaseAtCall) aside.reset();
                // Tested after the release, so the call that ends the hold is not recorded as
                // held.
                if (aside) whileHeld.insert(std::this_thread::get_id());
            }
            // Long enough for the workers the hold's end wakes to reach a window.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        };
        std::vector<SpeechChunk> chunks;
        for (int i = 0; i < 8; ++i) chunks.push_back({10.0 * i, 10.0 * i + 5.0});
        const auto list =
            WindowedTranscription(f.context).transcribeSpeechChunks(master, chunks, {});
        EXPECT_EQ(list.size(), 8u);
        EXPECT_EQ(calls, 8);
        EXPECT_EQ(CoresSetAside::heldBack(), 0);
        // More than one thread shows that workers kept back by the hold did take windows in the
        // end.
        EXPECT_GT(workers.size(), 1u);
        EXPECT_LE(workers.size(), 4u);
        // Begun under the hold, only the first worker works until it ends.
        if (c.heldAtStart) {
            EXPECT_EQ(whileHeld.size(), 1u);
        }
    }
}

// A long window handed out last keeps one worker busy while the others have
// nothing left: the longest windows go first, and the transcript still comes
// back in time order.
TEST(WindowedTranscriptionTest, LongestWindowsAreTranscribedFirst) {
    struct Case {
        const char* name;
        std::vector<SpeechChunk> chunks;
        std::vector<double> callOrderStarts;  // window starts in the order transcribed
    };
    // In the first case the windows last 5, 20 and 2 s, so the one at 10 s goes first, then 0,
    // then 32. Equal lengths fall back to the order given.
    const std::vector<Case> cases = {
        {"long window in the middle", {{0, 5}, {10, 30}, {32, 34}}, {10, 0, 32}},
        {"long window last", {{0, 2}, {4, 8}, {10, 38}}, {10, 4, 0}},
        {"equal windows keep their order", {{0, 5}, {10, 15}, {20, 25}}, {0, 10, 20}},
    };
    // Repeats the start of the fixture's topic list, so the two must be changed together.
    static const char* topics[] = {"garden", "kitchen", "office", "market", "school", "river"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PassFixture f;
        // A single worker makes the order of calls the order in which windows are handed out.
        f.context.workerThreads = 1;
        const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 40.0);
        WindowedTranscription windowed(f.context);
        const auto list = windowed.transcribeSpeechChunks(master, c.chunks, {});
        ASSERT_EQ(list.size(), c.chunks.size());
        for (size_t i = 0; i + 1 < list.size(); ++i)
            EXPECT_LT(list[i].startTime, list[i + 1].startTime);
        // The n-th call of the scripted recogniser speaks of the n-th topic.
        for (size_t call = 0; call < c.callOrderStarts.size(); ++call) {
            // Finds the segment by its time and then reads the topic in its text, which tells
            // which call produced it. The recogniser counts calls from 1, so the first window
            // handed out speaks of "kitchen", hence call + 1 below.
            const auto segment =
                std::find_if(list.begin(), list.end(), [&](const core::TranscriptSegment& s) {
                    return std::abs(s.startTime - c.callOrderStarts[call] - 0.1) < 1e-6;
                });
            ASSERT_NE(segment, list.end()) << c.callOrderStarts[call];
            EXPECT_TRUE(segment->text.contains(QLatin1String(topics[(call + 1) % 6])))
                << segment->text.toStdString();
        }
    }
}

// With one worker and equal lengths, the second call is the window at 10 s. Its exception must
// cost just that window: the other two still return segments, and the user sees one status line
// carrying the engine's message.
TEST(WindowedTranscriptionTest, FailingWindowIsSkippedAndOthersStillCount) {
    PassFixture f;
    f.context.workerThreads = 1;
    std::atomic<int> call{0};
    QStringList statuses;
    f.context.setStatusMessage = [&](const QString& s) { statuses << s; };
    f.engine.speech.beforeResults = [&](const core::CancellationToken&) {
        if (++call == 2) throw platform::SpeechEngineError("decoder broke");
    };
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 40.0);
    WindowedTranscription windowed(f.context);
    const auto list = windowed.transcribeSpeechChunks(master, {{0, 5}, {10, 15}, {20, 25}}, {});
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(statuses, QStringList{"Transcription error: decoder broke"});
}

// The token is cancelled before the job starts, so the result is an empty list without an
// exception, and the recogniser is never called.
TEST(WindowedTranscriptionTest, CancelledJobReturnsNothing) {
    PassFixture f;
    f.context.token.cancel();
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 10.0);
    WindowedTranscription windowed(f.context);
    EXPECT_TRUE(windowed.transcribeSpeechChunks(master, {{0, 5}}, {}).empty());
    EXPECT_EQ(f.engine.speech.analyzeCalls, 0);
}

// With no speech found in the tone, the whole 10 s segment is transcribed as one window instead of
// being dropped. Its result is moved by the segment's offset: 1785 + 0.1.
TEST(WindowedTranscriptionTest, SilentLongFormSegmentIsOneWindow) {
    PassFixture f;
    const QString segment = vantorel::testing::makeToneWav(f.dir.filePath("seg.wav"), 10.0);
    WindowedTranscription windowed(f.context);
    const auto list = windowed.transcribeSpeechWindows(segment, 1, 3, 1785.0, 10.0, {});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list[0].startTime, 1785.1, 1e-9);
}

// The other project is a copy with a new id, so it shares the source and its fingerprint, and that
// is how its transcript is found. No recogniser call is made, and the transcript is also saved
// under this project, so the next lookup finds it there directly.
TEST(CachedTranscriptionPassTest, ReusesAnotherProjectsTranscriptOfTheSameSource) {
    PassFixture f;
    core::Project other = f.context.project;
    other.id = QUuid::createUuid();
    f.store.saveProject(other);
    f.store.saveTranscriptSegments(
        other.id, {spoken(1, 8), spoken(9, 15, "Then we planted tomatoes and beans")},
        "speech-chunks", core::TranscriptCacheSource::whisperImport);
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 40.0);
    CachedTranscriptionPass pass(f.context);
    QString status;
    f.context.setStatusMessage = [&](const QString& s) { status = s; };
    CachedTranscriptionPass passWithStatus(f.context);
    const auto list =
        passWithStatus.transcribeWithCache(master, f.context.project.sourceVideoURL, {}, {});
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(status, "Using cached transcript (2 segments)");
    EXPECT_EQ(f.engine.speech.analyzeCalls, 0);
    EXPECT_TRUE(f.store.loadLatestTranscript(f.context.project.id).has_value());
}

// The stored transcript and a fresh one would both give a single segment here, so the number of
// recogniser calls is what shows that the cache was passed over.
TEST(CachedTranscriptionPassTest, ForcedFreshRunNeverReadsTheCache) {
    PassFixture f;
    f.store.saveTranscriptSegments(f.context.project.id, {spoken(1, 30)}, "speech-chunks",
                                   core::TranscriptCacheSource::whisperImport);
    f.context.forceFreshTranscription = true;
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 20.0);
    CachedTranscriptionPass pass(f.context);
    const auto list = pass.transcribeWithCache(master, f.context.project.sourceVideoURL, {}, {});
    EXPECT_EQ(f.engine.speech.analyzeCalls, 1);  // silent and short: the full-video pass
    ASSERT_EQ(list.size(), 1u);
}

// The limit goes by the project's duration, not by the audio, which lasts just 3 s here. An
// unknown duration counts as long, so the recogniser is not run over what may be hours of silence.
TEST(CachedTranscriptionPassTest, SilentRecordingsLongerThanTwentyMinutesAreSkipped) {
    PassFixture f;
    f.context.project.duration = 0.0;  // unknown counts as six hours
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 3.0);
    CachedTranscriptionPass pass(f.context);
    EXPECT_TRUE(pass.transcribeWithCache(master, "/elsewhere.mp4", {}, {}).empty());
    EXPECT_EQ(f.engine.speech.analyzeCalls, 0);
}

// The range is widened by 2 s at each end: 20 becomes 22, and 1.5 would become -0.5 but is held at
// 0. The offset has to be held at 0 as well, or the segment would start at -0.4 s.
TEST(CachedTranscriptionPassTest, ClipRangesWhenNoSpeechIsDetected) {
    PassFixture f;
    const QString master = vantorel::testing::makeToneWav(f.dir.filePath("m.wav"), 40.0);
    CachedTranscriptionPass pass(f.context);
    core::ScoredTimeRange range;
    range.startTime = 1.5;
    range.endTime = 20.0;
    const auto list = pass.transcribeWithCache(master, "/elsewhere.mp4", {range}, {});
    ASSERT_EQ(list.size(), 1u);
    // Padded window 0-22 s with offset 0.
    EXPECT_NEAR(list[0].startTime, 0.1, 1e-9);
}

// The same stored segment is first refused and then accepted, so the gate depends on the speech
// passed to each call, and a refusal leaves the stored transcript in place.
TEST(CachedTranscriptionPassTest, CacheGatesRejectThinTranscripts) {
    PassFixture f;
    f.store.saveTranscriptSegments(f.context.project.id, {spoken(1, 10)}, "speech-chunks",
                                   core::TranscriptCacheSource::whisperImport);
    CachedTranscriptionPass pass(f.context);
    // 9 s of 100 s of speech is not enough.
    EXPECT_TRUE(
        pass.loadReusableTranscript(f.context.project.sourceVideoURL, {{0, 100}}, {}).empty());
    // Without speech chunks and clip ranges there is no coverage gate.
    EXPECT_EQ(pass.loadReusableTranscript(f.context.project.sourceVideoURL, {}, {}).size(), 1u);
    // A source nobody transcribed.
    EXPECT_TRUE(pass.loadReusableTranscript("/other.mp4", {}, {}).empty());
}
