#include "app/grid_overlay.h"

#include "ui/motion.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

using vantorel::app::GridOverlay;
namespace ui = vantorel::ui;

// The layer fades in and out through the motion helper, like every view
// that moves: it is drawn through a paint effect only on its way, none is
// left on it once it is fully in (the card then opaque), and a dismissed
// layer goes with its view at the end of its fade.
TEST(GridOverlay, FadesInAndOutThroughTheMotionHelper) {
    QWidget host;
    host.resize(900, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto* content = new QLabel(QStringLiteral("Player"));
    content->setMinimumSize(300, 200);
    QPointer<GridOverlay> overlay = new GridOverlay(&host, content, GridOverlay::Fit::natural);
    EXPECT_TRUE(ui::isAwayFromRest(overlay));
    EXPECT_EQ(ui::motionPose(overlay).opacity, 0.0);

    overlay->present();
    EXPECT_TRUE(ui::isMoving(overlay, "overlayFade"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->shown() > 0.2; }));
    if (overlay->shown() < 1.0) {
        EXPECT_TRUE(ui::isAwayFromRest(overlay));
        EXPECT_NEAR(ui::motionPose(overlay).opacity, overlay->shown(), 1e-9);
        EXPECT_FALSE(overlay->card()->autoFillBackground());
    }
    ui::finishMotions(overlay);
    EXPECT_EQ(overlay->shown(), 1.0);
    EXPECT_EQ(overlay->graphicsEffect(), nullptr);
    EXPECT_TRUE(overlay->card()->autoFillBackground());
    EXPECT_EQ(overlay->cardGeometry().size(), content->minimumSize());

    QPointer<QLabel> view(content);
    overlay->dismiss();
    EXPECT_TRUE(overlay->isDismissing());
    EXPECT_TRUE(ui::isMoving(overlay, "overlayFade"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.isNull(); }));
    EXPECT_TRUE(view.isNull());
}
