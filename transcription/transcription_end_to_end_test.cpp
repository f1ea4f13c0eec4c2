/*
 * Runs generated English speech through the real recogniser and checks what holds however well it
 * hears: order, time limits, progress and repeatability. The first test sends a master file
 * through the cached pass and then reads the stored transcript back, the second calls the
 * transcription service directly, and the third runs the window loop several times on the same
 * chunks. Each test builds its audio in its own temporary folder, declared first so that it is
 * removed after the databases inside it are destroyed.
 */
#include "core/database_service.h"
#include "core/transcript_checks.h"
#include "platform/speech_engine_audio.h"
#include "testing/media_fixtures.h"
#include "transcription/cached_transcription_pass.h"
#include "transcription/core_transcription_service.h"
#include "transcription/speech_activity_detector.h"
#include "transcription/windowed_transcription.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <mutex>

using namespace vantorel;
using namespace vantorel::transcription;

namespace {

// The content words counted in the first test come from these two sentences, so a change here
// needs a matching change in that list.
const QString kFirst = QStringLiteral("The weather today is sunny and warm.");
const QString kSecond = QStringLiteral("Many people walk in the park with their dogs.");

}  // namespace

// Spoken English through the whole road: master WAV, speech windows, the
// PocketSphinx engine, cleaned segments with word timings, and the cache.
TEST(TranscriptionEndToEndTest, SpokenTextComesBackWithOrderedWordTimings) {
    QTemporaryDir dir;
    const QString first =
        vantorel::testing::makeSpeechMaster(dir.filePath("a.wav"), kFirst, 1.0, 0.0);
    const QString gap = vantorel::testing::makeToneWav(dir.filePath("gap.wav"), 6.0);
    const QString second =
        vantorel::testing::makeSpeechMaster(dir.filePath("b.wav"), kSecond, 0.0, 1.0);
    ASSERT_FALSE(first.isEmpty() || gap.isEmpty() || second.isEmpty());
    const QString master =
        vantorel::testing::concatWavs(dir.filePath("master.wav"), {first, gap, second});
    ASSERT_FALSE(master.isEmpty());
    const double duration = platform::readWavFormat(master).durationSeconds();

    // Declared before the pass, which reaches it through the pointer in the context, so it is
    // destroyed after the pass.
    core::DatabaseService store;
    store.open(dir.filePath("store.db"));
    TranscriptionPassContext context;
    context.project.id = QUuid::createUuid();
    context.project.sourceVideoURL = dir.filePath("talk.mp4");
    context.project.duration = duration;
    context.language = TranscriptionLanguage::english;
    context.database = &store;
    context.windowFolder = dir.filePath("windows");
    context.cacheHitPauseScale = 0.0;
    // The transcript is looked up by this project's id at the end of the test.
    store.saveProject(context.project);

    // The callback locks, so it may be called from several threads; the reads further down need no
    // lock because the call has returned by then.
    std::mutex reportsMutex;
    std::vector<std::pair<QString, double>> reports;
    CachedTranscriptionPass pass(context);
    const auto segments = pass.transcribeWithCache(master, context.project.sourceVideoURL, {},
                                                   [&](const core::Progress& p) {
                                                       std::lock_guard lock(reportsMutex);
                                                       reports.emplace_back(p.phase, p.fraction);
                                                   });

    ASSERT_FALSE(segments.empty());
    QStringList words;
    // Below any valid time, so a first segment starting at 0 passes.
    double previousStart = -1.0;
    for (const auto& segment : segments) {
        EXPECT_GE(segment.startTime, previousStart);
        previousStart = segment.startTime;
        // Starting from the segment's own start also requires that its first word does not begin
        // before it. The 1e-9 below absorbs rounding where words touch.
        double previousEnd = segment.startTime;
        for (const auto& word : segment.wordTimings) {
            EXPECT_GE(word.start, previousEnd - 1e-9);
            EXPECT_GE(word.end - word.start, 0.04 - 1e-9);
            EXPECT_GE(word.start, 0.0);
            EXPECT_LE(word.end, duration + 0.05);
            previousEnd = word.end;
            words << word.word.trimmed().toLower();
        }
    }
    // Nothing is heard in the six seconds of silence between the sentences.
    const double firstSeconds = platform::readWavFormat(first).durationSeconds();
    // Only words lying wholly inside the middle five seconds fail. If the first file lasts 4 s, a
    // word from 5.0 to 5.4 fails, while one from 4.3 to 4.8 passes as a late edge of the speech.
    for (const auto& segment : segments)
        for (const auto& word : segment.wordTimings)
            EXPECT_FALSE(word.start > firstSeconds + 0.5 && word.end < firstSeconds + 5.5)
                << word.word.toStdString() << " at " << word.start;

    // Each listed word adds at most one, however often it was heard, and must equal a whole
    // trimmed lower-case entry. Two of the seven are enough.
    int recognised = 0;
    // PocketSphinx is weak on synthetic speech; these words come through.
    for (const char* content : {"weather", "today", "sunny", "people", "walk", "park", "dogs"})
        recognised += words.contains(QString::fromLatin1(content));
    EXPECT_GE(recognised, 2) << words.join(' ').toStdString();

    // Window files are removed once transcribed.
    EXPECT_TRUE(QDir(context.windowFolder).entryList(QDir::Files).isEmpty());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(TranscriptionProgressPhase::transcribing, 1.0));

    // The fresh transcript was cached for the project.
    const auto cached = store.loadLatestTranscript(context.project.id);
    // With no meaningful speech recognised, nothing is asserted about the cache. Otherwise the
    // stored transcript is compared by its number of segments, not by its text.
    if (core::TranscriptChecks::hasMeaningfulSpeech(segments)) {
        ASSERT_TRUE(cached.has_value());
        EXPECT_EQ(cached->size(), segments.size());
    }
}

// While the recogniser transcribes, its progress stands at 0.5 and carries
// the text of the result just heard.
TEST(TranscriptionEndToEndTest, ProgressCarriesTheResultTextAtOneHalf) {
    QTemporaryDir dir;
    const QString master = vantorel::testing::makeSpeechMaster(dir.filePath("talk.wav"),
                                                               kFirst + " " + kSecond, 0.5, 0.5);
    ASSERT_FALSE(master.isEmpty());
    std::vector<core::Progress> reports;
    const auto job = CoreTranscriptionService::shared().transcribeJob(
        master, TranscriptionLanguage::english,
        [&](const core::Progress& p) { reports.push_back(p); });
    ASSERT_FALSE(job.segments.empty());
    // Without this check the loop below would pass with no reports at all.
    ASSERT_FALSE(reports.empty());
    for (const auto& report : reports) {
        EXPECT_DOUBLE_EQ(report.fraction, 0.5);
        EXPECT_FALSE(report.message.trimmed().isEmpty());
    }
}

// The same windows give the same words and times whatever order the worker
// threads take them in and whatever the recogniser decoded before: a run on
// the same input is repeatable.
TEST(TranscriptionEndToEndTest, SameWindowsGiveTheSameWordsInAnyOrder) {
    QTemporaryDir dir;
    QStringList parts;
    const QStringList sentences = {kFirst, kSecond,
                                   QStringLiteral("Water the tomatoes early in the morning.")};
    // Every sentence is followed by a two-second gap, which gives the detector a place to separate
    // the chunks.
    for (int i = 0; i < sentences.size(); ++i) {
        parts << vantorel::testing::makeSpeechMaster(dir.filePath(QStringLiteral("s%1.wav").arg(i)),
                                                     sentences[i], 0.5, 0.5)
              << vantorel::testing::makeToneWav(dir.filePath(QStringLiteral("g%1.wav").arg(i)),
                                                2.0);
    }
    const QString master = vantorel::testing::concatWavs(dir.filePath("master.wav"), parts);
    ASSERT_FALSE(master.isEmpty());
    const double duration = platform::readWavFormat(master).durationSeconds();
    const auto levels = SpeechActivityDetector::energyWindows(master, 0.5);
    const auto chunks =
        SpeechActivityDetector::speechChunks(levels.levels, 0.5, duration, 0.5, 0.3, 0.5, 600.0);
    // With fewer chunks, reversing them or sharing them among three threads would prove little.
    ASSERT_GE(chunks.size(), 3u);

    // Every call uses a new project id and a new database file, so no run can find a transcript
    // stored by an earlier one. The window folder is shared, which works because the calls follow
    // one another.
    auto words = [&](std::vector<SpeechActivityDetector::SpeechChunk> order, int threads) {
        TranscriptionPassContext context;
        context.project.id = QUuid::createUuid();
        context.project.duration = duration;
        context.language = TranscriptionLanguage::english;
        context.workerThreads = threads;
        context.windowFolder = dir.filePath("windows");
        core::DatabaseService store;
        store.open(dir.filePath(
            QStringLiteral("store_%1.db").arg(QUuid::createUuid().toString(QUuid::Id128))));
        context.database = &store;
        std::vector<TranscriptionWindow> windows;
        for (const auto& c : order) windows.push_back({c.start, c.end, c.start});
        WindowedTranscription pass(context);
        QStringList out;
        for (const auto& s : pass.runWindowLoop(master, windows, {}, {"", "Window"}))
            for (const auto& w : s.wordTimings)
                out << QStringLiteral("%1@%2").arg(w.word).arg(w.start, 0, 'f', 2);
        return out;
    };
    // The reference run takes the chunks in time order on one thread. It must contain words, or
    // equal empty lists would pass the comparisons below.
    const QStringList inOrder = words(chunks, 1);
    ASSERT_FALSE(inOrder.isEmpty());
    auto reversed = chunks;
    std::reverse(reversed.begin(), reversed.end());
    // Reversing changes what the recogniser decoded before each window. Since whole lists are
    // compared, the words must also come back in the same sequence, with starts equal to two
    // decimals.
    EXPECT_EQ(words(reversed, 1), inOrder);
    // Three workers may finish in any order, and the result must still match the single-threaded
    // one.
    EXPECT_EQ(words(chunks, 3), inOrder);
}
