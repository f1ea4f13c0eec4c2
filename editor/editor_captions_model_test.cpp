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
    model.captionLook().updateCaptionStyle([](captions::CaptionStyle&) {});
    EXPECT_FALSE(model.hasUnsavedChanges());
    model.captionLook().setCaptionInactiveTextColor(QStringLiteral("#AABBCC"));
    EXPECT_TRUE(model.hasUnsavedChanges());
    ASSERT_TRUE(model.saveNow());
    model.captionLook().setCaptionInactiveTextColor(QStringLiteral("#AABBCC"));
    EXPECT_FALSE(model.hasUnsavedChanges());

    struct Rows {
        int asked;
        qint64 words;
    };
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
    model.captionLook().setCaptionTextColor(QStringLiteral("#00FF00"));
    EXPECT_EQ(model.captionStyle().topRowTextColorHex, QStringLiteral("#00FF00"));

    model.captionLook().updateCaptionStyle([](captions::CaptionStyle& s) {
        s.setTextEffect(captions::CaptionTextEffect::outline);
        s.strokeWidth = 7;
    });
    model.captionLook().setCaptionEdgeColor(QStringLiteral("#123456"));
    EXPECT_EQ(model.captionStyle().outlineColorHex, QStringLiteral("#123456"));
    EXPECT_EQ(model.captionStyle().strokeWidth, 7);
    model.captionLook().updateCaptionStyle(
        [](captions::CaptionStyle& s) { s.setTextEffect(captions::CaptionTextEffect::none); });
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
    EXPECT_EQ(model.captionStyle(), kit.makeCaptionStyle(model.captionStyle()));
    EXPECT_EQ(model.captionStyle().size, captions::CaptionSize::small);
    EXPECT_EQ(model.captionStyle().verticalOffset, 0.12);
}

}  // namespace
}  // namespace vantorel::editor
