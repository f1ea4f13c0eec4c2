/*
 * Drives the logo sheet with clicks, slider moves and drags, and checks the widgets, the view
 * model behind them and the library in the store against each other. A test opens the sheet on the
 * store, edits, and may load the library again to see what was written and what was left alone. A
 * quick position animates the drawn logo while the model already holds the end value, so the drawn
 * place is final only once the motion has ended.
 */
#include "brandkit/views/brand_template_view.h"

#include "brandkit/brand_kit_test_support.h"
#include "brandkit/brand_kit_view_model.h"
#include "testing/test_pictures.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/toggle_switch.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

using namespace vantorel;
using namespace vantorel::brandkit;
using namespace vantorel::brandkit::views;

namespace {

class BrandTemplateViewTest : public vantorel::brandkit::testing::BrandScreenTest {
protected:
    // The theme is shared, so a test that ends in dark would leave the next one starting in dark.
    // TearDown also runs after a failed ASSERT, which a reset at the end of a test body would not.
    void TearDown() override {
        ui::Theme::shared().apply(ui::AppearancePreference::light);
        BrandScreenTest::TearDown();
    }
    void shoot(QWidget* widget, const QString& name) {
        EXPECT_TRUE(widget->grab().save(vantorel::testing::picturePath(name + ".png")));
    }
};

}  // namespace

// The client kit is active when the sheet opens and the default kit takes over before Done. The
// two ids then differ, which shows whether saving goes by the kit that was loaded or by the one
// active now.
TEST_F(BrandTemplateViewTest, EditAndDoneWriteIntoTheKitItLoaded) {
    BrandKitLibrary library = BrandKitLibrary::makeDefault();
    BrandKit client = BrandKit::makeDefault();
    client.id = QUuid::createUuid();
    client.name = "Client";
    client.logoSizeFraction = 0.15;
    library.kits.push_back(client);
    library.activeKitID = client.id;
    ASSERT_TRUE(store_.saveLibrary(library));

    BrandTemplateView view(store_, nullptr);
    view.model().setFileChooser(chooser());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.size(), QSize(660, 520));
    // A scale of 1 is a logo 0.4 of the frame wide, so 0.15 / 0.4 = 0.375; rounding would show
    // 38%.
    EXPECT_EQ(view.scaleLabel()->text(), "37%") << "0.15 opens as 0.375, truncated";
    EXPECT_EQ(view.uploadButton()->text(), "Upload Logo (PNG/JPG)");
    shoot(&view, "logo_editor_empty_light");

    // The chooser was handed to the model earlier, so its answer has to be in place before the
    // click that asks for a file.
    answers_ = {userImage("wide.png", QColor("#E11D48"), {200, 100})};
    QTest::mouseClick(view.uploadButton(), Qt::LeftButton);
    EXPECT_EQ(view.uploadButton()->text(), "Replace Logo");
    view.opacitySlider()->setValue(view.opacitySlider()->maximum() / 2);
    EXPECT_EQ(view.opacityLabel()->text(), "55%");
    QTest::mouseClick(view.quickPositionButtons().at(2), Qt::LeftButton);  // Center
    EXPECT_DOUBLE_EQ(view.model().logoXFraction(), 0.5);
    // logoRect() gives the logo where it is drawn now. Ending the motion first makes the press
    // below land on the settled centre and keeps the animation out of the drag.
    ui::finishMotions(view.canvas());

    // Dragging moves the logo's centre with the pointer and stops at the edge.
    LogoPreviewCanvas* canvas = view.canvas();
    const QPoint start = canvas->logoRect().center().toPoint();
    const QRectF frame = canvas->frameRect();
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    QTest::mouseMove(canvas, start + QPoint(0, 30));
    // The pointer ends 40 pixels past the right edge and 30 below the start, so x has to be
    // clamped while y still moves.
    QTest::mouseMove(canvas, QPoint(static_cast<int>(frame.right()) + 40, start.y() + 30));
    QTest::mouseRelease(canvas, Qt::LeftButton, {},
                        QPoint(static_cast<int>(frame.right()) + 40, start.y() + 30));
    // The logo's width is its scale times 0.4 of the frame, and half of it must stay inside the
    // edge. At a scale of 0.375 that half is 0.075, so the centre stops at 0.925.
    const double halfWidth = view.model().logoScale() * 0.4 / 2;
    EXPECT_DOUBLE_EQ(view.model().logoXFraction(), 1.0 - halfWidth);
    EXPECT_GT(view.model().logoYFraction(), 0.5);
    QTest::mouseClick(view.enabledSwitch(), Qt::LeftButton);
    EXPECT_FALSE(view.model().isEnabled());
    shoot(&view, "logo_editor_light");
    ui::Theme::shared().apply(ui::AppearancePreference::dark);
    shoot(&view, "logo_editor_dark");

    // Meanwhile another window makes the default kit active.
    ASSERT_TRUE(store_.setActiveKit(BrandKit::defaultKitID()));
    QTest::mouseClick(view.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(view.isVisible());
    const BrandKitLibrary stored = store_.load();
    // Done writes the edited kit but keeps the active kit the store has now, not the one it had
    // when the sheet opened.
    EXPECT_EQ(stored.activeKitID, BrandKit::defaultKitID());
    for (const BrandKit& kit : stored.kits) {
        SCOPED_TRACE(kit.name.toStdString());
        if (kit.id == client.id) {
            EXPECT_EQ(kit.logoPath, view.model().logoPath());
            EXPECT_TRUE(kit.useCustomPosition);
            EXPECT_FALSE(kit.isEnabled);
            EXPECT_DOUBLE_EQ(kit.logoOffsetX, view.model().logoXFraction());
            EXPECT_NEAR(kit.watermarkOpacity, 0.55, 1e-9);
        } else {
            EXPECT_FALSE(kit.logoPath) << "the kit active at Done is left alone";
            EXPECT_TRUE(kit.isEnabled);
        }
    }
}

// The stored opacity opens and saves as it is; only the slider's own moves
// keep to its range.
TEST_F(BrandTemplateViewTest, AStoredOpacityOpensAsStored) {
    BrandKitLibrary library = BrandKitLibrary::makeDefault();
    library.kits.front().watermarkOpacity = 3.5;
    ASSERT_TRUE(store_.saveLibrary(library));
    BrandTemplateView view(store_, nullptr);
    EXPECT_DOUBLE_EQ(view.model().logoOpacity(), 3.5);
    EXPECT_EQ(view.opacityLabel()->text(), "350%");
    // Saving comes before the slider is touched. 3.5 is beyond the slider's range, so this fails
    // if filling the slider wrote its own limited value back to the model.
    EXPECT_TRUE(view.model().save());
    EXPECT_DOUBLE_EQ(store_.load().activeKit().watermarkOpacity, 3.5);
    view.opacitySlider()->setValue(view.opacitySlider()->maximum() / 2);
    EXPECT_NEAR(view.model().logoOpacity(), 0.55, 1e-9);
}

// The controls column: 24 points inside its edges and between its items,
// each section title after its symbol; the preview's caption bar is drawn in
// the control background.
TEST_F(BrandTemplateViewTest, TheControlsAreSpacedAndTheSectionsCarryTheirSymbols) {
    ASSERT_TRUE(store_.saveLibrary(BrandKitLibrary::makeDefault()));
    BrandTemplateView view(store_, nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QLayout* column = scroll->widget()->layout();
    std::vector<QRect> items;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        // Hidden widgets and stretches are not items with a visible edge, and counting them would
        // upset the gaps measured below.
        if (item->isEmpty() || item->spacerItem()) continue;
        items.push_back(item->geometry());
    }
    ASSERT_GE(items.size(), 8u);
    EXPECT_EQ(items.front().top(), 24);
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].left(), 24);
        // QRect::right() and bottom() name the last pixel inside, hence the extra 1. In a width of
        // 300, an item ending at pixel 275 leaves 300 - 1 - 275 = 24.
        EXPECT_EQ(scroll->widget()->width() - 1 - items[i].right(), 24);
        if (i > 0) {
            EXPECT_EQ(items[i].top() - items[i - 1].bottom() - 1, 24);
        }
    }
    QStringList sections;
    for (QLabel* label : scroll->widget()->findChildren<QLabel*>()) {
        if (label->font() != ui::DS::fontLabel()) continue;
        sections << label->text();
        SCOPED_TRACE(label->text().toStdString());
        // The symbol sits 8 points before the title and draws something.
        QWidget* row = label->parentWidget();
        ASSERT_NE(row, scroll->widget());
        // With a gap of 8, the symbol's last column is 9 left of the title: a title at x = 32 has
        // its symbol ending at 23.
        QWidget* symbol = row->childAt(label->x() - 9, label->y() + label->height() / 2);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->geometry().right() + 1 + 8, label->x());
        const QImage drawn = symbol->grab().toImage();
        bool inked = false;
        for (int y = 0; y < drawn.height() && !inked; ++y)
            for (int x = 0; x < drawn.width() && !inked; ++x)
                inked = drawn.pixelColor(x, y) != drawn.pixelColor(0, 0);
        EXPECT_TRUE(inked);
    }
    EXPECT_EQ(sections, QStringList({"Logo", "Size", "Opacity", "Quick Position"}));

    LogoPreviewCanvas* canvas = view.canvas();
    const QRectF frame = canvas->frameRect();
    const QImage preview = canvas->grab().toImage();
    const qreal ratio = preview.devicePixelRatio();
    // The point lies 36 pixels above the frame's bottom edge. The grabbed image is in device
    // pixels, so at a ratio of 2 a y of 444 is read at 888.
    const QPointF inBar(frame.center().x(), frame.bottom() - 24 - 12);
    EXPECT_EQ(preview.pixelColor((inBar * ratio).toPoint()).name(),
              ui::DS::controlBackground().name());
    shoot(&view, "logo_editor_spacing_light");
}

TEST_F(BrandTemplateViewTest, ClosingWithoutDoneSavesNothing) {
    ASSERT_TRUE(store_.saveLibrary(BrandKitLibrary::makeDefault()));
    const BrandKitLibrary before = store_.load();
    BrandTemplateView view(store_, nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.scaleSlider()->setValue(view.scaleSlider()->maximum());
    view.reject();
    EXPECT_EQ(store_.load(), before);
}

// A quick position moves the drawn logo there in one animation, from where
// it is; the kit's values take the new place at once.
TEST_F(BrandTemplateViewTest, AQuickPositionMovesTheLogoThereInOneAnimation) {
    BrandTemplateView view(store_, nullptr);
    view.model().setFileChooser(chooser());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    answers_ = {userImage("square.png", QColor("#2563EB"), {100, 100})};
    QTest::mouseClick(view.uploadButton(), Qt::LeftButton);
    LogoPreviewCanvas* canvas = view.canvas();
    const QRectF frame = canvas->frameRect();
    const auto centreFraction = [&] {
        const QPointF c = canvas->logoRect().center();
        return QPointF((c.x() - frame.left()) / frame.width(),
                       (c.y() - frame.top()) / frame.height());
    };
    const QPointF start = centreFraction();
    QTest::mouseClick(view.quickPositionButtons().at(0), Qt::LeftButton);  // Top Left
    EXPECT_DOUBLE_EQ(view.model().logoXFraction(), 0.12);
    EXPECT_TRUE(ui::isMoving(canvas, "quickPosition"));
    EXPECT_NEAR(centreFraction().x(), start.x(), 1e-6);  // drawn where it was, then moving
    // Waits until the logo has passed the middle of its way, x = 0.5 for a start at 0.88, so that
    // the second choice arrives during the first motion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return centreFraction().x() < (start.x() + 0.12) / 2; }));
    shoot(&view, "logo_editor_quick_position_halfway");
    // Another choice on the way: the logo turns there from where it is.
    QTest::mouseClick(view.quickPositionButtons().at(4), Qt::LeftButton);  // Bottom Right
    const QPointF turned = centreFraction();
    EXPECT_LT(turned.x(), start.x());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::isMoving(canvas, "quickPosition"); }));
    EXPECT_NEAR(centreFraction().x(), view.model().logoXFraction(), 1e-6);
    EXPECT_NEAR(centreFraction().y(), view.model().logoYFraction(), 1e-6);
    EXPECT_DOUBLE_EQ(view.model().logoXFraction(), 0.88);
    EXPECT_DOUBLE_EQ(ui::defaultCurve().length(), 0.35);
}
