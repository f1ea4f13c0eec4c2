/*
 * Drives the transcript sheet by clicks, keys and accessibility presses, then checks the model,
 * the stored clips and the painted widgets. The fixture's tests share one analysed talk and use a
 * store of their own world, some of them through a clip grid that opens the sheet; the plain tests
 * inject a made-up transcript and, where they build a sheet, a creator callback. Words reach a
 * sheet after it is shown, so tests wait for words or rows before they index them. Where a creator
 * callback inspects the sheet, it runs nested inside the creation call and is the one place to see
 * the busy state.
 */
#include "transcript/project_transcript_sheet.h"

#include "clips/clip_grid_test_support.h"
#include "core/background_work.h"
#include "core/notification_center.h"
#include "testing/test_pictures.h"
#include "transcript/transcript_grid_command.h"
#include "transcript/transcript_help_popover.h"
#include "transcript/transcript_symbols.h"
#include "transcript/transcript_test_support.h"
#include "ui/design_tokens.h"
#include "ui/turning_indicator.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <future>

namespace vantorel::transcript {
namespace {

using namespace clips::testsupport;

QString shot(const QString& name) {
    return vantorel::testing::picturePath(name);
}

// Each test gets a fresh GridWorld, while the analysed talk is common to the suite. Grids take
// their services from world, so a grid has to be gone before the fixture is; as locals of the test
// bodies they are.
class TranscriptSheetTest : public ::testing::Test {
protected:
    // Asks for the talk before the first test, for its effect alone. The result is judged in
    // SetUp(), where a failure can be reported against each test.
    static void SetUpTestSuite() { (void)analysedTalk(); }
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use the
        // talk's project and clips without checking the error again.
        ASSERT_TRUE(analysedTalk().error.isEmpty()) << analysedTalk().error.toStdString();
        world.seedFromTalk();
        testsupport::installPlainClipCreator();
    }

    // Returns a grid that has settled: the title passes are over and no filter is pending, so a
    // clip count taken right afterwards can serve as the "before" value. The transcript command
    // has to be among the actions, because openedSheet() opens the sheet through it.
    std::unique_ptr<clips::ClipGridView> makeGrid() {
        clips::ClipGridActions actions;
        actions.onStartNewProject = [] {};
        actions.commands.push_back(transcriptGridCommand());
        auto grid = std::make_unique<clips::ClipGridView>(analysedTalk().project,
                                                          std::move(actions), world.services());
        grid->resize(1180, 860);
        grid->show();
        waitForTitlePasses(grid->viewModel());
        // An ASSERT cannot be used here, since it returns without a value and this function must
        // return the grid.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->viewModel().isFilterPending(); }));
        return grid;
    }

    // Triggers the command, lets the queued events run once and then looks for the sheet among the
    // grid's descendants. It gives null when the action or the sheet is missing, so callers must
    // check. A caller that looks at the sheet after it may have closed needs a QPointer.
    static ProjectTranscriptSheet* openedSheet(clips::ClipGridView& grid) {
        QAction* action = grid.commandAction(QStringLiteral("clipGrid.transcript"));
        if (!action) return nullptr;
        action->trigger();
        QCoreApplication::processEvents();
        return grid.findChild<ProjectTranscriptSheet*>();
    }

    // Clicks the chip of `word` in whichever row holds it.
    static bool clickWord(ProjectTranscriptSheet& sheet, const QUuid& word) {
        // The word is matched by id, because the same text can occur many times in a talk. False
        // means that no row holds the id and nothing was clicked.
        for (SentenceWordsWidget* row : sheet.rowWidgets()) {
            const auto& words = row->row().words;
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (words[i].id != word) continue;
                // The row is scrolled into view first. The click position is in the row's own
                // coordinates, so the scrolling does not upset it.
                sheet.findChild<QScrollArea*>()->ensureWidgetVisible(row);
                QTest::mouseClick(row, Qt::LeftButton, {}, row->chipRect(int(i)).center());
                return true;
            }
        }
        return false;
    }

    GridWorld world;
};

TEST_F(TranscriptSheetTest, ClipFromChosenWordsAppearsInTheGrid) {
    auto grid = makeGrid();
    const std::size_t before = grid->viewModel().filteredClips().size();
    ProjectTranscriptSheet* sheet = openedSheet(*grid);
    ASSERT_NE(sheet, nullptr);
    sheet->resize(900, 640);
    const auto& model = sheet->model();
    (void)QTest::qWaitFor([&] { return model.loadError() || model.allWordItems().size() >= 12; },
                          20000);
    // The wait ends on a load error as well as on enough words, and its result is dropped. This
    // assertion tells the two cases apart and prints the loader's message.
    ASSERT_FALSE(model.loadError()) << model.loadError()->toStdString();
    ASSERT_GE(model.allWordItems().size(), 12u);
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    EXPECT_FALSE(sheet->clearButton()->isEnabled());

    // A real recognised word from the second sentence, and one ten words later.
    // Copies: the sheet and its model are gone once the clip is announced.
    const auto words = model.allWordItems();
    const auto startWord = words[4];
    const auto endWord = words[14];
    ASSERT_TRUE(clickWord(*sheet, startWord.id));
    ASSERT_TRUE(clickWord(*sheet, endWord.id));
    ASSERT_TRUE(model.startWord());
    ASSERT_TRUE(model.endWord());
    EXPECT_EQ(model.startWord()->id, startWord.id);
    EXPECT_EQ(model.endWord()->id, endWord.id);
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    EXPECT_TRUE(sheet->clearButton()->isEnabled());
    sheet->grab().save(shot("transcript-sheet-selection.png"));

    // Search highlights and filters; a phrase nobody said shows No Matches.
    sheet->searchField()->setText(words[6].text);
    // The text searched for is taken from the transcript itself, so at least one sentence must
    // remain whatever the recogniser heard.
    EXPECT_FALSE(model.filteredSentences().empty());
    sheet->grab().save(shot("transcript-sheet-search.png"));
    sheet->searchField()->setText(QStringLiteral("xylophone quartet"));
    EXPECT_TRUE(model.hasNoSearchMatches());
    sheet->grab().save(shot("transcript-sheet-no-matches.png"));
    // The search bar and the no-matches view carry the magnifying glass; the
    // hint is in the secondary colour.
    for (const char* name : {"transcript.searchSymbol", "transcript.noMatchesSymbol"}) {
        auto* symbol = sheet->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(symbol, nullptr) << name;
        EXPECT_TRUE(symbol->isVisible()) << name;
        EXPECT_FALSE(symbol->pixmap().isNull()) << name;
    }
    auto* hint = sheet->findChild<QLabel*>(QStringLiteral("transcript.noMatchesText"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), ui::DS::textSecondary());
    // Emptying the field brings back the rows that the search had hidden, before the first of them
    // is measured and grabbed.
    sheet->searchField()->clear();

    // Each sentence is a card of its own: the time on the first line, the
    // words below it, on the control background.
    SentenceWordsWidget* row = sheet->rowWidgets().value(0);
    // value(0) gives null on an empty list, so a sheet without rows stops here instead of at an
    // index out of range.
    ASSERT_NE(row, nullptr);
    const QRect firstChip = row->chipRect(0);
    EXPECT_EQ(firstChip.left(), 12);
    // The chip must begin more than half a text line below the 12-pixel margin. With a font 16
    // pixels high that means below 20, which a chip sharing the first line with the time, at about
    // 12, would not reach.
    EXPECT_GT(firstChip.top(), 12 + QFontMetrics(row->font()).height() / 2);
    const QImage rowPicture = row->grab().toImage();
    // Four pixels from the left lies inside the margin of 12, so the sample shows the card's own
    // background and not a chip.
    EXPECT_EQ(rowPicture.pixelColor(4, rowPicture.height() / 2).rgb(),
              ui::DS::controlBackground().rgb());

    // Return creates once, however often it is pressed.
    QTest::keyClick(sheet, Qt::Key_Return);
    QTest::keyClick(sheet, Qt::Key_Return);
    // This is the last use of the sheet pointer. The wait that follows runs the event loop, in
    // which the sheet closes and is deleted.
    sheet->grab().save(shot("transcript-sheet-created.png"));
    // The grid reloads and announces the clip once the sheet has closed.
    (void)QTest::qWaitFor(
        [&] {
            // Both conditions have to hold at the same moment, since the reload and the banner may
            // not come together. The result is dropped because each condition is checked again
            // below, where a failure names the one that was missed.
            return grid->viewModel().filteredClips().size() == before + 1 &&
                   grid->visibleBannerText() == QStringLiteral("Clip created successfully");
        },
        20000);

    const auto stored = world.store.fetchClips(analysedTalk().project.id);
    const auto custom =
        std::count_if(stored.begin(), stored.end(), [](const core::Clip& c) { return c.isCustom; });
    // One custom clip shows that the second Return made nothing. The count covers the whole
    // project, so it also relies on none of the seeded clips being custom.
    EXPECT_EQ(custom, 1);
    const auto it =
        std::find_if(stored.begin(), stored.end(), [](const core::Clip& c) { return c.isCustom; });
    ASSERT_NE(it, stored.end());
    // The clip runs from the earlier start to the later end of the two words, in whichever order
    // they were chosen. Words at 3.0 to 3.4 and 8.0 to 8.4 would give a clip from 3.0 to 8.4.
    EXPECT_NEAR(it->startTime, std::min(startWord.absoluteStart, endWord.absoluteStart), 1e-6);
    EXPECT_NEAR(it->endTime, std::max(startWord.absoluteEnd, endWord.absoluteEnd), 1e-6);
    EXPECT_EQ(grid->viewModel().filteredClips().size(), before + 1);
    EXPECT_EQ(grid->visibleBannerText(), QStringLiteral("Clip created successfully"));
    grid->grab().save(shot("transcript-grid-clip-created.png"));
}

// The sheet stays up a moment to show its success: Create Clip pressed again
// then (by mouse or key) makes nothing more.
TEST_F(TranscriptSheetTest, CreateClipPressedDuringTheSuccessPauseCreatesOnce) {
    // The model goes to the sheet as a bare pointer and is not deleted here, because it goes away
    // together with the sheet. It may be read only as long as the sheet exists.
    auto* model = new ProjectTranscriptViewModel(analysedTalk().project, world.store);
    std::vector<core::Clip> created;
    ProjectTranscriptSheet sheet(model,
                                 [&created](const core::Clip& clip) { created.push_back(clip); });
    sheet.resize(900, 640);
    sheet.show();
    (void)QTest::qWaitFor([&] { return model->loadError() || model->allWordItems().size() >= 12; },
                          20000);
    ASSERT_FALSE(model->loadError()) << model->loadError()->toStdString();
    ASSERT_GE(model->allWordItems().size(), 12u);
    const auto& words = model->allWordItems();
    ASSERT_TRUE(clickWord(sheet, words[2].id));
    ASSERT_TRUE(clickWord(sheet, words[11].id));
    QPushButton* create = sheet.createButton();
    ASSERT_TRUE(create->isEnabled());
    // Counts in the store and not in the callback's list, so that a clip stored without being
    // announced would show up too.
    const auto customClips = [&] {
        const auto stored = world.store.fetchClips(analysedTalk().project.id);
        return std::count_if(stored.begin(), stored.end(),
                             [](const core::Clip& c) { return c.isCustom; });
    };
    const auto before = customClips();

    QTest::mouseClick(create, Qt::LeftButton);
    // The button must already be disabled when the first click returns, since the presses that
    // follow come with no wait between them.
    EXPECT_FALSE(create->isEnabled());
    QTest::mouseClick(create, Qt::LeftButton);
    // click() does nothing on a disabled button. The Return after it is sent to the sheet itself,
    // which makes it a separate way in that has to be refused as well.
    create->click();
    QTest::keyClick(&sheet, Qt::Key_Return);
    // The counts are taken only after the sheet has gone, so a second clip made late in the pause
    // would still be counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }, 20000));
    EXPECT_EQ(created.size(), 1u);
    EXPECT_EQ(customClips(), before + 1);
}

// Closing the sheet from its window frame while the clip is being made is
// refused: the sheet, which deletes itself on close, stays until it has shown
// the clip made, and the grid still hears of it.
TEST_F(TranscriptSheetTest, WindowCloseWhileCreatingWaitsForTheClip) {
    auto grid = makeGrid();
    const std::size_t before = grid->viewModel().filteredClips().size();
    // A QPointer turns null when the sheet is deleted. The creator below tests it before touching
    // the sheet, and the last wait uses the null as proof that the sheet is gone.
    QPointer<ProjectTranscriptSheet> sheet = openedSheet(*grid);
    ASSERT_TRUE(sheet);
    sheet->resize(900, 640);
    (void)QTest::qWaitFor(
        [&] { return sheet->model().loadError() || sheet->model().allWordItems().size() >= 12; },
        20000);
    ASSERT_GE(sheet->model().allWordItems().size(), 12u);
    const auto words = sheet->model().allWordItems();

    // The application waits for its clip in a nested event loop; the close
    // arrives there.
    const auto plain = ProjectTranscriptViewModel::storeClipCreator();
    bool closeRefused = false;
    // Wraps the creator that was in place: it tries to close the sheet, notes whether the sheet is
    // still there, and then calls the saved copy, so the clip really is made and stored.
    ProjectTranscriptViewModel::storeClipCreator() =
        [&](core::DatabaseService& store, const core::Project& project, double start, double end) {
            // The timer fires only when events are processed, and the background job ends only
            // once the timer's callback has set the promise. runWhileWaiting() must therefore keep
            // the event loop turning, or the creator would never return. Waiting for the job also
            // keeps these locals alive until the callback, which captures them by reference, has
            // run.
            std::promise<void> closed;
            std::future<void> seen = closed.get_future();
            QTimer::singleShot(0, [&] {
                if (sheet) sheet->close();
                closed.set_value();
            });
            core::runWhileWaiting([&seen] { seen.wait(); });
            // Read after the close attempt and before the clip exists, so it shows the sheet's
            // state in the middle of the creation.
            closeRefused = sheet && sheet->isVisible();
            return plain(store, project, start, end);
        };
    ASSERT_TRUE(clickWord(*sheet, words[3].id));
    ASSERT_TRUE(clickWord(*sheet, words[12].id));
    sheet->createAndFinish();
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The null pointer shows that refusing the close did not leave the sheet up for good:
            // it still went away after its clip was made.
            return !sheet && grid->viewModel().filteredClips().size() == before + 1 &&
                   grid->visibleBannerText() == QStringLiteral("Clip created successfully");
        },
        20000));
}

// While the sheet is open it reloads the grid itself: clip-update notices
// of the project wait until it has closed.
TEST_F(TranscriptSheetTest, ClipUpdateNoticesWaitWhileTheSheetIsOpen) {
    auto grid = makeGrid();
    // Reads the clips that the grid holds in memory, not those in the store. The difference
    // between the two is what this test observes.
    auto titles = [&] {
        QStringList out;
        for (const core::Clip& clip : grid->viewModel().clips()) out << clip.title;
        return out;
    };
    core::Clip renamed = analysedTalk().clips.front();
    renamed.title = QStringLiteral("Renamed by the enrichment");
    // The new title is written straight to the store, so the grid goes on showing the old one
    // until something makes it reload.
    world.store.updateClipColumns(renamed, {core::Clip::Column::title});
    const QVariantMap notice{{"projectId", analysedTalk().project.id.toString()}};

    QPointer<ProjectTranscriptSheet> sheet = openedSheet(*grid);
    ASSERT_NE(sheet, nullptr);
    // The notice is posted with the sheet open and the events are run, so a grid that acted on it
    // at once would already show the new title.
    core::NotificationCenter::shared().post(core::Notice::clipMetadataDidUpdate, notice);
    QCoreApplication::processEvents();
    EXPECT_FALSE(titles().contains(renamed.title));

    // reject() closes the sheet without making a clip, so no creation can be the cause of the
    // reload seen below.
    sheet->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
    // The notice is posted a second time. This part therefore shows that notices work again after
    // the sheet has closed, and does not by itself show that the earlier one was kept.
    core::NotificationCenter::shared().post(core::Notice::clipMetadataDidUpdate, notice);
    QCoreApplication::processEvents();
    EXPECT_TRUE(titles().contains(renamed.title));
}

TEST_F(TranscriptSheetTest, EmptyTranscriptShowsOnlyTheEmptyState) {
    // The project borrows the talk's video and duration, but only the project itself is saved. The
    // load finds no transcript for it and has to end in loadError().
    core::Project bare = core::Project::create(QStringLiteral("Silent"), analysedTalk().video,
                                               analysedTalk().project.duration);
    world.store.saveProject(bare);
    auto* model = new ProjectTranscriptViewModel(bare, world.store);
    ProjectTranscriptSheet sheet(model, {});
    sheet.show();
    QCoreApplication::processEvents();
    // No resize() comes before this, so these are the smallest measures the sheet may choose for
    // itself.
    EXPECT_GE(sheet.width(), 780);
    EXPECT_GE(sheet.height(), 560);
    ASSERT_TRUE(model->loadError());
    EXPECT_TRUE(sheet.doneButton()->isEnabled());
    // The state's symbol heads it, in the secondary colour.
    auto* symbol = sheet.findChild<QLabel*>(QStringLiteral("transcript.emptySymbol"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->isVisible());
    // The expected picture is drawn at the height read back from the label, so the comparison
    // covers the symbol and its colour but not its size. The device-independent height leaves out
    // the screen's pixel ratio.
    EXPECT_EQ(symbol->pixmap().toImage(),
              symbolPixmap(QStringLiteral("text.word.spacing"), ui::DS::textSecondary(),
                           qRound(symbol->pixmap().deviceIndependentSize().height()))
                  .toImage());
    // Return with nothing to create is left to the dialog; arrows do nothing.
    QTest::keyClick(&sheet, Qt::Key_Right);
    // There are no words to move to, so the arrow key must leave the selection empty.
    EXPECT_FALSE(model->startWord());
    sheet.grab().save(shot("transcript-sheet-empty.png"));
}

TEST_F(TranscriptSheetTest, HelpPopoverExplainsTheStepsUnderItsButton) {
    auto* model = new ProjectTranscriptViewModel(analysedTalk().project, world.store);
    ProjectTranscriptSheet sheet(model, {});
    sheet.resize(900, 640);
    sheet.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.helpButton()->accessibleName(), QStringLiteral("Help"));
    EXPECT_EQ(sheet.helpButton()->toolTip(),
              QStringLiteral("How to create a clip from the transcript"));
    sheet.helpButton()->click();
    TranscriptHelpPopover* help = sheet.helpPopover();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->width(), TranscriptHelpPopover::kWidth);
    // It hangs from the button: its top edge on the button's bottom edge.
    const QPoint buttonBottom = sheet.helpButton()->mapToGlobal(
        QPoint(sheet.helpButton()->width() / 2, sheet.helpButton()->height()));
    // Only the vertical position is compared, in screen coordinates, because the popover and the
    // button need not share a parent. The x of the mapped point plays no part.
    EXPECT_EQ(help->geometry().top(), buttonBottom.y());
    QStringList texts;
    for (const QLabel* label : help->findChildren<QLabel*>()) texts << label->text();
    for (const char* expected : {"How to create a clip", "Choose where the clip starts",
                                 "Choose an end (optional)", "Press Create Clip", "Tips"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // The range is part of a longer text, so it is looked for in all the labels joined together,
    // while the headings above must each match a whole label.
    EXPECT_TRUE(texts.join('\n').contains(QStringLiteral("about 12–35 seconds")));
    help->grab().save(shot("transcript-help-popover.png"));

    // Return is "Got It"; the sheet stays open.
    QTest::keyClick(help, Qt::Key_Return);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(sheet.isVisible());
    // The pointer from the first opening is used again: Return only hid the popover, and the
    // button must bring the same object back.
    sheet.helpButton()->click();
    EXPECT_TRUE(help->isVisible());
    help->gotItButton()->click();
    EXPECT_FALSE(help->isVisible());
}

// Many short sentences, the fifth word of each a filler.
core::TranscriptSegments longTranscript(int sentences) {
    core::TranscriptSegments segments;
    // Sentence s starts at 5s seconds and lasts three: sentence 40 runs from 200.0 to 203.0 with
    // its "um" at 202.0 to 202.4. Sixty sentences end at 298.0, which is why the tests that use
    // them give the project 400 seconds. The first word carries the sentence's number, so that a
    // search can tell sentences apart.
    for (int s = 0; s < sentences; ++s) {
        const QStringList words = {
            QStringLiteral("n%1").arg(s), "planted", "the", "beans", "um", "early."};
        std::vector<core::WordTiming> timings;
        const double at = s * 5.0;
        for (int w = 0; w < 6; ++w)
            timings.push_back(core::WordTiming::make(words[w], at + w * 0.5, at + w * 0.5 + 0.4));
        segments.push_back(
            core::TranscriptSegment::make(at, at + 3.0, words.join(' '), 1.0F, timings));
    }
    return segments;
}

TEST(TranscriptSheetWords, ChipHelpAndFillerDimming) {
    // Capitals and punctuation do not stop a word from counting as a filler, yet the help quotes
    // it as it was spoken, so "Um," keeps its comma. A filler's help is the same in both modes,
    // while other words follow the mode.
    const struct {
        const char* text;
        SelectionMode mode;
        const char* help;
    } helps[] = {
        {"beans", SelectionMode::setStart, "Set start at “beans”"},
        {"beans", SelectionMode::setEnd, "Set end at “beans” (optional)"},
        {"Um,", SelectionMode::setStart, "Filler acknowledgment — press and hold to use “Um,”"},
        {"uh-huh", SelectionMode::setEnd, "Filler acknowledgment — press and hold to use “uh-huh”"},
        {"yes", SelectionMode::setEnd, "Set end at “yes” (optional)"},
    };
    for (const auto& h : helps) {
        SCOPED_TRACE(h.text);
        EXPECT_EQ(wordChipHelp(QString::fromUtf8(h.text), h.mode), QString::fromUtf8(h.help));
    }
    // Only a filler without a role is dimmed. Once it is the start or lies in the selection it is
    // drawn at full strength, like an ordinary word.
    EXPECT_DOUBLE_EQ(wordChipOpacity(WordRole::none, QStringLiteral("um")), 0.72);
    EXPECT_DOUBLE_EQ(wordChipOpacity(WordRole::none, QStringLiteral("Yeah.")), 0.72);
    EXPECT_DOUBLE_EQ(wordChipOpacity(WordRole::start, QStringLiteral("um")), 1.0);
    EXPECT_DOUBLE_EQ(wordChipOpacity(WordRole::selected, QStringLiteral("um")), 1.0);
    EXPECT_DOUBLE_EQ(wordChipOpacity(WordRole::none, QStringLiteral("beans")), 1.0);
}

// Each painted chip is a button to assistive technology: named by its role
// or by what a click would make of it, with the press-and-hold hint on a
// filler, the chip's help, its place, and a press that chooses the word.
TEST(TranscriptSheetWords, ChipsSpeakTheirRoleToAssistiveTechnology) {
    const auto project =
        core::Project::create(QStringLiteral("Beans"), QStringLiteral("/v.mp4"), 60.0);
    auto* model = new ProjectTranscriptViewModel(
        project, [](const QUuid&) { return std::optional(longTranscript(6)); },
        [](const core::Project&, double, double) -> core::Clip {
            // This test creates no clip, so the creator just throws, and a creation started by
            // mistake would not pass for a success.
            throw core::Error(QStringLiteral("not here"));
        });
    ProjectTranscriptSheet sheet(model, {});
    sheet.resize(900, 640);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.rowWidgets().size() == 6; }, 5000));
    SentenceWordsWidget* row = sheet.rowWidgets()[1];
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 6);
    // Asks the interface anew at each call, so the name reflects the roles and the mode of that
    // moment.
    const auto name = [&](int i) { return list->child(i)->text(QAccessible::Name); };

    for (int i = 0; i < 6; ++i) {
        QAccessibleInterface* chip = list->child(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(chip->role(), QAccessible::Button);
        EXPECT_EQ(list->indexOfChild(chip), i);
        // Accessibility rectangles are in screen coordinates, so the chip's centre is mapped there
        // first. Index, rectangle and hit test must then all lead to the same chip.
        const QPoint centre = row->mapToGlobal(row->chipRect(i).center());
        EXPECT_TRUE(chip->rect().contains(centre));
        EXPECT_EQ(list->childAt(centre.x(), centre.y()), chip);
        // Nothing has been chosen yet, so every chip is still described as a possible start.
        EXPECT_EQ(chip->text(QAccessible::Help),
                  wordChipHelp(row->row().words[std::size_t(i)].text, SelectionMode::setStart));
    }
    EXPECT_EQ(list->child(4)->text(QAccessible::Description),
              QStringLiteral("Filler word. Press and hold to use."));
    EXPECT_TRUE(list->child(3)->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(name(3), QStringLiteral("Set start at beans"));

    // Pressed, a chip chooses its word; the names follow the roles and mode.
    list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(model->startWord());
    EXPECT_EQ(model->startWord()->id, row->row().words[1].id);
    EXPECT_EQ(name(1), QStringLiteral("Start: planted"));
    // Choosing the start turned the mode to the end, so a chip that has no role now offers to set
    // the end.
    EXPECT_EQ(name(2), QStringLiteral("Set end at the"));
    list->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(model->endWord());
    // Chip 2 was never pressed. It gets its role from lying between the start at chip 1 and the
    // end at chip 3.
    const struct {
        int chip;
        const char* name;
    } chosen[] = {{1, "Start: planted"}, {2, "In selection: the"}, {3, "End: beans"}};
    for (const auto& c : chosen) EXPECT_EQ(name(c.chip), QString::fromUtf8(c.name));
}

// While the clip is made, Create Clip says so beside a running indicator
// and the sheet is dimmed at 0.28; a failure gives the button back and
// shows the error with its warning symbol, a success lightens the dimming
// to 0.18.
TEST(TranscriptSheetWords, CreatingShowsOnTheButtonTheScrimAndTheStatusLine) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        const auto project =
            core::Project::create(QStringLiteral("Beans"), QStringLiteral("/v.mp4"), 60.0);
        ProjectTranscriptSheet* shown = nullptr;
        // A snapshot of what the sheet shows while the creator runs. It holds values and not
        // widgets, because by the time it is checked the widgets have moved on to the outcome.
        struct Seen {
            QString text;
            QString name;
            bool busy = false;
            double scrim = 0;
            bool cardTurning = false;  // the creation card's large indicator
            QString overlayName;       // what assistive technology hears of the card
        };
        // Stays empty if the creator is never called, which the assertion after createAndFinish()
        // catches before any field is read.
        std::optional<Seen> during;
        auto* model = new ProjectTranscriptViewModel(
            project, [](const QUuid&) { return std::optional(longTranscript(6)); },
            [&](const core::Project& p, double start, double end) -> core::Clip {
                // Lets pending events be handled before the snapshot and the picture are taken.
                QCoreApplication::processEvents();
                auto* card = shown->findChild<ui::TurningIndicator*>(
                    QStringLiteral("transcript.creatingIndicator"));
                during = Seen{shown->createButton()->text(),
                              shown->createButton()->accessibleName(),
                              shown->createBusyIndicator()->isVisibleTo(shown),
                              shown->scrimOpacity(),
                              card && card->isRunning() && card->isVisibleTo(shown) &&
                                  card->width() == ui::TurningIndicator::sideFor(
                                                       ui::TurningIndicator::Size::large),
                              shown->findChild<QWidget*>(QStringLiteral("transcript.overlay"))
                                  ->accessibleName()};
                shown->grab().save(shot("transcript-sheet-creating.png"));
                // The status line is expected to repeat this text word for word.
                if (fails) throw core::Error(QStringLiteral("The library is read-only."));
                core::Clip clip;
                clip.id = QUuid::createUuid();
                clip.projectId = p.id;
                clip.startTime = start;
                clip.endTime = end;
                return clip;
            });
        ProjectTranscriptSheet sheet(model, {});
        shown = &sheet;
        sheet.resize(900, 640);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.rowWidgets().size() == 6; }, 5000));
        EXPECT_EQ(sheet.createButton()->text(), QStringLiteral("Create Clip"));
        EXPECT_EQ(sheet.createButton()->accessibleName(), QStringLiteral("Create clip"));
        EXPECT_FALSE(sheet.createBusyIndicator()->isVisibleTo(&sheet));
        // Only a start is chosen. That is enough to create a clip, and it is also the state in
        // which the note about the end must show.
        model->selectWord(sheet.rowWidgets()[1]->row().words[1], false);
        EXPECT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("transcript.autoEndNote"))
                        ->isVisibleTo(&sheet));
        sheet.createAndFinish();
        ASSERT_TRUE(during);
        EXPECT_EQ(during->text, QStringLiteral("Creating Clip…"));
        EXPECT_EQ(during->name, QStringLiteral("Creating clip"));
        EXPECT_TRUE(during->busy);
        EXPECT_TRUE(during->cardTurning);
        EXPECT_EQ(during->overlayName, QStringLiteral("Creating clip"));
        EXPECT_DOUBLE_EQ(during->scrim, 0.28);
        // The large indicator has to go in both passes, even though the overlay around it stays up
        // after a success.
        EXPECT_FALSE(
            sheet.findChild<ui::TurningIndicator*>(QStringLiteral("transcript.creatingIndicator"))
                ->isVisibleTo(&sheet));
        const bool error = model->statusIsError();
        EXPECT_EQ(error, fails);
        const QColor colour = fails ? ui::DS::danger() : ui::DS::success();
        // The whole image is compared, so the symbol, its colour and its size of 14 all have to
        // agree with the outcome.
        EXPECT_EQ(sheet.statusSymbol()->pixmap().toImage(),
                  symbolPixmap(fails ? QStringLiteral("exclamationmark.triangle.fill")
                                     : QStringLiteral("checkmark.circle.fill"),
                               colour, 14)
                      .toImage());
        if (fails) {
            EXPECT_EQ(sheet.createButton()->text(), QStringLiteral("Create Clip"));
            EXPECT_FALSE(sheet.createBusyIndicator()->isVisibleTo(&sheet));
            EXPECT_TRUE(sheet.createButton()->isEnabled());
            EXPECT_EQ(model->statusMessage(), std::optional<QString>("The library is read-only."));
            sheet.grab().save(shot("transcript-sheet-create-failed.png"));
        } else {
            // Read straight after createAndFinish(), with no wait in between, while the sheet
            // still shows its success. The overlay is the same widget as before under a new
            // accessible name.
            EXPECT_DOUBLE_EQ(sheet.scrimOpacity(), 0.18);
            auto* overlay = sheet.findChild<QWidget*>(QStringLiteral("transcript.overlay"));
            EXPECT_TRUE(overlay->isVisibleTo(&sheet));
            EXPECT_EQ(overlay->accessibleName(), QStringLiteral("Clip created"));
            sheet.grab().save(shot("transcript-sheet-create-succeeded.png"));
        }
    }
}

// The search field's clear button shows only with text in the field, says
// "Clear search" to the pointer and to assistive technology, and empties it.
TEST(TranscriptSheetWords, TheSearchClearButtonSaysWhatItDoes) {
    const auto project =
        core::Project::create(QStringLiteral("Beans"), QStringLiteral("/v.mp4"), 60.0);
    auto* model = new ProjectTranscriptViewModel(
        project, [](const QUuid&) { return std::optional(longTranscript(6)); },
        [](const core::Project&, double, double) -> core::Clip { return {}; });
    ProjectTranscriptSheet sheet(model, {});
    sheet.resize(900, 640);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.rowWidgets().size() == 6; }, 5000));
    QLineEdit* search = sheet.searchField();
    // The clear button is found as the one tool button inside the field. Adding another action
    // with a button to the field would make the count fail and leave the search for it ambiguous.
    const auto buttons = search->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    QToolButton* clear = buttons.front();
    EXPECT_FALSE(clear->isVisibleTo(search)) << "no clear button on an empty field";
    QTest::keyClicks(search, QStringLiteral("n5"));
    // The model must have the text as soon as the keys are sent, while the button is given time to
    // appear.
    ASSERT_EQ(model->searchText(), QStringLiteral("n5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clear->isVisibleTo(search); }));
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Clear search"));
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(clear);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Clear search"));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(search->text().isEmpty());
    // The model is checked as well as the field, because a field emptied without telling the model
    // would leave the rows filtered.
    EXPECT_TRUE(model->searchText().isEmpty());
}

// Choosing a start word brings its row to the middle of the list, unless the
// search hides that row.
TEST(TranscriptSheetWords, StartWordRowComesToTheMiddle) {
    const auto project =
        core::Project::create(QStringLiteral("Beans"), QStringLiteral("/v.mp4"), 400.0);
    auto* model = new ProjectTranscriptViewModel(
        project, [](const QUuid&) { return std::optional(longTranscript(60)); },
        [](const core::Project&, double, double) -> core::Clip {
            throw core::Error(QStringLiteral("not here"));
        });
    ProjectTranscriptSheet sheet(model, {});
    sheet.resize(900, 640);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.rowWidgets().size() == 60; }, 5000));
    auto* scroll = sheet.findChild<QScrollArea*>();
    // Without a scroll range the bar would stay at 0 whatever was chosen, and the checks below
    // would mean nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 5000));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);

    SentenceWordsWidget* far = sheet.rowWidgets()[40];
    // The word is chosen through the model and not by a click, so the row may be far out of view.
    // ClickedWordsStayUnderThePointer covers the other case, where the list must not move.
    model->selectWord(far->row().words[1], false);
    // The row's middle is expressed in the viewport's coordinates, so it already includes the
    // scrolling. In a viewport 400 pixels high it should be at 200, and 198 to 202 pass, which
    // leaves room for rounding the halves.
    const int middle = far->mapTo(scroll->viewport(), QPoint(0, far->height() / 2)).y();
    EXPECT_NEAR(middle, scroll->viewport()->height() / 2, 2);

    // The row under the pointer tells what a click would make of each chip.
    EXPECT_EQ(far->helpAt(far->chipRect(3).center()),
              QStringLiteral("Set end at “beans” (optional)"));
    EXPECT_EQ(far->helpAt(far->chipRect(4).center()),
              QStringLiteral("Filler acknowledgment — press and hold to use “um”"));
    // This point lies in the card's margin, outside every chip, so there is no help to give.
    EXPECT_TRUE(far->helpAt(QPoint(1, 1)).isEmpty());
    sheet.grab().save(shot("transcript-sheet-start-centred.png"));

    // A start on a row the search hides scrolls nowhere.
    sheet.searchField()->setText(QStringLiteral("n5"));
    // The search leaves so few rows that the bar falls back to 0, which is the value the next
    // choice must not change.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    // With a start already set, the next word chosen would become the end. Clearing first makes it
    // a start again, which is what could scroll.
    model->clearSelection();
    // Index 40 still works during the search, so rowWidgets() keeps the hidden rows in the list
    // too.
    model->selectWord(sheet.rowWidgets()[40]->row().words[0], false);
    ASSERT_TRUE(model->startWord());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

// A clicked word is already in view: the list stays where it is, so the
// next click lands on the word under the pointer.
TEST(TranscriptSheetWords, ClickedWordsStayUnderThePointer) {
    const auto project =
        core::Project::create(QStringLiteral("Beans"), QStringLiteral("/v.mp4"), 400.0);
    auto* model = new ProjectTranscriptViewModel(
        project, [](const QUuid&) { return std::optional(longTranscript(60)); },
        [](const core::Project&, double, double) -> core::Clip {
            throw core::Error(QStringLiteral("not here"));
        });
    ProjectTranscriptSheet sheet(model, {});
    sheet.resize(900, 640);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.rowWidgets().size() == 60; }, 5000));
    auto* scroll = sheet.findChild<QScrollArea*>();
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    // Halfway down, the list has room to move both ways, so a scroll in either direction would
    // change the value.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();

    // The row nearest the top and the one nearest the bottom of the view.
    const auto inView = [&](bool top) {
        // Looks only at rows that lie wholly inside the viewport, and relies on the rows being
        // listed from top to bottom. With a viewport of 400 and rows 90 high, one at -20 is
        // skipped, one at 70 counts, and one at 340 is skipped since it ends at 430. For the top
        // the first match ends the loop; for the bottom each match replaces the last.
        SentenceWordsWidget* found = nullptr;
        for (SentenceWordsWidget* row : sheet.rowWidgets()) {
            const int y = row->mapTo(scroll->viewport(), QPoint(0, 0)).y();
            if (y < 0 || y + row->height() > scroll->viewport()->height()) continue;
            if (!found || !top) found = row;
            if (top) break;
        }
        return found;
    };
    SentenceWordsWidget* first = inView(true);
    SentenceWordsWidget* second = inView(false);
    // The two must differ, or the second click would land in the row of the first.
    ASSERT_TRUE(first && second && first != second);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->chipRect(1).center());
    ASSERT_TRUE(model->startWord());
    EXPECT_EQ(model->startWord()->id, first->row().words[1].id);
    EXPECT_EQ(bar->value(), scrolled);

    const QPoint aim = second->mapTo(&sheet, second->chipRect(2).center());
    // Finds the widget at that point as a real pointer would. Anything lying over the row would
    // receive the click instead, and the end word would not be set.
    QWidget* under = sheet.childAt(aim);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&sheet, aim));
    ASSERT_TRUE(model->endWord());
    EXPECT_EQ(model->endWord()->id, second->row().words[2].id);
}

TEST_F(TranscriptSheetTest, SelectionBarButtonsSayWhatTheyDo) {
    auto* model = new ProjectTranscriptViewModel(analysedTalk().project, world.store);
    ProjectTranscriptSheet sheet(model, {});
    sheet.show();
    const struct {
        const char* name;
        const char* help;
        const char* label;
    } buttons[] = {
        {"Set Start", "Tap a word to mark where the clip begins", "Set Start"},
        {"Set End", "Optional. Tap a word to mark where the clip ends", "Set End"},
        {"Clear", "Clear start and end selection", "Clear"},
        {"", "Make transcript text smaller", "Decrease text size"},
        {"", "Make transcript text larger", "Increase text size"},
    };
    // The buttons are looked up by tool tip, so each one's help must be exact before its text and
    // label are compared.
    const auto all = sheet.findChildren<QPushButton*>();
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.help);
        const auto it = std::find_if(all.begin(), all.end(), [&](QPushButton* button) {
            return button->toolTip() == QString::fromUtf8(b.help);
        });
        ASSERT_NE(it, all.end());
        EXPECT_EQ((*it)->text(), QString::fromUtf8(b.name));
        // An accessible name that has been set is what counts; where there is none, the button's
        // own text has to serve as the label.
        EXPECT_EQ((*it)->accessibleName().isEmpty() ? (*it)->text() : (*it)->accessibleName(),
                  QString::fromUtf8(b.label));
    }
}

}  // namespace
}  // namespace vantorel::transcript
