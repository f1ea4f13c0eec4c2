#include "ui/motion.h"
#include "ui/turning_indicator.h"

#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <memory>

using namespace vantorel::ui;

namespace {

// A widget painted one flat colour, to read what the effect draws.
class Swatch : public QWidget {
public:
    explicit Swatch(QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

}  // namespace

TEST(Motion, CurvesStartAtZeroAndRestAtOne) {
    const MotionCurve curves[] = {MotionCurve::easeOutFor(0.2), MotionCurve::easeInOutFor(0.35),
                                  MotionCurve::linearFor(1.0), MotionCurve::spring(0.35, 0.8),
                                  MotionCurve::spring(0.5, 1.0)};
    for (const MotionCurve& curve : curves) {
        SCOPED_TRACE(static_cast<int>(curve.kind));
        EXPECT_EQ(curve.at(0), 0);
        EXPECT_EQ(curve.at(curve.length()), 1);
        EXPECT_EQ(curve.at(curve.length() + 1), 1);
        EXPECT_GT(curve.at(curve.length() / 2), 0);
    }
    // Ease-in-out is symmetric about its middle and slow at both ends.
    EXPECT_NEAR(easeInOut(0.5), 0.5, 1e-6);
    EXPECT_NEAR(easeInOut(0.2) + easeInOut(0.8), 1, 1e-6);
    EXPECT_LT(easeInOut(0.1), 0.1);
    EXPECT_GT(easeOut(0.1), 0.1);
    EXPECT_EQ(defaultCurve().length(), 0.35);
}

TEST(Motion, InterpolatesTheTypesViewsMove) {
    EXPECT_DOUBLE_EQ(interpolate(0.0, 10.0, 0.25).toDouble(), 2.5);
    EXPECT_EQ(interpolate(0, 10, 0.26).toInt(), 3);
    EXPECT_EQ(interpolate(QPointF(0, 0), QPointF(10, -20), 0.5).toPointF(), QPointF(5, -10));
    EXPECT_EQ(interpolate(QRect(0, 0, 10, 10), QRect(10, 10, 30, 10), 0.5).toRect(),
              QRect(5, 5, 20, 10));
    EXPECT_EQ(interpolate(QColor(Qt::black), QColor(Qt::white), 0.5).value<QColor>().red(), 128);
    // A spring's overshoot carries numbers past the end; colours stay in range.
    EXPECT_GT(interpolate(0.0, 1.0, 1.1).toDouble(), 1.0);
    EXPECT_EQ(interpolate(QColor(Qt::black), QColor(Qt::white), 1.2).value<QColor>(),
              QColor(Qt::white));
    // Types it cannot move jump at the end.
    EXPECT_EQ(interpolate(QStringLiteral("a"), QStringLiteral("b"), 0.5).toString(), "a");
    EXPECT_EQ(interpolate(QStringLiteral("a"), QStringLiteral("b"), 1.0).toString(), "b");
}

TEST(Motion, EndsExactlyOnItsTargetAndASecondChangeWins) {
    QObject owner;
    double value = 0;
    int done = 0;
    const auto apply = [&](const QVariant& v) { value = v.toDouble(); };
    animateValue(&owner, "x", 0.0, 100.0, MotionCurve::spring(0.3, 0.7), apply, [&] { ++done; });
    EXPECT_TRUE(isMoving(&owner, "x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return value > 0; }, 3000));
    // Retargeted on the way: carries on from where it is and ends on the last word.
    animateValue(&owner, "x", value, 40.0, MotionCurve::easeOutFor(0.1), apply, [&] { ++done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isMoving(&owner, "x"); }, 3000));
    EXPECT_EQ(value, 40.0);
    EXPECT_EQ(done, 1);  // the replaced motion never reports done

    // finishMotions jumps straight to the end.
    animateValue(&owner, "x", 40.0, -5.0, MotionCurve::easeOutFor(10), apply, [&] { ++done; });
    finishMotions(&owner);
    EXPECT_EQ(value, -5.0);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(isMoving(&owner, "x"));
}

// A slowdown stretches the motions started under it, along the same curve
// to the same end; one already on its way keeps its pace, and so do those
// started once it is lifted. Nonsense factors leave motions at their pace.
TEST(Motion, ASlowdownStretchesTheMotionsStartedUnderIt) {
    struct Lift {
        ~Lift() { setMotionSlowdown(1); }
    } lift;
    QObject owner;
    double value = 0;
    double pulsed = 0;
    const auto apply = [&](const QVariant& v) { value = v.toDouble(); };
    const MotionCurve curve = MotionCurve::easeOutFor(0.1);
    QAbstractAnimation* before = animateValue(&owner, "before", 0.0, 1.0, curve, {});
    setMotionSlowdown(4);
    EXPECT_EQ(motionSlowdown(), 4);
    QAbstractAnimation* slow = animateValue(&owner, "slow", 0.0, 100.0, curve, apply);
    QAbstractAnimation* pulse = repeatValue(&owner, "pulse", 0.0, 1.0, MotionCurve::linearFor(0.1),
                                            [&](const QVariant& v) { pulsed = v.toDouble(); });
    EXPECT_EQ(before->duration(), 100);
    EXPECT_EQ(slow->duration(), 400);
    slow->setCurrentTime(200);
    EXPECT_NEAR(value, 100 * curve.at(0.05), 1e-9);
    slow->setCurrentTime(399);
    EXPECT_LT(value, 100.0);
    slow->setCurrentTime(400);
    EXPECT_EQ(value, 100.0);
    pulse->setCurrentTime(100);
    EXPECT_NEAR(pulsed, 0.25, 1e-9);
    pulse->setCurrentTime(500);
    EXPECT_NEAR(pulsed, 0.75, 1e-9);  // on its way back

    for (const double nonsense : {0.0, -2.0, std::nan("")}) {
        setMotionSlowdown(nonsense);
        EXPECT_EQ(motionSlowdown(), 1) << nonsense;
    }
    EXPECT_EQ(animateValue(&owner, "after", 0.0, 1.0, curve, {})->duration(), 100);
}

TEST(Motion, NothingCallsBackOnceItsOwnerIsGone) {
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    QPointer<QAbstractAnimation> motion = animateValue(
        owner.get(), "x", 0.0, 1.0, MotionCurve::easeOutFor(0.5), [&](const QVariant&) { ++calls; },
        [&] { ++calls; });
    QPointer<QAbstractAnimation> pulseMotion = repeatValue(
        owner.get(), "p", 0.0, 1.0, MotionCurve::linearFor(0.1), [&](const QVariant&) { ++calls; });
    owner.reset();
    EXPECT_TRUE(motion.isNull());
    EXPECT_TRUE(pulseMotion.isNull());
    const int before = calls;
    vantorel::testing::processPendingEvents();
    EXPECT_EQ(calls, before);
}

TEST(Motion, RepeatingMotionsGoBackAndForthUntilStopped) {
    QObject owner;
    double low = 1;
    double high = 0;
    repeatValue(&owner, "pulse", 0.98, 1.04, MotionCurve::easeInOutFor(0.05),
                [&](const QVariant& v) {
                    low = std::min(low, v.toDouble());
                    high = std::max(high, v.toDouble());
                });
    ASSERT_TRUE(QTest::qWaitFor([&] { return high > 1.035 && low < 0.985; }, 3000));
    EXPECT_GE(low, 0.98 - 1e-9);
    EXPECT_LE(high, 1.04 + 1e-9);
    stopMotion(&owner, "pulse");
    EXPECT_FALSE(isMoving(&owner, "pulse"));
}

TEST(Motion, ShowingAndHidingMoveThroughTheTransitionAndTurnAround) {
    QWidget host;
    host.resize(200, 200);
    auto* layout = new QVBoxLayout(&host);
    auto* banner = new Swatch(Qt::red);
    banner->setFixedHeight(40);
    layout->addWidget(banner);
    layout->addStretch();
    banner->hide();
    host.show();

    const Transition t = Transition::moveFromTop(12, 0.4);
    setVisibleAnimated(banner, true, t);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(isShownAnimated(banner));
    ASSERT_TRUE(isAwayFromRest(banner));
    EXPECT_LT(motionPose(banner).opacity, 1);
    EXPECT_LT(motionPose(banner).offset.y(), 0);

    // Hidden again on the way in: it turns around and ends hidden, with no
    // effect left on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return motionPose(banner).opacity > 0; }, 3000));
    setVisibleAnimated(banner, false, t);
    EXPECT_FALSE(isShownAnimated(banner));
    EXPECT_TRUE(banner->isVisible());  // still leaving
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isHidden(); }, 3000));
    EXPECT_EQ(banner->graphicsEffect(), nullptr);
    // A plain show() afterwards shows it whole.
    banner->show();
    EXPECT_TRUE(motionPose(banner).isRest());
    banner->hide();

    // Shown, then settled at once: at rest, through no effect.
    setVisibleAnimated(banner, true, t);
    finishMotions(banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->graphicsEffect(), nullptr);
    // Showing a shown widget changes nothing.
    setVisibleAnimated(banner, true, t);
    EXPECT_FALSE(isMoving(banner, "visibility"));
}

// A widget carries a motion effect only while it is away from rest: every
// way to rest (a pose, a finished motion, a stopped pulse) takes it off, so
// no effect is ever left around another one.
TEST(Motion, AWidgetAtRestCarriesNoEffect) {
    QWidget host;
    host.resize(120, 120);
    auto* outer = new QWidget(&host);
    outer->setGeometry(0, 0, 120, 120);
    auto* inner = new Swatch(Qt::blue, outer);
    inner->setGeometry(10, 10, 40, 40);
    host.show();

    EXPECT_TRUE(setMotionPose(outer, {0.5, {}, 1}));
    ASSERT_TRUE(isAwayFromRest(outer));
    EXPECT_DOUBLE_EQ(motionPose(outer).opacity, 0.5);
    EXPECT_TRUE(setMotionOffset(outer, {4, 0}));
    EXPECT_DOUBLE_EQ(motionPose(outer).opacity, 0.5);  // the rest of the pose kept
    EXPECT_TRUE(setMotionPose(outer, {}));
    EXPECT_EQ(outer->graphicsEffect(), nullptr);

    // A motion that ends at rest leaves nothing behind, nor one inside it.
    setMotionOpacity(outer, 0);
    animateValue(outer, "fade", 0.0, 1.0, MotionCurve::easeOutFor(0.1),
                 [outer](const QVariant& v) { setMotionOpacity(outer, v.toDouble()); });
    setVisibleAnimated(inner, false, Transition::fade(0.1));
    finishMotions(&host);
    EXPECT_EQ(outer->graphicsEffect(), nullptr);
    EXPECT_EQ(inner->graphicsEffect(), nullptr);
    EXPECT_TRUE(inner->isHidden());

    // A pulse keeps it while it pulses, and only then.
    pulse(inner, 0.9, 1.1, 0.2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inner->graphicsEffect() != nullptr; }, 2000));
    stopPulse(inner);
    EXPECT_EQ(inner->graphicsEffect(), nullptr);
}

TEST(Motion, AHalfFadedWidgetIsDrawnHalfWay) {
    QWidget host;
    host.resize(60, 60);
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::black);
    host.setPalette(pal);
    auto* swatch = new Swatch(Qt::white, &host);
    swatch->setGeometry(10, 10, 40, 40);
    host.show();
    ASSERT_TRUE(setMotionOpacity(swatch, 0.5));
    QImage shot = host.grab().toImage();
    EXPECT_NEAR(qGray(shot.pixel(30, 30)), 128, 8);
    // Scaled to half about its centre: the corner shows the background.
    setMotionPose(swatch, {1, {}, 0.5});
    shot = host.grab().toImage();
    EXPECT_EQ(qGray(shot.pixel(12, 12)), 0);
    EXPECT_EQ(qGray(shot.pixel(30, 30)), 255);
}

TEST(Motion, AWidgetWithItsOwnEffectJustShowsAndHides) {
    QWidget host;
    auto* w = new QWidget(&host);
    auto* own = new QGraphicsOpacityEffect(w);
    w->setGraphicsEffect(own);
    host.show();
    setVisibleAnimated(w, false, Transition::fade());
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(w->graphicsEffect(), own);
    setVisibleAnimated(w, true, Transition::fade());
    EXPECT_FALSE(w->isHidden());
    EXPECT_FALSE(setMotionOpacity(w, 0.5));
    EXPECT_EQ(w->graphicsEffect(), own);
}

TEST(TurningIndicator, TurnsOnlyWhileRunningAndShown) {
    QWidget host;
    auto* spinner = new TurningIndicator(TurningIndicator::Size::small, &host);
    EXPECT_EQ(spinner->size(), QSize(16, 16));
    spinner->setRunning(true);
    EXPECT_FALSE(spinner->isTurning());  // not on screen yet
    host.show();
    EXPECT_TRUE(spinner->isTurning());
    const double start = spinner->angle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spinner->angle() != start; }, 2000));
    spinner->hide();
    EXPECT_FALSE(spinner->isTurning());
    spinner->show();
    EXPECT_TRUE(spinner->isTurning());
    spinner->setRunning(false);
    EXPECT_FALSE(spinner->isTurning());
    // A stopped indicator draws nothing of its own.
    auto* plain = new QWidget(&host);
    plain->resize(spinner->size());
    plain->show();
    const QImage stopped = spinner->grab().toImage();
    EXPECT_EQ(stopped, plain->grab().toImage());
    spinner->setRunning(true);
    EXPECT_NE(spinner->grab().toImage(), stopped);
}
