/*
 * Pins down the numbers and texts behind the editor's small controls: slider fields, time text,
 * crop ratios, zoom options, shot captions and the shot strip. The time, reframe and strip tests
 * call free functions and compare results, without a window. The slider test opens a real window,
 * because what it checks depends on which widget has the keyboard focus, and its steps build on
 * the values left by earlier ones.
 */
#include "editor/views/editor_time.h"
#include "editor/views/reframe_tab.h"
#include "editor/views/shot_strip.h"
#include "editor/views/split_layout_controls.h"
#include "treatments/views/slider_row.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace vantorel::editor {
namespace {

// The slider row's field: shown as stored while unfocused, the bare number
// while focused; a slider move never overwrites typed text; Return and
// leaving the field commit it, clamped into the range.
TEST(SliderRow, TypedValuesAndTheFocusedField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The percent row stores 0 to 1 but shows and reads 0 to 100, so a typed 75 is stored as 0.75.
    // The plain row stores the number it shows.
    auto* percent = new treatments::SliderRow(QStringLiteral("Mix"), 0.0, 1.0, true, 1.0);
    auto* plain = new treatments::SliderRow(QStringLiteral("Exposure"), -100, 100, false, 0);
    auto* elsewhere = new QLineEdit;
    layout->addWidget(percent);
    layout->addWidget(plain);
    layout->addWidget(elsewhere);
    window.show();
    QApplication::setActiveWindow(&window);
    // Widgets get the keyboard focus only in an active window; without one every later step would
    // fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    percent->setValue(0.75);
    EXPECT_EQ(percent->field()->text(), QStringLiteral("75.0 %"));
    percent->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return percent->field()->hasFocus(); }));
    EXPECT_EQ(percent->field()->text(), QStringLiteral("75.0"));
    // Position 200 stands for 0.2 of the range, a thousand steps from end to end. The value
    // follows the slider although the focused text does not.
    percent->slider()->setValue(200);
    EXPECT_NEAR(percent->value(), 0.2, 1e-9);
    EXPECT_EQ(percent->field()->text(), QStringLiteral("75.0")) << "typing is not overwritten";

    // The cases run in order on the same two rows, and a text that is no number keeps the value
    // before it: "letters" and the empty text both leave the 100 to which "250" was clamped. "nan"
    // ends at the lower bound and "inf" at the upper one. A comma is read as the decimal point.
    const struct {
        treatments::SliderRow* row;
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {percent, "150", 1.0, "100.0 %"},  {percent, "-5", 0.0, "0.0 %"},
        {percent, "75 %", 0.75, "75.0 %"}, {plain, "12,5", 12.5, "12.5"},
        {plain, "250", 100, "100"},        {plain, "letters", 100, "100"},
        {plain, "", 100, "100"},           {plain, "nan", -100, "-100"},
        {plain, "inf", 100, "100"},        {plain, "42%", 42, "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        c.row->field()->setFocus();
        c.row->field()->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(c.row->field(), Qt::Key_Return);
        EXPECT_NEAR(c.row->value(), c.stored, 1e-9);
        // The percent sign is back straight after Return, so a commit also ends the bare form used
        // for typing.
        EXPECT_EQ(c.row->field()->text(), QString::fromLatin1(c.shown));
    }

    // Leaving the field commits what was typed, over a slider move meanwhile.
    plain->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain->field()->hasFocus(); }));
    plain->field()->setText(QStringLiteral("30"));
    // Position 0 is the low end of the range, hence -100 below, while the typed 30 waits in the
    // field.
    plain->slider()->setValue(0);
    EXPECT_NEAR(plain->value(), -100, 1e-9);
    elsewhere->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }));
    EXPECT_NEAR(plain->value(), 30, 1e-9);
    EXPECT_EQ(plain->field()->text(), QStringLiteral("30"));
    // Unfocused, a change from elsewhere shows at once.
    plain->setValue(-0.03);
    // Rounding for display keeps the sign of a small negative value.
    EXPECT_EQ(plain->field()->text(), QStringLiteral("-0"));
}

// 5.99, 59.999 and 3599.9 tell truncation from rounding: rounded, the last two would read "1:00"
// and "1:00:00". 3600 is the first value in the form with hours.
TEST(EditorTime, FormatsWholeSecondsAndHours) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {5.99, "0:05"},
        {59.999, "0:59"},
        {60, "1:00"},
        {65, "1:05"},
        {3599.9, "59:59"},
        {3600, "1:00:00"},
        {3725, "1:02:05"},
        {36000, "10:00:00"},
        {-3, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTime(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(EditorTime, ParsesTypedTimes) {
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"1:30", 90},
        {"0:05.5", 5.5},
        {" 75 ", 75},
        {"\t75.25", 75.25},
        {"2:00", 120},
        {"120", 120},
        {"1:02:05", 3725},
        {"10:00:00", 36000},
        {"1:", std::nullopt},
        {":30", std::nullopt},
        {"1: 30", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1:2:3:4", std::nullopt},
        // Not-a-number and infinity are no times, in any piece.
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"1:nan", std::nullopt},
        {"infinity", std::nullopt},
        {"1e400", std::nullopt},
        // Each piece is read as the C library reads a number, whatever the
        // user's locale: hexadecimal and exponent forms, a sign, a bare point.
        {"0x3C", 60},
        {"0x3c", 60},
        {"1:0x1E", 90},
        {"0x1p4", 16},
        {"-0x10", -16},
        {"1e2", 100},
        {"1:1e1", 70},
        {"+7", 7},
        {".5", 0.5},
        {"5.", 5},
        {"0x", std::nullopt},  // the 0 is read, the x left over
        {"0xg", std::nullopt},
        {"1,5", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"1:30 s", std::nullopt},
        {"1.2.3", std::nullopt},
        {"75\n", std::nullopt},  // a line break is no space to trim
        {"\n75", std::nullopt},
        {"1:\t30", std::nullopt},
        {"\u0661\u0662", std::nullopt},  // digits of another script are no C number
        {"0x1p2000", std::nullopt},      // past the largest double
    };
    for (const auto& c : cases) {
        const auto parsed = parseTime(QString::fromUtf8(c.text));
        // Presence is compared first and the values only where both exist, so a wrong refusal is
        // reported here instead of reading an empty optional.
        EXPECT_EQ(parsed.has_value(), c.seconds.has_value()) << c.text;
        if (parsed && c.seconds) {
            EXPECT_DOUBLE_EQ(*parsed, *c.seconds) << c.text;
        }
    }
}

TEST(EditorTime, ReadsBackItsOwnText) {
    // Whole seconds only, since formatTime drops fractions. The values lie on both sides of the
    // minute and hour steps; 3599 goes out as "59:59" and comes back as 59 * 60 + 59.
    for (double seconds : {0.0, 7.0, 59.0, 61.0, 3599.0, 3600.0, 3725.0, 86399.0}) {
        const auto back = parseTime(formatTime(seconds));
        // Stops the test before the empty result would be dereferenced.
        ASSERT_TRUE(back.has_value()) << seconds;
        EXPECT_DOUBLE_EQ(*back, seconds);
    }
}

// A crop is given in fractions of the source, so its real shape is width / height times the
// source's ratio. For the third case that is 0.5625 * 9 / 16 * 16 / 9 = 0.5625, which is 9/16. A
// ratio of 1.05 still counts as 1/1 and 1.07 no longer does, which fixes the tolerance between
// those two.
TEST(ReframeValues, RatioKeyOfACrop) {
    const double wide = 16.0 / 9.0;
    const struct {
        core::CropRect crop;
        double source;
        const char* key;
    } cases[] = {
        {core::CropRect::fullFrame(), wide, "16/9"},
        {core::CropRect::fullFrame(), 9.0 / 16.0, "16/9"},  // whole frame, whatever its shape
        {{0.2, 0, 0.5625 * 9 / 16, 1}, wide, "9/16"},
        {{0.2, 0, 1.05 / wide, 1}, wide, "1/1"},
        {{0.2, 0, 1.07 / wide, 1}, wide, "custom"},
        {{0.1, 0, (4.0 / 3.0) / wide, 1}, wide, "4/3"},
        {{0.1, 0.1, 0.8, 0.8}, wide, "16/9"},
        {{0.1, 0.1, 0.5, 0.0}, wide, "custom"},  // a flat crop is measured, not divided by zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(aspectRatioKey(c.crop, c.source), QString::fromLatin1(c.key))
            << c.crop.width << "x" << c.crop.height;
}

TEST(ReframeValues, NearestZoomOption) {
    // 1.3 is 0.1 away from 1.2 but 0.2 from 1.5, so it goes down, while 1.4 goes up. Zooms outside
    // the options end at the nearest end: 3.0 at 1.5 and 0.5 at 1.0.
    const std::pair<double, double> cases[] = {{1.0, 1.0}, {1.3, 1.2}, {1.45, 1.5}, {1.05, 1.0},
                                               {1.4, 1.5}, {3.0, 1.5}, {0.5, 1.0}};
    for (const auto& [zoom, option] : cases)
        EXPECT_DOUBLE_EQ(nearestZoomPreset(zoom), option) << zoom;
}

TEST(ReframeValues, ShotCaption) {
    using core::ReframeSegmentTrigger;
    using core::ReframeTransitionStyle;
    // A caption joins the trigger, the way of entering and, for a locked shot only, the lock. The
    // unlocked cases check that no separator is left at the end.
    const struct {
        ReframeSegmentTrigger trigger;
        ReframeTransitionStyle enter;
        bool locked;
        const char* text;
    } cases[] = {
        {ReframeSegmentTrigger::hardCut, ReframeTransitionStyle::ease, true,
         "Hard cut · ease in · Locked"},
        {ReframeSegmentTrigger::clipStart, ReframeTransitionStyle::hard, false,
         "Opening shot · hard reset"},
        {ReframeSegmentTrigger::faceChange, ReframeTransitionStyle::ease, false,
         "Speaker change · ease in"},
        {ReframeSegmentTrigger::subjectMotion, ReframeTransitionStyle::hard, true,
         "Subject move · hard reset · Locked"},
    };
    for (const auto& c : cases) {
        core::ReframeTimelineSegment shot;
        shot.trigger = c.trigger;
        shot.enterTransition = c.enter;
        shot.isLocked = c.locked;
        EXPECT_EQ(shotCaption(shot), QString::fromUtf8(c.text));
    }
}

}  // namespace
}  // namespace vantorel::editor

namespace vantorel::editor {
namespace {

core::ReframeTimelineSegment shotOf(double start, double end, bool locked = false) {
    core::ReframeTimelineSegment shot;
    // A fresh id for each shot lets a test match a bar to the shot it came from.
    shot.id = QUuid::createUuid();
    shot.startTime = start;
    shot.endTime = end;
    shot.isLocked = locked;
    return shot;
}

// Bars over the clip's time line: a clip from 10 s to 20 s on a strip 200 wide.
TEST(ShotStripValues, BarsAndPlayheadOnTheClipsTimeLine) {
    // Ten seconds on 200 units make 20 units a second. The shot from 15 to 20 starts at (15 - 10)
    // * 20 = 100, and the one from 8 to 12 at -40. The last would be -20 wide and is raised to the
    // smallest width, 2.
    const std::vector<core::ReframeTimelineSegment> shots = {shotOf(10, 15, true), shotOf(15, 20),
                                                             shotOf(8, 12), shotOf(18, 17)};
    const ShotStripGeometry g = shotStripGeometry(shots, 10, 20, 12.5, 200);
    // The indexing below needs all four bars, so a wrong count ends the test.
    ASSERT_EQ(g.bars.size(), 4u);
    EXPECT_DOUBLE_EQ(g.bars[0].x, 0);
    EXPECT_DOUBLE_EQ(g.bars[0].width, 100);
    EXPECT_TRUE(g.bars[0].locked);
    EXPECT_DOUBLE_EQ(g.bars[1].x, 100);
    EXPECT_FALSE(g.bars[1].locked);
    EXPECT_DOUBLE_EQ(g.bars[2].x, -40);    // starts before the clip: not pulled in
    EXPECT_DOUBLE_EQ(g.bars[3].width, 2);  // ends before it starts
    EXPECT_EQ(g.bars[1].id, shots[1].id);
    EXPECT_DOUBLE_EQ(g.playheadX, 50);

    // The playhead is held between 0 and 198. At 20 s it would stand at 200, outside the strip;
    // stopping 2 short keeps it in view.
    const struct {
        double time;
        double x;
    } playheads[] = {{5, 0}, {10, 0}, {20, 198}, {40, 198}};
    for (const auto& c : playheads)
        EXPECT_DOUBLE_EQ(shotStripGeometry({}, 10, 20, c.time, 200).playheadX, c.x) << c.time;
    // A clip of no length is measured as 0.1 s.
    EXPECT_NEAR(shotStripGeometry({shotOf(10, 10.05)}, 10, 10, 10, 200).bars[0].width, 100, 1e-9);
    EXPECT_TRUE(shotStripGeometry({}, 10, 20, 12, 200).bars.empty());
}

TEST(ShotStripValues, CountsAndSpeakerZoomTexts) {
    EXPECT_EQ(shotCountText(0), QStringLiteral("0 shots"));
    EXPECT_EQ(shotCountText(1), QStringLiteral("1 shot"));
    EXPECT_EQ(shotCountText(12), QStringLiteral("12 shots"));
    EXPECT_EQ(speakerZoomText(1.0), QStringLiteral("1.0×"));
    EXPECT_EQ(speakerZoomText(2.5), QStringLiteral("2.5×"));
    const QString atOne = QStringLiteral("Zoom in to pan — at 1× the crop fills the half.");
    EXPECT_EQ(speakerZoomHint(1.0, SpeakerLayer::a), atOne);
    // A zoom of 1.05 still counts as 1× for the hint, while 1.1 already leaves room to pan.
    EXPECT_EQ(speakerZoomHint(1.05, SpeakerLayer::b), atOne);
    EXPECT_EQ(speakerZoomHint(1.1, SpeakerLayer::a),
              QStringLiteral("Drag or nudge to reframe Speaker A."));
    EXPECT_EQ(speakerZoomHint(3, SpeakerLayer::b),
              QStringLiteral("Drag or nudge to reframe Speaker B."));
}

}  // namespace
}  // namespace vantorel::editor
