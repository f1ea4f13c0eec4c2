/*
 * Tests the creator's view model through injected services: a fake player that records its seeks,
 * given transcripts and waveform loaders the tests control. Creator bundles these for the tests of
 * selection, texts and playback, many of them tables of cases. The waveform and refused video
 * tests build their own services, since they must hold a load open or count calls. Playback is
 * driven by calling timeTick by hand, while results that arrive later are awaited by running the
 * event loop.
 */
#include "customclip/views/custom_clip_creator_view_model.h"

#include "core/app_paths.h"
#include "customclip/custom_clip_test_support.h"
#include "testing/analysed_talk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace vantorel::customclip {
namespace {

using testsupport::FakePlayer;

// With no file at this path, a waveform is loaded only if the analysis audio was left in the temp
// folder.
core::Project projectOf(double duration) {
    return core::Project::create(QStringLiteral("Talk"), QStringLiteral("/nonexistent/talk.mp4"),
                                 duration);
}

// A view model over a fake player and a given transcript.
struct Creator {
    // Owned by the model, not by this struct: null until prepare makes the player, and not to be
    // used after tearDown.
    FakePlayer* player = nullptr;
    std::unique_ptr<CustomClipCreatorViewModel> model;

    Creator(double duration, std::optional<double> initialTime = std::nullopt,
            core::TranscriptSegments transcript = {}) {
        CreatorServices services;
        // Captures this Creator's address, so the object must stay where it was built until
        // prepare has run.
        services.makePlayer = [this] {
            auto fake = testsupport::makeCreatorPlayer();
            player = fake.get();
            return fake;
        };
        services.loadTranscript = [transcript](const QUuid&) { return transcript; };
        services.loadWaveform = [](const QString&, int, const core::CancellationToken&) {
            return std::vector<float>{};
        };
        model = std::make_unique<CustomClipCreatorViewModel>(
            projectOf(duration), QStringLiteral("/nonexistent/talk.mp4"), initialTime, services);
    }
};

// The project's full-length analysis audio left in the temp folder (empty),
// which makes the sheet load a waveform; its path, empty when not written.
QString leaveAnalysisAudio(const core::Project& project) {
    QDir().mkpath(core::AppPaths::tempDir());
    // The name must match the one loadWaveform builds, the id in capitals without braces, or the
    // model will not find the file.
    QFile master(QDir(core::AppPaths::tempDir())
                     .filePath(project.id.toString(QUuid::WithoutBraces).toUpper() + ".wav"));
    if (!master.open(QIODevice::WriteOnly)) return {};
    master.close();
    return master.fileName();
}

// The times are what the tests look at; the text is filler and the id is new on each call.
transcript::TrimWordItem wordAt(double start, double end) {
    return transcript::TrimWordItem{QUuid::createUuid(), QStringLiteral("word"), start, end, {}};
}

TEST(CustomClipCreatorViewModelTest, FirstSelectionFitsTheSource) {
    struct Case {
        double duration;
        std::optional<double> initial;
        double in, out;
    };
    // A start of 400 in 300 s is pulled back to 299, and its end of 344 is cut to 300. For 0.6 s
    // the latest start would be -0.4, so it becomes 0 and the range is the whole source.
    const Case cases[] = {
        {30.0, std::nullopt, 0.0, 30.0}, {300.0, std::nullopt, 0.0, 45.0},
        {300.0, 280.0, 280.0, 300.0},    {300.0, 400.0, 299.0, 300.0},
        {300.0, -5.0, 0.0, 45.0},        {0.6, 0.3, 0.0, 0.6},  // shorter than a second
    };
    for (const Case& c : cases) {
        Creator creator(c.duration, c.initial);
        EXPECT_DOUBLE_EQ(creator.model->inPoint(), c.in) << c.duration;
        EXPECT_DOUBLE_EQ(creator.model->outPoint(), c.out) << c.duration;
    }
}

TEST(CustomClipCreatorViewModelTest, MinimumLengthAndMessagesAgree) {
    struct Case {
        double duration, in, out;
        bool canCreate;
        const char* message;
    };
    // The rows sit on both sides of the limits: a length of 5.0 passes and 4.9 does not. An end
    // 0.05 past the video is over canCreate's 0.01 but under the message's 0.1.
    const Case cases[] = {
        {300.0, 10.0, 15.0, true, ""},
        {300.0, 10.0, 14.9, false, "Selection must be at least 5 seconds."},
        {300.0, 10.0, 13.0, false, "Selection must be at least 5 seconds."},
        {300.0, 20.0, 10.0, false, "Start point must be before end point."},
        {300.0, 290.0, 300.05, false, ""},  // just past the end: refused without a message
        {300.0, 290.0, 300.5, false, "Selection end is beyond the video duration."},
        {3.0, 0.0, 3.0, false, "Source video is shorter than the 5 second minimum."},
        {5.0, 0.0, 5.0, true, ""},
    };
    for (const Case& c : cases) {
        Creator creator(c.duration);
        // The setters do not clamp or reorder, which is how the reversed and overlong ranges get
        // in.
        creator.model->setInPoint(c.in);
        creator.model->setOutPoint(c.out);
        EXPECT_EQ(creator.model->canCreate(), c.canCreate) << c.in << "-" << c.out;
        // No message is compared as an empty string, matching the empty entries of the table.
        EXPECT_EQ(creator.model->validationMessage().value_or(QString()),
                  QString::fromUtf8(c.message))
            << c.in << "-" << c.out;
    }
}

TEST(CustomClipCreatorViewModelTest, LockedLengthsStayInsideTheSource) {
    struct Case {
        double duration, in, out, length, wantIn, wantOut;
    };
    // The rows are, in order: room on both sides, shifted back from the end, a source shorter than
    // the length, and shifted on from the start. In the last, the middle 5 less 15 gives -10, so
    // the range is 0 to 30.
    const Case cases[] = {
        {300.0, 100.0, 110.0, 60.0, 75.0, 135.0},
        {120.0, 100.0, 110.0, 60.0, 60.0, 120.0},
        {20.0, 5.0, 10.0, 60.0, 0.0, 20.0},
        {300.0, 0.0, 10.0, 30.0, 0.0, 30.0},
    };
    for (const Case& c : cases) {
        Creator creator(c.duration);
        creator.model->setInPoint(c.in);
        creator.model->setOutPoint(c.out);
        creator.model->lockDuration(c.length);
        EXPECT_DOUBLE_EQ(creator.model->inPoint(), c.wantIn) << c.duration << " " << c.in;
        EXPECT_DOUBLE_EQ(creator.model->outPoint(), c.wantOut) << c.duration << " " << c.in;
        // No player was made here: seek still moves the playhead to the new in point without one.
        EXPECT_DOUBLE_EQ(creator.model->currentTime(), c.wantIn);
    }
}

TEST(CustomClipCreatorViewModelTest, WordTapsAlternateAndKeepTheMinimumApart) {
    Creator creator(300.0);
    CustomClipCreatorViewModel& m = *creator.model;
    // Needed because the test reads the fake player's position, and the player exists only from
    // here on.
    m.prepare();
    m.setInPoint(10.0);
    m.setOutPoint(20.0);
    // A start after out - 5 lands on out - 5.
    m.selectTrimWord(wordAt(17.0, 17.4));
    // The smaller of 20 - 5 and the word's start at 17.
    EXPECT_DOUBLE_EQ(m.inPoint(), 15.0);
    EXPECT_EQ(m.wordTrimMode(), WordTrimMode::setEnd);
    EXPECT_DOUBLE_EQ(creator.player->position(), 15.0);
    // An end before in + 5 lands on in + 5; the player waits just before it.
    m.selectTrimWord(wordAt(16.0, 16.5));
    // The larger of the word's end at 16.5 and 15 + 5.
    EXPECT_DOUBLE_EQ(m.outPoint(), 20.0);
    EXPECT_EQ(m.wordTrimMode(), WordTrimMode::setStart);
    EXPECT_DOUBLE_EQ(creator.player->position(), 19.95);
    // The mode is back at setStart, so this pair sets the start and then the end. Both words lie
    // far enough out to be taken as they are.
    m.selectTrimWord(wordAt(2.0, 2.3));
    m.selectTrimWord(wordAt(40.0, 40.6));
    EXPECT_DOUBLE_EQ(m.inPoint(), 2.0);
    EXPECT_DOUBLE_EQ(m.outPoint(), 40.6);
    EXPECT_EQ(m.wordTrimMode(), WordTrimMode::setStart);
    EXPECT_TRUE(m.canCreate());
    // Touching an edge is outside; the playhead at a word's end leaves it.
    EXPECT_FALSE(m.isWordInRange(wordAt(1.0, 2.0)));
    EXPECT_FALSE(m.isWordInRange(wordAt(40.6, 41.0)));
    EXPECT_TRUE(m.isWordInRange(wordAt(1.0, 2.1)));
    // At 2.3 the first word has just ended and the second begins, so exactly one of them is
    // active.
    m.seek(2.3, true, true);
    EXPECT_FALSE(m.isWordActive(wordAt(2.0, 2.3)));
    EXPECT_TRUE(m.isWordActive(wordAt(2.3, 2.5)));
}

TEST(CustomClipCreatorViewModelTest, TranscriptBecomesWordsAndTheHintFollowsThePlayhead) {
    const auto seg = [](double a, double b, const QString& text,
                        std::vector<core::WordTiming> words = {}) {
        return core::TranscriptSegment::make(a, b, text, 1.0F, std::move(words));
    };
    // Gives three items to pick: two timed words, with the blank one dropped, and the second
    // segment as a whole. The last segment is blank and gives none.
    const core::TranscriptSegments transcript = {
        seg(1.0, 3.0, QStringLiteral("Soil first"),
            {core::WordTiming::make(QStringLiteral("Soil"), 1.0, 1.5),
             core::WordTiming::make(QStringLiteral("  "), 1.6, 1.7),
             core::WordTiming::make(QStringLiteral("first"), 2.0, 2.6)}),
        seg(5.0, 7.0, QStringLiteral("  Then seeds ")),
        seg(9.0, 10.0, QStringLiteral("   ")),
    };
    Creator creator(60.0, std::nullopt, transcript);
    CustomClipCreatorViewModel& m = *creator.model;
    m.prepare();
    ASSERT_EQ(m.wordTrimWords().size(), 3u);
    EXPECT_EQ(m.wordTrimWords()[0].text, QStringLiteral("Soil"));
    EXPECT_EQ(m.wordTrimWords()[1].text, QStringLiteral("first"));
    EXPECT_EQ(m.wordTrimWords()[2].text, QStringLiteral("Then seeds"));
    // The item made from a segment without word timings carries the segment's own end.
    EXPECT_DOUBLE_EQ(m.wordTrimWords()[2].absoluteEnd, 7.0);

    // Hints keep the text untrimmed, unlike the words to pick. At 3.0 the first segment has ended,
    // and the starts at 1 and 5 are equally near. At 30 the nearest start is 9, so its blank text
    // is the hint.
    const struct {
        double time;
        const char* hint;
    } hints[] = {
        {1.2, "Soil"},           // inside a word
        {1.8, "Soil first"},     // between words: the segment
        {6.0, "  Then seeds "},  // a segment without words
        {3.0, "Soil first"},     // no segment: the nearest start, earlier on a tie
        {30.0, "   "},
    };
    for (const auto& h : hints) {
        m.seek(h.time, true, false);
        ASSERT_TRUE(m.transcriptHint()) << h.time;
        EXPECT_EQ(*m.transcriptHint(), QString::fromUtf8(h.hint)) << h.time;
    }
}

TEST(CustomClipCreatorViewModelTest, PlaybackLoopsInsideTheSelection) {
    Creator creator(120.0);
    CustomClipCreatorViewModel& m = *creator.model;
    m.prepare();
    ASSERT_NE(creator.player, nullptr);
    // prepare puts the player at the in point, here still the default 0.
    EXPECT_EQ(creator.player->seeks.front(), 0.0);
    m.setInPoint(10.0);
    m.setOutPoint(20.0);
    // Play from outside the range starts at the in point, unmuted.
    m.play();
    EXPECT_TRUE(creator.player->playing);
    EXPECT_FALSE(creator.player->muted);
    EXPECT_DOUBLE_EQ(creator.player->position(), 10.0);
    // Moves the fake's own position as well, so that it agrees with the tick passed by hand.
    creator.player->advanceTo(15.0);
    m.timeTick(15.0);
    EXPECT_DOUBLE_EQ(m.currentTime(), 15.0);
    // Reaching out - 0.05 jumps back once; ticks during the jump do not move the playhead.
    creator.player->advanceTo(19.96);
    const std::size_t seeksBefore = creator.player->seeks.size();
    m.timeTick(19.96);
    // This tick is past the limit too, but the jump is under way: it must neither seek again nor
    // move the playhead to 19.99.
    m.timeTick(19.99);
    EXPECT_EQ(creator.player->seeks.size(), seeksBefore + 1);
    EXPECT_DOUBLE_EQ(m.currentTime(), 19.96);
    // The jump ends when seekFinished arrives, which needs the event loop to run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.currentTime() == 10.0; }, 2000));
    // The loop goes on playing by itself after the jump.
    EXPECT_TRUE(creator.player->playing);
    // Arrows clamp at the ends; the sheet's pause stops the player.
    m.seek(-1.0 / 30.0, true, true);
    EXPECT_DOUBLE_EQ(m.currentTime(), 0.0);
    EXPECT_FALSE(creator.player->playing);
    m.seek(121.0, true, true);
    EXPECT_DOUBLE_EQ(m.currentTime(), 120.0);
    // Jump to End with a range under 0.05 s lands on the in point.
    m.setInPoint(50.0);
    // The end less 0.05 would be 49.98, before the in point.
    m.setOutPoint(50.03);
    m.jumpToEnd();
    EXPECT_DOUBLE_EQ(m.currentTime(), 50.0);
    m.tearDown();
    EXPECT_EQ(m.player(), nullptr);
    EXPECT_FALSE(m.isPlaying());
    // Closing drops the player but keeps the selection.
    EXPECT_DOUBLE_EQ(m.inPoint(), 50.0);
}

// A waveform still loading when the sheet closes belongs to that opening:
// opened again, the sheet shows its own load, not the late one.
TEST(CustomClipCreatorViewModelTest, AWaveformLoadOutlivingItsOpeningIsDropped) {
    const core::Project project = projectOf(120.0);
    const QString master = leaveAnalysisAudio(project);
    ASSERT_FALSE(master.isEmpty());

    // Each load waits for its own gate; all open before the model goes.
    struct Gates {
        std::atomic<bool> open[2] = {false, false};
        std::atomic<int> calls{0};
        std::atomic<bool> firstEnded{false};
        ~Gates() {
            for (auto& gate : open) gate = true;
        }
    };
    auto gates = std::make_shared<Gates>();
    CreatorServices services;
    services.makePlayer = [] { return testsupport::makeCreatorPlayer(); };
    services.loadTranscript = [](const QUuid&) { return core::TranscriptSegments{}; };
    services.loadWaveform = [gates](const QString&, int, const core::CancellationToken&) {
        // The call number picks both the gate and the level, 0.9 for the first load and 0.2 for
        // the second, so the data shows which load it came from. The token is ignored, so the
        // first load runs on after its cancel.
        const int call = gates->calls++;
        while (!gates->open[std::min(call, 1)].load()) std::this_thread::yield();
        if (call == 0) gates->firstEnded = true;
        return std::vector<float>(8, call == 0 ? 0.9F : 0.2F);
    };
    CustomClipCreatorViewModel m(project, QStringLiteral("/nonexistent/talk.mp4"), std::nullopt,
                                 services);
    m.prepare();
    EXPECT_TRUE(m.isWaveformLoading());
    // The first load must have begun before it is cancelled, or the second could become call 0 and
    // the gates would be mixed up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gates->calls.load() == 1; }));
    m.tearDown();
    // Cleared at once, although the first load is still waiting at its closed gate.
    EXPECT_FALSE(m.isWaveformLoading());
    m.prepare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gates->calls.load() == 2; }));

    gates->open[0] = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gates->firstEnded.load(); }));
    // Runs what is queued for this thread, giving a late result the chance to land if it were not
    // dropped.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The first load's result would have cleared the flag and stored its 0.9 levels.
    EXPECT_TRUE(m.isWaveformLoading()) << "the second opening's load is still running";
    EXPECT_TRUE(m.waveformData().empty());

    // Set up before the gate opens, so the signal cannot come before the spy listens.
    QSignalSpy loaded(&m, &CustomClipCreatorViewModel::waveformChanged);
    gates->open[1] = true;
    ASSERT_TRUE(loaded.wait());
    EXPECT_FALSE(m.isWaveformLoading());
    EXPECT_EQ(m.waveformData(), std::vector<float>(8, 0.2F));
    m.tearDown();
}

// Closing the sheet while the waveform of a long source is still being read
// stops the read instead of waiting for it to end.
TEST(CustomClipCreatorViewModelTest, ClosingStopsAWaveformStillLoading) {
    const core::Project project = projectOf(3600.0);
    const QString master = leaveAnalysisAudio(project);
    ASSERT_FALSE(master.isEmpty());

    // Written by the loading thread and read by the test, hence atomic.
    struct Load {
        std::atomic<bool> started{false};
        std::atomic<bool> stoppedByCancel{false};
    };
    auto load = std::make_shared<Load>();
    CreatorServices services;
    services.makePlayer = [] { return testsupport::makeCreatorPlayer(); };
    services.loadTranscript = [](const QUuid&) { return core::TranscriptSegments{}; };
    services.loadWaveform = [load](const QString&, int, const core::CancellationToken& token) {
        load->started = true;
        // A read far longer than any test: only a cancel ends it early.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!token.isCancelled() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Tells a cancel from the time limit, the two ways out of the loop.
        load->stoppedByCancel = token.isCancelled();
        // Leaves with CancelledError, as the loadWaveform service is meant to once its token is
        // cancelled.
        token.throwIfCancelled();
        return std::vector<float>(8, 0.5F);
    };
    // The load must stop on both ways out: an explicit tearDown, and the destructor without one.
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed, then destroyed" : "destroyed while open");
        // Both rounds share this object, so the marks of the first must not count for the second.
        load->started = false;
        load->stoppedByCancel = false;
        auto m = std::make_unique<CustomClipCreatorViewModel>(
            project, QStringLiteral("/nonexistent/talk.mp4"), std::nullopt, services);
        m->prepare();
        // A load cancelled before it began would never set stoppedByCancel.
        ASSERT_TRUE(QTest::qWaitFor([&] { return load->started.load(); }));
        if (closeFirst) m->tearDown();
        // Destroying the model waits for the load to end, so the mark can be checked right after
        // without another wait.
        m.reset();
        EXPECT_TRUE(load->stoppedByCancel.load());
    }
    QFile::remove(master);
}

// A video written over since its analysis, its master the same file under a
// second name: the creator says the sentence once however often it opens,
// makes no player and draws no waveform from the video, and keeps the words
// to read. The talk as analysed still plays.
TEST(CustomClipCreatorViewModelTest, AVideoWrittenOverSinceItsAnalysisIsSaidOnceAndNotPlayed) {
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const core::Project rewritten = vantorel::testing::rewrittenTalkProject(dir.path());

    struct Case {
        const char* name;
        core::Project project;
        bool refused;
    };
    // The second case guards against refusing too much: an unchanged video must still get its
    // player and its waveform.
    const Case cases[] = {{"written over", rewritten, true}, {"as analysed", talk.project, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int players = 0;
        QStringList errors;
        // Shared with the loader, which runs on another thread. The test looks at the list only
        // after the loads have ended.
        auto reads = std::make_shared<QStringList>();
        CreatorServices services;
        services.makePlayer = [&players] {
            ++players;
            return testsupport::makeCreatorPlayer();
        };
        services.loadTranscript = [&talk](const QUuid&) { return talk.transcript; };
        services.loadWaveform = [reads](const QString& path, int, const core::CancellationToken&) {
            *reads << path;  // read back on the GUI thread once the load ended
            return std::vector<float>(8, 0.5F);
        };
        services.showError = [&errors](const QString& message) { errors << message; };
        CustomClipCreatorViewModel model(c.project, c.project.sourceVideoURL, std::nullopt,
                                         services);
        // Opened twice on the same model, since the sentence must not be repeated at the second
        // opening.
        for (int opening = 0; opening < 2; ++opening) {
            model.prepare();
            // Also passes at once when no load was started, as may happen for the refused video.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isWaveformLoading(); }));
            EXPECT_EQ(model.player() == nullptr, c.refused);
            // Must do no harm when the video was refused and there is no player.
            model.play();
            model.tearDown();
        }
        // The words outlast tearDown and are there for the refused video too.
        EXPECT_FALSE(model.wordTrimWords().empty());
        if (c.refused) {
            // A list of exactly one entry after two openings shows that the sentence was said
            // once.
            EXPECT_EQ(errors, QStringList{vantorel::testing::rewrittenTalkSentence()});
            EXPECT_EQ(model.videoRefusal(), vantorel::testing::rewrittenTalkSentence());
            EXPECT_EQ(players, 0);
            // The list may hold the analysis audio, which still fits the words. What must not be
            // read is the video or its master.
            for (const QString& path : *reads) {
                EXPECT_NE(path, c.project.sourceVideoURL);
                EXPECT_NE(path, c.project.cfrMasterURL.value_or(QString()));
            }
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            EXPECT_FALSE(model.videoRefusal().has_value());
            // One player for each opening, since tearDown drops the first.
            EXPECT_EQ(players, 2);
            EXPECT_EQ(reads->size(), 2);
        }
    }
}

TEST(CustomClipCreatorViewModelTest, TextsOfTheSelectionAndPlayhead) {
    Creator creator(300.0);
    CustomClipCreatorViewModel& m = *creator.model;
    m.setInPoint(65.0);
    m.setOutPoint(110.0);
    EXPECT_EQ(m.selectionSummaryText(), QStringLiteral("1:05 - 1:50 (45s)"));
    // The end 124.5 shows as 2:05, and the length of 59.5 s as a full minute.
    m.setOutPoint(124.5);
    EXPECT_EQ(m.selectionSummaryText(), QStringLiteral("1:05 - 2:05 (1m 0s)"));
    // Reversed by five seconds: the points show as set, and the length is 0s instead of negative.
    m.setOutPoint(60.0);
    EXPECT_EQ(m.selectionSummaryText(), QStringLiteral("1:05 - 1:00 (0s)"));
    // No player was made in this test, so the playhead text comes from the model's own time.
    m.seek(75.0, true, false);
    EXPECT_EQ(m.playheadTimeText(), QStringLiteral("1:15 / 5:00"));
}

}  // namespace
}  // namespace vantorel::customclip
