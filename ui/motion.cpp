/*
 * Animates values over time and draws widgets shifted, scaled or faded while they move.
 * startMotion() replaces a motion of the same owner and key; the running motion asks its curve for
 * the progress, interpolates between two QVariants and passes the result to a callback. For widget
 * poses that callback ends in setMotionPose(), which keeps a graphics effect on the widget only
 * while it is away from rest. setVisibleAnimated() builds on both and stores its state in dynamic
 * properties of the widget, so that a reversed motion goes on from where the last one stood.
 */
#include "ui/motion.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantorel::ui {

namespace {

// A spring counts as settled within 0.1 % of the way to its target. springSettleTime() derives the
// length from this, and springStep() returns exactly 1 from then on.
constexpr double kSpringTolerance = 1e-3;

// One coordinate of a Bézier from (0, 0) to (1, 1) with control coordinates
// c1 and c2: B(s) = 3(1 − s)²s·c1 + 3(1 − s)s²·c2 + s³.
double bezier(double s, double c1, double c2) {
    const double u = 1 - s;
    return 3 * u * u * s * c1 + 3 * u * s * s * c2 + s * s * s;
}

// The derivative of bezier() with respect to s, used as the slope in the Newton steps of
// cubicEase().
double bezierSlope(double s, double c1, double c2) {
    const double u = 1 - s;
    return 3 * u * u * c1 + 6 * u * s * (c2 - c1) + 3 * s * s * (1 - c2);
}

// The curve with x control points (x1, x2) and y control points (y1, y2) at
// `fraction` of its length: solve x(s) = fraction, then read y(s).
double cubicEase(double fraction, double x1, double x2, double y1, double y2) {
    // Written as a negation so that NaN also ends here with 0 and does not reach the solver.
    if (!(fraction > 0)) return 0;
    if (fraction >= 1) return 1;
    double s = fraction;
    for (int i = 0; i < 8; ++i) {
        const double slope = bezierSlope(s, x1, x2);
        // A flat spot would divide by almost zero. Leaving the loop here, or when a step jumps out
        // of 0 to 1, hands the work to the bisection below.
        if (std::abs(slope) < 1e-9) break;
        const double next = s - (bezier(s, x1, x2) - fraction) / slope;
        if (next < 0 || next > 1) break;
        s = next;
    }
    // Bisection needs x(s) to rise steadily, which holds while x1 and x2 lie within 0 to 1. Sixty
    // halvings narrow the interval to below the precision of a double.
    if (std::abs(bezier(s, x1, x2) - fraction) > 1e-9) {
        double lo = 0;
        double hi = 1;
        for (int i = 0; i < 60; ++i) {
            s = (lo + hi) / 2;
            (bezier(s, x1, x2) < fraction ? lo : hi) = s;
        }
    }
    return std::clamp(bezier(s, y1, y2), 0.0, 1.0);
}

// A spring with damping fraction `zeta` ≥ 1 at `t` seconds.
double criticalStep(double t, double omega, double zeta) {
    // As zeta nears 1 the two roots meet and r2 − r1 goes to zero, so the limit form is used up to
    // a hair above 1.
    if (zeta <= 1.000001) return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root;
    const double r2 = -zeta * omega - root;
    // At t = 0 the fraction is (r2 − r1) / (r2 − r1) = 1, so the step starts at 0. Both roots are
    // negative, so the fraction then dies away and the step nears 1.
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

QByteArray motionName(const char* key) {
    return QByteArrayLiteral("vantorel.motion.") + key;
}

// The slowdown motions start with (GUI thread only, as are the motions).
double slowdown = 1.0;

// One running motion: a child of its owner, named after its key.
class ValueMotion : public QAbstractAnimation {
public:
    // The slowdown is copied, so a later setMotionSlowdown() does not disturb a motion under way.
    // It is part of the length: 0.35 s at a slowdown of 2 runs for 700 ms.
    ValueMotion(QObject* owner, const char* key, QVariant from, QVariant to, MotionCurve curve,
                MotionApply apply, std::function<void()> done, bool repeat, bool autoReverse)
        : QAbstractAnimation(owner),
          from_(std::move(from)),
          to_(std::move(to)),
          curve_(curve),
          apply_(std::move(apply)),
          done_(std::move(done)),
          repeat_(repeat),
          autoReverse_(autoReverse),
          slowdown_(slowdown),
          lengthMs_(std::max(0, static_cast<int>(std::lround(curve.length() * 1000 * slowdown_)))) {
        setObjectName(QString::fromLatin1(motionName(key)));
        connect(this, &QAbstractAnimation::finished, this, [this] {
            // Comes before the callback, so that a callback which starts or looks up a motion
            // under the same key does not find this finished one.
            retire();
            if (done_) done_();
        });
    }

    // To Qt, −1 means an undefined length: the motion runs until it is stopped.
    int duration() const override { return repeat_ ? -1 : lengthMs_; }
    bool repeats() const { return repeat_; }

    // Takes the motion out of reach of later look-ups and frees it once the
    // current call returns.
    void retire() {
        setObjectName({});
        deleteLater();
    }

protected:
    void updateCurrentTime(int ms) override {
        if (!apply_) return;
        if (repeat_) {
            // At least 1 ms, since a curve without length would otherwise divide by zero.
            const int cycle = std::max(1, lengthMs_);
            // With a cycle of 600 ms, ms = 750 lies in leg 1 at 150 ms. With autoReverse_ the odd
            // legs use 1 − p and so lead back to the start value.
            const int leg = ms / cycle;
            // Dividing by slowdown_ turns stretched clock time back into the seconds the curve is
            // defined in.
            const double t = (ms % cycle) / 1000.0 / slowdown_;
            double p = curve_.at(t);
            if (autoReverse_ && (leg % 2) == 1) p = 1 - p;
            apply_(interpolate(from_, to_, p));
            return;
        }
        // The end value is passed on as given, not computed, so rounding cannot leave the target
        // slightly missed.
        if (ms >= lengthMs_) {
            apply_(to_);
            return;
        }
        apply_(interpolate(from_, to_, curve_.at(ms / 1000.0 / slowdown_)));
    }

private:
    QVariant from_;
    QVariant to_;
    MotionCurve curve_;
    MotionApply apply_;
    std::function<void()> done_;
    bool repeat_;
    bool autoReverse_;
    // Must stay declared before lengthMs_, whose initialiser reads it.
    double slowdown_;
    int lengthMs_;
};

ValueMotion* findMotion(QObject* owner, const char* key) {
    if (!owner) return nullptr;
    return owner->findChild<ValueMotion*>(QString::fromLatin1(motionName(key)),
                                          Qt::FindDirectChildrenOnly);
}

QAbstractAnimation* startMotion(QObject* owner, const char* key, const QVariant& from,
                                const QVariant& to, const MotionCurve& curve, MotionApply apply,
                                std::function<void()> done, bool repeat, bool autoReverse) {
    if (!owner) return nullptr;
    // One motion per owner and key: the earlier one is dropped where it stands, without its done
    // callback.
    stopMotion(owner, key);
    auto* motion = new ValueMotion(owner, key, from, to, curve, std::move(apply), std::move(done),
                                   repeat, autoReverse);
    // Qt applies the first value inside start(). A motion without length also ends there, so done
    // may have run before the caller gets the pointer.
    motion->start();
    return motion;
}

}  // namespace

double easeOut(double fraction) {
    // The arguments go x1, x2, y1, y2, not point by point: the control points here are (0, 0) and
    // (0.58, 1).
    return cubicEase(fraction, 0, 0.58, 0, 1);
}

double easeInOut(double fraction) {
    // The control points (0.42, 0) and (0.58, 1) mirror each other about the middle, so half the
    // time gives half the way.
    return cubicEase(fraction, 0.42, 0.58, 0, 1);
}

double springSettleTime(double response, double damping) {
    if (!(response > 0)) return 0;
    const double omega = 2 * std::numbers::pi / response;
    // Without damping a spring never settles and the division below would be by zero, hence the
    // small floor.
    const double zeta = std::max(damping, 1e-3);
    // Below 1 the decaying envelope can be solved for t directly. With response 0.5 and damping
    // 0.8, omega is about 12.57 and the result ln(1 / 0.0006) / 10.05, about 0.74 s.
    if (zeta < 1) {
        // |1 − x(t)| ≤ e^(−ζωt) / √(1 − ζ²)
        return std::log(1 / (kSpringTolerance * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
    }
    // Critically or over-damped: step the decaying tail until it is small.
    double t = 0;
    while (t < 60 && std::abs(1 - criticalStep(t, omega, zeta)) > kSpringTolerance) t += 0.001;
    // A spring still outside the tolerance after about 60 s is cut off there, which keeps the loop
    // bounded.
    return t;
}

double springStep(double seconds, double response, double damping) {
    // Time zero or before gives 0; after that, a spring without a response time has already
    // arrived.
    if (!(seconds > 0) || !(response > 0)) return seconds > 0 ? 1 : 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(damping, 1e-3);
    if (seconds >= springSettleTime(response, damping)) return 1;
    const double t = seconds;
    if (zeta >= 1) return criticalStep(t, omega, zeta);
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * t);
    // Starts at 0, since cos 0 = 1 and sin 0 = 0, and may pass 1 before it settles. With damping
    // 0.8 the peak comes at wd · t = π and is 1 + e^(−4.19), about 1.015, so users of the value
    // must cope with more than 1.
    return 1 - decay * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
}

double MotionCurve::at(double seconds) const {
    if (kind == Kind::spring) return springStep(seconds, response, damping);
    // A curve without a duration is a jump: 0 at the start and 1 at any time after it.
    if (!(duration > 0)) return seconds > 0 ? 1.0 : 0.0;
    const double fraction = seconds / duration;
    switch (kind) {
        case Kind::easeInOut:
            return easeInOut(fraction);
        case Kind::linear:
            return std::clamp(fraction, 0.0, 1.0);
        case Kind::easeOut:
        case Kind::spring:
            break;
    }
    return easeOut(fraction);
}

double MotionCurve::length() const {
    return kind == Kind::spring ? springSettleTime(response, damping) : std::max(0.0, duration);
}

void setMotionSlowdown(double factor) {
    // Zero, negative, infinite and NaN factors become 1, because motions multiply their length by
    // this value and divide their time by it.
    slowdown = std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

double motionSlowdown() {
    return slowdown;
}

MotionCurve defaultCurve() {
    return MotionCurve::easeInOutFor(0.35);
}

QVariant interpolate(const QVariant& from, const QVariant& to, double t) {
    // The types must match exactly. An int 0 and a double 1.0 do not blend but switch over once t
    // reaches 1, so pass 0.0 with 1.0.
    if (!from.isValid() || from.metaType() != to.metaType()) return t >= 1 ? to : from;
    switch (to.metaType().id()) {
        case QMetaType::Double:
            return lerp(from.toDouble(), to.toDouble(), t);
        case QMetaType::Float:
            return static_cast<float>(lerp(from.toDouble(), to.toDouble(), t));
        case QMetaType::Int:
            return static_cast<int>(std::lround(lerp(from.toInt(), to.toInt(), t)));
        case QMetaType::QPointF: {
            const QPointF a = from.toPointF();
            const QPointF b = to.toPointF();
            return QPointF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t));
        }
        case QMetaType::QPoint: {
            // Goes through the floating-point case so that rounding happens once, on the result.
            const QPointF p =
                interpolate(QPointF(from.toPoint()), QPointF(to.toPoint()), t).toPointF();
            return p.toPoint();
        }
        case QMetaType::QSizeF: {
            const QSizeF a = from.toSizeF();
            const QSizeF b = to.toSizeF();
            return QSizeF(lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t));
        }
        case QMetaType::QSize:
            return interpolate(QSizeF(from.toSize()), QSizeF(to.toSize()), t).toSizeF().toSize();
        case QMetaType::QRectF: {
            const QRectF a = from.toRectF();
            const QRectF b = to.toRectF();
            return QRectF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t),
                          lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t));
        }
        case QMetaType::QRect:
            return interpolate(QRectF(from.toRect()), QRectF(to.toRect()), t).toRectF().toRect();
        case QMetaType::QColor: {
            const QColor a = from.value<QColor>();
            const QColor b = to.value<QColor>();
            // Colour channels have a fixed range, so a spring's overshoot is cut off here, while
            // positions and sizes may pass their target.
            const double c = std::clamp(t, 0.0, 1.0);
            return QColor::fromRgbF(static_cast<float>(lerp(a.redF(), b.redF(), c)),
                                    static_cast<float>(lerp(a.greenF(), b.greenF(), c)),
                                    static_cast<float>(lerp(a.blueF(), b.blueF(), c)),
                                    static_cast<float>(lerp(a.alphaF(), b.alphaF(), c)));
        }
        default:
            return t >= 1 ? to : from;
    }
}

QAbstractAnimation* animateValue(QObject* owner, const char* key, const QVariant& from,
                                 const QVariant& to, const MotionCurve& curve, MotionApply apply,
                                 std::function<void()> done) {
    return startMotion(owner, key, from, to, curve, std::move(apply), std::move(done), false,
                       false);
}

QAbstractAnimation* animateProperty(QObject* target, const char* property, const QVariant& to,
                                    const MotionCurve& curve) {
    if (!target) return nullptr;
    // A copy, because the callback runs long after the caller's pointer may have gone.
    const QByteArray name(property);
    // Starts from the property's present value, so a call made during an earlier motion carries on
    // from where that one is. `to` must have the property's own type, or interpolate() jumps at
    // the end. The motion is a child of the target, so the captured pointer does not outlive it.
    return animateValue(
        target, (QByteArrayLiteral("property.") + name).constData(),
        target->property(name.constData()), to, curve,
        [target, name](const QVariant& v) { target->setProperty(name.constData(), v); });
}

// The curve covers one leg: with autoReverse a full there-and-back takes twice its length.
QAbstractAnimation* repeatValue(QObject* owner, const char* key, const QVariant& from,
                                const QVariant& to, const MotionCurve& halfCycle, MotionApply apply,
                                bool autoReverse) {
    return startMotion(owner, key, from, to, halfCycle, std::move(apply), {}, true, autoReverse);
}

void stopMotion(QObject* owner, const char* key) {
    if (auto* motion = findMotion(owner, key)) {
        // The value stays as last applied. Qt does not report a motion stopped midway as finished,
        // so its done callback does not run.
        motion->retire();
        motion->stop();
    }
}

bool isMoving(QObject* owner, const char* key) {
    const auto* motion = findMotion(owner, key);
    return motion && motion->state() == QAbstractAnimation::Running;
}

void finishMotions(QObject* owner) {
    if (!owner) return;
    const QString prefix = QString::fromLatin1(motionName(""));
    // Finishing one motion may start another (a hide that ends in a show):
    // go round until none is left, a bounded number of times.
    for (int round = 0; round < 8; ++round) {
        // Searches the whole tree below the owner, unlike findMotion(), so motions of child
        // widgets are finished too.
        const auto motions = owner->findChildren<ValueMotion*>();
        bool any = false;
        for (ValueMotion* motion : motions) {
            // ValueMotion declares no Q_OBJECT, so the search goes by its base class and can
            // return other animations. The prefix keeps those out, as well as retired motions,
            // whose name is empty.
            if (!motion->objectName().startsWith(prefix)) continue;
            any = true;
            // A repeating motion has no end to jump to, so it is stopped where it stands.
            if (motion->repeats()) {
                motion->retire();
                motion->stop();
            } else {
                // Reaching the end applies the final value and makes Qt emit finished, so done
                // runs inside this call. What it starts is found in the next round.
                motion->setCurrentTime(motion->duration());
            }
        }
        if (!any) return;
    }
}

bool MotionPose::isRest() const {
    constexpr double kNear = 1e-6;
    return opacity >= 1 - kNear && std::abs(offset.x()) < kNear && std::abs(offset.y()) < kNear &&
           std::abs(scale - 1) < kNear;
}

namespace {

// Paints a widget in a pose. Installed only while the widget is away from
// rest (see setMotionPose) and reached through the functions above, so every
// view that moves takes it off the same way.
class MotionEffect : public QGraphicsEffect {
public:
    explicit MotionEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    const MotionPose& pose() const { return pose_; }
    bool isRest() const { return pose_.isRest(); }

    void setPose(const MotionPose& pose) {
        MotionPose next = pose;
        // A spring can carry both values out of range, so they are limited before they are
        // compared and stored.
        next.opacity = std::clamp(next.opacity, 0.0, 1.0);
        next.scale = std::max(0.0, next.scale);
        const bool moved = next.offset != pose_.offset || next.scale != pose_.scale;
        if (!moved && next.opacity == pose_.opacity) return;
        pose_ = next;
        // A shift or a new scale changes the area covered, which Qt must know to repaint the old
        // and new places. A fade needs only the repaint.
        if (moved) updateBoundingRect();
        update();
    }

protected:
    // Scales about the centre, shifts, then joins the result with the place at rest. For a 100 by
    // 40 rectangle at (0, 0), scale 1.2 and offset (0, −10), the scaled part starts at (−10, −14)
    // and the union measures 120 by 54.
    QRectF boundingRectFor(const QRectF& rect) const override {
        const QPointF c = rect.center();
        const QRectF scaled((rect.topLeft() - c) * pose_.scale + c, rect.size() * pose_.scale);
        return rect.united(scaled.translated(pose_.offset));
    }

    void draw(QPainter* painter) override {
        if (isRest()) {
            drawSource(painter);
            return;
        }
        if (pose_.opacity <= 0 || pose_.scale <= 0) return;
        QPoint origin;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin, NoPad);
        const QPointF c = sourceBoundingRect(Qt::LogicalCoordinates).center();
        painter->save();
        // Multiplied with the painter's own opacity, so a fade already in force around the widget
        // still counts.
        painter->setOpacity(painter->opacity() * pose_.opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The transforms act on the picture from the last to the first: centre to the origin,
        // scale, then back with the offset. The centre thus stays put while scaling, and the
        // offset itself is not scaled.
        painter->translate(pose_.offset + c);
        painter->scale(pose_.scale, pose_.scale);
        painter->translate(-c);
        painter->drawPixmap(origin, picture);
        painter->restore();
    }

    // A widget resized while it moves (a scroll bar coming) is drawn afresh,
    // not from the picture of its old size.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) update();
        return QGraphicsEffect::eventFilter(watched, event);
    }

private:
    MotionPose pose_;
};

}  // namespace

// A widget holds one graphics effect, and setting another deletes it. A widget that carries a
// different kind of effect is therefore refused, so that it keeps its own.
bool canTakePose(const QWidget* widget) {
    if (!widget) return false;
    const QGraphicsEffect* effect = widget->graphicsEffect();
    return !effect || dynamic_cast<const MotionEffect*>(effect);
}

bool isAwayFromRest(const QWidget* widget) {
    return widget && dynamic_cast<const MotionEffect*>(widget->graphicsEffect());
}

MotionPose motionPose(const QWidget* widget) {
    if (!widget) return {};
    const auto* effect = dynamic_cast<const MotionEffect*>(widget->graphicsEffect());
    return effect ? effect->pose() : MotionPose{};
}

bool setMotionPose(QWidget* widget, const MotionPose& pose) {
    if (!canTakePose(widget)) return false;
    auto* effect = dynamic_cast<MotionEffect*>(widget->graphicsEffect());
    // At rest the effect is taken off, so its mere presence tells isAwayFromRest() that the widget
    // is posed.
    if (pose.isRest()) {
        if (effect) widget->setGraphicsEffect(nullptr);  // deletes it
        return true;
    }
    if (!effect) {
        effect = new MotionEffect(widget);
        widget->setGraphicsEffect(effect);
        widget->installEventFilter(effect);
    }
    effect->setPose(pose);
    return true;
}

bool setMotionOpacity(QWidget* widget, double opacity) {
    // Reads the whole pose first and changes one part, so fades, shifts and scales from different
    // motions can share a widget. The two setters below work the same way.
    MotionPose pose = motionPose(widget);
    pose.opacity = opacity;
    return setMotionPose(widget, pose);
}

bool setMotionOffset(QWidget* widget, QPointF offset) {
    MotionPose pose = motionPose(widget);
    pose.offset = offset;
    return setMotionPose(widget, pose);
}

bool setMotionScale(QWidget* widget, double scale) {
    MotionPose pose = motionPose(widget);
    pose.scale = scale;
    return setMotionPose(widget, pose);
}

Transition Transition::fade(double seconds) {
    Transition t;
    t.curve = MotionCurve::easeOutFor(seconds);
    return t;
}

Transition Transition::moveFromTop(double distance, double seconds) {
    Transition t = fade(seconds);
    // A negative y puts the start above the widget's place, from where it moves down to rest.
    t.offset = QPointF(0, -distance);
    return t;
}

Transition Transition::moveFromLeading(double distance, double seconds) {
    Transition t = fade(seconds);
    // Given for left-to-right layouts; applyPose() mirrors it for right-to-left ones.
    t.offset = QPointF(-distance, 0);
    return t;
}

Transition Transition::scaleFrom(double scale, const MotionCurve& curve) {
    Transition t;
    t.scale = scale;
    t.curve = curve;
    return t;
}

namespace {

// The first property holds the state the widget is heading for, the second how far it has come.
// Both stay on the widget, so they outlast a single motion.
constexpr const char* kShownProperty = "vantorel.motion.shown";
constexpr const char* kProgressProperty = "vantorel.motion.progress";
constexpr const char* kVisibilityKey = "visibility";

// The pose at `progress` of the way from hidden (0) to rest (1).
void applyPose(QWidget* widget, const Transition& t, double progress) {
    // Recorded at each step so that a change of direction can start from here.
    widget->setProperty(kProgressProperty, progress);
    QPointF offset = t.offset;
    if (widget->layoutDirection() == Qt::RightToLeft) offset.setX(-offset.x());
    // At progress 0.25 an offset of (0, −20) has shrunk to (0, −15). At 1 the pose is at rest and
    // the effect goes.
    setMotionPose(widget, {lerp(t.opacity, 1, progress), offset * (1 - progress),
                           lerp(t.scale, 1, progress)});
}

}  // namespace

void setVisibleAnimated(QWidget* widget, bool visible, const Transition& transition) {
    if (!widget) return;
    // Without a pose there is nothing to animate, so the widget switches at once.
    if (!canTakePose(widget)) {
        widget->setVisible(visible);
        return;
    }
    // isHidden() tells whether the widget itself was hidden; isVisible() would also be false while
    // only its parent is not shown.
    const bool hidden = widget->isHidden();
    const bool moving = isMoving(widget, kVisibilityKey);
    if (visible && !hidden && !moving) {
        widget->setProperty(kShownProperty, true);
        return;
    }
    // Already on its way there: let it carry on.
    if (moving && widget->property(kShownProperty).toBool() == visible) return;
    if (!visible && hidden) {
        stopMotion(widget, kVisibilityKey);
        widget->setProperty(kShownProperty, false);
        return;
    }
    // A reversal goes on from the recorded progress: a show interrupted at 0.4 hides from 0.4 down
    // to 0, over the curve's full length.
    double from = widget->property(kProgressProperty).isValid()
                      ? widget->property(kProgressProperty).toDouble()
                      : 1.0;
    // The stored progress counts only during a motion. A hidden widget starts from 0 and a settled
    // one from 1, whatever was left behind.
    if (visible && hidden) from = 0;
    if (!visible && !moving) from = 1;
    widget->setProperty(kShownProperty, visible);
    // Posed before show(), or the widget could appear whole for a moment before it fades in.
    applyPose(widget, transition, from);
    if (visible) widget->show();
    QPointer<QWidget> guard(widget);
    // Replaces an opposite motion under the same key and drops its callback, so an interrupted
    // hide cannot hide the widget after it was asked to show again.
    animateValue(
        widget, kVisibilityKey, from, visible ? 1.0 : 0.0, transition.curve,
        [widget, transition](const QVariant& v) { applyPose(widget, transition, v.toDouble()); },
        [guard, visible] {
            if (!guard || visible) return;
            // Hidden first and put back to rest after, or it would flash up whole at the end.
            guard->hide();
            // Hidden at rest, with no effect left, so a plain show() later
            // shows it whole.
            setMotionPose(guard, {});
            guard->setProperty(kProgressProperty, 1.0);
        });
}

bool isShownAnimated(const QWidget* widget) {
    if (!widget) return false;
    const QVariant shown = widget->property(kShownProperty);
    // While moving, the goal counts and not the widget's state: one that is fading out is not
    // hidden yet but is reported as gone. isMoving() only reads, so the const_cast changes
    // nothing.
    if (shown.isValid() && isMoving(const_cast<QWidget*>(widget), kVisibilityKey))
        return shown.toBool();
    return !widget->isHidden();
}

void pulse(QWidget* widget, double low, double high, double halfPeriodSeconds) {
    if (!canTakePose(widget)) return;
    // One beat, from low to high and back, lasts two half periods.
    repeatValue(widget, "pulse", low, high, MotionCurve::easeInOutFor(halfPeriodSeconds),
                [widget](const QVariant& v) { setMotionScale(widget, v.toDouble()); });
}

void stopPulse(QWidget* widget) {
    if (!widget) return;
    // Stopped before the scale is reset, or the next tick would set it again.
    stopMotion(widget, "pulse");
    setMotionScale(widget, 1);
}

}  // namespace vantorel::ui
