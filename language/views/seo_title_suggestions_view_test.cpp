/*
 * Drives the title picker through its setters, signals and child widgets, checking both its state
 * and how it moves. Motion is tested in two ways: the shimmer, entrance and show-all animations
 * are paused and put at an exact millisecond before a pose is read, or the test waits, with a time
 * limit, for a motion to end. Block and height motions belong to the shared motion helpers, so
 * they are queried and finished through those, not through the view's three animations. Many tests
 * never show the view, since state, clicks and animation clocks work without a window; tests that
 * measure heights or pixels show it first. Several tests also save pictures.
 */
#include "language/views/seo_title_suggestions_view.h"
#include "language/language_test_support.h"
#include "testing/test_pictures.h"
#include "ui/motion.h"
#include "ui/turning_indicator.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace vantorel::language;

namespace {

// The false selects the one-line field that grows with its text, not the multi-line editor. Tests
// compare the button labels with these exact strings, the ellipsis character included, so change
// both together.
SEOTitleSuggestionsView::Inputs editorInputs() {
    return {"SEO Title Options", "Generate AI Titles", "Generating…", false,
            "SEO title for TikTok, Reels & Shorts…"};
}

// Filled by position, so the order here must match the field order of GeneratedTitle. Tests vary
// the text and score; the tags and the rest are fixed.
GeneratedTitle entry(const QString& text, int score, const QString& aggressiveness = "safeSEO") {
    return {text,
            score,
            {"Curiosity", "AI", "SafeSEO", "Extra"},
            "Standard",
            "LLM title — curiosity archetype",
            "llm_curiosity",
            aggressiveness};
}

}  // namespace

// Also checks the order of precedence: the two options are still set when the generated title
// arrives, yet only the one generated title is displayed.
TEST(SEOTitleSuggestionsView, OptionsStandInWhenNoTitlesWereGenerated) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setOptions({"First option title", "Second option title"});
    // Plain options carry no score, so they come back as entries with score 0, formula "legacy"
    // and the mildest-looking default fields filled in, letting the rows draw both sources alike.
    const auto titles = view.displayTitles();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0].hookScore, 0);
    EXPECT_EQ(titles[0].formulaId, "legacy");
    EXPECT_EQ(titles[0].aggressiveness, "safeSEO");
    EXPECT_EQ(view.suggestionRows().size(), 2);
    view.setGeneratedTitles({entry("Generated title wins", 80)});
    EXPECT_EQ(view.displayTitles().size(), 1);
    EXPECT_EQ(view.displayTitles()[0].text, "Generated title wins");
}

// Three rows are the collapsed limit, so the button is pointless at exactly three titles and
// appears with the fourth.
TEST(SEOTitleSuggestionsView, ShowAllTogglesTheFourthRow) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setGeneratedTitles(
        {entry("One title here", 80), entry("Two title here", 60), entry("Three title here", 40)});
    EXPECT_TRUE(view.showAllButton()->isHidden());
    view.setGeneratedTitles({entry("One title here", 80), entry("Two title here", 60),
                             entry("Three title here", 40), entry("Four title here", 30)});
    EXPECT_FALSE(view.showAllButton()->isHidden());
    // The number in the label is the total, 4, not the one row still hidden.
    EXPECT_TRUE(view.showAllButton()->text().endsWith("4"));
    EXPECT_EQ(view.suggestionRows().size(), 3);
    view.showAllButton()->click();
    EXPECT_EQ(view.suggestionRows().size(), 4);
    EXPECT_EQ(view.showAllButton()->text(), "Show less");
    view.showAllButton()->click();
    // The row count falls to 3 at once, although the fourth row may still be fading; rows on their
    // way out are not reported here.
    EXPECT_EQ(view.suggestionRows().size(), 3);
}

// While loading, the highlight sweeps 200 pixels across the bars in 1.2 s,
// linearly and again from the start; it stops with the loading.
TEST(SEOTitleSuggestionsView, TheLoadingBarsShimmerWhileLoading) {
    SEOTitleSuggestionsView view(editorInputs());
    // The animation object exists before the first loading, so callers can query it at any time.
    EXPECT_EQ(view.shimmerAnimation()->state(), QAbstractAnimation::Stopped);
    view.setLoading(true);
    ASSERT_EQ(view.shimmerAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.shimmerPhase() > 0.0; }, 5000));
    // Paused so that the clock cannot advance between setting a time and reading the phase.
    view.shimmerAnimation()->pause();
    const struct {
        int ms;
        double phase;
    } moments[] = {{0, 0.0}, {300, 50.0}, {600, 100.0}, {1200 * 3 + 900, 150.0}};
    // Phase is 200 * (ms mod 1200) / 1200. At 300 ms that is 50; the last moment, 4500 ms, is 900
    // ms into the fourth pass, giving 150, which shows that the sweep restarts instead of running
    // on past 200.
    for (const auto& m : moments) {
        SCOPED_TRACE(m.ms);
        view.shimmerAnimation()->setCurrentTime(m.ms);
        EXPECT_NEAR(view.shimmerPhase(), m.phase, 1e-6);
    }
    // Resumed first, so that ending the loading is seen to stop a running animation, not a paused
    // one.
    view.shimmerAnimation()->resume();
    view.setLoading(false);
    EXPECT_EQ(view.shimmerAnimation()->state(), QAbstractAnimation::Stopped);
    // Stopping also resets the phase; otherwise the next loading would briefly show the highlight
    // where the last one left it.
    EXPECT_EQ(view.shimmerPhase(), 0.0);
}

// The first list's rows rise 12 pixels into place and fade in, each starting
// 0.08 s after the one above; a later list shows at once.
TEST(SEOTitleSuggestionsView, TheFirstRowsEnterOneAfterAnother) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setLoading(true);
    // Titles arriving during loading must not start the entrance, as the list is hidden and the
    // one-time motion would play unseen. It starts when loading ends.
    view.setGeneratedTitles(
        {entry("One title here", 80), entry("Two title here", 60), entry("Three title here", 40)});
    EXPECT_EQ(view.entranceAnimation()->state(), QAbstractAnimation::Stopped);
    view.setLoading(false);
    QAbstractAnimation* entrance = view.entranceAnimation();
    ASSERT_EQ(entrance->state(), QAbstractAnimation::Running);
    // Pausing comes before setting the time, so each pose below belongs to exactly the chosen
    // millisecond.
    entrance->pause();
    entrance->setCurrentTime(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.rowOpacity(i), 0.0);
        EXPECT_EQ(view.rowOffset(i), 12.0);
    }
    // Each row is still waiting at its own start and moving after it.
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        // With i = 1 the clock stands at 80 ms: row 1 is just due to start and still invisible,
        // while row 0 has been moving for 80 ms. With i = 2 it stands at 160 ms and the same holds
        // for rows 2 and 1.
        entrance->setCurrentTime(80 * i);
        EXPECT_EQ(view.rowOpacity(i), 0.0);
        EXPECT_GT(view.rowOpacity(i - 1), 0.0);
        EXPECT_LT(view.rowOffset(i - 1), 12.0);
    }
    // A spring: about a third of a second in, it overshoots its place a little.
    entrance->setCurrentTime(340);
    // Opacity is held at 1 while the offset may pass zero. Taking the response as the undamped
    // period, damping 0.75 puts the peak near 340 ms, about 3% past the target, so the row sits
    // roughly a third of a pixel too high.
    EXPECT_EQ(view.rowOpacity(0), 1.0);
    EXPECT_LT(view.rowOffset(0), 0.0);
    entrance->resume();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return entrance->state() == QAbstractAnimation::Stopped; }, 5000));
    // Once stopped, the poses are exactly 1 and 0, not merely close, so no remainder of the spring
    // is left in the painting.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.rowOpacity(i), 1.0);
        EXPECT_EQ(view.rowOffset(i), 0.0);
    }
    // Plays once per life of the view.
    view.setLoading(true);
    // The same order of calls that started the entrance above; this time the row must be fully
    // opaque at once, without any event loop turn.
    view.setGeneratedTitles({entry("Another title here", 70)});
    view.setLoading(false);
    EXPECT_EQ(entrance->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(view.rowOpacity(0), 1.0);
}

// "Show all" fades the rows past the third in on a spring, "Show less" fades
// them out before they go.
TEST(SEOTitleSuggestionsView, ShowAllSpringsTheFurtherRowsInAndOut) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setGeneratedTitles({entry("One title here", 80), entry("Two title here", 60),
                             entry("Three title here", 40), entry("Four title here", 30),
                             entry("Five title here", 20)});
    // The entrance also affects row opacity, so it has to end before the show-all spring can be
    // measured alone.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.entranceAnimation()->state() == QAbstractAnimation::Stopped; }, 5000));
    QAbstractAnimation* spring = view.showAllAnimation();
    view.showAllButton()->click();
    ASSERT_EQ(view.suggestionRows().size(), 5);
    ASSERT_EQ(spring->state(), QAbstractAnimation::Running);
    spring->pause();
    spring->setCurrentTime(0);
    // Only rows past the third follow this spring; the first three stay opaque throughout.
    EXPECT_EQ(view.rowOpacity(0), 1.0);
    EXPECT_EQ(view.rowOpacity(3), 0.0);
    EXPECT_EQ(view.rowOpacity(4), 0.0);
    spring->setCurrentTime(100);
    EXPECT_GT(view.rowOpacity(3), 0.0);
    EXPECT_LT(view.rowOpacity(3), 1.0);
    EXPECT_EQ(view.rowOffset(3), 0.0);  // a fade, no rise
    spring->resume();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return spring->state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_EQ(view.rowOpacity(3), 1.0);

    // The fifth and fourth rows leave the reported list immediately, but rowOpacity still answers
    // for index 3 while it fades.
    view.showAllButton()->click();
    EXPECT_FALSE(view.showsAllSuggestions());
    EXPECT_EQ(view.suggestionRows().size(), 3);
    EXPECT_TRUE(view.showAllButton()->text().endsWith("5"));
    ASSERT_EQ(spring->state(), QAbstractAnimation::Running);
    spring->pause();
    spring->setCurrentTime(0);
    // The same spring now runs as a hide, so time 0 means fully visible where it meant invisible
    // for the show.
    EXPECT_EQ(view.rowOpacity(3), 1.0);
    spring->setCurrentTime(100);
    EXPECT_LT(view.rowOpacity(3), 1.0);
    spring->resume();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return spring->state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_EQ(view.rowOpacity(3), 0.0);
    EXPECT_EQ(view.rowOpacity(0), 1.0);
}

// The list's height follows the Show all spring both ways, and a second
// press on the way ends where the last one says.
TEST(SEOTitleSuggestionsView, TheListsHeightFollowsTheShowAllSpring) {
    using namespace vantorel;
    SEOTitleSuggestionsView view(editorInputs());
    view.setGeneratedTitles({entry("One title here", 80), entry("Two title here", 60),
                             entry("Three title here", 40), entry("Four title here", 30),
                             entry("Five title here", 20)});
    // A fixed width and a shown window give the layout real heights; the width matters because it
    // decides how titles wrap.
    view.resize(420, 900);
    view.show();
    // This finishes the block motions only. The row entrance is an animation of its own, so it is
    // waited for separately below.
    ui::finishMotions(&view);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.entranceAnimation()->state() == QAbstractAnimation::Stopped; }, 5000));
    QWidget* host = view.suggestionRowsHost();
    // Lets pending layout work run; before that the height read could still be the old one.
    QCoreApplication::processEvents();
    const int three = host->height();
    ASSERT_GT(three, 0);

    view.showAllButton()->click();
    EXPECT_TRUE(ui::isMoving(host, "height"));
    // The height is driven through the maximum height. Starting from the measured height avoids a
    // jump at the press.
    EXPECT_EQ(host->maximumHeight(), three);  // starts where it stood
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::isMoving(host, "height"); }, 5000));
    QCoreApplication::processEvents();
    const int five = host->height();
    // Two rows were added, so more than 100 pixels means over 50 for each, spacing included.
    EXPECT_GT(five, three + 100);
    // The cap is lifted at the end, so that the list can later take whatever height its contents
    // need.
    EXPECT_EQ(host->maximumHeight(), QWIDGETSIZE_MAX);

    view.showAllButton()->click();
    EXPECT_TRUE(ui::isMoving(host, "height"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::isMoving(host, "height"); }, 5000));
    // The height and the fade are separate motions that may end at different times; the final
    // height is read after both.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.showAllAnimation()->state() == QAbstractAnimation::Stopped; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(host->height(), three);

    // No events run between the two presses, so the second reverses a motion that has barely
    // begun. The list must return to the three-row height with no cap or extra row left behind.
    view.showAllButton()->click();
    view.showAllButton()->click();  // back on the way out
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::isMoving(host, "height"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.showAllAnimation()->state() == QAbstractAnimation::Stopped; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(host->height(), three);
    EXPECT_EQ(view.suggestionRows().size(), 3);
}

TEST(SEOTitleSuggestionsView, ChoosingARowWritesTheBindings) {
    SEOTitleSuggestionsView view(editorInputs());
    // The rescorer answers 61 where the second row's own score is 60, so the label below reveals
    // which of the two was used.
    view.setRescore([](const QString& text) { return entry(text, 61); });
    view.setGeneratedTitles({entry("One title here", 80), entry("Two title here", 60)});
    QSignalSpy index(&view, &SEOTitleSuggestionsView::selectedIndexChanged);
    QSignalSpy title(&view, &SEOTitleSuggestionsView::customTitleChanged);
    // One click has to emit each signal exactly once; writing the title into the field must not
    // report it a second time.
    view.suggestionRows()[1]->click();
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index.first().first().toInt(), 1);
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title.first().first().toString(), "Two title here");
    EXPECT_EQ(view.customTitle(), "Two title here");
    EXPECT_EQ(view.selectedIndex(), 1);
    EXPECT_FALSE(view.editedScoreLabel()->isHidden());
    EXPECT_TRUE(view.editedScoreLabel()->text().contains("Hook 61"));
    // The rows must survive an index beyond the last one, since an owner may hold an old selection
    // after a shorter list arrives.
    view.setSelectedIndex(7);  // outside the rows: nothing marked, nothing breaks
    EXPECT_EQ(view.suggestionRows().size(), 2);
}

TEST(SEOTitleSuggestionsView, TypingRescoresAndClearingHidesTheScore) {
    SEOTitleSuggestionsView view(editorInputs());
    // Scoring by length makes the result traceable: "Boots" has five characters, hence "Hook 5",
    // which also shows that the score was refreshed after the last key.
    view.setRescore([](const QString& text) { return entry(text, int(text.size())); });
    QPlainTextEdit* field = view.titleField();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "Boots");
    EXPECT_EQ(view.customTitle(), "Boots");
    EXPECT_TRUE(view.editedScoreLabel()->text().contains("Hook 5"));
    // Selecting everything first lets a single Backspace empty the field; an empty title shows no
    // score instead of a score of 0.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(view.editedScoreLabel()->isHidden());
}

TEST(SEOTitleSuggestionsView, LoadingHidesTheListAndDisablesTheButton) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setGeneratedTitles({entry("One title here", 80)});
    QSignalSpy regenerate(&view, &SEOTitleSuggestionsView::regenerateRequested);
    // The click only emits the request. The view does not enter loading by itself; the owner does
    // that with setLoading.
    view.generateButton()->click();
    EXPECT_EQ(regenerate.size(), 1);
    view.setLoading(true);
    EXPECT_FALSE(view.generateButton()->isEnabled());
    EXPECT_EQ(view.generateLabel()->text(), "Generating…");
    // isShownAnimated tells where a block is heading and changes at once, whereas isHidden follows
    // only when the motion ends, hence finishMotions before the next checks.
    EXPECT_FALSE(vantorel::ui::isShownAnimated(view.suggestionList()));
    EXPECT_TRUE(vantorel::ui::isShownAnimated(view.loadingBlock()));
    vantorel::ui::finishMotions(&view);
    EXPECT_TRUE(view.suggestionList()->isHidden());
    EXPECT_FALSE(view.loadingBlock()->isHidden());
    view.setLoading(false);
    EXPECT_TRUE(vantorel::ui::isShownAnimated(view.suggestionList()));
    vantorel::ui::finishMotions(&view);
    EXPECT_FALSE(view.suggestionList()->isHidden());
    EXPECT_TRUE(view.loadingBlock()->isHidden());
    EXPECT_TRUE(view.suggestionsVisible());
}

// While the titles are made, the generate button's symbol gives way to the
// shared turning indicator, turning beside the loading label; when they are
// in, the sparkles and the generate label come back and the turning stops.
TEST(SEOTitleSuggestionsView, TheGenerateButtonTurnsWhileLoading) {
    using vantorel::ui::TurningIndicator;
    // The frame is declared before the view so that the view, its child, is destroyed first. In
    // the other order the frame would delete an object living on the stack.
    QWidget frame;
    frame.setStyleSheet("background: #1c1c1e;");
    SEOTitleSuggestionsView view(editorInputs(), &frame);
    view.resize(420, 520);
    frame.resize(420, 520);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const struct {
        const char* name;
        bool loading;
        QString label;
    } cases[] = {{"idle", false, "Generate AI Titles"},
                 {"loading", true, "Generating…"},
                 {"done", false, "Generate AI Titles"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.setLoading(c.loading);
        TurningIndicator* turning = view.generateIndicator();
        ASSERT_NE(turning, nullptr);
        EXPECT_EQ(turning->isTurning(), c.loading);
        // isVisibleTo asks about visibility relative to the button, so the result does not depend
        // on the windows further up.
        EXPECT_EQ(turning->isVisibleTo(view.generateButton()), c.loading);
        EXPECT_EQ(turning->width(), TurningIndicator::sideFor(TurningIndicator::Size::small));
        EXPECT_EQ(view.generateSymbol()->isVisibleTo(view.generateButton()), !c.loading);
        EXPECT_FALSE(view.generateSymbol()->pixmap().isNull());
        EXPECT_EQ(view.generateLabel()->text(), c.label);
        EXPECT_EQ(view.generateButton()->accessibleName(), c.label);
        EXPECT_FALSE(view.generateButton()->text().contains("⏳"));
        EXPECT_EQ(view.generateButton()->isEnabled(), !c.loading);
        if (c.loading) {
            // It turns: its angle moves on while the titles are made.
            const double angle = turning->angle();
            EXPECT_TRUE(QTest::qWaitFor([&] { return turning->angle() != angle; }));
            frame.grab().save(
                vantorel::testing::picturePath("seo_title_suggestions_generating.png"));
        }
    }
}

// The one-line title field wraps a long title and grows downwards with it,
// line by line, up to four lines; a longer title scrolls inside four lines.
// It stays one paragraph: Return and pasted line breaks add no line.
TEST(SEOTitleSuggestionsView, TheTitleFieldGrowsToFourLines) {
    SEOTitleSuggestionsView view(editorInputs());
    view.resize(360, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QPlainTextEdit* field = view.titleField();
    ASSERT_NE(field, nullptr);
    // A line as the field's document lays it out.
    const auto lineHeight = [field] {
        // The block's height divided by its count of wrapped lines gives one line's height. The
        // lower bound of 1 prevents a division by zero when the block has no lines laid out.
        const QTextBlock block = field->document()->firstBlock();
        return int(
            std::lround(field->document()->documentLayout()->blockBoundingRect(block).height() /
                        std::max(1, block.layout()->lineCount())));
    };
    const QString word = QStringLiteral("Leather ");
    const auto heightFor = [&](int words) {
        view.setCustomTitle(word.repeated(words).trimmed());
        QApplication::processEvents();
        return field->height();
    };
    const int one = heightFor(1);
    const int line = lineHeight();
    // The field is at least 44 pixels high, and with one word it must have less than one extra
    // line's room.
    EXPECT_GE(one, 44);
    EXPECT_LT(one, 44 + line);
    int previous = one;
    int lines = 1;
    // Add words until the title wraps onto a new line, four times.
    for (int words = 2; words < 200 && lines < 4; ++words) {
        const int h = heightFor(words);
        ASSERT_GE(h, previous) << words << " words";
        if (h > previous) {
            ++lines;
            // Each step must be exactly one line: growing by two lines at once, or by a fraction,
            // fails here.
            EXPECT_EQ(h - previous, line) << "one line more at " << words << " words";
            previous = h;
        }
    }
    EXPECT_EQ(lines, 4);
    // 120 words are 959 characters, far more than four lines hold at this width, so the height has
    // to stay at the limit.
    EXPECT_EQ(heightFor(120), previous) << "no taller than four lines";
    view.grab().save(vantorel::testing::picturePath("seo_title_suggestions_long_title.png"));

    view.setCustomTitle(QStringLiteral("Boots"));
    field->setFocus();
    // The paste below goes in at the cursor, so it has to stand after "Boots".
    field->moveCursor(QTextCursor::End);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(view.customTitle(), QStringLiteral("Boots"));
    QApplication::clipboard()->setText(QStringLiteral(" that\nlast"));
    field->paste();
    // The line break in the clipboard text becomes a space, which keeps the two words apart within
    // the single paragraph.
    EXPECT_EQ(view.customTitle(), QStringLiteral("Boots that last"));
    EXPECT_EQ(field->document()->blockCount(), 1);
}

// The loading block comes in from the top edge and fades; the list rises
// from below as it fades in and only fades out; the crafting symbol pulses
// while loading. A change on the way ends where the last one says.
TEST(SEOTitleSuggestionsView, TheBlocksMoveInAndFadeAndTheSymbolPulses) {
    using namespace vantorel;
    QWidget frame;
    frame.setStyleSheet("background: #1c1c1e;");
    SEOTitleSuggestionsView view(editorInputs(), &frame);
    frame.resize(420, 520);
    view.resize(420, 520);
    frame.show();
    view.setLoading(true);
    const auto pose = [](QWidget* w) { return ui::motionPose(w); };
    // Read before any events run, so the block is still at the start of its motion: above its
    // place and partly transparent.
    ASSERT_TRUE(ui::isAwayFromRest(view.loadingBlock()));
    EXPECT_LT(pose(view.loadingBlock()).offset.y(), 0.0);
    EXPECT_LT(pose(view.loadingBlock()).opacity, 1.0);
    EXPECT_TRUE(ui::isMoving(view.craftingSymbol(), "pulse"));
    EXPECT_FALSE(view.craftingSymbol()->pixmap().isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pose(view.loadingBlock()).opacity > 0.3; }));
    frame.grab().save(vantorel::testing::picturePath("seo_title_suggestions_loading_halfway.png"));

    view.setGeneratedTitles({entry("One title here", 80), entry("Two title here", 60)});
    view.setLoading(false);
    // A positive offset means below the resting place, the opposite side from the loading block.
    EXPECT_GT(pose(view.suggestionList()).offset.y(), 0.0);  // from the bottom edge
    EXPECT_FALSE(ui::isMoving(view.craftingSymbol(), "pulse"));
    // Loading again on the way in: it ends hidden, the loading block shown.
    view.setLoading(true);
    ui::finishMotions(&view);
    EXPECT_TRUE(view.suggestionList()->isHidden());
    EXPECT_FALSE(view.loadingBlock()->isHidden());
    EXPECT_EQ(view.loadingBlock()->graphicsEffect(), nullptr);  // at rest, no effect
    view.setLoading(false);
    ui::finishMotions(&view);
    EXPECT_FALSE(view.suggestionList()->isHidden());
    EXPECT_TRUE(view.loadingBlock()->isHidden());
    EXPECT_EQ(view.suggestionList()->graphicsEffect(), nullptr);
}

TEST(SEOTitleSuggestionsView, ScoreColoursAndStyle) {
    SEOTitleSuggestionsView view(editorInputs());
    // A default Look matches the view's colours because setLook is not called here.
    const SEOTitleSuggestionsView::Look look;
    EXPECT_EQ(view.scoreColor(44), look.textSecondary);
    EXPECT_EQ(view.scoreColor(45), look.orange);
    EXPECT_EQ(view.scoreColor(69), look.orange);
    EXPECT_EQ(view.scoreColor(70), look.green);
    QSignalSpy style(&view, &SEOTitleSuggestionsView::selectedStyleChanged);
    // The style buttons have no accessor, so the one wanted is found by its visible text.
    const auto buttons = view.findChildren<QPushButton*>();
    for (auto* b : buttons)
        if (b->text() == "Descriptive") b->click();
    ASSERT_EQ(style.size(), 1);
    EXPECT_EQ(view.selectedStyle(), TitleGenerationStyle::descriptive);
}

TEST(SEOTitleSuggestionsView, EmptyAndNotLoadingShowsNothingBelowTheField) {
    SEOTitleSuggestionsView view(editorInputs());
    EXPECT_TRUE(view.suggestionList()->isHidden());
    EXPECT_TRUE(view.loadingBlock()->isHidden());
}

// The chosen row carries a faint accent glow; the tag chips sit on the
// control background.
TEST(SEOTitleSuggestionsView, TheChosenRowGlowsAndTagsSitOnTheControlBackground) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setGeneratedTitles({entry("One title here", 80), entry("Two title here", 60)});
    view.resize(420, 400);
    view.show();
    view.suggestionRows()[0]->click();
    // Rows still entering are shifted and translucent, which would falsify the pixels sampled
    // below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.entranceAnimation()->state() == QAbstractAnimation::Stopped; }, 5000));
    const auto rows = view.suggestionRows();
    ASSERT_EQ(rows.size(), 2);
    const SEOTitleSuggestionsView::Look look;
    // Just outside each row's edge: the accent's glow beside the chosen row only.
    const QImage host = view.suggestionRowsHost()->grab().toImage();
    // Row geometry is relative to the host, so it can index the host's image directly. The sample
    // lies two pixels above the middle of the row's top edge, outside the row itself.
    const auto beside = [&](QAbstractButton* row) {
        return host.pixelColor(row->geometry().center().x(), row->geometry().top() - 2);
    };
    const QColor glow = beside(rows[0]);
    const QColor none = beside(rows[1]);
    // Tinted towards the accent blue beside the chosen row, plain beside the other.
    EXPECT_LT(glow.red(), none.red() - 8)
        << glow.name().toStdString() << " " << none.name().toStdString();
    EXPECT_GE(glow.blue(), glow.red());
    view.grab().save(vantorel::testing::picturePath("seo_title_chosen_row.png"));
    const QImage plain = rows[1]->grab().toImage();
    int chipPixels = 0;
    // The unchosen row is used so that no selection colour mixes in. Only exact matches count,
    // which leaves out blended edge pixels; 100 of them need filled chips, not stray dots.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixelColor(x, y).rgb() == look.controlBackground.rgb()) ++chipPixels;
    EXPECT_GT(chipPixels, 100);
}

// Four titles bring up the "Show all" button, one entry differs in aggressiveness, and choosing
// the first row fills the field and its score, so one picture covers these states together.
TEST(SEOTitleSuggestionsView, Screenshot) {
    QWidget frame;
    frame.setStyleSheet("background: #1c1c1e;");
    SEOTitleSuggestionsView view(editorInputs(), &frame);
    view.setGeneratedTitles({entry("Why Leather Boots Crack in Winter", 82),
                             entry("Keep Leather Boots Soft for Years", 64, "aggressiveHook"),
                             entry("Leather Boots: The Key Moment", 40),
                             entry("What Leather Boots Actually Means", 30)});
    view.setRescore([](const QString& text) { return entry(text, 72); });
    view.resize(420, 640);
    frame.resize(420, 640);
    frame.show();
    view.suggestionRows()[0]->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.entranceAnimation()->state() == QAbstractAnimation::Stopped; }, 5000));
    QApplication::processEvents();
    const QString path = vantorel::testing::picturePath("seo_title_suggestions_view.png");
    EXPECT_TRUE(frame.grab().save(path));
    // The second picture is taken after one round of events without finishing the motions, so it
    // may catch the blocks partway.
    view.setLoading(true);
    QApplication::processEvents();
    EXPECT_TRUE(frame.grab().save(
        vantorel::testing::picturePath("seo_title_suggestions_view_loading.png")));
}
