#include "app/onboarding_view.h"
#include "testing/test_pictures.h"
#include "ui/appearance.h"
#include "ui/keyboard_conventions.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel::app;
using namespace vantorel::ui;

TEST(OnboardingView, ArrowsDotsAndPages) {
    Theme::shared().apply(AppearancePreference::light);
    OnboardingView view;
    view.resize(1100, 820);
    view.show();
    struct Expect {
        bool back, forward, getStarted;
    };
    const Expect pages[] = {{false, true, false}, {true, true, false}, {true, false, true}};
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(view.currentPage(), page);
        EXPECT_EQ(view.backButton()->isVisible(), pages[page].back) << page;
        EXPECT_EQ(view.forwardButton()->isVisible(), pages[page].forward) << page;
        EXPECT_EQ(view.getStartedButton()->isVisible(), pages[page].getStarted) << page;
        EXPECT_EQ(view.highlightedDot(), page);
        // The page has slid in before the picture.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view.findChildren<QAbstractAnimation*>().isEmpty(); }));
        view.grab().save(
            vantorel::testing::picturePath(QStringLiteral("vantorel-onboarding-%1.png").arg(page)));
        if (page < 2) QTest::mouseClick(view.forwardButton(), Qt::LeftButton);
    }
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    EXPECT_EQ(view.currentPage(), 1);
}

TEST(OnboardingView, GetStartedRecordsCompletion) {
    QSettings().remove(QStringLiteral("hasCompletedOnboarding"));
    OnboardingView view;
    view.show();
    QSignalSpy done(&view, &OnboardingView::completed);
    view.setCurrentPage(2);
    QTest::mouseClick(view.getStartedButton(), Qt::LeftButton);
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(QSettings().value(QStringLiteral("hasCompletedOnboarding")).toBool());
}

// The arrow keys turn the pages wherever the focus is, and on the last page
// Return starts the application.
TEST(OnboardingView, ArrowKeysTurnThePagesAndReturnGetsStarted) {
    QSettings().remove(QStringLiteral("hasCompletedOnboarding"));
    vantorel::ui::installKeyboardConventions();
    struct Case {
        const char* focus;  // "view", "forward" or "back"
        int startPage;
        Qt::Key key;
        int wantPage;
    };
    const Case cases[] = {
        {"view", 0, Qt::Key_Right, 1},    {"view", 1, Qt::Key_Left, 0},
        {"forward", 0, Qt::Key_Right, 1}, {"forward", 1, Qt::Key_Right, 2},
        {"back", 2, Qt::Key_Left, 1},     {"back", 1, Qt::Key_Right, 2},
        {"view", 0, Qt::Key_Left, 0},     {"view", 2, Qt::Key_Right, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " page " + std::to_string(c.startPage));
        OnboardingView view;
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setCurrentPage(c.startPage);
        QWidget* focus = &view;
        if (QLatin1String(c.focus) == QLatin1String("forward")) focus = view.forwardButton();
        if (QLatin1String(c.focus) == QLatin1String("back")) focus = view.backButton();
        focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(view.currentPage(), c.wantPage);
    }

    OnboardingView view;
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QSignalSpy done(&view, &OnboardingView::completed);
    view.setFocus();
    for (int i = 0; i < 2; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_EQ(view.currentPage(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The pressed button shows its press before it acts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }));
}
