#include "app/onboarding_view.h"
#include "ui/appearance.h"

#include <gtest/gtest.h>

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
        QTest::qWait(400);  // let the page slide in before the picture
        view.grab().save(QStringLiteral("/tmp/vantorel-onboarding-%1.png").arg(page));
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
