/*
 * Exercises the custom clip sheet from three distances. The fixture tests open it from a real clip
 * grid over an analysed talk and follow a clip from the chosen range to the stored, captioned
 * result. The bare tests build the sheet alone with a fake player and a create step the test
 * finishes by hand, so failure, double presses and layout can be checked without making a clip.
 * The remaining cases cover timecode parsing and the preview with a real Qt player. Most steps
 * drive the widgets with simulated keys and clicks, then compare the sheet's model with what the
 * widgets show.
 */
#include "customclip/views/custom_clip_creator_view.h"

#include "customclip/custom_clip_test_support.h"
#include "customclip/views/custom_clip_grid_command.h"
#include "customclip/views/custom_clip_trim_panel.h"
#include "customclip/views/segmented_picker.h"
#include "editor/player_backend.h"
#include "players/player_layer_view.h"
#include "players/video_frame_hook.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "transcript/views/source_range_timeline.h"
#include "ui/app_error_handler.h"
#include "ui/marker_timecode_field.h"
#include "ui/window_room.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace vantorel::customclip::views {
namespace {

using namespace clips::testsupport;
using testsupport::FakePlayer;

QString shot(const QString& name) {
    return vantorel::testing::picturePath(name);
}

// Sets just the player factory. Tests that need a transcript, a waveform or an error sink fill in
// those members on the returned value before handing it to a sheet.
CreatorServices fakePlayerServices() {
    CreatorServices services;
    services.makePlayer = [] { return testsupport::makeCreatorPlayer(); };
    return services;
}

// A timecode is plain seconds or minutes and seconds. Seconds may pass 59, so "1:75" is 60 + 75 =
// 135, and a doubled colon is tolerated. Outer whitespace is dropped, but a space inside, a
// missing minute part or a third part gives no value. A negative number parses, because clamping
// to the video is left to the sheet.
TEST(CustomClipCreatorViewTest, TimecodesParseLikeTheFieldsShowThem) {
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"1:30", 90.0}, {"90", 90.0},    {" 90 ", 90.0}, {"1::30", 90.0}, {"\t1:30 ", 90.0},
        {"-5", -5.0},   {"1:75", 135.0}, {"2.5", 2.5},   {":30", {}},     {"1:2:3", {}},
        {"abc", {}},    {"", {}},        {"1: 30", {}},  {"1 30", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CustomClipCreatorView::parseTimecode(QString::fromUtf8(c.text)), c.seconds)
            << c.text;
}

class CreatorSheetTest : public ::testing::Test {
protected:
    // Asks for the shared analysis once before the first test. A fatal check belongs in SetUp,
    // where a failure stops the test body from running, so the result is dropped here and its
    // error is read there.
    static void SetUpTestSuite() { (void)analysedTalk(); }
    void SetUp() override {
        ASSERT_TRUE(analysedTalk().error.isEmpty()) << analysedTalk().error.toStdString();
        world.seedFromTalk();
    }

    // The services hold a raw pointer into the fixture's world and a callback that captures the
    // fixture. Both stay valid because each grid is a local of the test body and is destroyed
    // before the fixture.
    CustomClipServices clipServices() {
        CustomClipServices services;
        services.llm = world.llm.get();
        services.workFolder = work.path();
        services.onCaptionFailure = [this](const QString& m) { banners << m; };
        return services;
    }

    // Returns a grid that has settled: the title passes are done and no filter is pending. Tests
    // take their starting clip count right after this, so work still running here could shift the
    // numbers they compare with.
    std::unique_ptr<clips::ClipGridView> makeGrid() {
        clips::ClipGridActions actions;
        actions.onStartNewProject = [] {};
        actions.commands.push_back(customClipGridCommand(clipServices(), fakePlayerServices()));
        auto grid = std::make_unique<clips::ClipGridView>(analysedTalk().project,
                                                          std::move(actions), world.services());
        grid->resize(1180, 860);
        grid->show();
        waitForTitlePasses(grid->viewModel());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->viewModel().isFilterPending(); }));
        return grid;
    }

    // Opens the sheet the way a user does, through the grid's command, and finds it among the
    // grid's children. It takes the last sheet found, and null means that the command or the sheet
    // is absent.
    static CustomClipCreatorView* openedSheet(clips::ClipGridView& grid) {
        QAction* action = grid.commandAction(QString::fromLatin1(kCustomClipCommandName));
        if (!action) return nullptr;
        EXPECT_EQ(action->text(), QStringLiteral("Custom Clip"));
        action->trigger();
        QCoreApplication::processEvents();
        const auto sheets = grid.findChildren<CustomClipCreatorView*>();
        return sheets.isEmpty() ? nullptr : sheets.back();
    }

    // Waits for the clip to be made and the grid to show it; returns the new clip.
    std::optional<core::Clip> waitForNewClip(clips::ClipGridView& grid, std::size_t before) {
        (void)QTest::qWaitFor(
            [&] {
                // Both conditions are needed: the clip may be listed while the creation is still
                // in progress, and a test that went on then would read a half-finished state.
                return grid.viewModel().clips().size() == before + 1 &&
                       !grid.viewModel().isCreatingCustomClip();
            },
            120000);
        // A non-fatal check, since the fatal ones return without a value and this function has to
        // return an optional.
        EXPECT_EQ(grid.viewModel().clips().size(), before + 1)
            << world.errors.join(' ').toStdString();
        // The store is searched for a custom clip not handed out before, so the second call in a
        // test skips the first call's clip whatever order the store lists them in.
        for (const core::Clip& clip : world.store.fetchClips(analysedTalk().project.id))
            if (clip.isCustom && !known.contains(clip.id)) {
                known.insert(clip.id);
                return clip;
            }
        return std::nullopt;
    }

    // The clip carries what the creator promises: captions over its range,
    // a title, a hook and a score.
    void expectFinished(const core::Clip& clip) {
        // The placeholder title must have been replaced, which shows that the titling step ran on
        // this clip and not just the cut.
        EXPECT_NE(clip.title, QStringLiteral("Custom Clip"));
        EXPECT_FALSE(clip.hookText.isEmpty());
        EXPECT_GE(clip.viralityScore, 1);
        EXPECT_LE(clip.viralityScore, 100);
        const auto transcript = world.store.loadLatestTranscript(clip.projectId);
        ASSERT_TRUE(transcript);
        int words = 0;
        // A word counts as soon as it overlaps the clip. For a clip from 10.0 to 16.0, a word from
        // 9.8 to 10.2 counts, while one that ends at exactly 10.0 does not.
        for (const auto& s : *transcript)
            for (const auto& w : s.wordTimings)
                if (w.end > clip.startTime && w.start < clip.endTime) ++words;
        EXPECT_GE(words, 4);
    }

    // Declared first and so destroyed last of the fixture's members.
    GridWorld world;
    QTemporaryDir work;
    QStringList banners;
    // Ids of the clips that waitForNewClip has already returned in this test.
    QSet<QUuid> known;
};

TEST_F(CreatorSheetTest, ClipsCutOnTheTimelineAndByWordsAppearInTheGrid) {
    auto grid = makeGrid();
    const core::TranscriptSegments& talk = analysedTalk().transcript;
    // Guards the fixed indexes below, which reach up to the sixth sentence, talk[5].
    ASSERT_GE(talk.size(), 8u);
    const std::size_t before = grid->viewModel().clips().size();

    // ---- Timeline: scrub, I, scrub, O, Return.
    QPointer<CustomClipCreatorView> sheet = openedSheet(*grid);
    // The sheet is deleted after a successful create, so it is held through a guarded pointer that
    // turns null by itself. The plain reference to its model has no such guard and must not be
    // used after that point.
    ASSERT_TRUE(sheet);
    CustomClipCreatorViewModel& model = sheet->model();
    // The player may arrive after the sheet is on screen, and the seeks below depend on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.player() != nullptr; }, 5000));
    EXPECT_EQ(sheet->width(), CustomClipCreatorView::kWidth);
    EXPECT_EQ(model.activeTab(), CreatorTab::timeline);
    EXPECT_TRUE(sheet->timelinePanel()->isVisible());
    EXPECT_FALSE(sheet->preview()->loadingIndicator()->isVisible());
    (void)QTest::qWaitFor([&] { return !model.waveformData().empty(); }, 10000);

    // The range starts just before the second sentence and lasts at least 6 seconds, above the 5
    // second minimum, unless the video ends first. With sentences starting at 4.0 and ending at
    // 7.5, start is 3.9 and end is max(9.9, 7.6) = 9.9.
    const double start = std::max(0.0, talk[1].startTime - 0.1);
    const double end =
        std::min(analysedTalk().project.duration, std::max(start + 6.0, talk[2].endTime + 0.1));
    sheet->timeline()->onSeek(start);
    QTest::keyClick(sheet, Qt::Key_I);
    sheet->timeline()->onSeek(end);
    QTest::keyClick(sheet, Qt::Key_O);
    // Exact equality: the points are not rounded to a frame or snapped to a word on the way from
    // the playhead to the model.
    EXPECT_DOUBLE_EQ(model.inPoint(), start);
    EXPECT_DOUBLE_EQ(model.outPoint(), end);
    EXPECT_DOUBLE_EQ(sheet->timeline()->inPoint(), start);
    EXPECT_EQ(sheet->inField()->boundText(), core::formatMinutesSeconds(start));
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    EXPECT_FALSE(sheet->validationLabel()->isVisible());
    sheet->grab().save(shot("custom-clip-timeline.png"));

    // The second Return lands while the first create is running and must be ignored. A duplicate
    // clip would break the exact count checked in waitForNewClip.
    QTest::keyClick(sheet, Qt::Key_Return);
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(grid->viewModel().isCreatingCustomClip());
    // Guards against a sheet that is already gone by now, in which case the in-progress look
    // cannot be checked.
    if (sheet) {
        EXPECT_FALSE(sheet->createButton()->isEnabled());
        EXPECT_TRUE(sheet->statusRow()->isVisible());
        EXPECT_EQ(sheet->statusLabel()->text(), CustomClipCreatorView::kCreatingMessage);
        sheet->grab().save(shot("custom-clip-creating.png"));
    }
    const auto first = waitForNewClip(*grid, before);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->startTime, start);
    EXPECT_DOUBLE_EQ(first->endTime, end);
    expectFinished(*first);
    // Wait for the deletion before opening the next sheet, because openedSheet searches the grid's
    // children and the old sheet would still be among them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000));
    // The new card is the outcome; no banner tells of it.
    EXPECT_TRUE(grid->visibleBannerText().isEmpty()) << grid->visibleBannerText().toStdString();

    // ---- Trim: a start word, then an end word, then Create Clip.
    sheet = openedSheet(*grid);
    ASSERT_TRUE(sheet);
    CustomClipCreatorViewModel& words = sheet->model();
    QTest::mouseClick(sheet->tabPicker()->segment(1), Qt::LeftButton);
    EXPECT_EQ(words.activeTab(), CreatorTab::trim);
    EXPECT_TRUE(sheet->trimPanel()->isVisible());
    EXPECT_TRUE(sheet->inField()->isVisible());  // the points stay on both tabs
    ASSERT_GE(words.wordTrimWords().size(), 20u);
    const auto& items = words.wordTrimWords();
    // Words of the fifth and sixth sentences.
    const auto firstAfter = [&](double t) {
        // The iterator is dereferenced without a check, so t must not lie after the start of the
        // last word.
        return *std::find_if(items.begin(), items.end(),
                             [t](const auto& w) { return w.absoluteStart >= t; });
    };
    // The small slack admits a first word timed slightly ahead of its sentence. For the end, the
    // search starts 0.6 seconds before the sixth sentence closes: if it closes at 30.0, the first
    // word starting at or after 29.4 is taken, which can belong to the next sentence when the last
    // word is long.
    const transcript::TrimWordItem startWord = firstAfter(talk[4].startTime - 0.05);
    const transcript::TrimWordItem endWord = firstAfter(talk[5].endTime - 0.6);
    // The order of the clicks matters. The first click sets the start and moves the panel on to
    // choosing the end, and the second sets the end and returns it to choosing a start, as checked
    // below.
    for (const auto* word : {&startWord, &endWord}) {
        CustomClipTrimWord* chip = sheet->trimPanel()->chipFor(word->id);
        ASSERT_NE(chip, nullptr);
        sheet->trimPanel()->scrollArea()->ensureWidgetVisible(chip);
        QTest::mouseClick(chip, Qt::LeftButton);
    }
    // The out point follows the end word unless that leaves less than 5 seconds. A start at 30.0
    // with an end word closing at 33.2 gives 35.0, while one closing at 36.4 gives 36.4.
    EXPECT_DOUBLE_EQ(words.inPoint(), startWord.absoluteStart);
    EXPECT_DOUBLE_EQ(words.outPoint(),
                     std::max(endWord.absoluteEnd, startWord.absoluteStart + 5.0));
    EXPECT_EQ(words.wordTrimMode(), WordTrimMode::setStart);
    EXPECT_TRUE(sheet->trimPanel()->chipFor(startWord.id)->isInRange());
    EXPECT_FALSE(sheet->trimPanel()->chipFor(items.front().id)->isInRange());
    // The player waits just before the out point, inside the end word.
    if (words.outPoint() == endWord.absoluteEnd) {
        // Checked just when the minimum length did not push the out point past the end word, since
        // the playhead would then wait beyond this chip.
        EXPECT_TRUE(sheet->trimPanel()->chipFor(endWord.id)->isActive());
    }
    sheet->grab().save(shot("custom-clip-trim.png"));
    // Copied now because the model disappears with the sheet once the clip is made.
    const double trimIn = words.inPoint();
    const double trimOut = words.outPoint();

    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    const auto second = waitForNewClip(*grid, before + 1);
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->startTime, trimIn);
    EXPECT_DOUBLE_EQ(second->endTime, trimOut);
    expectFinished(*second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000));
    // Counting the filtered list shows that both new clips pass the grid's current filter, not
    // merely that they are stored.
    EXPECT_EQ(grid->viewModel().filteredClips().size(), before + 2);
    EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join(' ').toStdString();
    grid->grab().save(shot("custom-clip-grid.png"));
}

// A sheet over the talk's project whose create step is the test's own.
struct BareSheet {
    // The create step makes nothing. It counts the request and keeps the completion callback in
    // pending, so the test decides when the create ends and whether it succeeded. That step
    // captures this object, which therefore has to stay in place while the sheet lives. The sheet
    // is declared last and is destroyed before the members the step writes to.
    int creates = 0;
    std::function<void(bool)> pending;
    std::unique_ptr<CustomClipCreatorView> sheet;

    BareSheet(const core::Project& project, core::TranscriptSegments transcript = {}) {
        CreatorServices services = fakePlayerServices();
        services.loadTranscript = [transcript](const QUuid&) { return transcript; };
        services.loadWaveform = [](const QString&, int, const core::CancellationToken&) {
            // A flat waveform of 600 equal samples, so the timeline has data without any file
            // being read.
            return std::vector<float>(600, 0.4F);
        };
        sheet = std::make_unique<CustomClipCreatorView>(
            project, project.sourceVideoURL, CreatorTab::timeline, 10.0,
            [this](double, double, std::function<void(bool)> finished) {
                ++creates;
                pending = std::move(finished);
            },
            [] {}, services);
        sheet->show();
    }
};

TEST(CustomClipCreatorViewBareTest, TheScreenPresentsACaptionFailureTheServiceReportsBack) {
    const QString message =
        QStringLiteral("Custom clip saved, but caption transcription failed: no recogniser");
    // Starting from services with no failure callback, presentingReports supplies one that leads
    // to the application's banner.
    const CustomClipServices services = presentingReports({});
    ASSERT_TRUE(services.onCaptionFailure);
    services.onCaptionFailure(message);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui::AppErrorHandler::shared().bannerMessage() == message; }, 5000));
    // The handler is shared by the whole process, so the message is cleared to keep it out of
    // later tests.
    ui::AppErrorHandler::shared().dismissBanner();

    // A caller that presents the failure itself keeps its own presenter.
    QStringList heard;
    CustomClipServices own;
    own.onCaptionFailure = [&heard](const QString& m) { heard << m; };
    presentingReports(own).onCaptionFailure(message);
    EXPECT_EQ(heard, QStringList{message});
}

TEST(CustomClipCreatorViewBareTest, ReturnCreatesOnceAndAFailureKeepsTheSheetOpen) {
    BareSheet bare(
        core::Project::create(QStringLiteral("Talk"), QStringLiteral("/nonexistent.mp4"), 120.0));
    CustomClipCreatorView& sheet = *bare.sheet;
    // The sheet was given 10.0 as its starting time, and the opening selection is 45 seconds long:
    // 10 + 45 = 55, well inside the 120 second video.
    EXPECT_DOUBLE_EQ(sheet.model().inPoint(), 10.0);
    EXPECT_DOUBLE_EQ(sheet.model().outPoint(), 55.0);
    QTest::keyClick(&sheet, Qt::Key_Return);
    QTest::keyClick(&sheet, Qt::Key_Return);
    // The second Return came before the first create had finished, so it asked for nothing.
    EXPECT_EQ(bare.creates, 1);
    ASSERT_TRUE(bare.pending);
    // Reporting failure unlocks the sheet with its selection intact, so the user can try again.
    bare.pending(false);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.createButton()->isEnabled());
    EXPECT_FALSE(sheet.statusRow()->isVisible());
    EXPECT_DOUBLE_EQ(sheet.model().inPoint(), 10.0);

    // Typed times: clamped to the video; anything unreadable reverts.
    sheet.inField()->setText(QStringLiteral("-5"));
    // Return inside a field commits the text rather than creating a clip. The create count is
    // still 1 when it is checked further down, after three such commits.
    QTest::keyClick(sheet.inField(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(sheet.model().inPoint(), 0.0);
    sheet.outField()->setText(QStringLiteral("9:00"));
    QTest::keyClick(sheet.outField(), Qt::Key_Return);
    // "9:00" reads as 540 seconds and is held to the video's 120.
    EXPECT_DOUBLE_EQ(sheet.model().outPoint(), 120.0);
    sheet.outField()->setText(QStringLiteral("abc"));
    QTest::keyClick(sheet.outField(), Qt::Key_Return);
    EXPECT_EQ(sheet.outField()->text(), QStringLiteral("2:00"));
    EXPECT_DOUBLE_EQ(sheet.model().outPoint(), 120.0);

    // Nudges, lock lengths, and a selection below the minimum.
    QTest::mouseClick(sheet.lockButton(30), Qt::LeftButton);
    // Locking a length keeps the middle of the selection. The range 0 to 120 is centred on 60, so
    // 30 seconds gives 45 to 75.
    EXPECT_DOUBLE_EQ(sheet.model().inPoint(), 45.0);
    EXPECT_DOUBLE_EQ(sheet.model().outPoint(), 75.0);
    // The arguments pick the point and the direction: not the in point, and not later. The out
    // point moves back half a second.
    QTest::mouseClick(sheet.nudgeButton(false, false), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(sheet.model().outPoint(), 74.5);
    // Leaves 48 - 45 = 3 seconds. The model accepts a range this short, and it is the button, the
    // message and the Return key that hold back the create.
    sheet.model().setOutPoint(48.0);
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    ASSERT_TRUE(sheet.validationLabel()->isVisible());
    EXPECT_EQ(sheet.validationLabel()->text(),
              QStringLiteral("Selection must be at least 5 seconds."));
    sheet.grab().save(shot("custom-clip-too-short.png"));
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(bare.creates, 1);

    // Switching tabs keeps the points; without words the Trim tab says so.
    QTest::mouseClick(sheet.tabPicker()->segment(1), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(sheet.model().inPoint(), 45.0);
    EXPECT_TRUE(sheet.trimPanel()->emptyLabel()->isVisible());
    EXPECT_FALSE(sheet.trimPanel()->scrollArea()->isVisible());
    sheet.grab().save(shot("custom-clip-trim-empty.png"));

    // A successful create closes the sheet.
    sheet.model().setOutPoint(60.0);
    // With the out point at 60 the range is 15 seconds and valid again. The Trim tab is still the
    // active one, so Return creates from there too.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(bare.creates, 2);
    bare.pending(true);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// A handle dragged on the timeline moves the sheet's points as it goes: the
// summary, the fields, the check and Create Clip follow before the release.
TEST(CustomClipCreatorViewBareTest, TheRangeFollowsAHandleWhileItIsDragged) {
    BareSheet bare(
        core::Project::create(QStringLiteral("Talk"), QStringLiteral("/nonexistent.mp4"), 120.0));
    CustomClipCreatorView& sheet = *bare.sheet;
    // Fixes the size and lets the layout settle first, because xAt turns seconds into pixels for
    // the timeline's current width.
    sheet.resize(1100, 760);
    QCoreApplication::processEvents();
    transcript::SourceRangeTimelineView* timeline = sheet.timeline();
    ASSERT_DOUBLE_EQ(sheet.model().outPoint(), 55.0);
    // Below the ruler, so the press meets the out handle on the track.
    const int y = transcript::SourceRangeTimelineView::kRulerH + 20;
    const QPoint outHandle(int(timeline->xAt(55.0)), y);
    // Pressed without a release. Everything up to the final mouseRelease is checked in the middle
    // of the drag.
    QTest::mousePress(timeline, Qt::LeftButton, {}, outHandle);
    const QPoint later(int(timeline->xAt(80.0)), y);
    QTest::mouseMove(timeline, later);
    // A loose bound, as the target is cut to a whole pixel and need not land on exactly 80
    // seconds. The next check ties the model to the timeline's own value exactly.
    EXPECT_GT(sheet.model().outPoint(), 70.0);
    EXPECT_DOUBLE_EQ(sheet.model().outPoint(), timeline->outPoint());
    EXPECT_EQ(sheet.outField()->text(), core::formatMinutesSeconds(sheet.model().outPoint()));
    EXPECT_EQ(sheet.summaryLabel()->text(), sheet.model().selectionSummaryText());
    EXPECT_TRUE(sheet.createButton()->isEnabled());

    // Too short while still held: the check shows and Create Clip waits.
    const QPoint tooShort(int(timeline->xAt(12.0)), y);
    QTest::mouseMove(timeline, tooShort);
    // The in point is still 10, so anything under 15 is below the 5 second minimum: the drag is
    // allowed to go there and is not stopped at the limit.
    EXPECT_LT(sheet.model().outPoint(), 15.0);
    EXPECT_TRUE(sheet.validationLabel()->isVisible());
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    QTest::mouseMove(timeline, later);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, later);
    EXPECT_DOUBLE_EQ(sheet.model().outPoint(), timeline->outPoint());
    EXPECT_FALSE(sheet.validationLabel()->isVisible());
}

TEST(CustomClipCreatorViewBareTest, ThePreviewIsRebuiltOnlyForANewPlayer) {
    BareSheet bare(
        core::Project::create(QStringLiteral("Talk"), QStringLiteral("/nonexistent.mp4"), 60.0));
    CustomClipCreatorView& sheet = *bare.sheet;
    CustomClipVideoPreview* preview = sheet.preview();
    ASSERT_NE(sheet.model().player(), nullptr);
    EXPECT_EQ(preview->player(), sheet.model().player());
    // The generation counts the picture surfaces built so far. Setting the same player again
    // leaves it at 1, while a teardown followed by a new prepare brings it to 2.
    EXPECT_EQ(preview->surfaceGeneration(), 1);
    preview->setPlayer(sheet.model().player());
    EXPECT_EQ(preview->surfaceGeneration(), 1);
    sheet.model().tearDown();
    // The preview follows the model by itself; the test does not pass it the change. Without a
    // player it goes back to the loading bar.
    EXPECT_EQ(preview->player(), nullptr);
    EXPECT_FALSE(preview->loadingIndicator()->isHidden());
    sheet.model().prepare();
    EXPECT_EQ(preview->player(), sheet.model().player());
    EXPECT_EQ(preview->surfaceGeneration(), 2);
    // A player that draws no picture gets a black surface of its own.
    ASSERT_NE(preview->surface(), nullptr);
    EXPECT_EQ(preview->surface()->player(), nullptr);
    EXPECT_EQ(preview->surface()->grab().toImage().pixelColor(4, 4), QColor(Qt::black));
}

// A video written over since its analysis gets no player: the preview box
// says so in a still picture instead of a busy bar that never ends, and the
// sentence is said once. The video as analysed is shown in the box.
TEST(CustomClipCreatorViewBareTest, ARefusedVideoShowsThereIsNoPictureToPlay) {
    ASSERT_TRUE(analysedTalk().error.isEmpty()) << analysedTalk().error.toStdString();
    const QString shortForm = QStringLiteral("The video changed since it was analyzed.");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each project gets its own folder, so the rewritten video and the untouched one cannot
    // overwrite each other.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("rewritten")) && QDir().mkpath(dir.filePath("linked")));
    const struct {
        const char* name;
        core::Project project;
        bool refused;
    } cases[] = {
        {"written over", vantorel::testing::rewrittenTalkProject(dir.filePath("rewritten")), true},
        {"as analysed", vantorel::testing::linkedTalkProject(dir.filePath("linked")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList errors;
        CreatorServices services = fakePlayerServices();
        services.loadTranscript = [](const QUuid&) { return analysedTalk().transcript; };
        services.loadWaveform = [](const QString&, int, const core::CancellationToken&) {
            return std::vector<float>(600, 0.4F);
        };
        services.showError = [&errors](const QString& message) { errors << message; };
        CustomClipCreatorView sheet(
            c.project, c.project.sourceVideoURL, CreatorTab::timeline, 10.0,
            [](double, double, std::function<void(bool)>) {}, [] {}, services);
        sheet.show();
        QCoreApplication::processEvents();
        CustomClipVideoPreview* preview = sheet.preview();
        // Visibility is asked relative to the preview, so a label counts if it would show inside
        // the box, whatever the state of the window around it.
        const auto shownTexts = [preview] {
            QStringList texts;
            for (const QLabel* label : preview->findChildren<QLabel*>())
                if (label->isVisibleTo(preview) && !label->text().isEmpty()) texts << label->text();
            return texts;
        };
        // Holds in both cases: a refused video has nothing left to wait for, and an accepted one
        // already has its player.
        EXPECT_TRUE(preview->loadingIndicator()->isHidden());
        if (c.refused) {
            EXPECT_EQ(sheet.model().player(), nullptr);
            EXPECT_EQ(preview->surface(), nullptr);
            EXPECT_EQ(shownTexts(), QStringList{shortForm});
            // The box carries the short form, while the full sentence goes through showError.
            EXPECT_EQ(errors, QStringList{vantorel::testing::rewrittenTalkSentence()});
            // Shown again, the sheet says nothing more and stays still.
            sheet.hide();
            // Showing the sheet a second time must not report the refusal again, so the error list
            // stays at one entry.
            sheet.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(preview->loadingIndicator()->isHidden());
            EXPECT_EQ(shownTexts(), QStringList{shortForm});
            EXPECT_EQ(errors.size(), 1);
            preview->grab().save(shot("custom-clip-no-picture.png"));
            sheet.grab().save(shot("custom-clip-no-picture-sheet.png"));
        } else {
            EXPECT_NE(sheet.model().player(), nullptr);
            EXPECT_NE(preview->surface(), nullptr);
            EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(' ').toStdString();
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        }
    }
}

// The real player's picture fills the preview edge to edge.
TEST(CustomClipVideoPreviewTest, ShowsTheQtPlayersPictureEdgeToEdge) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture fixture;
    fixture.withAudio = false;
    const QString video = vantorel::testing::makeVideo(dir.filePath("preview.mp4"), fixture);
    ASSERT_FALSE(video.isEmpty());
    editor::QtPlayerBackend backend;
    backend.setMuted(true);
    backend.setSource(video);
    CustomClipVideoPreview preview;
    preview.resize(320, 180);
    preview.setPlayer(&backend);
    preview.show();
    ASSERT_NE(preview.surface(), nullptr);
    // The surface is tied to the backend's own media player, as opposed to the blank surface given
    // to a player that draws nothing.
    EXPECT_EQ(preview.surface()->player(), backend.mediaPlayer());
    EXPECT_EQ(preview.surface()->fit(), players::PlayerLayerView::Fit::cover);
    backend.play();
    // A grab before the first decoded frame would show an empty surface and say nothing about the
    // fit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.surface()->frameHook().hasFrame(); }, 15000));
    backend.pause();
    // The 4:3 picture covers the 16:9 box: its side columns are picture, not
    // the black bars of a fitted picture.
    const QImage shown = preview.surface()->grab().toImage();
    const auto pictureRows = [&](int x) {
        int rows = 0;
        // Counts the rows where the pixel in this column is brighter than near-black. Fitted whole
        // into 320 by 180, a 4:3 picture would be 240 wide and leave 40 pixel bars on each side,
        // so columns close to the edges would count almost none.
        for (int y = 0; y < shown.height(); ++y) rows += shown.pixelColor(x, y).value() > 24;
        return rows;
    };
    // More than half the rows is enough, which leaves room for dark areas in the picture itself.
    EXPECT_GT(pictureRows(1), shown.height() / 2);
    EXPECT_GT(pictureRows(shown.width() - 2), shown.height() / 2);
}

// Where `w` is cut by an ancestor inside `window` as it is laid out now, or
// empty when it is wholly in view.
QString cutBy(const QWidget* w, const QWidget* window) {
    // The widget's rectangle is compared in window coordinates with each ancestor in turn, so a
    // scroll area's viewport counts as well as the window. A widget 40 pixels tall at 700 inside a
    // parent ending at 720 is reported as cut by that parent.
    const QRect r(w->mapTo(window, QPoint()), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!QRect(p->mapTo(window, QPoint()), p->size()).contains(r))
            return w->objectName() + QStringLiteral(" is cut by ") + p->objectName();
        // Stops after the window itself has been checked, not before.
        if (p == window) break;
    }
    return {};
}

// The window opens with the room the screen gives it, its picture follows the
// window's size, and however short the window the range, its in and out
// points, the player's keys and the buttons stay in view without scrolling.
TEST(CustomClipCreatorViewBareTest, OpensWithTheScreensRoomAndThePictureFollowsTheWindow) {
    core::TranscriptSegments transcript;
    // Twelve sentences of ten words fill the 120 second project, one word a second, each 0.8 long.
    // Word 3 of sentence 2 runs from 23.0 to 23.8. This gives the Trim tab enough words to need
    // its scroll area.
    for (int i = 0; i < 12; ++i) {
        std::vector<core::WordTiming> words;
        for (int w = 0; w < 10; ++w)
            words.push_back(core::WordTiming::make(QStringLiteral("word%1").arg(w), i * 10.0 + w,
                                                   i * 10.0 + w + 0.8));
        transcript.push_back(core::TranscriptSegment::make(
            i * 10.0, i * 10.0 + 10.0, QStringLiteral("some words spoken here"), 1.0F, words));
    }
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab == 0 ? "timeline" : "trim");
        BareSheet bare(core::Project::create(QStringLiteral("Talk"),
                                             QStringLiteral("/nonexistent.mp4"), 120.0),
                       transcript);
        CustomClipCreatorView& sheet = *bare.sheet;
        // The room is measured from the window's place on the screen, so the window has to be up
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        if (tab == 1) {
            QTest::mouseClick(sheet.tabPicker()->segment(1), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.trimPanel()->isVisible(); }));
        }
        // Its picture 16:9 across the sheet makes it taller than this screen has room for.
        const QSize room = ui::windowRoom(&sheet);
        EXPECT_EQ(sheet.height(), room.height());
        EXPECT_EQ(sheet.width(), CustomClipCreatorView::kWidth);

        // Resizes the sheet and returns the picture's size once the layout has caught up. A size
        // below the sheet's minimum is raised to it, so a height of 0 means as short as the sheet
        // allows. Pending layout requests are delivered before the reading, or the preview could
        // still have its former size.
        const auto pictureAt = [&](QSize size) {
            sheet.resize(size);
            (void)QTest::qWaitFor(
                [&] { return sheet.size() == size.expandedTo(sheet.minimumSize()); });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return sheet.preview()->size();
        };
        const QSize shortest = pictureAt({CustomClipCreatorView::kWidth, 0});
        const QSize opened = pictureAt({CustomClipCreatorView::kWidth, room.height()});
        const QSize tall = pictureAt({CustomClipCreatorView::kWidth, 1000});
        const QSize wide = pictureAt({1400, 1100});
        // On a short screen the picture may open at its least already.
        EXPECT_LE(shortest.height(), opened.height());
        EXPECT_LT(shortest.height(), tall.height());
        EXPECT_GT(wide.width(), tall.width());
        // At each size the picture keeps 16:9 to within a pixel of rounding: 640 wide must be
        // about 360 high.
        for (QSize picture : {shortest, opened, tall, wide})
            EXPECT_NEAR(picture.width() * 9.0 / 16.0, picture.height(), 1.0)
                << picture.width() << "x" << picture.height();

        // The last measurement left the sheet at its widest, so it is brought back to its shortest
        // before checking what stays in view.
        pictureAt({CustomClipCreatorView::kWidth, 0});
        sheet.grab().save(shot(QStringLiteral("custom-clip-shortest-%1.png").arg(tab)));
        std::vector<const QWidget*> inView = {
            sheet.inField(),         sheet.outField(),          sheet.cancelButton(),
            sheet.createButton(),    sheet.jumpToStartButton(), sheet.playButton(),
            sheet.jumpToEndButton(), sheet.startPointButton(),  sheet.endPointButton()};
        for (bool in : {true, false})
            for (bool later : {true, false}) inView.push_back(sheet.nudgeButton(in, later));
        // The range is edited in a different widget on each tab. The cast gives both branches a
        // common pointer type. For Trim it is the scroll area that must be in view, as its words
        // may scroll inside it.
        inView.push_back(tab == 0 ? static_cast<const QWidget*>(sheet.timeline())
                                  : sheet.trimPanel()->scrollArea());
        for (const QWidget* w : inView) {
            const QString cut = cutBy(w, &sheet);
            EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
        }
    }
}

// No selection in a 3 second video can reach 5 seconds, so the message blames the source rather
// than the selection, and it is there from the start without any edit.
TEST(CustomClipCreatorViewBareTest, ASourceShorterThanTheMinimumSaysSo) {
    BareSheet bare(
        core::Project::create(QStringLiteral("Blip"), QStringLiteral("/nonexistent.mp4"), 3.0));
    CustomClipCreatorView& sheet = *bare.sheet;
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    ASSERT_TRUE(sheet.validationLabel()->isVisible());
    EXPECT_EQ(sheet.validationLabel()->text(),
              QStringLiteral("Source video is shorter than the 5 second minimum."));
}

}  // namespace
}  // namespace vantorel::customclip::views
