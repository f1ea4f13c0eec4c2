/*
 * Maps elapsed seconds to opacity, scale and horizontal offset for caption rows, whole blocks and
 * the emoji, and keeps the start times of a stacked caption's two rows. The curve and the hidden
 * pose of a transition meet in rowPoseAt(), which StackedRowEntry::pose() calls with the time
 * since that row's start. show() clears both starts for a new chunk, and enterPending() with the
 * current ticket then fills them in. Times given to one StackedRowEntry must share a clock,
 * because only their differences are used.
 */
#include "editor/views/caption_motion.h"

#include "editor/views/caption_burn_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantorel::editor {

MotionCurve chunkTransitionCurve() {
    return MotionCurve::easeOutFor(0.16);
}

MotionCurve rowEntryCurve(captions::CaptionRowEnterTransition transition) {
    using T = captions::CaptionRowEnterTransition;
    switch (transition) {
        case T::zoom:
            return MotionCurve::spring(0.32, 0.78);
        case T::flyFromLeft:
        case T::flyFromRight:
            return MotionCurve::spring(0.304, 0.86);
        case T::fade:
            break;
    }
    return MotionCurve::easeOutFor(0.32);
}

MotionPose hiddenRowPose(captions::CaptionRowEnterTransition transition, double flyDistance) {
    using T = captions::CaptionRowEnterTransition;
    MotionPose pose;
    pose.opacity = 0;
    if (transition == T::zoom) pose.scale = kRowZoomScale;
    if (transition == T::flyFromLeft) pose.dx = -flyDistance;
    if (transition == T::flyFromRight) pose.dx = flyDistance;
    return pose;
}

MotionPose rowPoseAt(captions::CaptionRowEnterTransition transition,
                     std::optional<double> secondsSinceEntry, double flyDistance) {
    const MotionPose hidden = hiddenRowPose(transition, flyDistance);
    if (!secondsSinceEntry) return hidden;
    const MotionCurve curve = rowEntryCurve(transition);
    // The default pose makes isRest() hold exactly, which its == comparisons need.
    if (*secondsSinceEntry >= curve.length()) return {};
    const double k = curve.at(*secondsSinceEntry);
    MotionPose pose;
    pose.opacity = std::clamp(hidden.opacity + (1 - hidden.opacity) * k, 0.0, 1.0);
    // Scale and offset follow the spring past rest: a zoom with k = 1.02 gives 0.82 + 0.18 * 1.02
    // = 1.0036. Only the opacity is clamped.
    pose.scale = hidden.scale + (1 - hidden.scale) * k;
    pose.dx = hidden.dx * (1 - k);
    return pose;
}

MotionPose enteringBlockPose(double seconds) {
    const MotionCurve curve = chunkTransitionCurve();
    if (seconds >= curve.length()) return {};
    const double k = curve.at(seconds);
    return {k, kChunkEnterScale + (1 - kChunkEnterScale) * k, 0};
}

MotionPose leavingBlockPose(double seconds) {
    const MotionCurve curve = chunkTransitionCurve();
    // The end value is opacity 0, not the default pose, which would show the old block again.
    return {seconds >= curve.length() ? 0.0 : 1 - curve.at(seconds), 1, 0};
}

MotionCurve emojiShowCurve() {
    return MotionCurve::spring(0.2, 0.62);
}

MotionCurve emojiHideCurve(bool atEventEnd) {
    return MotionCurve::easeOutFor(atEventEnd ? 0.2 : 0.15);
}

MotionPose emojiPoseAlong(const MotionPose& from, const MotionPose& to, const MotionCurve& curve,
                          double seconds) {
    // Past the end the target itself is returned, so no rounding is left over; a negative time
    // counts as the start.
    if (seconds >= curve.length()) return to;
    const double k = curve.at(std::max(seconds, 0.0));
    return {std::clamp(from.opacity + (to.opacity - from.opacity) * k, 0.0, 1.0),
            from.scale + (to.scale - from.scale) * k, 0};
}

void composeRowMotion(BurnRowMotion& motion, const MotionPose& pose) {
    motion.opacity *= pose.opacity;
    motion.scaleX *= pose.scale;
    motion.scaleY *= pose.scale;
    motion.dx += pose.dx;
}

// ---- stacked rows ------------------------------------------------------------

bool StackedRowEntry::show(int chunk, bool hasBottomRow, bool activeInBottomRow, double now) {
    const bool appearing = !shown_;
    shown_ = true;
    // True only on the step from top to bottom, so it must be read before activeInBottom_ is
    // overwritten.
    const bool reachedBottom = activeInBottomRow && !activeInBottom_;
    activeInBottom_ = activeInBottomRow;
    if (chunk != chunk_) {
        // A new chunk: both rows drop out at once and enter on the next turn.
        chunk_ = chunk;
        top_.reset();
        bottom_.reset();
        pending_ = true;
        ++ticket_;
        return true;
    }
    // After hide() the same chunk keeps its start times, and enter() fills only empty ones, so
    // rows already in do not replay.
    if (appearing) {
        enter(hasBottomRow, activeInBottomRow, now);
    } else if (reachedBottom && hasBottomRow && !bottom_) {
        bottom_ = now;
    }
    return false;
}

void StackedRowEntry::hide() {
    shown_ = false;
}

void StackedRowEntry::enterPending(int ticket, bool hasBottomRow, bool activeInBottomRow,
                                   double now) {
    // The ticket rejects steps of earlier chunks, pending_ a second run of the same step.
    if (ticket != ticket_ || !pending_) return;
    pending_ = false;
    enter(hasBottomRow, activeInBottomRow, now);
}

void StackedRowEntry::enter(bool hasBottomRow, bool activeInBottomRow, double now) {
    // With the spoken word on the bottom row both rows get the same start; otherwise the bottom
    // one stays empty until show() sees the word arrive.
    if (activeInBottomRow && hasBottomRow && !bottom_) bottom_ = now;
    if (!top_) top_ = now;
}

MotionPose StackedRowEntry::pose(int row, captions::CaptionRowEnterTransition transition,
                                 double now, double flyDistance) const {
    const std::optional<double>& since = row == 0 ? top_ : bottom_;
    return rowPoseAt(transition, since ? std::optional<double>(now - *since) : std::nullopt,
                     flyDistance);
}

bool StackedRowEntry::isMoving(captions::CaptionRowEnterTransition transition, double now) const {
    // A bottom row still waiting for its word does not count as moving.
    if (pending_) return true;
    const double length = rowEntryCurve(transition).length();
    return (top_ && now - *top_ < length) || (bottom_ && now - *bottom_ < length);
}

}  // namespace vantorel::editor
