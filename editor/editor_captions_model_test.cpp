/*
 * Drives the caption model through a whole ClipEditorViewModel, so that unsaved edits, playback
 * and the player are seen together. The first test runs its steps on one model, each starting from
 * the style the step before left, so their order matters. The second compares the lit word while
 * paused and while playing, then stops the fake player to see a style change start it again.
 */
#include "editor/editor_captions_model.h"
#include "brandkit/brand_kit.h"
#include "editor/clip_editor_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace vantorel::editor {
namespace {

using testsupport::EditorWorld;
using testsupport::FakePlayer;
using testsupport::waitForAutosave;

// Caption look changes record an edit only when the style changes.
TEST(EditorCaptionsModel, CaptionLookChanges) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.services(60000));
    // A change that does nothing leaves the style equal, so no edit is recorded.
    model.captionLook().updateCaptionStyle([](captions::CaptionStyle&) {});
    EXPECT_FALSE(model.hasUnsavedChanges());
    model.captionLook().setCaptionInactiveTextColor(QStringLiteral("#AABBCC"));
    EXPECT_TRUE(model.hasUnsavedChanges());
    // Saving clears the unsaved state, so the same colour set again can be seen to record nothing.
    ASSERT_TRUE(model.saveNow());
    model.captionLook().setCaptionInactiveTextColor(QStringLiteral("#AABBCC"));
    EXPECT_FALSE(model.hasUnsavedChanges());

    struct Rows {
        int asked;
        qint64 words;
    };
    // 0 is raised to 1, 3 is kept and 7 is lowered to 4.
    for (const Rows c : {Rows{0, 1}, Rows{3, 3}, Rows{7, 4}}) {
        model.captionLook().setWordsPerLine(c.asked);
        EXPECT_EQ(model.captionStyle().wordsPerRow, c.words) << c.asked;
    }
    struct Lines {
        int asked;
        qint64 lines;
        bool stacked;
    };
    for (const Lines c : {Lines{1, 1, false}, Lines{2, 2, true}, Lines{5, 3, true}}) {
        model.captionLook().setLinesPerScreen(c.asked);
        EXPECT_EQ(model.captionStyle().linesPerScreen, c.lines) << c.asked;
        EXPECT_EQ(model.captionStyle().stackedDuoEnabled, c.stacked) << c.asked;
    }
    EXPECT_EQ(model.captionStyle().wordsPerRow, 4);
    // The loop above ended on three rows, so stacking is on and the top row takes the text colour
    // too.
    model.captionLook().setCaptionTextColor(QStringLiteral("#00FF00"));
    EXPECT_EQ(model.captionStyle().topRowTextColorHex, QStringLiteral("#00FF00"));

    model.captionLook().updateCaptionStyle([](captions::CaptionStyle& s) {
        s.setTextEffect(captions::CaptionTextEffect::outline);
        // Set after the effect, so 7 is the width that setCaptionEdgeColor has to carry through
        // when it applies the outline effect again.
        s.strokeWidth = 7;
    });
    model.captionLook().setCaptionEdgeColor(QStringLiteral("#123456"));
    EXPECT_EQ(model.captionStyle().outlineColorHex, QStringLiteral("#123456"));
    EXPECT_EQ(model.captionStyle().strokeWidth, 7);
    model.captionLook().updateCaptionStyle(
        [](captions::CaptionStyle& s) { s.setTextEffect(captions::CaptionTextEffect::none); });
    // A copy by value, so it still holds the colours from before the next call. With no text
    // effect the edge colour has nowhere to go, and both colours must stay.
    const auto plain = model.captionStyle();
    model.captionLook().setCaptionEdgeColor(QStringLiteral("#654321"));
    EXPECT_EQ(model.captionStyle().outlineColorHex, plain.outlineColorHex);
    EXPECT_EQ(model.captionStyle().shadowColorHex, plain.shadowColorHex);
    EXPECT_TRUE(model.hasUnsavedChanges());

    // A brand kit's look keeps the clip's size, position and offset.
    model.captionLook().updateCaptionStyle([](captions::CaptionStyle& s) {
        s.size = captions::CaptionSize::small;
        s.verticalOffset = 0.12;
    });
    brandkit::BrandKit kit;
    kit.primaryColorHex = QStringLiteral("#FF0088");
    model.captionLook().applyBrandKitCaptionStyle(kit);
    // Applying the kit to its own result changes nothing, so a second application would not count
    // as an edit.
    EXPECT_EQ(model.captionStyle(), kit.makeCaptionStyle(model.captionStyle()));
    EXPECT_EQ(model.captionStyle().size, captions::CaptionSize::small);
    EXPECT_EQ(model.captionStyle().verticalOffset, 0.12);
}

// A playing picture's captions trail it by 0.05 s, so a word is lit once it
// is heard; paused, they show the playhead's own word. A style change while
// playing starts a stalled player again.
TEST(EditorCaptionsModel, PlayingCaptionsTrailThePictureAndAStalledPlayerPlaysOn) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    auto player = std::make_shared<FakePlayer>();
    ClipEditorViewModel model(world.clips.front(), world.project, world.servicesWithPlayer(player));
    const captions::CaptionTimingRepair::SyncChunk* chunk = nullptr;
    // Looks for two words starting more than 0.1 s apart, so the trail lands clearly inside the
    // first. If the second starts at 1.00, justSpoken is 1.02 and the trailing playhead 0.97:
    // before the second word, but after the first, which began before 0.90.
    for (const auto& c : model.captionChunks())
        if (c.words.size() >= 2 && c.words[1].start - c.words[0].start > 0.1) {
            chunk = &c;
            break;
        }
    ASSERT_NE(chunk, nullptr);
    const double justSpoken = chunk->words[1].start + 0.02;
    model.playback().seek(model.playback().sourceTimeForClipTime(justSpoken));
    EXPECT_EQ(model.currentCaptionWordIndex(), 1) << "paused";
    model.playback().play();
    ASSERT_TRUE(model.playback().isPlaying());
    EXPECT_EQ(model.currentCaptionWordIndex(), 0) << "playing";
    EXPECT_DOUBLE_EQ(model.captionPlayhead(), model.playback().clipPlaybackTime() - 0.05);

    // Only the player's own flag drops; playback still counts as playing, and that mismatch is
    // what updateCaptionStyle looks for. The colour set next must differ from the current one,
    // since an equal style returns before the player is looked at.
    player->playing = false;  // the player stalled
    model.captionLook().setCaptionInactiveTextColor(QStringLiteral("#AABBCC"));
    EXPECT_TRUE(player->playing);
    model.playback().pause();
}

}  // namespace
}  // namespace vantorel::editor
