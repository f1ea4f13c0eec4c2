#include "social/views/export_destination.h"

#include "testing/test_pictures.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantorel::social::views {
namespace {

namespace DS = ui::DS;

void shoot(QWidget& widget, const QString& name) {
    widget.grab().save(vantorel::testing::picturePath(name));
}

// A click moves the chosen look to the clicked segment with a spring: it is
// under way after the click, a second click on the way ends where the last
// one says, and at rest the look is exactly the chosen one.
TEST(ExportDestinationMotion, TheSwitchSpringsToTheChosenSegment) {
    ExportSlidingSwitch destination;
    destination.resize(420, 52);
    destination.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&destination));
    ExportSwitchSegment* local = destination.segment(ExportSheetDestination::local);
    ExportSwitchSegment* social = destination.segment(ExportSheetDestination::social);
    EXPECT_EQ(local->level(), 1.0);  // shown at rest, not moving in
    EXPECT_EQ(social->level(), 0.0);
    EXPECT_FALSE(ui::isMoving(local, "chosen"));

    social->click();
    EXPECT_EQ(destination.selection(), ExportSheetDestination::social);
    EXPECT_TRUE(social->isChecked());
    EXPECT_TRUE(ui::isMoving(social, "chosen"));
    EXPECT_TRUE(ui::isMoving(local, "chosen"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return social->level() > 0.3; }));
    shoot(destination, "export-switch-moving.png");
    // Back to Local before the spring rests.
    local->click();
    ui::finishMotions(&destination);
    EXPECT_EQ(destination.selection(), ExportSheetDestination::local);
    EXPECT_EQ(local->level(), 1.0);
    EXPECT_EQ(social->level(), 0.0);
    EXPECT_EQ(local->textColor(), DS::textPrimary());
    EXPECT_EQ(social->textColor(), DS::textSecondary());

    social->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::isMoving(social, "chosen"); }));
    EXPECT_EQ(social->level(), 1.0);
    EXPECT_EQ(local->level(), 0.0);
    EXPECT_EQ(social->textColor(), DS::textPrimary());
    shoot(destination, "export-switch-social.png");
    // The segment already chosen: nothing moves.
    social->click();
    EXPECT_TRUE(social->isChecked());
    EXPECT_FALSE(ui::isMoving(social, "chosen"));
    EXPECT_FALSE(ui::isMoving(local, "chosen"));
}

TEST(ExportDestinationMotion, TheTilesSpringTheirBordersToTheChosenPlatform) {
    ExportSocialPlatformChooser chooser;
    chooser.resize(480, 120);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    ExportPlatformTile* youtube = chooser.tile(SocialPlatform::youtube);
    ExportPlatformTile* instagram = chooser.tile(SocialPlatform::instagram);
    EXPECT_EQ(youtube->borderWidth(), 2.0);
    EXPECT_EQ(instagram->borderWidth(), 1.0);

    instagram->click();
    EXPECT_EQ(chooser.selection(), SocialPlatform::instagram);
    EXPECT_TRUE(ui::isMoving(instagram, "chosen"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return instagram->level() > 0.3; }));
    shoot(chooser, "export-tiles-moving.png");
    ui::finishMotions(&chooser);
    EXPECT_EQ(instagram->borderWidth(), 2.0);
    EXPECT_EQ(instagram->borderColor(), DS::accent());
    EXPECT_EQ(youtube->borderWidth(), 1.0);
    EXPECT_EQ(youtube->borderColor(), DS::separator());
    shoot(chooser, "export-tiles-instagram.png");

    // YouTube, then Instagram again on the way: Instagram it is.
    youtube->click();
    instagram->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::isMoving(youtube, "chosen"); }));
    EXPECT_EQ(chooser.selection(), SocialPlatform::instagram);
    EXPECT_EQ(instagram->level(), 1.0);
    EXPECT_EQ(youtube->level(), 0.0);
}

}  // namespace
}  // namespace vantorel::social::views
