#include "editor/editor_cuts_model.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMediaPlayer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace vantorel::editor {
namespace {

using testsupport::EditorWorld;
using testsupport::engineWords;
using testsupport::FakePlayer;
using testsupport::lineTexts;
using testsupport::wordInside;

TEST(EditorCutsModel, ReplaceAllLivesInTheTranscriptAndMasksOnlyInTheCaptions) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    ClipEditorViewModel model(clip, world.project, world.services(60000));
    const TrimWordItem* target = wordInside(model);
    ASSERT_NE(target, nullptr);
    const QString search = target->text;
    const int matches = model.captionText().countWordMatches(search, false);
    ASSERT_GT(matches, 0);
    const auto stored = [&] {
        return QTest::qWaitFor([&] { return !model.captionText().isProcessingEdit(); }, 20000);
    };
    EXPECT_EQ(model.captionText().replaceAllWords(search, QStringLiteral("damn"), false), matches);
    ASSERT_TRUE(stored());
    EXPECT_EQ(
        model.captionText().replaceAllWords(QStringLiteral("damn"), QStringLiteral("damn"), true),
        0);
    const auto countIn = [](const captions::CaptionLines& lines, const QString& text) {
        int count = 0;
        for (const auto& line : lines)
            for (const auto& word : line.wordTimings) count += word.word.trimmed() == text;
        return count;
    };
    const int shown = countIn(model.captions(), QStringLiteral("damn"));
    ASSERT_GT(shown, 0);
    const auto transcriptBefore = *world.store.loadLatestTranscript(world.project.id);

    // Masking changes the editor's captions and is an edit of the clip.
    EXPECT_EQ(model.cuts().censorProfanity(), shown);
    EXPECT_EQ(countIn(model.captions(), kBleep), shown);
    EXPECT_EQ(countIn(model.captions(), QStringLiteral("damn")), 0);
    EXPECT_FALSE(lineTexts(model.captions()).join(' ').contains("damn"));
    EXPECT_TRUE(model.hasUnsavedChanges());
    EXPECT_FALSE(model.captionText().isProcessingEdit()) << "nothing is stored";

    // The shared transcript keeps the spoken words, so other clips and later
    // captions built from it do not inherit the masks.
    const auto transcriptAfter = *world.store.loadLatestTranscript(world.project.id);
    EXPECT_EQ(transcriptAfter, transcriptBefore);
    ClipEditorViewModel reopened(clip, world.project, world.services(60000));
    EXPECT_EQ(countIn(reopened.captions(), QStringLiteral("damn")), shown);
    EXPECT_EQ(countIn(reopened.captions(), kBleep), 0);
}

// Remove Fillers and a re-transcription both work on the clip's audio and
// rewrite the captions' timing: while one runs the other is refused.
TEST(EditorCutsModel, RemoveFillersWaitsForARetranscription) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto services = world.services(60000);
    services.transcribe = [=](const QString&, const core::CancellationToken& token) {
        entered->store(true);
        while (!release->load() && !token.isCancelled()) QThread::msleep(5);
        return engineWords({"raised", "beds", "warm", "up", "early", "in", "spring"}, true);
    };
    ClipEditorViewModel model(world.clips.front(), world.project, services);
    model.captionText().retranscribeClip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered->load(); }, 20000));
    model.cuts().removeFillers();
    EXPECT_FALSE(model.cuts().isApplyingFillerCut());
    EXPECT_EQ(model.cuts().fillerMessage(),
              QStringLiteral("Wait for the re-transcription to finish, then remove fillers."));
    release->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.captionText().isTranscribing(); }, 20000));
    EXPECT_EQ(model.captionText().transcribeStatusMessage(),
              QStringLiteral("Retranscription complete!"));
    model.cuts().removeFillers();
    EXPECT_TRUE(model.cuts().isApplyingFillerCut());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cuts().isApplyingFillerCut(); }, 30000));
}

// Cutting fillers and pauses measures the clip's audio beside the GUI thread:
// the request returns at once with the editor busy, the event loop keeps
// turning meanwhile, a second request is refused, and a measurement that
// finishes after the clip changed is dropped instead of cutting the new clip.
TEST(EditorCutsModel, PausesAreMeasuredOffTheGuiThread) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    ClipEditorViewModel model(clip, world.project, world.servicesWithPlayer());
    const TrimWordItem* anchor = wordInside(model);
    ASSERT_NE(anchor, nullptr);
    ASSERT_TRUE(model.captionText().insertWord(
        *anchor, captions::CaptionTimingRepair::WordInsertPlacement::after, QStringLiteral("um")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.captionText().isProcessingEdit(); }, 20000));

    int turns = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start();

    model.cuts().removeFillers();
    EXPECT_TRUE(model.cuts().isApplyingFillerCut());
    EXPECT_TRUE(model.fillerKeepSegments().empty()) << "nothing is cut before the measurement";
    const QString busy = model.cuts().fillerMessage();
    model.cuts().removeFillers();  // refused while the first runs
    EXPECT_EQ(model.cuts().fillerMessage(), busy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cuts().isApplyingFillerCut(); }, 30000));
    EXPECT_GT(turns, 0);
    EXPECT_TRUE(model.cuts().fillerMessage().startsWith("Removed "))
        << model.cuts().fillerMessage().toStdString();
    EXPECT_FALSE(model.fillerKeepSegments().empty());
    EXPECT_TRUE(world.store.fetchClip(clip.id)->fillerCutJSON.has_value());

    // A trim drops the cut, and with it the line that told of it.
    model.trim().nudgeOutPoint(-0.2);
    EXPECT_TRUE(model.fillerKeepSegments().empty());
    EXPECT_EQ(model.cuts().fillerMessage(), QString())
        << model.cuts().fillerMessage().toStdString();
    ASSERT_TRUE(model.saveNow());
    model.cuts().removeFillers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cuts().isApplyingFillerCut(); }, 30000));
    ASSERT_FALSE(model.fillerKeepSegments().empty());

    // A trim while the pauses are measured: the late result is dropped.
    model.cuts().clearFillerCut();
    ASSERT_TRUE(model.saveNow());
    model.cuts().removeFillers();
    ASSERT_TRUE(model.cuts().isApplyingFillerCut());
    model.trim().nudgeInPoint(0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cuts().isApplyingFillerCut(); }, 30000));
    EXPECT_TRUE(model.fillerKeepSegments().empty());
    EXPECT_TRUE(model.cuts().fillerMessage().startsWith("The clip changed"))
        << model.cuts().fillerMessage().toStdString();
    EXPECT_FALSE(world.store.fetchClip(clip.id)->fillerCutJSON.has_value());
}

// Remove Filler Words on the Qt player: a paused preview stays paused at its
// moment, also once the cut's spliced preview takes the player over; a
// preview that was playing plays the cut from its first kept moment.
TEST(EditorCutsModel, RemovingFillersPlaysOnlyAPreviewThatWasPlaying) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        auto player = std::make_shared<QtPlayerBackend>();
        player->mediaPlayer()->setAudioOutput(nullptr);  // the test machine has no sound device
        ClipEditorViewModel model(world.clips.front(), world.project,
                                  world.servicesWithPlayer(player));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto status = player->mediaPlayer()->mediaStatus();
                return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
            },
            15000));
        const TrimWordItem* anchor = wordInside(model);
        ASSERT_NE(anchor, nullptr);
        const double at = (anchor->absoluteStart + anchor->absoluteEnd) / 2.0;
        ASSERT_TRUE(model.captionText().insertWord(
            *anchor, captions::CaptionTimingRepair::WordInsertPlacement::after,
            QStringLiteral("um")));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !model.captionText().isProcessingEdit(); }, 20000));
        model.playback().seek(at);
        // Looping, a playing preview is still playing when the cut is in. The
        // choice is kept for the next editor: it goes back once this one ends.
        model.playback().setLoopsPreview(true);
        const auto unloop = qScopeGuard([&model] { model.playback().setLoopsPreview(false); });
        if (playing) model.playback().play();

        model.cuts().removeFillers();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cuts().isApplyingFillerCut(); }, 30000));
        ASSERT_FALSE(model.fillerKeepSegments().empty())
            << model.cuts().fillerMessage().toStdString();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model.playback().isSplicedPreviewActive(); }, 60000));
        QCoreApplication::processEvents();
        const bool playerPlays =
            player->mediaPlayer()->playbackState() == QMediaPlayer::PlayingState;
        EXPECT_EQ(model.playback().isPlaying(), playing);
        EXPECT_EQ(playerPlays, playing);
        if (!playing) {
            // Where it was, to a frame of the spliced preview.
            EXPECT_NEAR(model.playback().currentTime(), at, 1.0 / 30.0);
        }
        model.close();
    }
}

// The cuts' side of an open clip, as plain values: the spoken words as a
// speech engine gives them, the clip's range and its source, and a record of
// what the cuts asked of the editor.
struct PlainClip {
    QTemporaryDir dir;
    QString source;
    TrimRange range;
    captions::CaptionLines uncut;
    captions::CaptionLines shown;
    core::StateChanges captionChanges;
    bool singleSpeaker = true;
    bool refreshing = false;
    int edits = 0;
    int saves = 0;
    bool playing = false;            // the preview plays
    std::vector<double> playedFrom;  // where the cuts asked the preview to play from

    // espeak says the words; "um" lies in a gap it leaves between "beds" and
    // "early", as an engine hears a filler.
    bool open() {
        source = vantorel::testing::makeSpeech(dir.filePath("talk.wav"),
                                               QStringLiteral("we plant the beds early in spring"));
        if (source.isEmpty()) return false;
        range = {0.0, vantorel::testing::probeDuration(source)};
        const QStringList said = {"we", "plant", "the", "beds", "um", "early", "in", "spring"};
        std::vector<core::WordTiming> words;
        const double step = (range.end - 0.2) / double(said.size());
        for (int i = 0; i < said.size(); ++i)
            words.push_back(
                core::WordTiming::make(said[i], 0.1 + i * step, 0.1 + i * step + step * 0.8));
        uncut = {captions::CaptionLine::make(said.join(' '), words.front().start, words.back().end,
                                             words)};
        shown = uncut;
        return range.end > 1.0;
    }

    CutsDraft draft() {
        CutsDraft d;
        d.projectId = QUuid::createUuid();
        d.clipId = QUuid::createUuid();
        d.range = [this] { return range; };
        d.sourceMedia = [this] { return source; };
        d.workFolder = [this] { return dir.filePath("work"); };
        d.backgroundToken = [] { return core::CancellationToken(); };
        d.isSingleSpeaker = [this] { return singleSpeaker; };
        d.uncutCaptions = [this]() -> const captions::CaptionLines& { return uncut; };
        d.shownCaptions = [this]() -> const captions::CaptionLines& { return shown; };
        d.captionsArePlaceholder = [] { return false; };
        d.isRefreshingCaptions = [this] { return refreshing; };
        d.captionChanges = [this]() -> const core::StateChanges& { return captionChanges; };
        d.showCaptions = [this](captions::CaptionLines lines) { shown = std::move(lines); };
        d.markEdited = [this] { ++edits; };
        d.saveNow = [this] {
            ++saves;
            return true;
        };
        d.isPreviewPlaying = [this] { return playing; };
        d.playPreviewFrom = [this](double time) { playedFrom.push_back(time); };
        return d;
    }
};

QStringList shownWords(const captions::CaptionLines& lines) {
    QStringList out;
    for (const auto& line : lines)
        for (const auto& word : line.wordTimings) out << word.word.trimmed();
    return out;
}

// Without an editor: the cuts model works on what it is given and asks for
// the rest. A filler is cut out of the clip and its captions, the cut is an
// edit saved at once; a paused preview stays where it was, a playing one
// plays the cut from its first kept stretch; taking it back shows the uncut
// words; a range that moves while the audio is measured drops the late result.
TEST(EditorCutsModel, CutsAClipGivenAsPlainValues) {
    PlainClip clip;
    ASSERT_TRUE(clip.open());
    EditorCutsModel cuts(clip.draft());
    QDir().mkpath(clip.dir.filePath("work"));

    cuts.removeFillers();
    EXPECT_TRUE(cuts.isApplyingFillerCut());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cuts.isApplyingFillerCut(); }, 30000));
    EXPECT_TRUE(cuts.fillerMessage().startsWith("Removed ")) << cuts.fillerMessage().toStdString();
    ASSERT_FALSE(cuts.keepSegments().empty());
    ASSERT_TRUE(cuts.fillerCutJSON());
    EXPECT_FALSE(shownWords(clip.shown).contains("um"));
    EXPECT_TRUE(shownWords(clip.shown).contains("spring"));
    EXPECT_EQ(clip.edits, 1);
    EXPECT_EQ(clip.saves, 1);
    EXPECT_TRUE(clip.playedFrom.empty()) << "the paused preview is not started";
    EXPECT_TRUE(QDir(clip.dir.filePath("work")).isEmpty()) << "the measured audio goes";

    cuts.clearFillerCut();
    EXPECT_FALSE(cuts.hasFillerCut());
    EXPECT_EQ(clip.shown, clip.uncut);
    EXPECT_EQ(clip.edits, 2);

    clip.playing = true;
    cuts.removeFillers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cuts.isApplyingFillerCut(); }, 30000));
    ASSERT_TRUE(cuts.hasFillerCut());
    ASSERT_EQ(clip.playedFrom.size(), 1U);
    EXPECT_DOUBLE_EQ(clip.playedFrom.front(), clip.range.start + cuts.keepSegments().front().start);
    EXPECT_EQ(clip.saves, 2);
    cuts.clearFillerCut();
    clip.playing = false;

    cuts.removeFillers();
    ASSERT_TRUE(cuts.isApplyingFillerCut());
    clip.range.end -= 0.3;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cuts.isApplyingFillerCut(); }, 30000));
    EXPECT_TRUE(cuts.fillerMessage().startsWith("The clip changed"))
        << cuts.fillerMessage().toStdString();
    EXPECT_FALSE(cuts.hasFillerCut());
    EXPECT_EQ(clip.saves, 2);
}

// What the cuts refuse, read from what they are given, with the line shown.
TEST(EditorCutsModel, RefusesWhatTheClipCannotCut) {
    struct Case {
        const char* name;
        std::function<void(PlainClip&)> set;
        QString message;
    };
    const std::vector<Case> cases = {
        {"two speakers framed", [](PlainClip& c) { c.singleSpeaker = false; },
         QStringLiteral("Turn off dual-speaker mode before removing fillers.")},
        {"a re-transcription runs", [](PlainClip& c) { c.refreshing = true; },
         QStringLiteral("Wait for the re-transcription to finish, then remove fillers.")},
        {"no words", [](PlainClip& c) { c.uncut.clear(); },
         QStringLiteral("Transcribe this clip first.")},
    };
    for (const Case& test : cases) {
        PlainClip clip;
        ASSERT_TRUE(clip.open());
        test.set(clip);
        EditorCutsModel cuts(clip.draft());
        cuts.removeFillers();
        EXPECT_FALSE(cuts.isApplyingFillerCut()) << test.name;
        EXPECT_EQ(cuts.fillerMessage(), test.message) << test.name;
        EXPECT_EQ(clip.edits, 0) << test.name;
    }
}

}  // namespace
}  // namespace vantorel::editor
