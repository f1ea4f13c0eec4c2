#include "editor/editor_caption_text_model.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "testing/console_lines.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantorel::editor {
namespace {

using testsupport::EditorWorld;
using testsupport::engineWords;
using testsupport::lineTexts;
using testsupport::wordInside;

// A word edit that cannot be stored leaves everything as it was and says so.
TEST(EditorCaptionTextModel, FailedWordEditIsReportedAndUndone) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.services(60000));
    const auto words = model.captionText().wordTrimWords();
    const auto lines = lineTexts(model.captions());
    const TrimWordItem* target = wordInside(model);
    ASSERT_NE(target, nullptr);
    const TrimWordItem word = *target;
    world.store.close();
    const auto settled = [&] { return !model.captionText().isProcessingEdit(); };
    QSignalSpy finished(&model.captionText(), &EditorCaptionTextModel::wordEditFinished);
    EXPECT_TRUE(model.captionText().correctWord(word, QStringLiteral("changed")));
    ASSERT_TRUE(QTest::qWaitFor(settled, 20000));
    EXPECT_TRUE(model.captionText().deleteWord(word));
    ASSERT_TRUE(QTest::qWaitFor(settled, 20000));
    ASSERT_EQ(finished.size(), 2);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(finished[1][0].toBool());
    EXPECT_EQ(world.errors.size(), 2);
    EXPECT_EQ(model.captionText().wordTrimWords(), words);
    EXPECT_EQ(lineTexts(model.captions()), lines);
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_FALSE(model.captionText().isProcessingEdit());
}

// A word edit reads and writes the project transcript beside the GUI thread:
// it starts while another writer holds the store, the editor keeps its event
// loop, a second edit waits for the first, and the change shows once stored.
TEST(EditorCaptionTextModel, WordEditsAreStoredBesideTheGuiThread) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.services(60000));
    const TrimWordItem* target = wordInside(model);
    ASSERT_NE(target, nullptr);
    const TrimWordItem word = *target;

    // Another writer holds the store until it is let go.
    std::mutex gate;
    std::condition_variable turn;
    bool holding = false;
    bool letGo = false;
    std::atomic<bool> released = false;
    std::thread writer([&] {
        world.store.read([&](auto&) {
            std::unique_lock lock(gate);
            holding = true;
            turn.notify_all();
            // Let go on request; the bound only ends a test whose edit blocked.
            turn.wait_for(lock, std::chrono::seconds(20), [&] { return letGo; });
            released = true;
            return 0;
        });
    });
    {
        std::unique_lock lock(gate);
        turn.wait(lock, [&] { return holding; });
    }
    EXPECT_TRUE(model.captionText().correctWord(word, QStringLiteral("Tomatoes")));
    const bool returnedWhileHeld = !released;
    EXPECT_TRUE(returnedWhileHeld) << "the edit waited for the store on the GUI thread";
    EXPECT_TRUE(model.captionText().isProcessingEdit());
    EXPECT_FALSE(model.captionText().deleteWord(word)) << "one edit at a time";
    const auto listed = [&]() -> QString {
        for (const auto& w : model.captionText().wordTrimWords())
            if (w.id == word.id) return w.text;
        return {};
    };
    EXPECT_EQ(listed(), word.text) << "shown before it is stored";
    int turns = 0;
    QTimer::singleShot(0, [&] { ++turns; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return turns > 0; }, 5000));
    {
        std::lock_guard lock(gate);
        letGo = true;
    }
    turn.notify_all();
    writer.join();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.captionText().isProcessingEdit(); }, 20000));
    EXPECT_EQ(listed(), QStringLiteral("Tomatoes"));
    EXPECT_TRUE(lineTexts(model.captions()).join(' ').contains("Tomatoes"));
    EXPECT_TRUE(model.hasUnsavedChanges());
    QString stored;
    const auto transcript =
        world.store.loadLatestTranscript(world.project.id).value_or(core::TranscriptSegments{});
    for (const auto& segment : transcript)
        for (const auto& w : segment.wordTimings)
            if (w.id == word.id) stored = w.word.trimmed();
    EXPECT_EQ(stored, QStringLiteral("Tomatoes"));
    EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join(' ').toStdString();
}

// A translator that waits to be let go, and can fail on one line.
class GatedTranslation : public captions::TranslationProvider {
public:
    bool isAvailable() override { return true; }
    QStringList supportedLanguages() override { return {"fr"}; }
    QStringList translate(const QStringList& texts, const QString&, const QString&,
                          const core::CancellationToken&) override {
        while (!open.load()) QThread::msleep(2);
        QStringList out;
        for (const QString& text : texts) {
            if (!failOn.isEmpty() && text.contains(failOn))
                throw captions::TranslationError("offline");
            out << QStringLiteral("[fr] ") + text;
        }
        return out;
    }
    std::atomic<bool> open{false};
    QString failOn;
};

std::shared_ptr<captions::TranslationSession> sessionOf(
    const std::shared_ptr<GatedTranslation>& provider) {
    return std::make_shared<captions::TranslationSession>("en", "fr", provider);
}

TEST(EditorCaptionTextModel, TranslationIsAllOrNothingAndStaleResultsAreDropped) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.services(60000));
    const auto before = lineTexts(model.captions());
    ASSERT_GE(before.size(), 2);

    auto session = std::make_shared<GatedTranslation>();
    QSignalSpy finished(&model.captionText(), &EditorCaptionTextModel::translationFinished);
    model.captionText().translateCaptions(sessionOf(session));
    session->open = true;
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    for (const auto& text : lineTexts(model.captions())) EXPECT_TRUE(text.startsWith("[fr] "));
    // The preview chunks show the translated words.
    ASSERT_FALSE(model.captionChunks().empty());
    EXPECT_EQ(model.captionChunks().front().words.front().word.trimmed(), QStringLiteral("[fr]"));

    // A trim while the translation runs makes its result stale.
    auto late = std::make_shared<GatedTranslation>();
    model.captionText().translateCaptions(sessionOf(late));
    model.trim().nudgeOutPoint(-0.5);
    const auto trimmed = lineTexts(model.captions());
    late->open = true;
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    EXPECT_EQ(lineTexts(model.captions()), trimmed);

    auto failing = std::make_shared<GatedTranslation>();
    failing->failOn = trimmed.last();
    failing->open = true;
    model.captionText().translateCaptions(sessionOf(failing));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(lineTexts(model.captions()), trimmed);
}

// Re-transcribing the clip replaces only its own stretch of the project
// transcript; words of the same cached segments outside the clip stay.
TEST(EditorCaptionTextModel, RetranscriptionKeepsWordsOutsideTheClip) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    const auto cached = *world.store.loadLatestTranscript(world.project.id);
    // One segment spanning the whole talk, so it reaches into the clip.
    std::vector<core::WordTiming> all;
    for (const auto& s : cached) all.insert(all.end(), s.wordTimings.begin(), s.wordTimings.end());
    auto whole = core::TranscriptSegment::make(all.front().start, all.back().end, "x", 1.0F, all);
    world.store.saveTranscriptSegments(world.project.id, {whole}, "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
    auto services = world.services(60000);
    services.transcribe = [](const QString& wav, const core::CancellationToken&) {
        EXPECT_TRUE(QFile::exists(wav));
        // File time: the clip starts two seconds into the cut audio.
        const QStringList said = {"freshly", "watered", "beans",  "climb",    "every",
                                  "sunny",   "morning", "before", "breakfast"};
        std::vector<core::WordTiming> words;
        double t = 2.1;
        for (const QString& word : said) {
            const double length = 0.18 + 0.03 * word.size();
            words.push_back(core::WordTiming::make(word, t, t + length));
            t += length + 0.07 + 0.02 * (word.size() % 3);
        }
        return core::TranscriptSegments{
            core::TranscriptSegment::make(2.1, t, said.join(' '), 1.0F, words)};
    };
    ClipEditorViewModel model(clip, world.project, services);
    model.captionText().retranscribeClip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.captionText().isTranscribing(); }, 20000));
    ASSERT_EQ(model.captionText().transcribeStatusMessage(),
              QStringLiteral("Retranscription complete!"))
        << model.captionText().transcribeStatusMessage().value_or("").toStdString();
    const auto merged = *world.store.loadLatestTranscript(world.project.id);
    int outside = 0;
    int outsideBefore = 0;
    QStringList inside;
    for (const auto& w : all)
        if (w.end <= clip.startTime || w.start >= clip.endTime) ++outsideBefore;
    for (const auto& s : merged)
        for (const auto& w : s.wordTimings)
            if (w.start >= clip.startTime && w.end <= clip.endTime) {
                inside << w.word.trimmed();
            } else {
                ++outside;
                EXPECT_TRUE(w.end <= clip.startTime || w.start >= clip.endTime);
            }
    EXPECT_EQ(outside, outsideBefore);
    EXPECT_EQ(inside.join(' '),
              QStringLiteral("freshly watered beans climb every sunny morning before breakfast"));
    EXPECT_TRUE(
        lineTexts(model.captions()).join(' ').contains("watered beans", Qt::CaseInsensitive))
        << lineTexts(model.captions()).join(' ').toStdString();
}

// Each way a re-transcription the user asked for can end is said as it is:
// complete only when the words reached the project transcript; shown for
// this session when their timing is approximate (the transcript cache takes
// only measured timings) or the transcript could not be written; the filler
// cut is reported cleared only when there was one.
TEST(EditorCaptionTextModel, RetranscriptionOutcomesSayWhatHappened) {
    const QStringList spoken = {"freshly", "watered", "beans",  "climb",    "every",
                                "sunny",   "morning", "before", "breakfast"};
    const QString sessionOnly = QStringLiteral(
        "Captions ready for this session only — the project transcript could not be updated.");
    const QString clearedCut =
        QStringLiteral("Re-transcribe cleared filler cuts. Tap Remove Fillers to re-apply.");
    enum class Engine { measured, spread, silence, fails };
    const struct {
        const char* name;
        Engine engine;
        bool storeClosed = false;
        bool fillerCut = false;
        QString status;
        bool stored = false;
        QString shownWord;  // in the captions afterwards; empty: captions as before
        double lead = 0.1;  // from the clip's start to the first word
    } cases[] = {
        {"measured words", Engine::measured, false, false,
         QStringLiteral("Retranscription complete!"), true, QStringLiteral("watered")},
        {"measured words over a filler cut", Engine::measured, false, true,
         QStringLiteral("Retranscription complete!"), true, QStringLiteral("watered")},
        {"evenly spread words", Engine::spread, false, true,
         QStringLiteral("Captions ready (approximate word sync)."), false,
         QStringLiteral("watered")},
        // Caption lines snap to frames; words starting between two frames
        // must still read as spread.
        {"evenly spread words between frames", Engine::spread, false, false,
         QStringLiteral("Captions ready (approximate word sync)."), false,
         QStringLiteral("watered"), 1.8 + 0.5 / 30.0},
        {"store closed", Engine::measured, true, false, sessionOnly, false,
         QStringLiteral("watered")},
        {"silence",
         Engine::silence,
         false,
         false,
         QStringLiteral("No speech detected in this clip."),
         false,
         {}},
        {"engine fails",
         Engine::fails,
         false,
         false,
         QStringLiteral("Transcription failed: The speech model is missing."),
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
        core::Clip clip = world.clips.front();
        if (c.fillerCut) {
            core::FillerCutPlan plan;
            plan.keepSegments = {{0, 2}, {3, clip.endTime - clip.startTime}};
            clip.fillerCutJSON = plan.toJsonText();
        }
        const auto cachedBefore = world.store.loadLatestTranscript(world.project.id);
        auto services = world.services(60000);
        const Engine engine = c.engine;
        // The clip's audio is cut from two seconds before it, or from the
        // source's start when the clip begins sooner.
        const double firstWord = clip.startTime - std::max(clip.startTime - 2.0, 0.0) + c.lead;
        services.transcribe = [=](const QString&, const core::CancellationToken&) {
            switch (engine) {
                case Engine::measured:
                    return engineWords(spoken, true, firstWord);
                case Engine::spread:
                    return engineWords(spoken, false, firstWord);
                case Engine::silence:
                    return core::TranscriptSegments{};
                case Engine::fails:
                    break;
            }
            throw core::Error(QStringLiteral("The speech model is missing."));
        };
        ClipEditorViewModel model(clip, world.project, services);
        const QStringList captionsBefore = lineTexts(model.captions());
        QStringList said;
        QObject::connect(&model.captionText(), &EditorCaptionTextModel::transcriptionStateChanged,
                         &model, [&] {
                             const QString now =
                                 model.captionText().transcribeStatusMessage().value_or(QString());
                             if (said.isEmpty() || said.back() != now) said << now;
                         });
        if (c.storeClosed) world.store.close();
        model.captionText().retranscribeClip();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.captionText().isTranscribing(); }, 20000));
        if (c.storeClosed) world.store.open(world.dir.filePath("editor.db"));
        EXPECT_EQ(model.captionText().transcribeStatusMessage().value_or(QString()), c.status);
        EXPECT_EQ(said.mid(0, 3), QStringList({QStringLiteral("Starting transcription…"),
                                               QStringLiteral("Extracting clip audio…"),
                                               QStringLiteral("Transcribing clip audio…")}));
        const auto cachedAfter = world.store.loadLatestTranscript(world.project.id);
        EXPECT_EQ(cachedAfter != cachedBefore, c.stored);
        const QString shown = lineTexts(model.captions()).join(' ');
        if (c.shownWord.isEmpty()) {
            EXPECT_EQ(lineTexts(model.captions()), captionsBefore);
        } else {
            EXPECT_TRUE(shown.contains(c.shownWord)) << shown.toStdString();
            EXPECT_TRUE(model.fillerKeepSegments().empty());
            EXPECT_FALSE(model.buildEditedClip().fillerCutJSON.has_value());
        }
        EXPECT_EQ(model.cuts().fillerMessage(),
                  c.fillerCut && !c.shownWord.isEmpty() ? clearedCut : QString());
        // What a reopened editor shows: the new words only when they were stored.
        ClipEditorViewModel reopened(clip, world.project, world.services(60000));
        EXPECT_EQ(lineTexts(reopened.captions()).join(' ').contains(c.shownWord) &&
                      !c.shownWord.isEmpty(),
                  c.stored);
    }
}

// An automatic caption sync whose transcription fails says so in a passing
// banner; the status line belongs to the runs the user asks for.
TEST(EditorCaptionTextModel, FailedAutomaticCaptionSyncShowsABanner) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.hookText = QStringLiteral("Grow more food in less space");
    core::TranscriptSegments outside;
    const auto cached = *world.store.loadLatestTranscript(world.project.id);
    for (const auto& segment : cached)
        if (segment.endTime <= clip.startTime || segment.startTime >= clip.endTime)
            outside.push_back(segment);
    world.store.saveTranscriptSegments(world.project.id, outside, "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
    QStringList banners;
    auto services = world.services(60000);
    services.showBanner = [&banners](const QString& message) { banners << message; };
    services.transcribe = [](const QString&,
                             const core::CancellationToken&) -> core::TranscriptSegments {
        throw core::Error(QStringLiteral("The speech model is missing."));
    };
    ClipEditorViewModel model(clip, world.project, services);
    ASSERT_TRUE(model.captionsAreFromFallbackPlaceholder());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banners.isEmpty(); }, 20000));
    EXPECT_EQ(banners, QStringList({QStringLiteral("Caption sync failed — showing approximate "
                                                   "timings. The speech model is missing.")}));
    EXPECT_FALSE(model.captionText().transcribeStatusMessage().has_value());
    EXPECT_TRUE(model.captionsAreFromFallbackPlaceholder());
}

// A clip whose captions are only a placeholder is transcribed by itself,
// once, shortly after opening.
TEST(EditorCaptionTextModel, PlaceholderCaptionsAreTranscribedAutomatically) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.hookText = QStringLiteral("Grow more food in less space");
    // Only speech outside the clip is known.
    const auto cached = *world.store.loadLatestTranscript(world.project.id);
    core::TranscriptSegments outside;
    for (const auto& segment : cached)
        if (segment.endTime <= clip.startTime || segment.startTime >= clip.endTime)
            outside.push_back(segment);
    ASSERT_FALSE(outside.empty());
    world.store.saveTranscriptSegments(world.project.id, outside, "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
    std::atomic<int> runs{0};
    auto services = world.services(60000);
    services.transcribe = [&runs](const QString&, const core::CancellationToken&) {
        ++runs;
        const QStringList said = {"raised", "beds", "warm", "up", "early", "in", "spring"};
        std::vector<core::WordTiming> words;
        double t = 2.2;
        for (const QString& word : said) {
            words.push_back(core::WordTiming::make(word, t, t + 0.3 + 0.02 * word.size()));
            t += 0.45 + 0.03 * word.size();
        }
        return core::TranscriptSegments{
            core::TranscriptSegment::make(2.2, t, said.join(' '), 1.0F, words)};
    };
    ClipEditorViewModel model(clip, world.project, services);
    EXPECT_TRUE(model.captionsAreFromFallbackPlaceholder());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !model.captionsAreFromFallbackPlaceholder(); }, 20000));
    // A run nobody asked for says nothing in the status line.
    EXPECT_FALSE(model.captionText().transcribeStatusMessage().has_value());
    EXPECT_TRUE(
        QStringList(lineTexts(model.captions())).join(' ').contains("beds", Qt::CaseInsensitive));
    // A second automatic run would be asked for by the refresh delay (450 ms),
    // armed before this timer of twice that, and done on the shared pool.
    bool refreshDue = false;
    QTimer::singleShot(900, Qt::PreciseTimer, [&] { refreshDue = true; });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return refreshDue && QThreadPool::globalInstance()->activeThreadCount() == 0; },
        20000));
    vantorel::testing::processPendingEvents();
    EXPECT_EQ(runs.load(), 1);
}

// The word-trim list holds the words of the segments that end after 0 and
// start before the project's end; when that leaves none (a project of no
// known length), the caption words stand in, on the source timeline.
TEST(EditorCaptionTextModel, WordListKeepsTheProjectsSegmentsOrTakesTheCaptions) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    auto segments = *world.store.loadLatestTranscript(world.project.id);
    const double length = world.project.duration;
    segments.push_back(engineWords({"zinnia"}, true, -1.0).front());
    segments.back().endTime = 0.0;
    segments.push_back(engineWords({"yarrow"}, true, length).front());
    world.store.saveTranscriptSegments(world.project.id, segments, "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
    {
        ClipEditorViewModel model(clip, world.project, world.services(60000));
        QStringList listed;
        for (const auto& word : model.captionText().wordTrimWords()) listed << word.text;
        EXPECT_GT(listed.size(), 20);
        EXPECT_FALSE(listed.contains(QStringLiteral("zinnia")));
        EXPECT_FALSE(listed.contains(QStringLiteral("yarrow")));
    }
    core::Project unknownLength = world.project;
    unknownLength.duration = 0.0;
    ClipEditorViewModel model(clip, unknownLength, world.services(60000));
    std::vector<TrimWordItem> expected;
    for (const auto& line : model.captions())
        for (const auto& word : line.wordTimings)
            expected.push_back({word.id, word.word.trimmed(), word.start + clip.startTime,
                                word.end + clip.startTime, word.speakerID});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(model.captionText().wordTrimWords(), expected);
}

// Only speech outside the clip is stored for the project.
void keepOnlySpeechOutside(EditorWorld& world, const core::Clip& clip) {
    const auto cached = *world.store.loadLatestTranscript(world.project.id);
    core::TranscriptSegments outside;
    for (const auto& segment : cached)
        if (segment.endTime <= clip.startTime || segment.startTime >= clip.endTime)
            outside.push_back(segment);
    ASSERT_FALSE(outside.empty());
    world.store.saveTranscriptSegments(world.project.id, outside, "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
}

// Without speech in the clip its hook stands in as captions, unless the hook
// is one of the recogniser's stock artefacts.
TEST(EditorCaptionTextModel, TheHookStandsInUnlessItIsAStockArtefact) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    keepOnlySpeechOutside(world, world.clips.front());
    const struct {
        QString hook;
        bool standsIn;
    } cases[] = {
        {QStringLiteral("Grow more food in less space"), true},
        {QStringLiteral("Thanks for watching"), false},
        {QStringLiteral("Watch until the end"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook.toStdString());
        core::Clip clip = world.clips.front();
        clip.hookText = c.hook;
        ClipEditorViewModel model(clip, world.project, world.services(60000));
        EXPECT_EQ(model.captionsAreFromFallbackPlaceholder(), c.standsIn);
        EXPECT_EQ(lineTexts(model.captions()), c.standsIn ? QStringList{c.hook} : QStringList{});
    }
}

// The opening plans the one automatic re-transcription of coarse captions; a
// trim afterwards plans none, and a run finds the stored transcript first:
// measured words stored meanwhile make it unnecessary.
TEST(EditorCaptionTextModel, OnlyTheOpeningPlansAnAutomaticRetranscription) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.hookText = QStringLiteral("Grow more food in less space");
    keepOnlySpeechOutside(world, clip);
    std::atomic<int> runs{0};
    auto services = world.services(60000);
    services.transcribe = [&runs](const QString&, const core::CancellationToken&) {
        ++runs;
        return core::TranscriptSegments{};  // no speech heard
    };
    // Long enough for a planned run (450 ms) to have started and ended.
    const auto settle = [] {
        bool due = false;
        QTimer::singleShot(900, Qt::PreciseTimer, [&] { due = true; });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return due && QThreadPool::globalInstance()->activeThreadCount() == 0; }, 20000));
        vantorel::testing::processPendingEvents();
    };
    {
        ClipEditorViewModel model(clip, world.project, services);
        ASSERT_TRUE(model.captionsAreFromFallbackPlaceholder());
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs.load() == 1; }, 20000));
        settle();
        model.trim().nudgeInPoint(0.5);
        ASSERT_TRUE(model.captionsAreFromFallbackPlaceholder());
        settle();
        EXPECT_EQ(runs.load(), 1) << "a trim planned another run";
    }

    // Coarse captions when the editor opens; the clip's measured words are
    // stored before the planned run starts.
    runs = 0;
    world.store.saveTranscriptSegments(world.project.id,
                                       engineWords({"raised", "beds"}, false, clip.startTime + 0.1),
                                       "editorEdit", core::TranscriptCacheSource::editorEdit);
    vantorel::testing::ConsoleLines console;
    ClipEditorViewModel model(clip, world.project, services);
    ASSERT_FALSE(model.captionsAreFromFallbackPlaceholder());
    const QStringList garden = QStringLiteral(
                                   "raised beds warm up early so roots stay dry and seedlings "
                                   "grow strong before summer")
                                   .split(' ');
    QStringList said;
    while (said.size() * 0.42 < clip.endTime - clip.startTime) said << garden;
    world.store.saveTranscriptSegments(world.project.id,
                                       engineWords(said, true, clip.startTime + 0.1), "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !console
                        .starting(QStringLiteral("[ClipEditor] Skipping precise re-transcribe — "
                                                 "cache already has precise word timings"))
                        .isEmpty();
        },
        20000));
    settle();
    EXPECT_EQ(runs.load(), 0);
}

// The words of every segment, in order.
QStringList wordsOf(const core::TranscriptSegments& segments) {
    QStringList words;
    for (const auto& segment : segments)
        for (const auto& word : segment.wordTimings) words << word.word.trimmed();
    return words;
}

// Transcribing again a clip whose video was written over since its analysis
// would store another video's words as the project's: the button says the
// sentence and the run the editor makes by itself over coarse captions does
// not start; nothing is heard and the stored transcript stays as it was. On
// the talk as analysed both hear the clip and store what was heard.
TEST(EditorCaptionTextModel, AVideoWrittenOverIsNotTranscribedAgain) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::TranscriptSegments analysed = *world.store.loadLatestTranscript(world.project.id);
    const core::Project rewritten = vantorel::testing::rewrittenTalkProject(world.dir.path());
    const QString sentence = vantorel::testing::rewrittenTalkSentence();
    const QStringList said = {"raised", "beds", "warm", "up", "early", "in", "spring"};
    struct Case {
        const char* name;
        core::Project project;
        bool button;  // else the editor's own run over coarse captions
        bool refused;
    };
    const Case cases[] = {
        {"written over, Re-transcribe", rewritten, true, true},
        {"written over, by itself", rewritten, false, true},
        {"as analysed, Re-transcribe", world.project, true, false},
        {"as analysed, by itself", world.project, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Clip clip = world.clips.front();
        world.store.saveTranscriptSegments(world.project.id, analysed, "editorEdit",
                                           core::TranscriptCacheSource::editorEdit);
        if (!c.button) {
            // Only the hook stands in as the clip's captions.
            clip.hookText = QStringLiteral("Grow more food in less space");
            keepOnlySpeechOutside(world, clip);
        }
        const QStringList before = wordsOf(*world.store.loadLatestTranscript(world.project.id));
        world.errors.clear();
        std::atomic<int> heard{0};
        auto services = world.services(60000);
        services.transcribe = [&heard, said](const QString& wav, const core::CancellationToken&) {
            ++heard;
            EXPECT_GT(QFileInfo(wav).size(), 0);
            return engineWords(said, true);
        };
        vantorel::testing::ConsoleLines console;
        ClipEditorViewModel model(clip, c.project, services);
        if (c.button) {
            model.captionText().retranscribeClip();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return !model.captionText().isTranscribing() &&
                           !model.captionText().isRefreshingCaptions();
                },
                20000));
        } else if (c.refused) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return !console.starting("[ClipEditor] The clip is not transcribed again:")
                                .isEmpty();
                },
                20000));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model.captionsAreFromFallbackPlaceholder(); },
                                        20000));
        }
        const QStringList after = wordsOf(*world.store.loadLatestTranscript(world.project.id));
        if (c.refused) {
            EXPECT_EQ(heard.load(), 0);
            EXPECT_EQ(after.join(' ').toStdString(), before.join(' ').toStdString());
            EXPECT_EQ(world.errors, QStringList{sentence});
            if (c.button) {
                EXPECT_EQ(
                    model.captionText().transcribeStatusMessage().value_or(QString()).toStdString(),
                    sentence.toStdString());
            } else {
                EXPECT_TRUE(model.captionsAreFromFallbackPlaceholder());
            }
        } else {
            EXPECT_EQ(heard.load(), 1);
            EXPECT_NE(after, before);
            EXPECT_TRUE(after.join(' ').contains(said.join(' '))) << after.join(' ').toStdString();
            EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();
            if (c.button) {
                EXPECT_EQ(
                    model.captionText().transcribeStatusMessage().value_or(QString()).toStdString(),
                    "Retranscription complete!");
            }
        }
    }
}

}  // namespace
}  // namespace vantorel::editor
