#include "editor/editor_cuts_model.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vantorel::editor
