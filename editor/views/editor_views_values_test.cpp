#include "editor/views/editor_time.h"
#include "editor/views/reframe_tab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantorel::editor {
namespace {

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
    };
    for (const auto& c : cases) {
        const auto parsed = parseTime(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.has_value(), c.seconds.has_value()) << c.text;
        if (parsed && c.seconds) {
            EXPECT_DOUBLE_EQ(*parsed, *c.seconds) << c.text;
        }
    }
}

TEST(EditorTime, ReadsBackItsOwnText) {
    for (double seconds : {0.0, 7.0, 59.0, 61.0, 3599.0, 3600.0, 3725.0, 86399.0}) {
        const auto back = parseTime(formatTime(seconds));
        ASSERT_TRUE(back.has_value()) << seconds;
        EXPECT_DOUBLE_EQ(*back, seconds);
    }
}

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
    const std::pair<double, double> cases[] = {{1.0, 1.0}, {1.3, 1.2}, {1.45, 1.5}, {1.05, 1.0},
                                               {1.4, 1.5}, {3.0, 1.5}, {0.5, 1.0}};
    for (const auto& [zoom, option] : cases)
        EXPECT_DOUBLE_EQ(nearestZoomPreset(zoom), option) << zoom;
}

TEST(ReframeValues, ShotCaption) {
    using core::ReframeSegmentTrigger;
    using core::ReframeTransitionStyle;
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
