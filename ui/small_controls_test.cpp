/*
 * Exercises the small controls as a user would, with key presses, clicks and focus changes, and
 * checks their derived sizes, texts and colours. Each test builds its own widgets, so no state
 * passes between them.
 */
#include "testing/test_pictures.h"
#include "ui/brand_logo_mark.h"
#include "ui/category_pill.h"
#include "ui/compact_color_well.h"
#include "ui/marker_timecode_field.h"
#include "ui/solid_card.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace vantorel::ui;

// The callback counts submits, which shows that one press of Return does not also submit through a
// second path.
TEST(MarkerTimecodeField, ReturnSubmitsOnceAndKeepsTheText) {
    int submits = 0;
    MarkerTimecodeField field(QString(), QColor(), [&] { ++submits; });
    field.show();
    EXPECT_EQ(field.placeholderText(), QStringLiteral("0:00.0"));
    EXPECT_TRUE(field.boundText().isEmpty());
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("1:02.5"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(field.text(), QStringLiteral("1:02.5"));
    EXPECT_EQ(field.boundText(), QStringLiteral("1:02.5"));
}

TEST(MarkerTimecodeField, OutsideUpdatesWaitWhileTyping) {
    QWidget host;
    auto* field = new MarkerTimecodeField(QStringLiteral("0:10.0"), QColor(), {}, &host);
    auto* other = new MarkerTimecodeField(QString(), QColor(), {}, &host);
    host.show();
    // Typing and focus changes below need an active window for the focus events to arrive.
    QApplication::setActiveWindow(&host);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("x"));
    ASSERT_TRUE(field->isEditing());
    // An update during typing is held back: the field shows "0:10.0x" until the focus moves to the
    // other field, then the typed "x" gives way to "0:20.0".
    field->setBoundText(QStringLiteral("0:20.0"));
    EXPECT_EQ(field->text(), QStringLiteral("0:10.0x"));  // what the user sees is not touched
    other->setFocus();
    EXPECT_EQ(field->text(), QStringLiteral("0:20.0"));  // shown once editing ended
    // Without a submit action Return still pushes the text, letters included.
    other->setFocus();
    QTest::keyClicks(other, QStringLiteral("abc"));
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(other->boundText(), QStringLiteral("abc"));
}

TEST(CompactColorWell, PresetsSlidersAndDisabledState) {
    CompactColorWell well(QStringLiteral("#ff3b30"));
    well.show();
    EXPECT_EQ(well.highlightedPreset(), QStringLiteral("#FF3B30"));  // letter case ignored
    EXPECT_EQ(CompactColorWell::presets().size(), 12);
    QSignalSpy changed(&well, &CompactColorWell::hexChanged);
    // Hue 0 at full saturation and brightness is pure red, which makes the expected hex exact.
    well.setHue(0.0);
    well.setSaturation(1.0);
    well.setBrightness(1.0);
    EXPECT_EQ(well.hex(), QStringLiteral("#FF0000"));
    // A lower bound, as three setters ran and the test does not fix how many of them signal.
    EXPECT_GE(changed.count(), 1);
    QTest::mouseClick(&well, Qt::LeftButton);
    EXPECT_TRUE(well.isPresented());
    well.popup()->grab().save(vantorel::testing::picturePath("vantorel-color-well.png"));
    well.popup()->hide();

    CompactColorWell disabled(QStringLiteral("#000000"));
    // The same click that opened the first well must leave a disabled one closed.
    disabled.setEnabled(false);
    disabled.show();
    QTest::mouseClick(&disabled, Qt::LeftButton);
    EXPECT_FALSE(disabled.isPresented());
}

TEST(BrandLogoMark, Geometry) {
    // With no radius given it follows the size: 22 for a mark of 100. The second mark shows that
    // an explicit 0.0 counts as a given radius and yields square corners.
    BrandLogoMark mark(100, std::nullopt, true, 1.0);
    EXPECT_DOUBLE_EQ(mark.radius(), 22.0);
    EXPECT_DOUBLE_EQ(mark.borderWidth(), 1.0);  // 0.6 is raised to 1
    EXPECT_EQ(mark.frameSize(), 118);
    EXPECT_EQ(mark.glowSize(), 128);
    BrandLogoMark square(208, 0.0, false, 1.0);
    EXPECT_DOUBLE_EQ(square.radius(), 0.0);
    EXPECT_FALSE(mark.grab().isNull());
}

TEST(CategoryPill, TitlesAndColours) {
    // Comparing in lower case ties the title to its category, while the check of the first letter
    // covers the capital.
    for (const char* c : {"insight", "story", "controversy", "tutorial", "emotion"}) {
        CategoryPill pill(QString::fromLatin1(c));
        EXPECT_EQ(pill.text().toLower(), QString::fromLatin1(c));
        EXPECT_TRUE(pill.text().at(0).isUpper());
    }
    EXPECT_NE(CategoryPill::color(QStringLiteral("insight")),
              CategoryPill::color(QStringLiteral("story")));
}

TEST(SolidCard, DrawsAtTheContentSize) {
    SolidCard card(0);
    card.resize(120, 40);
    const QImage image = card.grab().toImage();
    // A grab is measured in device pixels: at a ratio of 2 the image is 240 by 80, and dividing
    // gives back 120 by 40.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(120, 40));
}
