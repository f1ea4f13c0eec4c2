// Timing of the live caption preview's movements: the curves, the poses of
// entering rows and blocks, and the order in which stacked rows enter.
#include "editor/views/caption_motion.h"

#include "editor/views/caption_burn_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantorel::editor {
namespace {

using T = captions::CaptionRowEnterTransition;

// Fractions outside 0…1 must clamp to the ends, and half the time must already cover about 68 % of
// the way.
TEST(CaptionMotion, EaseOutStartsFastAndRestsAtItsEnd) {
    struct Case {
        double fraction;
        double expected;
    };
    const Case cases[] = {
        {-0.5, 0.0},     {0.0, 0.0},     {0.1, 0.16057}, {0.25, 0.37814}, {0.5, 0.68464},
        {0.75, 0.90654}, {0.9, 0.98297}, {1.0, 1.0},     {3.0, 1.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(easeOut(c.fraction), c.expected, 1e-4) << c.fraction;
    double previous = 0;
    // Starts at 1 because the comparison is strict and easeOut(0) equals the initial `previous`.
    // It proves that the curve rises at each of the 200 steps, with no flat stretch or dip.
    for (int i = 1; i <= 200; ++i) {
        const double v = easeOut(i / 200.0);
        EXPECT_GT(v, previous) << i;
        previous = v;
    }
    EXPECT_DOUBLE_EQ(chunkTransitionCurve().length(), 0.16);
}

// The two springs of the row entries: the zoom's overshoots by about 2 %, the
// fly's barely; both start at 0 and rest at exactly 1 once settled.
TEST(CaptionMotion, SpringsOvershootByTheirDampingAndSettle) {
    // `peak` and `peakTime` describe the highest point of the overshoot, and `settle` is the
    // expected length(). The settle times are longer than the first argument given to the spring:
    // 0.48 s for the zoom's 0.32.
    struct Case {
        T transition;
        double peakTime;
        double peak;
        double settle;
        double atTenthSecond;
    };
    const Case cases[] = {
        {T::zoom, 0.25568, 1.01992, 0.48164, 0.67360},
        {T::flyFromLeft, 0.29787, 1.00502, 0.42648, 0.66876},
        {T::flyFromRight, 0.29787, 1.00502, 0.42648, 0.66876},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(captions::rawValue(c.transition).toStdString());
        const MotionCurve curve = rowEntryCurve(c.transition);
        ASSERT_EQ(curve.kind, MotionCurve::Kind::spring);
        EXPECT_DOUBLE_EQ(curve.at(0), 0);
        EXPECT_NEAR(curve.at(0.1), c.atTenthSecond, 1e-4);
        double peak = 0;
        double peakTime = 0;
        // Searches the peak in steps of 0.1 ms up to 0.6 s, beyond both settle times. The strict
        // comparison keeps the earliest highest sample, and the 2e-4 tolerance on the time below
        // allows two steps.
        for (int i = 0; i <= 6000; ++i) {
            const double t = i / 10000.0;
            if (curve.at(t) > peak) {
                peak = curve.at(t);
                peakTime = t;
            }
        }
        EXPECT_NEAR(peak, c.peak, 1e-4);
        EXPECT_NEAR(peakTime, c.peakTime, 2e-4);
        EXPECT_NEAR(curve.length(), c.settle, 1e-4);
        // Just before its length the spring is within a thousandth of rest, so the switch to
        // exactly 1 at length() makes no visible jump.
        EXPECT_NEAR(curve.at(curve.length() - 1e-6), 1.0, 1e-3);
        EXPECT_DOUBLE_EQ(curve.at(curve.length()), 1.0);
        EXPECT_DOUBLE_EQ(curve.at(5.0), 1.0);
    }
    // A critically damped spring never passes rest.
    for (int i = 0; i <= 1000; ++i) EXPECT_LE(springStep(i / 1000.0, 0.3, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(springStep(springSettleTime(0.3, 1.0), 0.3, 1.0), 1.0);
    // With damping above 1 the spring creeps: after 0.1 s it has moved, but less far than the
    // critically damped one.
    EXPECT_GT(springStep(0.1, 0.3, 1.5), 0.0);
    EXPECT_LT(springStep(0.1, 0.3, 1.5), springStep(0.1, 0.3, 1.0));
    EXPECT_EQ(rowEntryCurve(T::fade).kind, MotionCurve::Kind::easeOut);
    EXPECT_DOUBLE_EQ(rowEntryCurve(T::fade).length(), 0.32);
}

// Covers rowPoseAt() in its four phases: no start time, the moment of starting, under way, and
// past the curve's length. No start and a start of 0 s give the same zoom pose, so the row does
// not jump when its entry begins.
TEST(CaptionMotion, RowsEnterFromTheirHiddenPose) {
    struct Case {
        T transition;
        std::optional<double> since;  // seconds since the row started entering
        MotionPose expected;
    };
    constexpr double fly = 100;  // in the caller's units
    // For the fly from the left at 0.1 s the curve stands at 0.66876, so the row is still 100 * (1
    // - 0.66876) = 33.124 units left of its place. The fade at 0.16 s is halfway through its 0.32
    // s and has the ease-out value for 0.5.
    const Case cases[] = {
        // Not entered.
        {T::fade, std::nullopt, {0, 1, 0}},
        {T::zoom, std::nullopt, {0, 0.82, 0}},
        {T::flyFromLeft, std::nullopt, {0, 1, -100}},
        {T::flyFromRight, std::nullopt, {0, 1, 100}},
        // The moment it starts, still hidden.
        {T::zoom, 0.0, {0, 0.82, 0}},
        // On the way.
        {T::fade, 0.16, {0.68464, 1, 0}},
        {T::zoom, 0.1, {0.67360, 0.82 + 0.18 * 0.67360, 0}},
        {T::flyFromLeft, 0.1, {0.66876, 1, -100 * (1 - 0.66876)}},
        {T::flyFromRight, 0.1, {0.66876, 1, 100 * (1 - 0.66876)}},
        // The zoom passes full size before resting; opacity never passes 1.
        {T::zoom, 0.25568, {1, 0.82 + 0.18 * 1.01992, 0}},
        // At rest.
        {T::fade, 0.32, {1, 1, 0}},
        {T::zoom, 0.5, {1, 1, 0}},
        {T::flyFromLeft, 2.0, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(captions::rawValue(c.transition).toStdString() + " at " +
                     (c.since ? std::to_string(*c.since) : std::string("not entered")));
        const MotionPose pose = rowPoseAt(c.transition, c.since, fly);
        EXPECT_NEAR(pose.opacity, c.expected.opacity, 1e-4);
        EXPECT_NEAR(pose.scale, c.expected.scale, 1e-4);
        // The offset tolerance is a hundred times wider than the others because the fly distance
        // of 100 multiplies any error in the curve value.
        EXPECT_NEAR(pose.dx, c.expected.dx, 1e-2);
        // isRest() compares exactly, so the zoom at its peak must not count as resting although
        // its opacity is already 1: its scale is about 1.0036.
        EXPECT_EQ(pose.isRest(), c.expected.isRest());
    }
}

TEST(CaptionMotion, BlocksScaleUpAndFadeInWhileTheOldOneFadesOut) {
    struct Case {
        double seconds;
        double enterOpacity;
        double enterScale;
        double leaveOpacity;
    };
    // At 0.08 s, half of the 0.16 s, the eased value is 0.68464: the new block has scale 0.98739
    // and the old one opacity 0.31536. The two opacities add up to 1 in each row of the table.
    const Case cases[] = {
        {0.0, 0.0, 0.96, 1.0},
        {0.08, 0.68464, 0.96 + 0.04 * 0.68464, 1 - 0.68464},
        {0.16, 1.0, 1.0, 0.0},
        {1.0, 1.0, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(enteringBlockPose(c.seconds).opacity, c.enterOpacity, 1e-4);
        EXPECT_NEAR(enteringBlockPose(c.seconds).scale, c.enterScale, 1e-4);
        EXPECT_NEAR(leavingBlockPose(c.seconds).opacity, c.leaveOpacity, 1e-4);
        EXPECT_DOUBLE_EQ(leavingBlockPose(c.seconds).scale, 1.0);
    }
    // Exactly at the curve's length the block must already be at rest, which the >= in
    // enteringBlockPose() provides.
    EXPECT_TRUE(enteringBlockPose(0.16).isRest());
}

// An entry lays itself over the row's own movement (the glitch's jolt)
// instead of replacing it.
TEST(CaptionMotion, EntryComposesWithTheRowsOwnMotion) {
    BurnRowMotion motion;
    motion.opacity = 0.5;
    motion.scaleX = 1.1;
    motion.scaleY = 0.95;
    motion.rotation = 3;
    motion.dx = 2;
    motion.dy = -1;
    // Opacity becomes 0.5 * 0.5 = 0.25 and the offset 2 + 10 = 12. The pose has no rotation or
    // vertical offset, so those two must come through unchanged.
    composeRowMotion(motion, MotionPose{0.5, 0.9, 10});
    EXPECT_DOUBLE_EQ(motion.opacity, 0.25);
    EXPECT_DOUBLE_EQ(motion.scaleX, 1.1 * 0.9);
    EXPECT_DOUBLE_EQ(motion.scaleY, 0.95 * 0.9);
    EXPECT_DOUBLE_EQ(motion.rotation, 3);
    EXPECT_DOUBLE_EQ(motion.dx, 12);
    EXPECT_DOUBLE_EQ(motion.dy, -1);
    // A resting pose has to be neutral. isIdentity() compares exactly, so even a small rounding
    // error here would fail.
    BurnRowMotion still;
    composeRowMotion(still, MotionPose{});
    EXPECT_TRUE(still.isIdentity());
}

// The stacked rows through a sequence of what the overlay shows.
TEST(CaptionMotion, StackedRowsEnterTopFirstAndBottomWithTheSpokenWord) {
    enum class Do { show, enter, hide };
    // `top` and `bottom` say whether the row has a start time after the step, not whether it is
    // visible. An enter step does not read `chunk`, and a hide step reads none of the inputs; for
    // both, `deferred` stays false.
    struct Step {
        Do action;
        int chunk;  // for show
        bool hasBottom;
        bool activeInBottom;
        bool deferred;  // show took on a new chunk
        bool top;
        bool bottom;
    };
    struct Scenario {
        const char* name;
        std::vector<Step> steps;
    };
    // In the last scenario the steps run at 11, 12 and 13 s. The first show takes on the chunk,
    // the second sees the word reach the bottom row and starts it at 12, and the deferred step
    // then fills only the missing top start at 13. In the one-row scenario the word is reported on
    // the bottom row, yet hasBottomRow being false keeps that row out.
    const Scenario scenarios[] = {
        {"spoken word reaches the bottom row later",
         {{Do::show, 0, true, false, true, false, false},
          {Do::enter, 0, true, false, false, true, false},
          {Do::show, 0, true, false, false, true, false},
          {Do::show, 0, true, true, false, true, true},
          // Scrubbing back up leaves the flag; the layout hides the row.
          {Do::show, 0, true, false, false, true, true}}},
        {"spoken word already on the bottom row",
         {{Do::show, 3, true, true, true, false, false},
          {Do::enter, 3, true, true, false, true, true}}},
        {"no spoken word: only the top row",
         {{Do::show, 1, true, false, true, false, false},
          {Do::enter, 1, true, false, false, true, false}}},
        {"one-row chunk never enters a bottom row",
         {{Do::show, 2, false, false, true, false, false},
          {Do::enter, 2, false, false, false, true, false},
          {Do::show, 2, false, true, false, true, false}}},
        {"a new chunk drops both rows at once",
         {{Do::show, 0, true, true, true, false, false},
          {Do::enter, 0, true, true, false, true, true},
          {Do::show, 1, true, false, true, false, false},
          {Do::enter, 1, true, false, false, true, false}}},
        {"shown again for the same chunk: rows stay in",
         {{Do::show, 0, true, true, true, false, false},
          {Do::enter, 0, true, true, false, true, true},
          {Do::hide, 0, false, false, false, true, true},
          {Do::show, 0, true, true, false, true, true}}},
        {"shown again for another chunk: rows enter anew",
         {{Do::show, 0, true, false, true, false, false},
          {Do::enter, 0, true, false, false, true, false},
          {Do::hide, 0, false, false, false, true, false},
          {Do::show, 4, true, true, true, false, false},
          {Do::enter, 4, true, true, false, true, true}}},
        {"bottom reached before the deferred step brings it in first",
         {{Do::show, 0, true, false, true, false, false},
          {Do::show, 0, true, true, false, false, true},
          {Do::enter, 0, true, true, false, true, true}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // Each scenario gets a fresh entry whose chunk is -1, so its first show with any index
        // from 0 up counts as a new chunk.
        StackedRowEntry entry;
        double now = 10;
        int index = 0;
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE(index++);
            now += 1;
            bool deferred = false;
            switch (step.action) {
                case Do::show:
                    deferred = entry.show(step.chunk, step.hasBottom, step.activeInBottom, now);
                    break;
                case Do::enter:
                    // The ticket is fetched at the moment of the call, so the step is never stale
                    // here; outdated tickets are tested separately below.
                    entry.enterPending(entry.pendingTicket(), step.hasBottom, step.activeInBottom,
                                       now);
                    break;
                case Do::hide:
                    entry.hide();
                    break;
            }
            // Checked after each step, so a row that enters too early or drops out in between is
            // caught even if the last state is right.
            EXPECT_EQ(deferred, step.deferred);
            EXPECT_EQ(entry.topEntered(), step.top);
            EXPECT_EQ(entry.bottomEntered(), step.bottom);
        }
    }
}

// Follows two chunk changes in a row, then one zoom entry from its start to rest.
TEST(CaptionMotion, StackedRowsMoveOnlyUntilSettledAndOnlyForTheLatestChunk) {
    StackedRowEntry entry;
    EXPECT_FALSE(entry.isMoving(T::zoom, 0));
    ASSERT_TRUE(entry.show(0, true, false, 1.0));
    // Kept from before the second show(), which raises the ticket and so makes this one outdated.
    const int stale = entry.pendingTicket();
    // The chunk changes before the deferred step runs: only the newest step counts.
    ASSERT_TRUE(entry.show(1, true, false, 1.0));
    // No row has a start time yet; only the pending flag makes this true, so a caller that
    // repaints while something moves does not stop before the entry.
    EXPECT_TRUE(entry.isMoving(T::zoom, 1.0));  // an entry waits
    entry.enterPending(stale, true, false, 1.0);
    EXPECT_FALSE(entry.topEntered());
    entry.enterPending(entry.pendingTicket(), true, false, 2.0);
    EXPECT_TRUE(entry.topEntered());
    // The ticket still matches, but the first run cleared the pending flag. Without that check
    // this call would start the bottom row, since it reports the word there.
    entry.enterPending(entry.pendingTicket(), true, true, 2.0);  // runs once
    EXPECT_FALSE(entry.bottomEntered());

    struct Moment {
        double at;
        bool moving;
        double topOpacity;
        double topScale;
    };
    // The top row started at 2.0 and the zoom settles after about 0.48164 s, so 2.48165 is just
    // past the end, where movement stops and the pose is exactly at rest.
    const Moment moments[] = {
        {2.0, true, 0.0, 0.82},
        {2.1, true, 0.67360, 0.82 + 0.18 * 0.67360},
        {2.0 + 0.48165, false, 1.0, 1.0},
        {9.0, false, 1.0, 1.0},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.at);
        EXPECT_EQ(entry.isMoving(T::zoom, m.at), m.moving);
        // The fly distance of 56 has no effect on a zoom, which changes only opacity and scale.
        const MotionPose top = entry.pose(0, T::zoom, m.at, 56);
        EXPECT_NEAR(top.opacity, m.topOpacity, 1e-4);
        EXPECT_NEAR(top.scale, m.topScale, 1e-4);
        // The bottom row has not entered: hidden throughout.
        EXPECT_DOUBLE_EQ(entry.pose(1, T::zoom, m.at, 56).opacity, 0.0);
    }
}

}  // namespace
}  // namespace vantorel::editor
