#include "editor/clip_editor_view_model.h"
#include "brandkit/brand_kit.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "editor/clip_editor_test_support.h"
#include "treatments/clip_audio_view_model.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

namespace vantorel::editor {
namespace {

using captions::CaptionTimingRepair::WordInsertPlacement;

using testsupport::EditorWorld;
using testsupport::FakePlayer;
using testsupport::lineTexts;
using testsupport::waitForAutosave;
using testsupport::wordInside;

// The editor's whole road on a clip made by the real pipeline: every edit
// lands in the store, and a new editor on the stored clip shows what was saved.
TEST(ClipEditor, EditsSurviveAutosaveAndReopen) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip original = world.clips.front();
    auto player = std::make_shared<FakePlayer>();
    auto services = world.services();
    services.player = player;
    ClipEditorViewModel model(original, world.project, services);
    EXPECT_FALSE(model.hasUnsavedChanges()) << "opening records nothing";
    ASSERT_FALSE(model.captions().empty());
    ASSERT_FALSE(model.captionsAreFromFallbackPlaceholder());

    // Trim with named steps, undo and redo.
    const double start = model.startTime();
    const double end = model.endTime();
    model.trim().setInPoint(start + 0.6);
    model.trim().nudgeOutPoint(-0.4);
    QUndoStack* steps = model.undoStack();
    ASSERT_EQ(steps->count(), 2);
    EXPECT_EQ(steps->undoText(), QStringLiteral("Nudge Out Point"));
    steps->undo();
    steps->undo();
    EXPECT_DOUBLE_EQ(model.startTime(), start);
    EXPECT_DOUBLE_EQ(model.endTime(), end);
    steps->redo();
    EXPECT_DOUBLE_EQ(model.startTime(), start + 0.6);
    EXPECT_EQ(steps->redoText(), QStringLiteral("Nudge Out Point"));
    model.trim().nudgeInPoint(0.0001);  // too small to be a step
    EXPECT_EQ(steps->index(), 1);

    // Word edits go to the project transcript.
    const TrimWordItem* target = wordInside(model);
    ASSERT_NE(target, nullptr);
    const TrimWordItem corrected = *target;
    const auto editStored = [&] {
        return QTest::qWaitFor([&] { return !model.captionText().isProcessingEdit(); }, 20000);
    };
    ASSERT_TRUE(model.captionText().correctWord(corrected, QStringLiteral("Tomatoes")));
    ASSERT_TRUE(editStored());
    const TrimWordItem* doomed = wordInside(model, 2);
    ASSERT_NE(doomed, nullptr);
    const TrimWordItem deleted = *doomed;
    ASSERT_TRUE(model.captionText().deleteWord(deleted));
    ASSERT_TRUE(editStored());
    const TrimWordItem* anchor = wordInside(model, 4);
    ASSERT_NE(anchor, nullptr);
    ASSERT_TRUE(
        model.captionText().insertWord(*anchor, WordInsertPlacement::after, QStringLiteral("um")));
    ASSERT_TRUE(editStored());
    const auto transcript = *world.store.loadLatestTranscript(world.project.id);
    QStringList stored;
    for (const auto& segment : transcript)
        for (const auto& word : segment.wordTimings)
            if (word.id == corrected.id || word.id == deleted.id) stored << word.word.trimmed();
    EXPECT_EQ(stored, QStringList({"Tomatoes"}));
    EXPECT_TRUE(lineTexts(model.captions()).join(' ').contains("Tomatoes"));

    // The inserted filler is cut; the cut is saved at once, and the paused
    // preview stays paused where it was.
    player->pause();
    const double playhead = model.playback().currentTime();
    model.cuts().removeFillers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cuts().isApplyingFillerCut(); }, 30000));
    ASSERT_FALSE(model.fillerKeepSegments().empty()) << model.cuts().fillerMessage().toStdString();
    EXPECT_FALSE(player->playing);
    EXPECT_FALSE(model.playback().isPlaying());
    EXPECT_NEAR(model.playback().currentTime(), playhead, 1.0 / 30.0);
    EXPECT_TRUE(model.cuts().fillerMessage().startsWith("Removed "))
        << model.cuts().fillerMessage().toStdString();
    EXPECT_FALSE(lineTexts(model.captions()).join(' ').contains(QRegularExpression("\\bum\\b")));
    EXPECT_LT(model.effectiveDuration(), model.endTime() - model.startTime());
    EXPECT_TRUE(world.stored(original.id).fillerCutJSON.has_value());

    // Framing and caption look, then the autosave.
    model.framing().applyAspectRatio(9, 16);
    model.framing().setZoomLevel(1.5);
    model.captionLook().setCaptionTextColor(QStringLiteral("#FFCC00"));
    model.captionLook().updateCaptionStyle([](captions::CaptionStyle& s) { s.wordsPerRow = 2; });
    model.setTitle(QStringLiteral("Grow Tomatoes Right"));
    // Every other tab: caption switch, border, colour, sound, hook text and card.
    model.captionLook().setCaptionsEnabled(false);
    captions::ClipBorderStyle border;
    border.isEnabled = true;
    border.colorHex = QStringLiteral("#33CC99");
    border.width = 12.0;
    model.brand().setBorderStyle(border);
    treatments::VideoAdjustments grade;
    grade.saturation = 30;
    grade.exposure = -0.4;
    model.colour().setColorAdjustments(grade);
    model.audioModel().updateAudioAdjustments([](treatments::AudioAdjustments& mix) {
        mix.volume = 0.6;
        mix.gainDb = 3.0;
    });
    model.setHookText(QStringLiteral("the one trick for tomatoes"));
    model.brand().setHookFrameEnabled(true);
    model.brand().setHookFrameDuration(1.8);
    EXPECT_TRUE(model.hasUnsavedChanges());

    // The draft's look is the look of the clip it would save, field by field.
    const model::ClipLook look = model.look();
    const model::ClipLook fromClip = model::ClipLook::of(model.buildEditedClip());
    EXPECT_DOUBLE_EQ(look.startTime, model.startTime());
    EXPECT_DOUBLE_EQ(look.startTime, fromClip.startTime);
    EXPECT_DOUBLE_EQ(look.endTime, fromClip.endTime);
    ASSERT_TRUE(look.keepSegments.has_value());
    EXPECT_EQ(look.keepSegments, fromClip.keepSegments);
    EXPECT_EQ(look.framing, fromClip.framing);
    EXPECT_FALSE(look.captionsOn);
    EXPECT_EQ(look.captionsOn, fromClip.captionsOn);
    ASSERT_TRUE(look.captionStyle.has_value());
    EXPECT_EQ(look.captionStyle->wordsPerRow, 2);
    EXPECT_EQ(look.captionStyle, fromClip.captionStyle);
    EXPECT_EQ(look.border, std::optional(border));
    EXPECT_EQ(look.border, fromClip.border);
    EXPECT_EQ(look.colour, grade);
    EXPECT_EQ(look.colour, fromClip.colour);
    EXPECT_DOUBLE_EQ(look.audio.volume, 0.6);
    EXPECT_EQ(look.audio, fromClip.audio);
    EXPECT_EQ(look.voiceOverPath, fromClip.voiceOverPath);
    EXPECT_EQ(look.hookText, fromClip.hookText);
    EXPECT_EQ(look.hookCard, (model::HookCard{true, 1.8}));
    EXPECT_EQ(look.hookCard, fromClip.hookCard);
    EXPECT_EQ(look.emojis, fromClip.emojis);
    EXPECT_EQ(look, fromClip);

    ASSERT_TRUE(waitForAutosave(model));
    EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();

    const core::Clip saved = world.stored(original.id);
    EXPECT_EQ(saved, model.buildEditedClip());
    EXPECT_EQ(saved.title, QStringLiteral("Grow Tomatoes Right"));

    ClipEditorViewModel reopened(saved, world.project, world.services());
    EXPECT_FALSE(reopened.hasUnsavedChanges());
    EXPECT_EQ(reopened.buildEditedClip(), saved);
    EXPECT_DOUBLE_EQ(reopened.startTime(), model.startTime());
    EXPECT_DOUBLE_EQ(reopened.endTime(), model.endTime());
    EXPECT_EQ(reopened.framing().cropRect(), model.framing().cropRect());
    EXPECT_EQ(reopened.framing().reframeTarget(), model.framing().reframeTarget());
    // The caption style with its switch (off), and the rest of the look.
    EXPECT_EQ(reopened.look(), model.look());
    EXPECT_EQ(reopened.fillerKeepSegments(), model.fillerKeepSegments());
    EXPECT_EQ(lineTexts(reopened.captions()), lineTexts(model.captions()));
    EXPECT_EQ(reopened.captionText().wordTrimWords(), model.captionText().wordTrimWords());
}

TEST(ClipEditor, FailedSaveStaysUnsavedAndIsReported) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.services(60000));
    model.setTitle(QStringLiteral("Never Stored"));
    world.store.close();
    EXPECT_FALSE(model.saveNow());
    EXPECT_TRUE(model.hasUnsavedChanges());
    EXPECT_FALSE(model.showSavedConfirmation());
    EXPECT_EQ(world.errors.size(), 1);
    EXPECT_FALSE(model.close()) << "closing reports the unsaved edit";
}

// An editor opened on a clip whose video was written over since its
// analysis says so in one sentence; one on an unchanged video says nothing.
TEST(ClipEditor, OpeningAClipOfAVideoWrittenOverSaysSo) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const QString copy = world.dir.filePath("talk.mp4");
    ASSERT_TRUE(QFile::copy(world.project.playbackSourcePath(), copy));
    core::Project project = world.project;
    project.title = QStringLiteral("Garden Talk");
    project.sourceVideoURL = copy;
    project.sourceVideoBookmarkData.reset();
    project.cfrMasterStatus = QStringLiteral("failed");  // the project reads its source
    project.cfrMasterURL.reset();
    project.cfrMasterSourceFingerprint = core::fileFingerprint(copy);
    {
        ClipEditorViewModel unchanged(world.clips.front(), project, world.services(60000));
        EXPECT_EQ(world.errors, QStringList());
    }
    QFile over(copy);
    ASSERT_TRUE(over.open(QIODevice::WriteOnly | QIODevice::Truncate));  // written over in place
    over.write(QByteArray(4096, 'x'));
    over.close();
    ClipEditorViewModel changed(world.clips.front(), project, world.services(60000));
    EXPECT_EQ(world.errors,
              QStringList{"The video of \"Garden Talk\" changed since it was analyzed, so its "
                          "clips no longer match it. Import the video again to make clips of it "
                          "as it is now."});
}

// Closing within the autosave pause writes the edit instead of dropping it.
TEST(ClipEditor, ClosingFlushesThePendingAutosave) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    {
        ClipEditorViewModel model(clip, world.project, world.services(60000));
        model.captionLook().setCaptionsEnabled(false);
        ASSERT_TRUE(model.isAutoSavePending());
        EXPECT_TRUE(model.close());
    }
    const auto style = captions::CaptionStyle::decode(*world.stored(clip.id).captionStyleJSON);
    ASSERT_TRUE(style);
    EXPECT_FALSE(style->isEnabled);
    {
        // Destroyed without the close flow (the window torn down).
        ClipEditorViewModel model(world.stored(clip.id), world.project, world.services(60000));
        model.setTitle(QStringLiteral("Kept On Teardown"));
    }
    EXPECT_EQ(world.stored(clip.id).title, QStringLiteral("Kept On Teardown"));
}

TEST(ClipEditor, RevertRestoresTheStoredClipWithoutWriting) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    ClipEditorViewModel model(clip, world.project, world.services(60000));
    model.setTitle(QStringLiteral("Discard Me"));
    model.trim().setInPoint(clip.startTime + 1.0);
    model.revertChanges();
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_FALSE(model.isAutoSavePending());
    EXPECT_EQ(model.title(), clip.title);
    EXPECT_DOUBLE_EQ(model.startTime(), clip.startTime);
    EXPECT_EQ(world.stored(clip.id), clip);
}

// A revert reloads the stored look; a clip that stores none keeps the look
// the user picked (the stored row has nothing to go back to).
TEST(ClipEditor, RevertKeepsTheLookOfAClipThatStoresNone) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    captions::CaptionStyle stored = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    stored.size = captions::CaptionSize::small;
    const struct {
        const char* name;
        std::optional<QString> json;
        captions::CaptionSize after;
        bool enabledAfter;
    } cases[] = {
        {"no stored look", std::nullopt, captions::CaptionSize::medium, false},
        {"unreadable stored look", QStringLiteral("{not json"), captions::CaptionSize::medium,
         false},
        {"stored look", stored.toJsonText(), captions::CaptionSize::small, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Clip clip = world.clips.front();
        clip.captionStyleJSON = c.json;
        ClipEditorViewModel model(clip, world.project, world.services(60000));
        model.captionLook().updateCaptionStyle(
            [](captions::CaptionStyle& s) { s.size = captions::CaptionSize::medium; });
        model.captionLook().setCaptionsEnabled(false);
        model.revertChanges();
        EXPECT_EQ(model.captionStyle().size, c.after);
        EXPECT_EQ(model.isCaptionsEnabled(), c.enabledAfter);
        EXPECT_FALSE(model.hasUnsavedChanges());
    }
}

// An uncropped clip is previewed in the frame its export will have, not in
// the source's shape (unless the export keeps that shape); a cropped one in
// its crop's shape whatever the export says.
TEST(ClipEditor, UncroppedClipPreviewsInTheExportsFrame) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    using A = exporting::ExportAspectRatio;
    core::Clip uncropped = world.clips.front();
    uncropped.cropRectJSON.reset();
    core::Clip cropped = uncropped;
    core::ClipReframeData framing;
    framing.primaryCrop = {0.1, 0.0, 0.6, 1.0};  // 4:5 of the 4:3 talk video
    cropped.cropRectJSON = framing.toJsonText();
    // A crop of no editor shape (4:5 is one of the export's only) opens as 9:16.
    const struct {
        const char* name;
        const core::Clip& clip;
        A exportAspect;
        double shown;
    } cases[] = {
        {"9:16 export", uncropped, A::portrait, 9.0 / 16.0},
        {"square export", uncropped, A::square, 1.0},
        {"4:5 export", uncropped, A::portrait45, 0.8},
        {"16:9 export", uncropped, A::landscape, 16.0 / 9.0},
        {"source-shaped export", uncropped, A::source, 4.0 / 3.0},
        {"cropped clip, square export", cropped, A::square, 9.0 / 16.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto services = world.services(60000);
        services.exportAspectRatio = c.exportAspect;
        ClipEditorViewModel model(c.clip, world.project, services);
        EXPECT_NEAR(model.previewAspectRatio(), c.shown, 1e-9);
        EXPECT_FALSE(model.hasUnsavedChanges());
        EXPECT_EQ(core::ClipReframeData::fromJSON(model.buildEditedClip().cropRectJSON).primaryCrop,
                  core::ClipReframeData::fromJSON(c.clip.cropRectJSON).primaryCrop);
    }
}

// Opening keeps the stored framing and title, whatever the source's shape.
TEST(ClipEditor, OpeningNeverRewritesFramingOrTitle) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    core::ClipReframeData framing;
    framing.primaryCrop = {0.1, 0.0, 0.6, 1.0};  // 4:5 of the 4:3 talk video
    clip.cropRectJSON = framing.toJsonText();
    world.store.updateClip(clip);
    auto services = world.services(60000);
    services.sourceAspectRatio.reset();
    ClipEditorViewModel model(clip, world.project, services);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isPreviewGeometryReady(); }, 10000));
    EXPECT_NEAR(model.sourceVideoAspectRatio(), 4.0 / 3.0, 0.01);
    EXPECT_EQ(model.framing().cropRect(), framing.primaryCrop);
    EXPECT_EQ(model.framing().reframeTarget(), std::make_pair(9.0, 16.0));
    EXPECT_EQ(model.title(), clip.title);
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_EQ(core::ClipReframeData::fromJSON(model.buildEditedClip().cropRectJSON).primaryCrop,
              framing.primaryCrop);
}

// "Apply to all" writes only the named column of the other clips, each on its
// own, and says how many it wrote.
TEST(ClipEditor, ApplyToAllWritesOnlyTheNamedColumn) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip other = world.clips.front();
    other.id = QUuid::createUuid();
    other.title = QStringLiteral("Other Clip");
    world.store.saveClip(other);
    const core::Clip self = world.clips.front();
    ClipEditorViewModel model(self, world.project, world.services(60000));
    // A change made elsewhere after the editor opened must survive.
    core::Clip renamed = other;
    renamed.title = QStringLiteral("Renamed Meanwhile");
    world.store.updateClip(renamed);

    treatments::VideoAdjustments grade;
    grade.saturation = 40;
    model.colour().setColorAdjustments(grade);
    model.framing().applyAspectRatio(1, 1);
    const auto colour = model.colour().applyColorAdjustmentsToAllClips();
    const auto framing = model.framing().applyReframeToAllClips();
    const int others = int(world.clips.size());  // every analysed clip but this one, plus `other`
    EXPECT_EQ(colour.written, others);
    EXPECT_EQ(framing.written, others);
    const core::Clip after = world.stored(other.id);
    EXPECT_EQ(after.title, QStringLiteral("Renamed Meanwhile"));
    EXPECT_EQ(treatments::VideoAdjustments::fromJSON(after.colorAdjustmentsJSON), grade);
    const auto copied = core::ClipReframeData::fromJSON(after.cropRectJSON);
    EXPECT_EQ(copied.primaryCrop, model.framing().cropRect());
    EXPECT_FALSE(copied.sceneAwareEnabled);
    EXPECT_EQ(world.stored(self.id), self) << "the edited clip's own row is left to its save";

    // The whole framing travels, the layout and speaker panels too; the shots,
    // which hold this clip's source times, do not.
    model.framing().setReframeLayoutMode(core::ReframeLayoutMode::sideBySide);
    model.framing().setSpeakerColorHex(SpeakerLayer::b, QStringLiteral("#22AA44"));
    ASSERT_EQ(model.framing().applyReframeToAllClips().written, others);
    auto expected = model.framing().makeReframeData();
    expected.timelineSegments.clear();
    expected.sceneAwareEnabled = false;
    EXPECT_EQ(core::ClipReframeData::fromJSON(world.stored(other.id).cropRectJSON), expected);

    // A row that cannot be written is counted and the others are still written.
    core::Clip locked = other;
    locked.id = QUuid::createUuid();
    locked.title = QStringLiteral("Locked Clip");
    world.store.saveClip(locked);
    world.store.write([](core::SqlConnection& c) {
        c.executeScript(
            QStringLiteral("CREATE TRIGGER refuseLockedClip BEFORE UPDATE ON clip "
                           "WHEN OLD.title = 'Locked Clip' BEGIN SELECT RAISE(ABORT, 'refused'); "
                           "END;"));
    });
    grade.saturation = -25;
    model.colour().setColorAdjustments(grade);
    const auto partial = model.colour().applyColorAdjustmentsToAllClips();
    EXPECT_EQ(partial.written, others);
    EXPECT_EQ(partial.failed, 1);
    EXPECT_EQ(treatments::VideoAdjustments::fromJSON(world.stored(other.id).colorAdjustmentsJSON),
              grade);
    EXPECT_NE(treatments::VideoAdjustments::fromJSON(world.stored(locked.id).colorAdjustmentsJSON),
              grade);
    ASSERT_EQ(world.errors.size(), 1);
    EXPECT_TRUE(world.errors.back().startsWith(
        QStringLiteral(
            "Applied the colour settings to %1 of %2 other clips; 1 could not be written")
            .arg(others)
            .arg(others + 1)))
        << world.errors.back().toStdString();
    world.errors.clear();

    // The framing is copied in one write: a clip that cannot be written
    // leaves every clip as it was.
    model.framing().setReframeLayoutMode(core::ReframeLayoutMode::single);
    const auto refused = model.framing().applyReframeToAllClips();
    EXPECT_EQ(refused.written, 0);
    EXPECT_EQ(refused.failed, others + 1);
    EXPECT_EQ(core::ClipReframeData::fromJSON(world.stored(other.id).cropRectJSON), expected);
    ASSERT_EQ(world.errors.size(), 1);
    EXPECT_TRUE(world.errors.back().startsWith(
        QStringLiteral("Couldn’t apply the framing to the other clips: ")))
        << world.errors.back().toStdString();
    world.errors.clear();

    // Without a store nothing is written, and that is said, not shown as done.
    auto storeless = world.services(60000);
    storeless.store = nullptr;
    ClipEditorViewModel detached(self, world.project, storeless);
    const auto unwritten = detached.framing().applyReframeToAllClips();
    EXPECT_EQ(unwritten.written, 0);
    EXPECT_EQ(unwritten.failed, 1);
    EXPECT_EQ(world.errors.size(), 1);

    world.store.close();
    const auto failed = model.captionLook().applyCaptionStyleToAllClips();
    EXPECT_EQ(failed.written, 0);
    EXPECT_EQ(failed.failed, 1);
    EXPECT_EQ(world.errors.size(), 2);
}

// The language model's emoji suggestions for the clip (its rationale) come
// up over the words they name, in the preview as in the export.
TEST(ClipEditor, EmojiReactionsTakeTheClipsSuggestions) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    std::vector<core::WordTiming> words;
    {
        ClipEditorViewModel plain(clip, world.project, world.services(60000));
        for (const auto& line : plain.captions())
            words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    }
    ASSERT_GE(words.size(), 3u);
    const core::WordTiming& first = words[1];
    const QString phrase = first.word.trimmed() + ' ' + words[2].word.trimmed();
    const QString unicorn = QString::fromUcs4(U"\U0001F984");
    core::ClipRationale rationale = clip.decodedRationale().value_or(
        core::ClipRationale::signalExplanation(0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5));
    rationale.llmEmojis = std::vector<core::ClipRationale::LLMEmoji>{{unicorn, phrase}};
    clip.rationaleJSON = rationale.toJsonText();

    ClipEditorViewModel model(clip, world.project, world.services(60000));
    const auto reactions = model.emojiReactTimeline();
    const auto suggested = std::find_if(reactions.begin(), reactions.end(),
                                        [&](const auto& e) { return e.emoji == unicorn; });
    ASSERT_NE(suggested, reactions.end()) << phrase.toStdString();
    EXPECT_EQ(suggested->triggerWord, first.word);
    EXPECT_DOUBLE_EQ(suggested->startTime, std::max(0.0, first.start - 0.38));
    EXPECT_EQ(reactions,
              captions::emojiReactionsForCaptionLines(model.captions(), rationale.llmEmojis));
}

}  // namespace
}  // namespace vantorel::editor
