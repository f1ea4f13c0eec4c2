#include "editor/views/caption_motion.h"

#include "editor/views/caption_burn_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantorel::editor {

namespace {

constexpr double kSpringTolerance = 1e-3;

// One coordinate of the ease-out Bézier with control points (0, 0) and
// (c, 1): B(s) = 3(1 − s)s²·c + s³.
double bezier(double s, double c) {
    return 3 * (1 - s) * s * s * c + s * s * s;
}

double bezierSlope(double s, double c) {
    return 6 * (1 - s) * s * c - 3 * s * s * c + 3 * s * s;
}

// A spring with damping fraction `zeta` ≥ 1 at `t` seconds.
double criticalStep(double t, double omega, double zeta) {
    if (zeta <= 1.000001) return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root;
    const double r2 = -zeta * omega - root;
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

}  // namespace

double easeOut(double fraction) {
    if (!(fraction > 0)) return 0;
    if (fraction >= 1) return 1;
    constexpr double cx = 0.58;
    // Solve x(s) = fraction (x rises monotonically), then read y(s).
    double s = fraction;
    for (int i = 0; i < 8; ++i) {
        const double slope = bezierSlope(s, cx);
        if (std::abs(slope) < 1e-9) break;
        const double next = s - (bezier(s, cx) - fraction) / slope;
        if (next < 0 || next > 1) break;
        s = next;
    }
    double lo = 0;
    double hi = 1;
    if (std::abs(bezier(s, cx) - fraction) > 1e-9) {
        for (int i = 0; i < 60; ++i) {
            s = (lo + hi) / 2;
            (bezier(s, cx) < fraction ? lo : hi) = s;
        }
    }
    return std::clamp(bezier(s, 1.0), 0.0, 1.0);
}

double springSettleTime(double response, double damping) {
    if (!(response > 0)) return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(damping, 1e-3);
    if (zeta < 1) {
        // |1 − x(t)| ≤ e^(−ζωt) / √(1 − ζ²)
        return std::log(1 / (kSpringTolerance * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
    }
    // Critically or over-damped: step the decaying tail until it is small.
    double t = 0;
    while (t < 60 && std::abs(1 - criticalStep(t, omega, zeta)) > kSpringTolerance) t += 0.001;
    return t;
}

double springStep(double seconds, double response, double damping) {
    if (!(seconds > 0) || !(response > 0)) return seconds > 0 ? 1 : 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(damping, 1e-3);
    if (seconds >= springSettleTime(response, damping)) return 1;
    const double t = seconds;
    if (zeta >= 1) return criticalStep(t, omega, zeta);
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * t);
    return 1 - decay * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
}

double MotionCurve::at(double seconds) const {
    if (kind == Kind::spring) return springStep(seconds, response, damping);
    return duration > 0 ? easeOut(seconds / duration) : (seconds > 0 ? 1.0 : 0.0);
}

double MotionCurve::length() const {
    return kind == Kind::spring ? springSettleTime(response, damping) : duration;
}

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
    if (*secondsSinceEntry >= curve.length()) return {};
    const double k = curve.at(*secondsSinceEntry);
    MotionPose pose;
    pose.opacity = std::clamp(hidden.opacity + (1 - hidden.opacity) * k, 0.0, 1.0);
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
    if (ticket != ticket_ || !pending_) return;
    pending_ = false;
    enter(hasBottomRow, activeInBottomRow, now);
}

void StackedRowEntry::enter(bool hasBottomRow, bool activeInBottomRow, double now) {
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
    if (pending_) return true;
    const double length = rowEntryCurve(transition).length();
    return (top_ && now - *top_ < length) || (bottom_ && now - *bottom_ < length);
}

}  // namespace vantorel::editor
