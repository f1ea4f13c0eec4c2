/*
 * Runs the splash view's timeline on a clock moved by hand, so moments seconds apart are checked
 * without waiting. Each test builds the fixture, jumps to a point in time and reads the view's
 * state and the count of completion calls, which must reach one and stay there.
 */
#include "app/launch_splash_view.h"
#include "testing/test_pictures.h"
#include "ui/appearance.h"

#include <gtest/gtest.h>

using namespace vantorel::app;
using namespace vantorel::ui;

namespace {
struct Splash {
    ManualTimerSource* clock = nullptr;
    int completions = 0;
    std::unique_ptr<LaunchSplashView> view;
    Splash() {
        auto timers = std::make_unique<ManualTimerSource>();
        // Taken before the move: the view receives the timer source, and this plain pointer is how
        // the tests still reach it.
        clock = timers.get();
        view = std::make_unique<LaunchSplashView>([this] { ++completions; }, std::move(timers));
        view->setAnimationsEnabled(false);
        view->resize(1100, 820);
        view->show();
    }
    // Takes seconds since the start, while advance() takes a step in milliseconds: at(1.5) after
    // at(0.3) advances 1500 - 300 = 1200. Calls must therefore come in rising order.
    void at(double seconds) { clock->advance(static_cast<int>(seconds * 1000) - clock->now()); }
};
}  // namespace

TEST(LaunchSplashView, StateAlongTheTimeline) {
    Splash s;
    s.at(0.3);
    EXPECT_EQ(s.view->state().visiblePhraseCount, 0);  // only the background so far
    EXPECT_EQ(s.view->state().overlayOpacity, 1.0);
    s.at(1.5);
    EXPECT_EQ(s.view->state().visiblePhraseCount, 2);  // the third is laid out but hidden
    EXPECT_EQ(s.view->state().phrasesOpacity, 1.0);
    s.at(2.6);
    EXPECT_EQ(s.view->state().visiblePhraseCount, 3);
    s.view->grab().save(vantorel::testing::picturePath("vantorel-splash-phrases.png"));
    s.at(3.4);
    EXPECT_EQ(s.view->state().phrasesOpacity, 0.0);
    EXPECT_FALSE(s.view->state().showLogoBlock);
    s.at(4.0);
    EXPECT_TRUE(s.view->state().showLogoBlock);
    EXPECT_EQ(s.view->state().logoScale, 1.0);
    EXPECT_EQ(s.view->state().titleOpacity, 1.0);
    s.view->grab().save(vantorel::testing::picturePath("vantorel-splash-logo.png"));
    s.at(6.1);
    EXPECT_EQ(s.view->state().overlayOpacity, 0.0);
    EXPECT_EQ(s.completions, 0);  // not when the last animation ends, at 6.15 s
    s.at(6.15);
    EXPECT_EQ(s.completions, 1);
    EXPECT_TRUE(s.view->state().hasFinished);
}

TEST(LaunchSplashView, CompletesOnceWhenShownAgain) {
    Splash s;
    s.at(7);
    s.view->hide();
    s.view->show();  // schedules the steps again
    s.at(20);
    EXPECT_EQ(s.completions, 1);
    EXPECT_EQ(LaunchSplashView::phrases().size(), 3);
}
