#pragma once

#include <QPointF>
#include <QVariant>

#include <functional>

class QAbstractAnimation;
class QWidget;

// How views move: the curves (ease-out, ease-in-out, a damped spring) and
// the animations that step a value along one. Every view that fades, slides,
// springs or pulses goes through these, so the same change moves the same way
// everywhere and a view never keeps a timer alive after it is gone.
namespace vantorel::ui {

// The standard ease-out curve (cubic Bézier 0, 0, 0.58, 1) at `fraction` of
// its duration; 0 before the start, 1 from the end on.
double easeOut(double fraction);
// The standard ease-in-out curve (cubic Bézier 0.42, 0, 0.58, 1).
double easeInOut(double fraction);

// A spring released at 0 towards rest at 1 (unit mass, no initial speed):
// its position `seconds` after release. `response` is the period in seconds
// of the undamped oscillation, `damping` the damping fraction (1 critical,
// below 1 it overshoots). Exactly 1 once it has settled.
double springStep(double seconds, double response, double damping);
// Seconds after which the spring stays within 1/1000 of rest.
double springSettleTime(double response, double damping);

// An animation curve: eased over a duration, or a spring.
struct MotionCurve {
    enum class Kind { easeOut, spring, easeInOut, linear };
    Kind kind = Kind::easeOut;
    double duration = 0;  // eased and linear curves, in seconds
    double response = 0;  // spring
    double damping = 1;   // spring

    static MotionCurve easeOutFor(double seconds) { return {Kind::easeOut, seconds, 0, 1}; }
    static MotionCurve easeInOutFor(double seconds) { return {Kind::easeInOut, seconds, 0, 1}; }
    static MotionCurve linearFor(double seconds) { return {Kind::linear, seconds, 0, 1}; }
    static MotionCurve spring(double response, double damping) {
        return {Kind::spring, 0, response, damping};
    }

    // Progress from 0 to 1 (a spring may pass 1) `seconds` after the start.
    double at(double seconds) const;
    // Seconds until the curve rests at 1.
    double length() const;
};

// The curve a change takes when nothing more is said: ease-in-out, 0.35 s.
MotionCurve defaultCurve();

// `from` moved towards `to` by `progress` (0 at from, 1 at to; a spring may
// pass 1). Numbers, points, sizes, rectangles and colours; any other type
// jumps to `to` at the end.
QVariant interpolate(const QVariant& from, const QVariant& to, double progress);

using MotionApply = std::function<void(const QVariant&)>;

// How many times longer than its curve says every motion started from now on
// lasts (1 unless set; anything but a positive finite number counts as 1).
// Motions already on their way keep their pace. A check that watches a
// motion frame by frame on a busy machine stretches it, so that enough of its
// frames are drawn to be seen; the views themselves never set it.
void setMotionSlowdown(double factor);
double motionSlowdown();

// Steps a value from `from` to `to` along `curve`, calling `apply` with each
// step and with exactly `to` at the end, then `done`. One motion per owner
// and key: a new call stops the running one (pass the value it had reached as
// `from` to carry on from there). The motion dies with `owner` and never calls
// back after that. Returns the running animation (owned by `owner`).
QAbstractAnimation* animateValue(QObject* owner, const char* key, const QVariant& from,
                                 const QVariant& to, const MotionCurve& curve, MotionApply apply,
                                 std::function<void()> done = {});
// A property of `target` from its current value to `to`.
QAbstractAnimation* animateProperty(QObject* target, const char* property, const QVariant& to,
                                    const MotionCurve& curve);
// From `from` to `to` along `halfCycle`, then back (or from `from` again when
// `autoReverse` is false), forever, until stopped or the owner goes.
QAbstractAnimation* repeatValue(QObject* owner, const char* key, const QVariant& from,
                                const QVariant& to, const MotionCurve& halfCycle, MotionApply apply,
                                bool autoReverse = true);
void stopMotion(QObject* owner, const char* key);
bool isMoving(QObject* owner, const char* key);
// Jumps every finite motion of `owner` and of its children to its end, and
// stops the repeating ones (tests, and views that must settle at once).
void finishMotions(QObject* owner);

// How a widget is drawn while it moves: faded, moved by `offset` and scaled
// about its centre, without touching its geometry, so a layout does not jump.
struct MotionPose {
    double opacity = 1;
    QPointF offset;
    double scale = 1;
    bool isRest() const;
};

// Whether the widget can be drawn in a pose: false when it carries an effect
// of its own (a shadow), which is then left alone.
bool canTakePose(const QWidget* widget);
// Whether the widget is drawn in a pose away from rest now, through the
// helper's paint effect. Qt's widgets do not draw one graphics effect inside
// another, so an effect left on a widget at rest would leave every later
// motion inside it undrawn or drawn in pieces: the effect is there exactly
// while this is true.
bool isAwayFromRest(const QWidget* widget);
// The pose the widget is drawn in: rest unless it is on its way somewhere.
MotionPose motionPose(const QWidget* widget);
// Draws the widget in `pose`. A motion effect carries it while the pose is
// away from rest and is taken off at rest, so a widget at rest never paints
// through an effect. Does nothing and returns false for a widget with an
// effect of its own.
bool setMotionPose(QWidget* widget, const MotionPose& pose);
// One part of the pose changed, the rest kept.
bool setMotionOpacity(QWidget* widget, double opacity);
bool setMotionOffset(QWidget* widget, QPointF offset);
bool setMotionScale(QWidget* widget, double scale);

// How a widget enters and leaves: from the pose it is hidden in (faded, moved
// by `offset`, scaled by `scale`) to rest, along `curve`.
struct Transition {
    QPointF offset;
    double scale = 1;
    double opacity = 0;
    MotionCurve curve = MotionCurve::easeOutFor(0.2);

    static Transition fade(double seconds = 0.2);
    static Transition moveFromTop(double distance = 12, double seconds = 0.25);
    static Transition moveFromLeading(double distance = 24, double seconds = 0.25);
    static Transition scaleFrom(double scale, const MotionCurve& curve);
    Transition withCurve(const MotionCurve& c) const {
        Transition t = *this;
        t.curve = c;
        return t;
    }
};

// Shows the widget moving from the transition's hidden pose to rest, or moves
// it to that pose and then hides it. A second call on the way turns around
// from where the widget is. A widget with an effect of its own just shows or
// hides.
void setVisibleAnimated(QWidget* widget, bool visible, const Transition& transition);
// Whether the widget is shown or on its way in (a widget fading out counts
// as hidden).
bool isShownAnimated(const QWidget* widget);

// Scales the widget about its centre between `low` and `high`, each way in
// `halfPeriodSeconds` eased in and out, until stopped.
void pulse(QWidget* widget, double low, double high, double halfPeriodSeconds);
void stopPulse(QWidget* widget);

}  // namespace vantorel::ui
