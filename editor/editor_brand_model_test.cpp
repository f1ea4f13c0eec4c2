/*
 * Checks the hook card and border choices through a full editor on a temporary store. The first
 * test applies brand kits with different headline durations. The second sets durations directly,
 * saves, and reads the clip's row back both raw and through a second editor.
 */
#include "editor/editor_brand_model.h"
#include "brandkit/brand_kit.h"
#include "editor/clip_editor_test_support.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>

namespace vantorel::editor {
namespace {

using testsupport::EditorWorld;

TEST(EditorBrandModel, ApplyingAKitTakesItsHeadlineDurationWithinOneToTwoSeconds) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.servicesWithPlayer());
    brandkit::BrandKit studio;
    studio.defaultBorderStyle.isEnabled = true;
    studio.defaultBorderStyle.colorHex = QStringLiteral("#00FF00");
    studio.primaryColorHex = QStringLiteral("#FFD400");
    struct Case {
        bool headline;
        double duration;
        bool enabled;
        double expected;
    };
    // The first four cases cover a duration below, inside and above the range, and one that is not
    // a number. In the last the headline is off, so its 1.2 is ignored and the card stays off at
    // 1.5.
    for (const Case& c :
         {Case{true, 0.5, true, 1.0}, Case{true, 1.5, true, 1.5}, Case{true, 4.0, true, 2.0},
          Case{true, std::nan(""), true, 1.0}, Case{false, 1.2, false, 1.5}}) {
        // Clears the card and border left by the case before. The reset keeps the duration, so
        // that is put back to 1.5 separately.
        model.brand().resetClipBranding();
        model.brand().setHookFrameDuration(1.5);
        brandkit::BrandKit kit = studio;
        kit.autoHeadlineEnabled = c.headline;
        kit.headlineStyle.duration = c.duration;
        model.brand().applyBrandKit(kit);
        EXPECT_EQ(model.brand().hookFrameEnabled(), c.enabled) << c.duration;
        EXPECT_DOUBLE_EQ(model.brand().hookFrameDuration(), c.expected) << c.duration;
        EXPECT_EQ(model.borderStyle(), kit.defaultBorderStyle);
    }
}

// The hook card lasts 1…2 s in tenths; its choices are an edit, stored in
// the clip's row when the draft saves (not before), and read back for that
// clip alone.
TEST(EditorBrandModel, HookCardChoicesAreClampedAndStoredWithTheSave) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ASSERT_GE(world.clips.size(), 2u);
    const core::Clip clip = world.clips[0];
    const QUuid other = world.clips[1].id;
    const model::HookCard none;
    // Reads the row from the store on each call, so the same helper shows the state before and
    // after the save.
    auto storedCard = [&](const QUuid& id) {
        return model::HookCard::fromJSON(world.stored(id).hookCardJSON);
    };

    ClipEditorViewModel model(clip, world.project, world.servicesWithPlayer());
    EditorBrandModel& brand = model.brand();
    EXPECT_FALSE(brand.hookFrameEnabled());
    EXPECT_DOUBLE_EQ(brand.hookFrameDuration(), 1.5);
    // The order matters for the last row: the duration is 2.0 by then, so ending at 1.5 proves
    // that NaN selects the default and is not simply ignored.
    const struct {
        const char* name;
        double asked;
        double kept;
    } durations[] = {
        {"below the range", 0.3, 1.0},
        {"between tenths", 1.26, 1.3},
        {"above the range", 5.0, 2.0},
        {"not a number", std::nan(""), 1.5},
    };
    for (const auto& c : durations) {
        SCOPED_TRACE(c.name);
        brand.setHookFrameDuration(c.asked);
        EXPECT_DOUBLE_EQ(brand.hookFrameDuration(), c.kept);
    }
    // Both values differ from the defaults of 1.5 and off, so reading them back cannot pass by
    // chance.
    brand.setHookFrameDuration(1.8);
    brand.setHookFrameEnabled(true);
    EXPECT_TRUE(model.hasUnsavedChanges());
    EXPECT_EQ(storedCard(clip.id), none) << "stored only with the save";

    ASSERT_TRUE(model.saveNow());
    EXPECT_EQ(storedCard(clip.id), (model::HookCard{true, 1.8}));
    EXPECT_EQ(storedCard(other), none);
    EXPECT_FALSE(QSettings().contains(EditorBrandModel::hookFrameSettingsKey(clip.id)))
        << "the row keeps it, not the settings";
    // Built from the stored row, so its values can come from nowhere but the save.
    ClipEditorViewModel reopened(world.stored(clip.id), world.project, world.servicesWithPlayer());
    EXPECT_TRUE(reopened.brand().hookFrameEnabled());
    EXPECT_DOUBLE_EQ(reopened.brand().hookFrameDuration(), 1.8);
    EXPECT_FALSE(reopened.hasUnsavedChanges());
}

}  // namespace
}  // namespace vantorel::editor
