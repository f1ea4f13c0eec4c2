/*
 * Drives the export sheet and the settings tab through their widgets and checks the results in the
 * stored settings, the clip store and the rendered video files. The fixture builds a temporary
 * project with a generated video and a grid wired by wireExport; tests then open sheets either
 * through the grid's actions or directly with services bound to the fixture's store. Exports run
 * for real, so each one must be waited for before its files or flags are read. The last test does
 * without the fixture and works on the settings window alone.
 */
#include "app/export_wiring.h"

#include "editor/clip_editor_view_model.h"

#include "app/settings_view.h"
#include "app/settings_view_model.h"
#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"
#include "export/export_service.h"
#include "export/views/export_settings_tab.h"
#include "language/llm_service.h"
#include "model/clip_look.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/test_pictures.h"
#include "testing/widget_lookup.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace vantorel;
using namespace vantorel::exporting;
using namespace vantorel::app;

namespace {

// The picture's own length (the container's also counts the sound's padding).
double videoStreamSeconds(const QString& path) {
    QProcess probe;
    // Asks for the first video stream's duration alone, printed as a bare number without a section
    // name, so the whole output parses as a double.
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=duration", "-of", "csv=p=0", path});
    // A missing ffprobe, a run over 30 seconds and output that isn't a number all end as -1, which
    // fails the callers' comparison with 2.0 instead of passing by accident.
    if (!probe.waitForFinished(30000)) return -1;
    bool ok = false;
    const double seconds = probe.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// A project over a short generated video, two clips and a transcript, in a
// store of the test's own; the grid over it with the shell's export actions.
class ExportFromGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sheet stores its choices in the settings, so without this a test would start from
        // what an earlier one had picked.
        QSettings().clear();
        ASSERT_TRUE(dir_.isValid());
        store_.open(dir_.filePath("store.db"));
        feedback_ = std::make_unique<core::ClipFeedbackService>(store_);
        vantorel::testing::VideoFixture spec;
        spec.seconds = 5;
        video_ = vantorel::testing::makeVideo(dir_.filePath("garden talk.mp4"), spec);
        ASSERT_FALSE(video_.isEmpty());
        project_ = core::Project::create("Garden Talk", video_, 5);
        store_.saveProject(project_);
        // Both clips last 2 seconds, which is the length the exported videos are measured against.
        // They overlap between 2.0 and 2.5 in the source.
        for (auto [title, start, end] :
             {std::tuple{"Compost First", 0.5, 2.5}, std::tuple{"Beans And Corn", 2.0, 4.0}}) {
            core::Clip clip;
            clip.id = QUuid::createUuid();
            clip.projectId = project_.id;
            clip.title = title;
            clip.startTime = start;
            clip.endTime = end;
            clip.createdAt = QDateTime::currentDateTimeUtc();
            clips_.push_back(clip);
        }
        store_.saveClips(clips_);
        const QStringList words = QString(
                                      "good soil starts with compost then plant beans next "
                                      "to corn and water them well")
                                      .split(' ');
        std::vector<core::WordTiming> timings;
        // Words start 0.3 s apart and last 0.25 s. The fifteenth and last one runs from 4.2 to
        // 4.45, so the timings stay inside the segment's 4.5 seconds.
        for (int i = 0; i < words.size(); ++i)
            timings.push_back(core::WordTiming::make(words[i], 0.3 * i, 0.3 * i + 0.25));
        store_.saveTranscriptSegments(
            project_.id, {core::TranscriptSegment::make(0, 4.5, words.join(' '), 1.0F, timings)},
            "test", core::TranscriptCacheSource::editorEdit);

        ExportService::Services s;
        s.notificationsAllowed = [] { return false; };
        s.notify = [](const QString&, const QString&) {};
        service_ = std::make_unique<ExportService>(s);

        clips::ClipGridActions actions;
        wireExport(actions);
        // A copy stays with the fixture so that tests can call the actions directly, without
        // looking for a card's button or the toolbar.
        actions_ = actions;
        clips::ClipGridServices gs;
        gs.store = &store_;
        gs.feedback = feedback_.get();
        gs.llm = &llm_;
        gs.showError = [this](const QString& m) { errors_ << m; };
        grid_ = std::make_unique<clips::ClipGridView>(project_, actions, gs);
        grid_->resize(1024, 640);
        grid_->show();
    }
    void TearDown() override {
        // The grid goes first because it was given pointers to the store, the feedback service and
        // the language model. Pool work and pending feedback events are then drained while those
        // objects still exist.
        grid_.reset();
        QThreadPool::globalInstance()->waitForDone();
        feedback_->waitForPendingEvents();
    }

    // Binds a sheet to the fixture's export service and store, and makes opening the folder do
    // nothing so that no file manager appears. The run function captures the fixture, so a run has
    // to end before the test does.
    ExportViewModel::Services services() {
        ExportViewModel::Services s;
        s.run = [this](const BatchExportRequest& request, const ExportViewModel::ProgressSink& sink,
                       const core::CancellationToken& token) {
            return service_->exportClips(request, sink, token);
        };
        s.store = &store_;
        s.openFolder = [](const QString&) {};
        return s;
    }

    // Picks the source frame and size (a small, quick render) and the folder.
    void chooseOutput(views::ExportSheet& sheet) {
        // Must be set before the button is clicked, as it answers in place of a folder dialog.
        sheet.setFolderChooser([this](QWidget*) { return dir_.filePath("exports"); });
        QDir().mkpath(dir_.filePath("exports"));
        QTest::mouseClick(sheet.changeFolderButton(), Qt::LeftButton);
        sheet.aspectButtons()->button(0)->click();
        sheet.sizeButtons()->button(0)->click();
    }

    static void waitForEnd(views::ExportSheet& sheet) {
        // Spins the event loop for up to three minutes, so the sheet's queued updates can arrive.
        // A failed assertion leaves this helper only; the caller goes on, and its check of the
        // completion page is what stops the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.model().isExporting(); }, 180000));
        // The exporting flag can turn false before the run has fully finished, so the run itself
        // is joined as well.
        sheet.model().waitForRun();
    }

    // Members are destroyed in reverse order: the directory is declared first and so is removed
    // last, after the store whose file lies in it.
    QTemporaryDir dir_;
    core::DatabaseService store_;
    std::unique_ptr<core::ClipFeedbackService> feedback_;
    language::LLMService llm_{std::make_shared<vantorel::testing::NoLanguageModel>()};
    std::unique_ptr<ExportService> service_;
    QString video_;
    core::Project project_;
    std::vector<core::Clip> clips_;
    clips::ClipGridActions actions_;
    std::unique_ptr<clips::ClipGridView> grid_;
    QStringList errors_;
};

}  // namespace

// Goes through the wired actions alone and starts no export: it checks what the sheet was opened
// with, for one clip and then for the whole project.
TEST_F(ExportFromGridTest, TheGridOpensTheSheetForOneClipOrEveryClipOfTheProject) {
    ASSERT_TRUE(actions_.onExportClip);
    ASSERT_TRUE(actions_.onExportClips);
    // The clip was edited to open with its hook card: its export does too.
    clips_.back().hookCardJSON = QStringLiteral(R"({"enabled":true,"duration":1.8})");
    store_.updateClip(clips_.back());
    // Clips from the grid carry the captions they show.
    actions_.onExportClip(*grid_, clips_.back());
    // The actions return nothing, so the sheet has to be found among the visible widgets.
    auto* one = vantorel::testing::findVisible<views::ExportSheet>();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->header()->text(), "Export 1 Clip");
    EXPECT_TRUE(one->model().burnInCaptions());
    EXPECT_TRUE(one->burnInToggle()->isChecked());
    // Asserted and not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(one->input().look);
    EXPECT_EQ(one->input().look->look.hookCard, (model::HookCard{true, 1.8}));
    // A clip without a stored caption style exports as the editor shows it:
    // the clean style, large, captions on.
    EXPECT_TRUE(one->model().captionStyle() == model::ClipLook::defaultCaptionStyle());
    EXPECT_EQ(one->titleField()->text(), "Beans And Corn");
    // Cancelling must have taken the first sheet off the screen before the second opens, or the
    // next lookup could find the old one.
    QTest::mouseClick(one->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !vantorel::testing::findVisible<views::ExportSheet>(); }));

    // "Export All" takes every clip of the project, whatever the grid shows.
    actions_.onExportClips(*grid_, {clips_.front()});
    // One clip was passed in but the project holds two, so a header of "Export 2 Clips" shows that
    // the argument is ignored.
    auto* all = vantorel::testing::findVisible<views::ExportSheet>();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->header()->text(), "Export 2 Clips");
    EXPECT_TRUE(all->model().burnInCaptions());
    all->close();
}

// Exports one clip, then both, and follows the result through the files, the store and the grid.
// The order matters: the first run leaves a file and an exported flag that the second is compared
// with.
TEST_F(ExportFromGridTest, OneClipAndThenTheBatchBecomePlayableVideos) {
    // One clip: burned captions off, an SRT beside it.
    std::vector<core::Clip> first = {clips_.front()};
    views::ExportSheet* sheet = openExportSheet(*grid_, first, services());
    chooseOutput(*sheet);
    sheet->burnInToggle()->setChecked(false);
    sheet->srtToggle()->setChecked(true);
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    waitForEnd(*sheet);
    ASSERT_EQ(sheet->page(), views::ExportSheet::Page::completion)
        << sheet->model().error().value_or("").toStdString();
    ASSERT_EQ(sheet->model().exportedFiles().size(), 1);
    const QString mp4 = sheet->model().exportedFiles().front();
    EXPECT_TRUE(mp4.startsWith(dir_.filePath("exports")));
    EXPECT_EQ(vantorel::testing::probeVideoSize(mp4), std::make_pair(320, 240));
    // The clip runs from 0.5 to 2.5, hence 2.0 seconds. The tolerance is 1/25 s plus a
    // millisecond, or 0.041 s.
    EXPECT_NEAR(videoStreamSeconds(mp4), 2.0, 1.0 / 25 + 0.001);
    EXPECT_TRUE(
        QFile::exists(QFileInfo(mp4).path() + "/" + QFileInfo(mp4).completeBaseName() + ".srt"));
    EXPECT_TRUE(ExportSettings::load().exportSRT) << "the sheet stored its choices";
    // The grid reloads and shows the clip exported; the other is untouched.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The grid's copy changes only after the reload that exportFinished triggers, so it is
        // polled and not read once. A clip that isn't in the list counts as not yet exported.
        for (const core::Clip& c : grid_->viewModel().clips())
            if (c.id == clips_.front().id) return c.isExported;
        return false;
    }));
    // Reads the store itself, so the flag is shown to be saved and not just held by the grid. The
    // comparison expects true for the first clip and false for the other.
    for (const core::Clip& c : store_.fetchClips(project_.id))
        EXPECT_EQ(c.isExported, c.id == clips_.front().id) << c.title.toStdString();
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);

    // The batch: every clip of the project, one MP4 each.
    actions_.onExportClips(*grid_, {});
    auto* batch = vantorel::testing::findVisible<views::ExportSheet>();
    ASSERT_NE(batch, nullptr);
    // A sheet opened by the action has no fixture services, so it is closed without exporting. The
    // run below uses a sheet opened with services() instead.
    batch->close();
    views::ExportSheet* all = openExportSheet(*grid_, grid_->viewModel().clips(), services());
    chooseOutput(*all);
    QTest::mouseClick(all->exportButton(), Qt::LeftButton);
    waitForEnd(*all);
    ASSERT_EQ(all->page(), views::ExportSheet::Page::completion)
        << all->model().error().value_or("").toStdString();
    const QStringList files = all->model().exportedFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files.at(0), files.at(1));
    for (const QString& file : files) {
        EXPECT_EQ(vantorel::testing::probeVideoSize(file), std::make_pair(320, 240));
        EXPECT_NEAR(videoStreamSeconds(file), 2.0, 1.0 / 25 + 0.001);
    }
    EXPECT_FALSE(files.contains(mp4)) << "a re-export never replaces the earlier file";
    EXPECT_TRUE(QFile::exists(mp4));
    EXPECT_EQ(all->completionLabel()->text(), "2 clips exported successfully");
    for (const core::Clip& c : store_.fetchClips(project_.id)) EXPECT_TRUE(c.isExported);
    const QString shots = vantorel::testing::picturePath("export-sheet-shots");
    QDir().mkpath(shots);
    EXPECT_TRUE(all->grab().save(shots + "/09_batch_complete.png"));
    all->close();
    // Waits for the reload after the batch, since the picture saved next should show both clips as
    // exported.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const core::Clip& c : grid_->viewModel().clips())
            if (!c.isExported) return false;
        return true;
    }));
    EXPECT_TRUE(grid_->grab().save(shots + "/10_grid_after_export_1024x640.png"));
}

// Mean difference of two pictures' channels (0...255); -1 when their sizes differ.
static double frameDifference(const QImage& a, const QImage& b) {
    // A null second picture has an empty size and so differs from a valid first one; it gives -1
    // too.
    if (a.isNull() || a.size() != b.size()) return -1;
    // Bringing both to three bytes per pixel lets the bytes be compared by position, whatever
    // format each picture was loaded in.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        // Rows are fetched one at a time because QImage pads them to a multiple of four bytes: 322
        // pixels take 966 bytes of data in a 968-byte row. The loop below stops at width * 3 and
        // so leaves the padding out.
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // The bytes are promoted to int before subtracting, so 10 - 200 gives -190 and counts as
        // 190 without wrapping around.
        for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(p[i] - q[i]);
    }
    return sum / (x.width() * x.height() * 3.0);
}

// Checks a batch in which one clip has a hook card and the other has just the text for one, first
// in the render requests and then in the pictures of the finished videos.
TEST_F(ExportFromGridTest, ExportAllGivesEachClipItsOwnHookCard) {
    clips_.front().hookCardJSON = model::HookCard{true, 1.5}.toJSONText();
    clips_.front().hookText = QStringLiteral("compost feeds the soil");
    clips_.back().hookText = QStringLiteral("beans and corn");  // its card is off
    for (const core::Clip& clip : clips_) store_.updateClip(clip);

    std::optional<BatchExportRequest> caught;
    ExportViewModel::Services s = services();
    // Keeps a copy of the request and passes it on to the real service, so the test sees exactly
    // what was rendered. The lambda writes to a local by reference, so it is read only after
    // waitForEnd.
    s.run = [&](const BatchExportRequest& request, const ExportViewModel::ProgressSink& sink,
                const core::CancellationToken& token) {
        caught = request;
        return service_->exportClips(request, sink, token);
    };
    views::ExportSheet* all = openExportSheet(*grid_, clips_, s);
    chooseOutput(*all);
    QTest::mouseClick(all->exportButton(), Qt::LeftButton);
    waitForEnd(*all);
    ASSERT_EQ(all->page(), views::ExportSheet::Page::completion)
        << all->model().error().value_or("").toStdString();
    ASSERT_TRUE(caught);
    ASSERT_EQ(caught->clips.size(), 2u);

    // Derives the per-clip render request again from the caught batch, which shows how each clip's
    // own card is resolved without looking at pixels.
    const render::ClipRenderRequest withCard =
        service_->describeRender(*caught, caught->clips.front());
    EXPECT_EQ(withCard.hookCard, (model::HookCard{true, 1.5}));
    EXPECT_EQ(withCard.hookText, QStringLiteral("compost feeds the soil"));
    const render::ClipRenderRequest withoutCard =
        service_->describeRender(*caught, caught->clips.back());
    EXPECT_FALSE(withoutCard.hookCard.enabled);
    // This clip does have a stored hook text, yet with its card off the text is left out of the
    // request altogether.
    EXPECT_FALSE(withoutCard.hookText);

    // The card covers the opening of its own clip's video only: the other
    // opens on the source's picture.
    const QStringList files = all->model().exportedFiles();
    ASSERT_EQ(files.size(), 2);
    // An export starts at its clip's start, so 0.3 s into the first file matches 0.8 s in the
    // source, and 0.3 s into the second matches 2.3 s. This relies on the files being listed in
    // the order of the clips.
    const double cardOn = frameDifference(vantorel::testing::grabFrame(files.at(0), 0.3),
                                          vantorel::testing::grabFrame(video_, 0.5 + 0.3));
    const double cardOff = frameDifference(vantorel::testing::grabFrame(files.at(1), 0.3),
                                           vantorel::testing::grabFrame(video_, 2.0 + 0.3));
    // Rules out the -1 for unequal or missing pictures, which would otherwise lower the bar in the
    // next check to 4 * -1 + 10 = 6.
    EXPECT_GE(cardOff, 0.0);
    // The clip without a card sets the baseline of encoding noise: if it differs from the source
    // by 2, the one with the card must differ by more than 18.
    EXPECT_GT(cardOn, 4 * cardOff + 10) << cardOn << " against " << cardOff;
    const QString shots = vantorel::testing::picturePath("export-sheet-shots");
    QDir().mkpath(shots);
    EXPECT_TRUE(vantorel::testing::grabFrame(files.at(0), 0.3).save(shots + "/11_hook_card.png"));
    all->close();
}

// Follows two editors of the same stored settings, the General switch and the Export tab, and
// checks that saving one doesn't overwrite what the other saved.
TEST(ExportSettingsWindow, TheExportTabAndTheGeneralSwitchShareTheStoredSettings) {
    QSettings().clear();
    // Comes before the window is built, so that the tab is already in the registry when the window
    // creates its pages.
    installExportSettingsTab();
    QTemporaryDir dir;
    {
        // The inner scope destroys the window before the final checks, which therefore read what
        // was stored and not the state of a live widget.
        SettingsView window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Found by its title, so the test doesn't depend on how many tabs stand before it. If the
        // title is missing, the index stays -1 and the assertion stops the test.
        int exportIndex = -1;
        for (int i = 0; i < window.tabs()->count(); ++i)
            if (window.tabs()->tabText(i) == "Export") exportIndex = i;
        ASSERT_GE(exportIndex, 0);
        auto* tab = qobject_cast<views::ExportSettingsTab*>(window.tabs()->widget(exportIndex));
        ASSERT_NE(tab, nullptr);

        // The General switch is the export settings' choice.
        EXPECT_TRUE(window.model().autoOpenExportFolder());
        window.model().setAutoOpenExportFolder(false);
        window.tabs()->setCurrentIndex(exportIndex);  // leaving General saves it
        EXPECT_FALSE(ExportSettings::load().openFolderAfterExport);

        // The folder is stored at once; the pickers when the tab is left, and
        // without undoing the switch.
        tab->setFolderChooser([&](QWidget*) { return dir.path(); });
        QTest::mouseClick(tab->changeFolderButton(), Qt::LeftButton);
        EXPECT_EQ(ExportSettings::load().outputFolder, dir.path());
        tab->aspectPicker()->setCurrentIndex(3);  // 1:1
        tab->codecPicker()->setCurrentIndex(1);   // H.265
        // The picker already shows 1:1, but the stored value is still the portrait one because the
        // tab hasn't been left yet.
        EXPECT_EQ(ExportSettings::load().aspectRatio, ExportAspectRatio::portrait);
        const QString shots = vantorel::testing::picturePath("export-sheet-shots");
        QDir().mkpath(shots);
        EXPECT_TRUE(window.grab().save(shots + "/08_settings_export_tab.png"));
        // Leaving the Export tab is what saves the two pickers.
        window.tabs()->setCurrentIndex(0);
    }
    const ExportSettings stored = ExportSettings::load();
    EXPECT_EQ(stored.aspectRatio, ExportAspectRatio::square);
    // No resolution was picked in this test; the stored one follows from the change to the square
    // aspect ratio.
    EXPECT_EQ(stored.resolution, ExportResolution::square1080p);
    EXPECT_EQ(stored.codec, ExportCodec::h265);
    // Saving the Export tab must keep the switch turned off earlier on General, although the tab
    // was created while it was still on.
    EXPECT_FALSE(stored.openFolderAfterExport);
    // A new view model starts from the stored settings, so this covers the way back from storage
    // to the General switch.
    SettingsViewModel reopened;
    EXPECT_FALSE(reopened.autoOpenExportFolder());
}
