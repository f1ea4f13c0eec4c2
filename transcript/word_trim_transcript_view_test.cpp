/*
 * Checks the word column in two layers. The WordTrimRules tests call the free functions for turns,
 * colours, sizes, playhead lookup and sheet status directly, with hand-made words and no widget.
 * The WordTrimViewTest cases show a real column over a view model of an analysed talk, drive it
 * with clicks, keys and a fake player, and read the result from the view, the model or the store.
 * Word edits are stored in the background and scrolls glide, so those tests start an action, wait
 * with stored_() or settled(), and look at the outcome only then.
 */
#include "transcript/word_trim_transcript_view.h"

#include "clips/clip_grid_test_support.h"
#include "editor/clip_editor_test_support.h"
#include "editor/clip_editor_view_model.h"
#include "testing/test_pictures.h"
#include "ui/design_tokens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>

namespace vantorel::transcript {
namespace {

using namespace clips::testsupport;
using editor::TrimWordItem;

// Gives each word its own id and the same text, so the rules under test can depend on times and
// speakers alone. Leaving the speaker out makes a word with no speaker set.
TrimWordItem word(double start, double end, std::optional<qint64> speaker = std::nullopt) {
    return {QUuid::createUuid(), QStringLiteral("w"), start, end, speaker};
}

TEST(WordTrimRules, SpeakerTurnsColoursAndSizes) {
    const std::vector<TrimWordItem> words = {word(0, 1, 1), word(1, 2), word(2, 3, 1),
                                             word(3, 4, 2), word(4, 5), word(5, 6, 8)};
    // The speakers read 1, none, 1, 2, none, 8, and none counts as 1. The first three words
    // therefore share one turn, while the fifth starts a new turn of speaker 1 after speaker 2.
    // Four labels plus six words make the ten items.
    const auto items = speakerTurns(words);
    std::vector<qint64> labels;
    for (const auto& item : items)
        if (item.speaker) labels.push_back(*item.speaker);
    EXPECT_EQ(labels, (std::vector<qint64>{1, 2, 1, 8}));
    EXPECT_EQ(items.size(), 10u);
    // The id in a label is the upper-case UUID of the turn's first word without braces, so two
    // turns of the same speaker still get different label ids.
    EXPECT_EQ(items.front().labelId,
              "speaker-1-" + words.front().id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(speakerTurns({}).empty());
    // Two words without a speaker still get one label, for speaker 1, so the list holds three
    // items.
    const auto single = speakerTurns({word(0, 1), word(1, 2)});
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(single.front().speaker, 1);

    // Seven colours repeat, so speaker 8 lands on the colour of speaker 1 while 7 still has its
    // own. Speaker 0 lies below the first number and must give a usable colour all the same.
    EXPECT_EQ(speakerColor(8), speakerColor(1));
    EXPECT_NE(speakerColor(7), speakerColor(1));
    EXPECT_TRUE(speakerColor(0).isValid());

    // The expected sizes grow with the font but stop at a lower limit. The horizontal margin fits
    // 0.28 of the font size and at least 4: 20 gives 5.6, while 13 would give 3.64 and so stays at
    // 4. The corner radius fits 0.35 of it: 13 gives 4.55, while 10 would give 3.5 and is held at
    // 4.
    const struct {
        double font, h, v, radius, spacing, line, label;
    } sizes[] = {{10, 4, 3, 4, 6, 8, 10},
                 {13, 4, 3, 4.55, 6, 8, 10},
                 {20, 5.6, 4.4, 7, 8.4, 11, 14},
                 {22, 6.16, 4.84, 7.7, 9.24, 12.1, 15.4}};
    for (const auto& s : sizes) {
        const auto m = wordChipMetrics(s.font);
        // Products such as 20 × 0.28 are not exact in a double, hence the tiny tolerance instead
        // of equality.
        EXPECT_NEAR(m.horizontalMargin, s.h, 1e-9) << s.font;
        EXPECT_NEAR(m.verticalMargin, s.v, 1e-9) << s.font;
        EXPECT_NEAR(m.cornerRadius, s.radius, 1e-9) << s.font;
        EXPECT_NEAR(m.spacing, s.spacing, 1e-9) << s.font;
        EXPECT_NEAR(m.lineSpacing, s.line, 1e-9) << s.font;
        EXPECT_NEAR(m.labelSize, s.label, 1e-9) << s.font;
    }

    // The word under the playhead wins over hover, hover over the clip.
    const auto fill = [](bool inClip, bool active, bool hovered) {
        // rgb() reports a colour as opaque, so the opacity has to be compared separately. It is
        // rounded to whole percent because QColor keeps alpha as an integer and 0.28 does not come
        // back exactly.
        const QColor c = wordChipFill(inClip, active, hovered);
        return std::pair(c.rgb(), qRound(c.alphaF() * 100));
    };
    const auto tint = [](const QColor& c, int alpha) { return std::pair(c.rgb(), alpha); };
    // Each row sets a flag that has to lose: the active word is also hovered, and the next one is
    // hovered inside the clip. Hover has two tints, one for words of the clip and one for words
    // outside it.
    EXPECT_EQ(fill(false, true, true), tint(ui::DS::accent(), 28));
    EXPECT_EQ(fill(true, false, true), tint(ui::DS::success(), 14));
    EXPECT_EQ(fill(false, false, true), tint(ui::DS::accent(), 12));
    EXPECT_EQ(fill(true, false, false), tint(ui::DS::textPrimary(), 4));
    // Only the opacity matters here, since a fully transparent fill shows no colour.
    EXPECT_EQ(wordChipFill(false, false, false).alpha(), 0);
}

TEST(WordTrimRules, ActiveWordAndScrollTarget) {
    const std::vector<TrimWordItem> words = {word(0, 1), word(1, 2), word(2.5, 3), word(3, 4)};
    // The end is excluded, so at 1.0 word 0 is over and word 1 has begun. With both ends included,
    // two words would claim the same moment. By the same rule 4.0, the end of the last word,
    // belongs to none.
    EXPECT_EQ(activeWordIndex(words, 1.0), 1);  // the end of one word is the start of the next
    EXPECT_EQ(activeWordIndex(words, 2.2), std::nullopt);  // a pause
    EXPECT_EQ(activeWordIndex(words, 3.0), 3);
    EXPECT_EQ(activeWordIndex(words, 4.0), std::nullopt);

    // The clip from 1.5 to 3.5 cuts through words 1 and 3, so its in point falls on word 1. A
    // start of 2.1 lies in the gap between 2 and 2.5, which leaves word 2 as the first overlap.
    // The range from 3.0 to 3.0 gives nothing although word 3 starts exactly there, because the
    // empty range is ruled out before any word is looked up.
    const struct {
        double start, end, playhead;
        std::optional<int> target;
    } cases[] = {
        {1.5, 3.5, 3.2, 3},             // playhead inside the clip: the word under it
        {1.5, 3.5, 0.2, 1},             // playhead outside: the word at the in point
        {1.5, 3.5, 2.2, 1},             // playhead in a pause: the word at the in point
        {2.1, 3.5, 0.2, 2},             // in point in a pause: the first overlapping word
        {3.0, 3.0, 3.0, std::nullopt},  // empty range
        {5.0, 9.0, 6.0, std::nullopt},  // no word near
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipWordsScrollTarget(words, c.start, c.end, c.playhead), c.target)
            << c.start << "-" << c.end << " @" << c.playhead;
    EXPECT_EQ(clipWordsScrollTarget({}, 0, 5, 1), std::nullopt);
}

TEST(WordTrimRules, FindReplaceStatusLines) {
    const struct {
        const char* find;
        const char* replace;
        int count;
        // Result of the last Replace All, or nullopt before the first one. A 0 here outranks both
        // the live count and an empty find text: the row with 3 matches and a last result of 0
        // still reads "No matches found."
        std::optional<int> last;
        const char* text;
        // Depends on the two texts and the count, not on the last result. Both texts must be
        // filled in and the count above zero; a replacement equal to the find text is still
        // allowed.
        bool allowed;
    } lines[] = {
        {"", "x", 0, std::nullopt, "Enter a word to find.", false},
        {"teh", " teh ", 3, std::nullopt, "3 occurrences", true},
        {"teh", "teh", 3, 0, "No matches found.", true},
        {"teh", "the", 0, std::nullopt, "0 occurrences", false},
        {"teh", "the", 0, 0, "No matches found.", false},
        {"", "the", 0, 0, "No matches found.", false},
        {"teh", "", 1, std::nullopt, "1 occurrence", false},
        {"teh", "the", 4, std::nullopt, "4 occurrences", true},
    };
    for (const auto& l : lines) {
        // Names the row by its two texts, so a failure in this loop can be traced to one case.
        SCOPED_TRACE(std::string(l.find) + "/" + l.replace);
        const auto status = findReplaceStatus(QString::fromUtf8(l.find), l.count, l.last);
        EXPECT_EQ(status.text, QString::fromUtf8(l.text));
        EXPECT_EQ(canReplaceAll(QString::fromUtf8(l.find), QString::fromUtf8(l.replace), l.count),
                  l.allowed);
    }
    // The same count of 0 is shown in two ways: as an alarm after a replace that changed nothing,
    // and muted while nothing has been tried yet.
    EXPECT_EQ(findReplaceStatus("teh", 0, 0).color, ui::DS::danger());
    EXPECT_EQ(findReplaceStatus("teh", 0).color, ui::DS::textSecondary());
    EXPECT_EQ(findReplaceStatus("teh", 2).color, ui::DS::textPrimary());

    // A new target is placed after its word by default, so the first subtitle needs only the text.
    WordInsertTarget target;
    target.item.text = QStringLiteral("garden");
    EXPECT_EQ(target.subtitle(), QStringLiteral("Adds a missed word just after \"garden\"."));
    target.placement = captions::CaptionTimingRepair::WordInsertPlacement::before;
    EXPECT_EQ(target.subtitle(), QStringLiteral("Adds a missed word just before \"garden\"."));
    EXPECT_NE(WordInsertTarget().id, WordInsertTarget().id);
}

// Searches depth first through submenus and compares the whole text, so "Speaker 2" does not match
// "Speaker 2 (Entire Clip)". The action belongs to the menu and is valid only as long as the menu
// lives. A missing entry gives nullptr, which the tests also use to check that an entry is absent.
QAction* findAction(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) return action;
        if (action->menu())
            if (QAction* inner = findAction(*action->menu(), text)) return inner;
    }
    return nullptr;
}

class WordTrimViewTest : public ::testing::Test {
protected:
    // Builds the fixture from the inside out: seeded world, services that point into it, model,
    // then the view on the model. The window has to be exposed before a test starts, because
    // isVisible() is true only when all parents are shown, and chip positions are read from the
    // laid-out list.
    void SetUp() override {
        ASSERT_TRUE(analysedTalk().error.isEmpty()) << analysedTalk().error.toStdString();
        // The view takes its starting size from the settings, so the key is cleared before the
        // view is built. Otherwise the size left by one test would carry over into the next.
        QSettings().remove(WordTrimTranscriptView::fontSizeKey());
        world.seedFromTalk();
        editor::ClipEditorServices services;
        services.store = &world.store;
        services.showError = [this](const QString& m) { errors << m; };
        services.sourceAspectRatio = 160.0 / 120.0;
        services.workFolder = world.dir.path();
        services.player = player;
        clip = analysedTalk().clips.front();
        model =
            std::make_unique<editor::ClipEditorViewModel>(clip, analysedTalk().project, services);
        view = std::make_unique<WordTrimTranscriptView>(*model);
        view->resize(WordTrimTranscriptView::kWidth, 620);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Showing the column queues a scroll to the clip's words. Waiting for it here keeps a late
        // glide from moving the list in the middle of a test.
        ASSERT_TRUE(settled());
    }

    // Waits until the word edit under way is stored (or has failed).
    bool stored_() const {
        // The wait runs the event loop, which lets the background result arrive. It gives false
        // after 20 seconds, so callers wrap it in ASSERT_TRUE. It says nothing about success: a
        // failed edit ends the wait just the same.
        return QTest::qWaitFor([&] { return !view->isSaving(); }, 20000);
    }
    // Waits until no scroll of the list is queued or gliding.
    bool settled() const {
        return QTest::qWaitFor([&] { return !view->isScrolling(); }, 5000);
    }

    // Index of the first word that passes the test, or -1 when none does.
    int indexOf(const std::function<bool(const TrimWordItem&)>& test) const {
        const auto& words = model->captionText().wordTrimWords();
        for (std::size_t i = 0; i < words.size(); ++i)
            if (test(words[i])) return int(i);
        return -1;
    }
    // Finds a word again after an edit, when its index may have shifted but its id has stayed. A
    // deleted word gives -1.
    int indexOfId(const QUuid& id) const {
        return indexOf([&](const TrimWordItem& w) { return w.id == id; });
    }
    // The word's chip lies inside the visible part of the list.
    bool wordVisible(int index) const {
        // wordRect() is measured inside flow(), and the scroll bar's value is the flow position at
        // the top of the viewport, so the two can be compared directly. With the bar at 200 and a
        // viewport of 300, a chip from 210 to 230 is visible, while one from 190 to 210 is cut off
        // and does not count.
        const QRect chip = view->wordRect(index);
        const int top = view->scrollArea()->verticalScrollBar()->value();
        return chip.top() >= top && chip.bottom() <= top + view->scrollArea()->viewport()->height();
    }
    // The menu has the view as parent but is owned by the returned pointer; deleting it first also
    // takes it off the parent's list. Used as a temporary, it lives to the end of the full
    // statement, long enough for findAction(...)->trigger().
    std::unique_ptr<QMenu> menuFor(int index) {
        return std::unique_ptr<QMenu>(view->makeWordMenu(index, view.get()));
    }
    // Reads the transcript back from the store instead of the model, so a test sees what was
    // really written. A load that yields nothing counts as an empty transcript.
    core::TranscriptSegments stored() {
        return world.store.loadLatestTranscript(analysedTalk().project.id)
            .value_or(core::TranscriptSegments{});
    }
    // Gives nullopt both for an unknown id and for a word without a speaker.
    std::optional<qint64> storedSpeaker(const QUuid& id) {
        for (const auto& segment : stored())
            for (const auto& w : segment.wordTimings)
                if (w.id == id) return w.speakerID;
        return std::nullopt;
    }

    // The order of these members matters, since they are destroyed in reverse. The view holds a
    // reference to the model, and the model was given a pointer to world.store, so the view has to
    // go first and the world last.
    GridWorld world;
    core::Clip clip;
    QStringList errors;
    // Shared with the model's services, so a test can move the playback position by hand while the
    // model uses the same player.
    std::shared_ptr<editor::testsupport::FakePlayer> player =
        std::make_shared<editor::testsupport::FakePlayer>();
    std::unique_ptr<editor::ClipEditorViewModel> model;
    std::unique_ptr<WordTrimTranscriptView> view;
};

TEST_F(WordTrimViewTest, TrimsAtWordsInBothModes) {
    ASSERT_GE(model->captionText().wordTrimWords().size(), 6u);
    const int first = indexOf([&](const TrimWordItem& w) { return view->isInClip(w); });
    ASSERT_GE(first, 0);
    // Copied by value, so the expected times do not depend on the model's list after the clicks
    // below.
    const TrimWordItem second = model->captionText().wordTrimWords()[std::size_t(first + 1)];
    ASSERT_TRUE(view->isInClip(second));

    view->setInButton()->click();
    // The click goes to the flow widget at the centre of the chip's rectangle, the same
    // coordinates wordRect() uses.
    QTest::mouseClick(view->flow(), Qt::LeftButton, {}, view->wordRect(first + 1).center());
    EXPECT_NEAR(model->startTime(), second.absoluteStart, 1e-6);
    EXPECT_NEAR(model->playback().currentTime(), second.absoluteStart,
                1e-6);  // playhead to the new in point

    // Set Out on the last in-clip word but one.
    int last = -1;
    // There is no break, so the loop ends with the last word of the clip.
    for (std::size_t i = 0; i < model->captionText().wordTrimWords().size(); ++i)
        if (view->isInClip(model->captionText().wordTrimWords()[i])) last = int(i);
    // The new out word must come after the new in word; otherwise the clip would have no room left
    // between its two points.
    ASSERT_GT(last - 1, first + 1);
    const TrimWordItem out = model->captionText().wordTrimWords()[std::size_t(last - 1)];
    view->setOutButton()->click();
    EXPECT_EQ(model->trim().wordTrimMode(), editor::WordTrimMode::setEnd);
    QTest::mouseClick(view->flow(), Qt::LeftButton, {}, view->wordRect(last - 1).center());
    EXPECT_NEAR(model->endTime(), out.absoluteEnd, 1e-6);
    EXPECT_FALSE(view->isInClip(model->captionText().wordTrimWords()[std::size_t(last)]));

    // A word past the clip widens it; the in point stays.
    const double in = model->startTime();
    // The column is still in Set Out mode, so this click moves the end again, this time outwards
    // to the word that was just cut off.
    QTest::mouseClick(view->flow(), Qt::LeftButton, {}, view->wordRect(last).center());
    EXPECT_NEAR(model->endTime(),
                model->captionText().wordTrimWords()[std::size_t(last)].absoluteEnd, 1e-6);
    EXPECT_NEAR(model->startTime(), in, 1e-6);
    QCoreApplication::processEvents();
    view->grab().save(vantorel::testing::picturePath("word-trim-column.png"));

    view->resetButton()->click();
    EXPECT_NEAR(model->startTime(), clip.startTime, 1e-6);
}

TEST_F(WordTrimViewTest, TextSizeIsKeptAndBounded) {
    EXPECT_EQ(view->fontSize(), 13.0);
    EXPECT_EQ(view->fontSizeLabel()->text(), QStringLiteral("13"));
    const int before = view->flow()->heightForWidth(view->flow()->width());
    // Nine steps lead from 13 to 22 and the other three have no effect, which shows that the size
    // stops at the limit.
    for (int i = 0; i < 12; ++i) view->largerButton()->click();
    EXPECT_EQ(view->fontSize(), 22.0);
    EXPECT_FALSE(view->largerButton()->isEnabled());
    EXPECT_TRUE(view->smallerButton()->isEnabled());
    EXPECT_EQ(view->fontSizeLabel()->text(), QStringLiteral("22"));
    // At an unchanged width, larger chips need more height, so this shows that the new size
    // reached the layout and not just the label.
    EXPECT_GT(view->flow()->heightForWidth(view->flow()->width()), before);
    EXPECT_EQ(QSettings().value(WordTrimTranscriptView::fontSizeKey()).toDouble(), 22.0);
    view->grab().save(vantorel::testing::picturePath("word-trim-large.png"));

    // A new column (another editor window) starts at the kept size; a stored
    // size outside the range is used as it is.
    WordTrimTranscriptView again(*model);
    EXPECT_EQ(again.fontSize(), 22.0);
    QSettings().setValue(WordTrimTranscriptView::fontSizeKey(), 9.0);
    WordTrimTranscriptView tiny(*model);
    EXPECT_EQ(tiny.fontSize(), 9.0);
    EXPECT_FALSE(tiny.smallerButton()->isEnabled());
    // One step up from 9 gives 10, still below the smallest size of 11: the step is added to the
    // size as it is, without first lifting it into the range.
    tiny.largerButton()->click();
    EXPECT_EQ(tiny.fontSize(), 10.0);
}

TEST_F(WordTrimViewTest, FollowsThePlayheadWhereverTheUserScrolled) {
    // A short column and the largest font make the list overflow; without that there would be
    // nothing to scroll.
    view->resize(WordTrimTranscriptView::kWidth, 360);
    view->setFontSize(22);
    ASSERT_TRUE(settled());
    auto* bar = view->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list must be longer than the column";
    const auto& words = model->captionText().wordTrimWords();
    // Leaves three words for the test to step through: the one before this, this one and the last.
    // With 20 words late is 18, so 17 is lit first and the two scroll rounds then use 18 and 19.
    const int late = int(words.size()) - 2;
    // The whole talk is the clip, so playback runs over every word.
    model->trim().setInPoint(0.0);
    model->trim().setOutPoint(analysedTalk().project.duration);

    // Playing: the word under the playhead is lit and scrolled into view.
    model->playback().seek(words[1].absoluteStart);
    model->playback().play();
    const int lit = late - 1;
    // The middle of the word keeps the position away from its edges, where rounding could pick a
    // neighbour. The lit word is checked right after the tick, while the scroll is awaited because
    // it glides.
    player->advanceTo(
        (words[std::size_t(lit)].absoluteStart + words[std::size_t(lit)].absoluteEnd) / 2);
    model->playback().playbackTick();
    EXPECT_EQ(view->activeWord(), lit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return wordVisible(lit); }, 5000));
    view->grab().save(vantorel::testing::picturePath("word-trim-active.png"));

    // The user scrolls away, by the bar or the wheel: the next word the
    // playhead reaches is brought back into view all the same.
    const struct {
        const char* how;
        std::function<void()> scrollAway;
    } scrolls[] = {
        {"bar", [&] { bar->triggerAction(QAbstractSlider::SliderToMinimum); }},
        {"wheel",
         [&] {
             // A wheel notch counts as 120 units in Qt, so this is 40 notches. A positive value
             // scrolls up, far enough to reach the top of the list.
             const QPoint at = view->scrollArea()->viewport()->rect().center();
             QWheelEvent wheel(at, view->scrollArea()->viewport()->mapToGlobal(at), {},
                               {0, 120 * 40}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                               false);
             QApplication::sendEvent(view->scrollArea()->viewport(), &wheel);
         }},
    };
    int next = late;
    for (const auto& how : scrolls) {
        SCOPED_TRACE(how.how);
        ASSERT_TRUE(settled());  // the glide to the lit word has landed
        how.scrollAway();
        ASSERT_TRUE(settled());
        // Proves that the next word is really out of view. If it were still showing, the
        // visibility check after the tick would pass without any scroll.
        ASSERT_FALSE(wordVisible(next));
        // Slightly past the start, so the position is clearly inside the word.
        player->advanceTo(words[std::size_t(next)].absoluteStart + 0.01);
        model->playback().playbackTick();
        EXPECT_EQ(view->activeWord(), next);
        EXPECT_TRUE(QTest::qWaitFor([&] { return wordVisible(next); }, 5000));
        ++next;
    }

    // A pause between words lights nothing.
    model->playback().pause();
    model->playback().seek(words.back().absoluteEnd + 0.5);
    EXPECT_EQ(view->activeWord(), std::nullopt);
}

TEST_F(WordTrimViewTest, ShowingTheColumnBringsTheClipWordsIntoView) {
    // The scroll under test is set off by showing the column, so the clip and the playhead are
    // prepared while it is hidden.
    view->hide();
    view->resize(WordTrimTranscriptView::kWidth, 360);
    view->setFontSize(22);
    const auto& words = model->captionText().wordTrimWords();
    const int late = int(words.size()) * 3 / 4;
    const int outside = 2;
    // A clip late in the talk, the playhead on one of its words.
    model->trim().setOutPoint(words.back().absoluteEnd);
    model->trim().setInPoint(words[std::size_t(late - 3)].absoluteStart);
    model->playback().seek(words[std::size_t(late)].absoluteStart + 0.01);
    auto* bar = view->scrollArea()->verticalScrollBar();
    // Starts from the top, so the late word can come into view only through the scroll being
    // tested.
    bar->setValue(0);
    view->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wordVisible(late); }, 2000));
    ASSERT_TRUE(settled());  // the second pass after showing has run
    const int viewport = view->scrollArea()->viewport()->height();
    const int offset = view->wordRect(late).center().y() - bar->value();
    // At the end of its range the bar could not scroll far enough to reach the anchor, and the
    // offset below would mean nothing.
    ASSERT_LT(bar->value(), bar->maximum());
    // In a viewport 300 high the centre of the word should sit 105 below the top. The tolerance of
    // 2 allows for rounding to whole pixels.
    EXPECT_NEAR(offset, 0.35 * viewport, 2.0);  // the anchor: 35 % down the list

    // With the playhead outside the clip, the word at the in point.
    view->hide();
    // Puts the playhead on the third word, ahead of the clip's in point, so the rule has to fall
    // back to the word at late - 3.
    model->playback().seek(words[std::size_t(outside)].absoluteStart + 0.01);
    bar->setValue(0);
    view->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wordVisible(late - 3); }, 2000));
}

TEST_F(WordTrimViewTest, EditSheetCorrectsAWordUnderTheSavingBadge) {
    const int target = indexOf([&](const TrimWordItem& w) { return view->isInClip(w); });
    ASSERT_GE(target, 0);
    // A copy, because the edit changes the model's list. Its id is used later to find the same
    // word again.
    const TrimWordItem word = model->captionText().wordTrimWords()[std::size_t(target)];
    auto menu = menuFor(target);
    findAction(*menu, QStringLiteral("Edit Word…"))->trigger();
    // Guarded because a sheet may be gone once it has closed. For the same reason, later checks
    // accept either a null pointer or a hidden sheet.
    QPointer<WordEditSheet> sheet = view->editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->field()->text(), word.text);
    EXPECT_EQ(sheet->original(), word.text);
    sheet->field()->setText(QStringLiteral("tomatoes"));
    QCoreApplication::processEvents();
    sheet->grab().save(vantorel::testing::picturePath("word-trim-edit-sheet.png"));

    // While the change is written the list is locked under the badge.
    bool badgeShown = false;
    // Both flags are set only inside the slot below, so they also stay false, and fail the test,
    // if the model never reports a change.
    bool flowLocked = false;
    const auto during = QObject::connect(
        &model->captionText(), &editor::EditorCaptionTextModel::wordTrimWordsChanged, view.get(),
        [&] {
            badgeShown = view->savingBadge()->isVisible();
            flowLocked = !view->flow()->isEnabled();
            view->grab().save(vantorel::testing::picturePath("word-trim-saving.png"));
        });
    sheet->saveButton()->click();
    // The badge is already up when the click returns, before the event loop has run again.
    EXPECT_TRUE(view->savingBadge()->isVisible());
    ASSERT_TRUE(stored_());
    // The slot writes to local variables of this test, so it is cut off once the edit is stored.
    QObject::disconnect(during);
    EXPECT_TRUE(badgeShown);
    EXPECT_TRUE(flowLocked);
    EXPECT_FALSE(view->savingBadge()->isVisible());
    EXPECT_TRUE(view->flow()->isEnabled());
    EXPECT_EQ(model->captionText().wordTrimWords()[std::size_t(indexOfId(word.id))].text,
              QStringLiteral("tomatoes"));

    // Blank text: Save is off, Return still closes without a change.
    findAction(*menuFor(indexOfId(word.id)), QStringLiteral("Edit Word…"))->trigger();
    sheet = view->editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->occurrencesLabel()->isVisible());  // the word occurs once
    sheet->field()->setText(QStringLiteral("  "));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(model->captionText().wordTrimWords()[std::size_t(indexOfId(word.id))].text,
              QStringLiteral("tomatoes"));
    EXPECT_TRUE(view->errorLabel()->isHidden());
}

TEST_F(WordTrimViewTest, EditSheetHandsRepeatedWordsToReplaceAll) {
    // A word the talk says more than once.
    int repeated = -1;
    // Stops at the first word with at least two matches when case is ignored, the same count the
    // edit sheet shows.
    for (std::size_t i = 0; i < model->captionText().wordTrimWords().size() && repeated < 0; ++i)
        if (model->captionText().countWordMatches(model->captionText().wordTrimWords()[i].text,
                                                  false) >= 2)
            repeated = int(i);
    ASSERT_GE(repeated, 0);
    const QString text = model->captionText().wordTrimWords()[std::size_t(repeated)].text;
    const int count = model->captionText().countWordMatches(text, false);
    QPointer<WordEditSheet> sheet = view->openEditSheet(repeated);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->occurrencesLabel()->isVisible());
    EXPECT_EQ(sheet->occurrencesLabel()->text(),
              QStringLiteral("%1 occurrences in transcript").arg(count));
    sheet->field()->setText(QStringLiteral(" Tomorrow "));
    sheet->replaceAllButton()->click();
    // The edit sheet closes and the replace sheet follows, possibly on a later turn of the event
    // loop, so its arrival is awaited.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->findReplaceSheet() != nullptr; }, 5000));
    QPointer<FindReplaceAllSheet> find = view->findReplaceSheet();
    EXPECT_TRUE(!sheet || !sheet->isVisible());  // closed, and gone once closed
    EXPECT_EQ(find->findField()->text(), text);
    // The typed text is handed over with its spaces; they are gone by the time the words are
    // stored, as the count for "Tomorrow" below shows.
    EXPECT_EQ(find->replaceField()->text(), QStringLiteral(" Tomorrow "));
    EXPECT_FALSE(find->matchCase()->isChecked());
    // The find text is already filled in, so the focus goes to the field the user is likely to
    // change. A sheet opened empty starts in the find field instead.
    EXPECT_EQ(find->focusWidget(), find->replaceField());
    find->replaceButton()->click();
    EXPECT_TRUE(!find || !find->isVisible());
    ASSERT_TRUE(stored_());
    // Equality holds only if the talk did not contain "Tomorrow" before; each former match then
    // accounts for exactly one new word.
    EXPECT_EQ(model->captionText().countWordMatches(QStringLiteral("Tomorrow"), true), count);
    EXPECT_EQ(model->captionText().countWordMatches(text, false), 0);
}

TEST_F(WordTrimViewTest, ReplaceAllSaysWhyNothingChanged) {
    view->findReplaceButton()->click();
    QPointer<FindReplaceAllSheet> sheet = view->findReplaceSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("Enter a word to find."));
    EXPECT_FALSE(sheet->replaceButton()->isEnabled());
    EXPECT_EQ(sheet->focusWidget(), sheet->findField());

    // A word written the same way wherever it occurs.
    QString word;
    int count = 0;
    for (const auto& w : model->captionText().wordTrimWords()) {
        const int all = model->captionText().countWordMatches(w.text, false);
        // Equal counts mean that the word has a single spelling. The other two conditions demand
        // lower case and at least one letter, since a text such as "12" is its own upper case and
        // could not serve for the Match Case check below.
        if (all == model->captionText().countWordMatches(w.text, true) &&
            w.text == w.text.toLower() && w.text != w.text.toUpper()) {
            word = w.text;
            count = all;
            break;
        }
    }
    ASSERT_GE(count, 1);
    // Identical texts leave nothing to replace: the button still asks, the
    // answer is "No matches found.", and editing the fields keeps that answer.
    sheet->findField()->setText(word);
    // The spaces make the texts look different, but once trimmed they are the same word, so the
    // button is enabled and yet nothing can change.
    sheet->replaceField()->setText(QStringLiteral(" %1 ").arg(word));
    EXPECT_EQ(sheet->statusLabel()->text(), count == 1
                                                ? QStringLiteral("1 occurrence")
                                                : QStringLiteral("%1 occurrences").arg(count));
    EXPECT_TRUE(sheet->replaceButton()->isEnabled());
    QTest::keyClick(sheet->replaceField(), Qt::Key_Return);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->lastReplaceCount(), 0);
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("No matches found."));
    // The result of 0 from the last replace is kept while the fields change, so the line stays the
    // same although the new texts could be replaced. Only the button follows the current texts.
    sheet->replaceField()->setText(QStringLiteral("zucch"));
    sheet->matchCase()->setChecked(true);
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("No matches found."));
    sheet->grab().save(vantorel::testing::picturePath("word-trim-find-replace.png"));

    // With Match Case the upper-case word finds nothing: Replace All is off.
    sheet->findField()->setText(word.toUpper());
    // With "garden" in the talk, "GARDEN" has no match once case counts. The count is 0, and that
    // alone turns the button off.
    EXPECT_FALSE(sheet->replaceButton()->isEnabled());

    // A real replacement closes the sheet and reaches the stored transcript.
    sheet->matchCase()->setChecked(false);
    sheet->findField()->setText(word);
    sheet->replaceField()->setText(QStringLiteral("zucchini"));
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("No matches found."));
    EXPECT_TRUE(sheet->replaceButton()->isEnabled());
    QTest::keyClick(sheet->replaceField(), Qt::Key_Return);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    ASSERT_TRUE(stored_());
    const auto storedMatches = [&] {
        int n = 0;
        // Counts in the stored transcript, trimming each word because its stored text may carry
        // spaces.
        for (const auto& segment : stored())
            for (const auto& w : segment.wordTimings) n += w.word.trimmed() == "zucchini";
        return n;
    };
    // At least, not exactly, because the talk may have contained the new word already.
    EXPECT_GE(storedMatches(), count);

    // Matches that already read as the replacement are done: the sheet closes.
    QPointer<FindReplaceAllSheet> again =
        view->openFindReplace(QStringLiteral("ZUCCHINI"), QStringLiteral("zucchini"));
    // Unlike the identical texts above, find and replace differ in case here. Every match already
    // has the wanted spelling, and the sheet treats that as done instead of answering that nothing
    // was found.
    again->replaceButton()->click();
    EXPECT_TRUE(!again || !again->isVisible());
    ASSERT_TRUE(stored_());
    EXPECT_GE(storedMatches(), count);
}

TEST_F(WordTrimViewTest, InsertsAndDeletesWords) {
    const int anchor = indexOf([&](const TrimWordItem& w) { return view->isInClip(w); });
    ASSERT_GE(anchor, 0);
    const TrimWordItem word = model->captionText().wordTrimWords()[std::size_t(anchor)];
    const std::size_t before = model->captionText().wordTrimWords().size();
    findAction(*menuFor(anchor), QStringLiteral("Insert Word After…"))->trigger();
    QPointer<WordInsertSheet> sheet = view->insertSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Insert Word After"));
    EXPECT_FALSE(sheet->insertButton()->isEnabled());
    sheet->field()->setText(QStringLiteral("really"));
    EXPECT_TRUE(sheet->insertButton()->isEnabled());
    QCoreApplication::processEvents();
    sheet->grab().save(vantorel::testing::picturePath("word-trim-insert-sheet.png"));
    sheet->insertButton()->click();
    ASSERT_TRUE(stored_());
    ASSERT_EQ(model->captionText().wordTrimWords().size(), before + 1);
    // Takes the first "really" in the list, so the talk must not contain that word beforehand.
    const int inserted = indexOf([](const TrimWordItem& w) { return w.text == "really"; });
    ASSERT_GE(inserted, 0);
    const TrimWordItem added = model->captionText().wordTrimWords()[std::size_t(inserted)];
    // The old word is looked up again by id, so its present start is compared and not the one
    // copied before the insert.
    EXPECT_GE(added.absoluteStart,
              model->captionText().wordTrimWords()[std::size_t(indexOfId(word.id))].absoluteStart);
    // Inserting also moves the playhead to the new word, so it can be heard at once.
    EXPECT_NEAR(model->playback().currentTime(), added.absoluteStart, 1e-6);

    findAction(*menuFor(inserted), QStringLiteral("Delete Word"))->trigger();
    ASSERT_TRUE(stored_());
    EXPECT_EQ(model->captionText().wordTrimWords().size(), before);
    EXPECT_EQ(indexOfId(added.id), -1);
}

TEST_F(WordTrimViewTest, AssignsSpeakersToAWordAndToTheClip) {
    const int inside = indexOf([&](const TrimWordItem& w) { return view->isInClip(w); });
    const int outside = indexOf([&](const TrimWordItem& w) { return !view->isInClip(w); });
    ASSERT_GE(inside, 0);
    ASSERT_GE(outside, 0);
    // The whole-clip entries only on words of the clip.
    EXPECT_TRUE(findAction(*menuFor(inside), QStringLiteral("Speaker 3 (Entire Clip)")));
    EXPECT_FALSE(findAction(*menuFor(outside), QStringLiteral("Speaker 3 (Entire Clip)")));
    EXPECT_TRUE(findAction(*menuFor(outside), QStringLiteral("Speaker 5")));

    // Keeps the id of a word outside the clip, to check later that labelling the whole clip leaves
    // it alone.
    const QUuid lone = model->captionText().wordTrimWords()[std::size_t(outside)].id;
    findAction(*menuFor(outside), QStringLiteral("Speaker 2"))->trigger();
    ASSERT_TRUE(stored_());
    // Checked in the model and in the store, since either one could be updated without the other.
    EXPECT_EQ(model->captionText().wordTrimWords()[std::size_t(indexOfId(lone))].speakerID, 2);
    EXPECT_EQ(storedSpeaker(lone), 2);

    findAction(*menuFor(inside), QStringLiteral("Speaker 3 (Entire Clip)"))->trigger();
    ASSERT_TRUE(stored_());
    int inClip = 0;
    for (const auto& w : model->captionText().wordTrimWords()) {
        if (!view->isInClip(w)) continue;
        ++inClip;
        EXPECT_EQ(w.speakerID, 3);
        EXPECT_EQ(storedSpeaker(w.id), 3);
    }
    // Without this the loop would also pass if no word were in the clip.
    EXPECT_GT(inClip, 0);
    EXPECT_EQ(storedSpeaker(lone), 2);
    const auto turns = speakerTurns(model->captionText().wordTrimWords());
    // Labels are the items with a speaker set. Speaker 2 on the lone word and speaker 3 on the
    // clip guarantee at least two.
    EXPECT_GE(std::count_if(turns.begin(), turns.end(), [](const auto& t) { return t.speaker; }),
              2);
    QCoreApplication::processEvents();
    view->grab().save(vantorel::testing::picturePath("word-trim-speakers.png"));
}

TEST_F(WordTrimViewTest, FailedWordEditsAreShown) {
    ASSERT_FALSE(model->captionText().wordTrimWords().empty());
    const QString before = model->captionText().wordTrimWords().front().text;
    // With the store closed, writing an edit has to fail, while the words already loaded in the
    // model stay available.
    world.store.close();
    // True means only that the edit was started. The failure becomes known later, which is why the
    // error is checked after the wait.
    EXPECT_TRUE(view->editWord(0, QStringLiteral("changed")));
    ASSERT_TRUE(stored_());
    EXPECT_FALSE(view->errorLabel()->isHidden());
    EXPECT_TRUE(view->errorLabel()->text().contains(QStringLiteral("transcript")));
    EXPECT_EQ(model->captionText().wordTrimWords().front().text, before);
    EXPECT_FALSE(view->savingBadge()->isVisible());
    // A failed edit must unlock the list as well, or the column could not be used again.
    EXPECT_TRUE(view->flow()->isEnabled());

    // A replacement closes its sheet at once; its failure shows in the list.
    view->errorLabel()->hide();
    // The error line was hidden by hand just before, so it can be showing again only because of
    // this second failure.
    QPointer<FindReplaceAllSheet> sheet = view->openFindReplace(before, QStringLiteral("other"));
    sheet->replaceButton()->click();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    ASSERT_TRUE(stored_());
    EXPECT_FALSE(view->errorLabel()->isHidden());
    EXPECT_TRUE(view->errorLabel()->text().contains(QStringLiteral("transcript")));
    EXPECT_EQ(model->captionText().wordTrimWords().front().text, before);
    QCoreApplication::processEvents();
    view->grab().save(vantorel::testing::picturePath("word-trim-error.png"));
}

}  // namespace
}  // namespace vantorel::transcript
