/*
 * Drives the export sheet's widgets and view model against a stubbed export run, and checks the
 * text and step functions on their own. The fixture gives each sheet callbacks that work on the
 * fixture's members: a test prepares the stored settings and the outcome, clicks through the
 * sheet, then reads back the request, the saves and the opened folders. The stubbed run executes
 * on another thread, so a test waits for it and then lets the event loop turn until the page
 * changes. Along the way the sheets are saved as pictures in both themes.
 */
#include "export/views/export_sheet.h"

#include "export/output_files.h"
#include "testing/console_lines.h"
#include "testing/test_pictures.h"

#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/toggle_switch.h"
#include "ui/turning_indicator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <atomic>
#include <thread>

using namespace vantorel;
using namespace vantorel::exporting;
using namespace vantorel::exporting::views;

namespace {

// Gives each clip a fresh id, because the request's file titles are looked up by id and two clips
// sharing one would collide.
core::Clip clipOf(const QString& title) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.title = title;
    clip.startTime = 1;
    clip.endTime = 6;
    return clip;
}

// The service callbacks capture this fixture, so a sheet must not outlive it; the tests keep their
// sheets as locals, which are gone before the fixture is destroyed. Members set before the Export
// click feed the run, and members read after it show what the run was given.
class ExportSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // QSettings outlives a single test, so it is emptied first; a choice left by one test
        // could otherwise change what the next sheet opens with.
        QSettings().clear();
        stored_.outputFolder = "/home/me/Videos/Shorts";
        stored_.openFolderAfterExport = false;
    }
    // The theme is one shared object, so it is put back to light whatever a test last applied.
    void TearDown() override { ui::Theme::shared().apply(ui::AppearancePreference::light); }

    // Loading and saving work on the same stored_, so a second sheet in a test opens with what the
    // first one saved.
    ExportViewModel::Services services() {
        ExportViewModel::Services s;
        s.loadSettings = [this] { return stored_; };
        s.saveSettings = [this](const ExportSettings& settings) {
            stored_ = settings;
            ++saves_;
        };
        s.openFolder = [this](const QString& folder) { opened_ << folder; };
        // Runs on a thread of its own: with hold_ set, the loop below ends only on cancellation,
        // and yet the click that started it returns. It needs at least one clip, as it reads the
        // front one's title.
        s.run = [this](const BatchExportRequest& request, const ExportViewModel::ProgressSink& sink,
                       const core::CancellationToken& token) {
            // request_ is a plain member, written before holding_ turns true. A test therefore
            // reads it after it has seen holding_ true or has returned from waitForRun.
            request_ = request;
            // One fixed report: clip index 0 of 1, that clip at 0.426 and the whole run at 0.5.
            // The sheet turns it into "Rendering… 42%" and "1 of 1 · 50%".
            sink({0, 1, 0.426, 0.5, request.clips.front().title, ExportPhase::encoding, {}});
            holding_ = true;
            // With hold_ false the run falls straight through; with it true the sheet stays on its
            // progress page until Cancel. The short sleep keeps the wait from using up a core.
            while (hold_ && !token.isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            holding_ = false;
            // Works on a copy, so marking it cancelled leaves outcome_ as the test prepared it.
            ExportOutcome outcome = outcome_;
            if (token.isCancelled()) outcome.status = ExportStatus::cancelled;
            return outcome;
        };
        return s;
    }

    // The first clip is "Interview" and the rest are numbered by position, so three clips are
    // named "Interview", "Clip 2" and "Clip 3". The failure message expected further down relies
    // on these names. Zero gives an input without clips.
    ExportSheetInput input(int clipCount) {
        ExportSheetInput in;
        in.project = core::Project::create("Garden Talk", "/videos/talk.mp4", 60);
        for (int i = 0; i < clipCount; ++i)
            in.clips.push_back(clipOf(i == 0 ? "Interview" : QString("Clip %1").arg(i + 1)));
        return in;
    }

    void shoot(QWidget* widget, const QString& name) {
        const QString dir = vantorel::testing::picturePath("export-sheet-shots");
        // Saving a picture does not create its folder, so the folder is made first.
        QDir().mkpath(dir);
        EXPECT_TRUE(widget->grab().save(dir + "/" + name + ".png"));
    }
    // Ends in the light theme, so that the checks after a picture do not run in the dark one.
    void shootBoth(QWidget* widget, const QString& name) {
        ui::Theme::shared().apply(ui::AppearancePreference::light);
        shoot(widget, name + "_light");
        ui::Theme::shared().apply(ui::AppearancePreference::dark);
        shoot(widget, name + "_dark");
        ui::Theme::shared().apply(ui::AppearancePreference::light);
    }

    // Plays the settings store: filled by SetUp or the test, read when a sheet loads, overwritten
    // when one saves.
    ExportSettings stored_;
    int saves_ = 0;
    QStringList opened_;
    BatchExportRequest request_;
    ExportOutcome outcome_;
    // Both flags are shared between threads. hold_ is polled by the run, while holding_ goes the
    // other way and tells the test that the progress report has been sent.
    std::atomic<bool> hold_{false};
    std::atomic<bool> holding_{false};
};

}  // namespace

// Counts of 0 and 3 take the plural and 1 the singular; the button also drops the number for a
// single clip.
TEST(ExportSheetTexts, CountsLabelsAndTheCappedFraction) {
    EXPECT_EQ(ExportSheet::headerText(0), "Export 0 Clips");
    EXPECT_EQ(ExportSheet::headerText(1), "Export 1 Clip");
    EXPECT_EQ(ExportSheet::headerText(3), "Export 3 Clips");
    EXPECT_EQ(ExportSheet::exportButtonText(0), "Export 0 Clips");
    EXPECT_EQ(ExportSheet::exportButtonText(1), "Export Clip");
    EXPECT_EQ(ExportSheet::completionText(0), "0 clips exported successfully");
    EXPECT_EQ(ExportSheet::completionText(1), "1 clip exported successfully");
    EXPECT_EQ(ExportSheet::savedAsNote(""),
              "Saved as \u201CClip.mp4\u201D. Re-exports never overwrite — a new number is added "
              "if needed.");
    struct Case {
        bool complete;
        double overall;
        double shown;
    };
    // An unfinished run is shown at 0.97 at most, so 0.99 becomes 0.97. The full bar is kept for
    // completion, which shows 1.0 even when the reported value is 0.4. Not-a-number and negative
    // values fall to 0.
    for (const Case& c : {Case{false, 0.99, 0.97}, Case{true, 0.4, 1.0}, Case{false, 0.5, 0.5},
                          Case{false, std::nan(""), 0.0}, Case{false, -2, 0.0}})
        EXPECT_DOUBLE_EQ(ExportSheet::displayedFraction(c.complete, c.overall), c.shown);
    // The index counts from zero and the text from one, so index 1 of 3 reads "2 of 3".
    EXPECT_EQ(ExportSheet::counterText(1, 3, 0.5), "2 of 3 · 50%");
    EXPECT_EQ(ExportSheet::counterText(0, 1, 0.97), "1 of 1 · 97%");
}

// Compares the note with the name OutputFiles gives instead of with literals, so the two cannot
// drift apart. The titles cover what is awkward in a file name: a colon, wildcards, path steps,
// quotes, and empty or blank text.
TEST(ExportSheetTexts, TheSavedAsNoteNamesTheFileTheExportWrites) {
    const QStringList titles{"Beautiful Product: The Key Moment",
                             "What is 50% of *this*?",
                             "../../etc/passwd",
                             "\"Quoted\" <title>",
                             "",
                             "   ",
                             "Plain title"};
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        const QString written = OutputFiles::fileNameForTitle(title);
        EXPECT_EQ(ExportSheet::savedAsNote(title),
                  QString("Saved as \u201C%1\u201D. Re-exports never overwrite — a new number is "
                          "added if needed.")
                      .arg(written));
    }
}

// Steps before the current phase are done, the phase's own step is active and later ones wait. The
// passed detail appears on the active step while preparing and finalizing. While encoding, the
// text comes from the progress instead, cut and not rounded, so 0.426 reads 42%. Once complete is
// true the last step is done as well, and "Export complete" replaces the detail.
TEST(ExportSheetSteps, EachPhaseMovesTheStepsOn) {
    using S = ExportStepRow::State;
    struct Case {
        ExportPhase phase;
        bool complete;
        QString detail;
        double clipProgress;
        S states[3];
        QString details[3];
    };
    const std::vector<Case> cases = {
        {ExportPhase::preparing,
         false,
         "Loading captions…",
         0,
         {S::active, S::pending, S::pending},
         {"Loading captions…", "Waiting to encode…", "Writing sidecars & metadata"}},
        {ExportPhase::encoding,
         false,
         "",
         0.426,
         {S::done, S::active, S::pending},
         {"Captions & settings loaded", "Rendering… 42%", "Writing sidecars & metadata"}},
        {ExportPhase::finalizing,
         false,
         "Writing SRT",
         1,
         {S::done, S::done, S::active},
         {"Captions & settings loaded", "Video encoded", "Writing SRT"}},
        {ExportPhase::finalizing,
         true,
         "Writing SRT",
         1,
         {S::done, S::done, S::done},
         {"Captions & settings loaded", "Video encoded", "Export complete"}},
    };
    for (const Case& c : cases) {
        const ExportStepStates steps =
            exportStepStates(c.phase, c.complete, c.detail, c.clipProgress);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(steps.state[i], c.states[i]) << "step " << i;
            EXPECT_EQ(steps.detail[i], c.details[i]) << "step " << i;
        }
    }
}

// Walks one sheet through opening, editing, Pro Settings, export, cancel and Try Again. The order
// matters, since later checks read what earlier clicks chose.
TEST_F(ExportSheetTest, OpensSeededFromItsOpenerAndStoresChoicesOnlyOnExport) {
    ExportSheetInput in = input(1);
    ExportEditorSnapshot look;
    look.clip = in.clips.front();
    // A blank title gives way to the clip's own, which is why the field opens with "Interview".
    look.title = "   ";
    look.look.hookCard.duration = 3.5;
    // Captions are off in the editor's look, so the burn-in switch must start off.
    look.look.captionsOn = false;
    look.look.captionStyle = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
    in.look = look;
    // Subtitles and an editor handoff are switched on, which the badge counts as "2 active". They
    // are set before the sheet is built, because it takes its opening state from stored_.
    stored_.exportSRT = true;
    stored_.setEditorHandoffFormat(EditorHandoffFormat::premiereResolve);
    // Keeps the run going until it is cancelled, so the progress page stays up while it is
    // checked.
    hold_ = true;
    ExportSheet sheet(in, services());
    // Takes the place of a folder dialog, which would wait for a user.
    sheet.setFolderChooser([](QWidget*) { return QString("/media/usb/Reels"); });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    EXPECT_EQ(sheet.header()->text(), "Export 1 Clip");
    EXPECT_EQ(sheet.exportButton()->text(), "Export Clip");
    // It shows what its model opened with.
    EXPECT_EQ(sheet.titleField()->text(), "Interview");
    EXPECT_EQ(sheet.model().editableTitle(), "Interview");
    EXPECT_FALSE(sheet.burnInToggle()->isChecked());
    // The label shows just the last part of the path.
    EXPECT_EQ(sheet.folderLabel()->text(), "Shorts");
    // Every switch of the sheet is green while on.
    const auto toggles = sheet.findChildren<ui::ToggleSwitch*>();
    EXPECT_EQ(toggles.size(), 6);
    for (const ui::ToggleSwitch* toggle : toggles)
        EXPECT_EQ(toggle->tint(), QColor::fromRgbF(0.0f, 0.85f, 0.55f));
    EXPECT_EQ(sheet.proSettingsBadge()->text(), "2 active");
    EXPECT_TRUE(sheet.proSettingsBadge()->isVisible());
    EXPECT_FALSE(sheet.proSettingsForm()->isVisible());
    shootBoth(&sheet, "01_settings_one_clip");

    // The file name note follows the field; an empty field reads "Clip".
    sheet.titleField()->setText("");
    EXPECT_TRUE(sheet.savedAsLabel()->text().startsWith("Saved as \u201CClip.mp4\u201D."));
    // The model keeps the typed blanks while the file name drops them; the request checked further
    // down carries the trimmed title too.
    QTest::keyClicks(sheet.titleField(), "  Soil Secrets  ");
    EXPECT_EQ(sheet.model().editableTitle(), "  Soil Secrets  ");
    EXPECT_TRUE(sheet.savedAsLabel()->text().startsWith("Saved as \u201CSoil Secrets.mp4\u201D."));

    // The frame and size buttons hand their choice to the model.
    sheet.aspectButtons()->button(2)->click();
    sheet.sizeButtons()->button(3)->click();
    EXPECT_EQ(sheet.model().settings().resolution, ExportResolution::portrait1080p);
    sheet.aspectButtons()->button(1)->click();
    sheet.sizeButtons()->button(2)->click();
    EXPECT_TRUE(sheet.aspectButtons()->button(1)->isChecked());
    EXPECT_EQ(sheet.model().settings().resolution, ExportResolution::portrait1080p);

    QTest::mouseClick(sheet.changeFolderButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.folderLabel()->text(), "Reels");
    EXPECT_EQ(stored_.outputFolder, "/home/me/Videos/Shorts") << "nothing stored before Export";

    // Pro Settings: expanding hides the badge; Final Cut shows the library block.
    QTest::mouseClick(sheet.proSettingsHeader(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The form opens with a spring; finishing it at once puts the form at rest, so the checks do
    // not depend on timing.
    ui::finishMotions(sheet.proSettingsForm());
    EXPECT_TRUE(sheet.proSettingsForm()->isVisible());
    EXPECT_FALSE(sheet.proSettingsBadge()->isVisible());
    EXPECT_TRUE(sheet.handoffNote()->text().startsWith("Writes .xml next to each clip"));
    EXPECT_FALSE(sheet.libraryBlock()->isVisible());
    sheet.handoffPicker()->setCurrentIndex(1);  // Final Cut Pro
    EXPECT_TRUE(sheet.model().settings().exportFCPXML);
    EXPECT_TRUE(sheet.libraryBlock()->isVisible());
    EXPECT_FALSE(sheet.copyToLibraryToggle()->isEnabled()) << "no library chosen yet";
    // The rows' titles (body text) and the library line, as the form shows them.
    QStringList titles;
    QStringList captions;
    // Rows hidden within the form are skipped. Body text marks a row's title, and labels sitting
    // directly in the library block are its caption lines. The titles are compared as an ordered
    // list, so moving a row fails the check too.
    for (QLabel* label : sheet.proSettingsForm()->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(sheet.proSettingsForm())) continue;
        if (label->font() == ui::DS::fontBody()) titles << label->text();
        if (label->parentWidget() == sheet.libraryBlock()) captions << label->text();
    }
    EXPECT_EQ(titles, QStringList({"Video Codec", "Quality", "Frame Rate", "Export SRT Subtitles",
                                   "Export TXT Transcript", "Send to Video Editor",
                                   "Final Cut Pro Library", "Copy media into library",
                                   "Open the .fcpxml when done", "Open folder when done"}));
    EXPECT_EQ(captions,
              QStringList{QString::fromUtf8("No library selected — FCPXML saves next to exports")});
    sheet.frameRatePicker()->setCurrentIndex(2);
    EXPECT_EQ(sheet.model().settings().frameRate, 30);
    EXPECT_TRUE(ExportSettings::frameRateExplicitlySet());
    sheet.burnInToggle()->click();
    EXPECT_TRUE(sheet.model().burnInCaptions());
    shootBoth(&sheet, "02_settings_pro_open");
    auto* scroll = sheet.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Scrolled to the end so that the picture takes in the rows the window cuts off.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shootBoth(&sheet, "02b_settings_pro_bottom");
    scroll->verticalScrollBar()->setValue(0);
    sheet.resize(560, 560);  // a 640-high screen
    shootBoth(&sheet, "03_settings_short_screen");
    sheet.resize(560, 600);

    QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
    // Export stores the folder and the frame rate chosen above in one single save.
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(stored_.outputFolder, "/media/usb/Reels");
    EXPECT_EQ(stored_.frameRate, 30);
    EXPECT_EQ(sheet.page(), ExportSheet::Page::progress);
    // holding_ tells that the run has sent its report. The model's phase is waited for separately,
    // because the report comes from another thread and qWaitFor keeps handling events until it has
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding_.load(); }));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheet.model().exportPhase() == ExportPhase::encoding; }));
    EXPECT_EQ(request_.clips.front().title, "Soil Secrets");
    EXPECT_TRUE(request_.burnInCaptions);
    EXPECT_EQ(sheet.stepRow(1)->detail(), "Rendering… 42%");
    EXPECT_EQ(sheet.counterLabel()->text(), "1 of 1 · 50%");
    // The fill springs towards 0.5, so the motion is finished before the exact value is compared.
    ui::finishMotions(sheet.progressBar());
    EXPECT_DOUBLE_EQ(sheet.progressBar()->shownFraction(), 0.5);
    // Only the active step's indicator turns.
    EXPECT_FALSE(sheet.stepRow(0)->turningIndicator()->isTurning());
    EXPECT_TRUE(sheet.stepRow(1)->turningIndicator()->isTurning());
    EXPECT_FALSE(sheet.stepRow(2)->turningIndicator()->isTurning());
    // The track shows the surface colour beyond the fill.
    for (auto appearance : {ui::AppearancePreference::light, ui::AppearancePreference::dark}) {
        ui::Theme::shared().apply(appearance);
        const QImage track = sheet.progressBar()->grab().toImage();
        // Nine tenths along lies beyond a fill that ends at half, so this pixel belongs to the
        // bare track.
        const QPoint beyond(track.width() * 9 / 10, track.height() / 2);
        EXPECT_EQ(track.pixelColor(beyond).rgb(), ui::DS::surface().rgb());
    }
    ui::Theme::shared().apply(ui::AppearancePreference::light);
    shootBoth(&sheet, "04_progress");

    // Cancel leaves the progress page before the failure page is there. waitForRun then waits for
    // the run to end, and the events handled in qWaitFor bring the failure page.
    QTest::mouseClick(sheet.cancelExportButton(), Qt::LeftButton);
    EXPECT_NE(sheet.page(), ExportSheet::Page::progress) << "the progress view goes at once";
    EXPECT_FALSE(sheet.stepRow(1)->turningIndicator()->isTurning()) << "and stops turning";
    sheet.model().waitForRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.page() == ExportSheet::Page::failure; }));
    EXPECT_EQ(sheet.failureTitle()->text(), "Export Cancelled");
    EXPECT_EQ(sheet.failureMessage()->text(), ExportViewModel::cancelledMessage());
    QCoreApplication::processEvents();  // the layout follows the new page
    shootBoth(&sheet, "05_cancelled");
    // Try Again goes back to the form instead of starting a new run.
    QTest::mouseClick(sheet.tryAgainButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.page(), ExportSheet::Page::settings);
}

// The Pro Settings form springs open and closed, fading and moving down from
// the top; a second tap on the way turns it around.
TEST_F(ExportSheetTest, TheProSettingsFormSpringsOpenAndClosed) {
    ExportSheet sheet(input(1), services());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QWidget* form = sheet.proSettingsForm();
    EXPECT_FALSE(form->isVisible());

    QTest::mouseClick(sheet.proSettingsHeader(), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible()) << "in the layout at once";
    // The motion has just begun: the form already counts as visible, yet it is still more than
    // half transparent and shifted upwards.
    ASSERT_TRUE(ui::isAwayFromRest(form));
    EXPECT_LT(ui::motionPose(form).opacity, 0.5);
    EXPECT_LT(ui::motionPose(form).offset.y(), 0.0) << "above its place";
    // Waits for the middle of the spring, so the pictures catch the form partly faded in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui::motionPose(form).opacity >= 0.4; }));
    shootBoth(&sheet, "02c_pro_form_opening");
    shoot(form, "02d_form_alone");
    ui::finishMotions(form);
    EXPECT_EQ(form->graphicsEffect(), nullptr) << "at rest, through no effect";

    // Closing, and opening again on the way: it ends open and at rest.
    QTest::mouseClick(sheet.proSettingsHeader(), Qt::LeftButton);
    // isShownAnimated answers with the state the form is heading for, isVisible with the present
    // one; while the form closes the two differ.
    EXPECT_FALSE(ui::isShownAnimated(form));
    EXPECT_TRUE(form->isVisible()) << "it leaves before it hides";
    QTest::mouseClick(sheet.proSettingsHeader(), Qt::LeftButton);
    // The last click reversed the closing, so finishing the motion must not hide the form.
    ui::finishMotions(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->graphicsEffect(), nullptr);
    QTest::mouseClick(sheet.proSettingsHeader(), Qt::LeftButton);
    ui::finishMotions(form);
    EXPECT_FALSE(form->isVisible());
}

// The bar's fill springs towards each new value and ends where the last one says.
TEST(ExportProgressBarMotion, TheFillFollowsItsValueWithASpring) {
    ExportProgressBar bar;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.setFraction(0.5);
    EXPECT_DOUBLE_EQ(bar.fraction(), 0.5);
    EXPECT_LT(bar.shownFraction(), 0.5) << "the fill moves there, it does not jump";
    // Just after the change the fill is 8 wide; at rest on 0.9 it is 270, which fits a full width
    // of 300.
    EXPECT_EQ(bar.fillWidth(), 8);
    // The second value is set while the first motion is still under way. Waiting until the fill
    // has passed 0.2 makes a restart from zero show up in the check below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.shownFraction() > 0.2; }));
    bar.setFraction(0.9);
    EXPECT_GT(bar.shownFraction(), 0.2) << "the second value carries on from where the fill is";
    ui::finishMotions(&bar);
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.9);
    EXPECT_EQ(bar.fillWidth(), 270);
}

// Three sheets run one after another on the same fixture, and a fourth has no clips. outcome_ is
// set before each click because the run copies it, and its fields carry over to the next sheet
// unless they are changed.
TEST_F(ExportSheetTest, BatchCompletesOrFailsAndTheButtonsDoTheirPart) {
    ExportSheet sheet(input(3), services());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.header()->text(), "Export 3 Clips");
    EXPECT_EQ(sheet.exportButton()->text(), "Export 3 Clips");
    EXPECT_EQ(sheet.titleField(), nullptr) << "no file name for a batch";
    EXPECT_FALSE(sheet.proSettingsBadge()->isVisible()) << "nothing extra switched on";

    // The status stays at its default, which the sheet shows as a completed export.
    outcome_.outputPaths = {"/x/a.mp4", "/x/b.mp4", "/x/c.mp4"};
    QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
    sheet.model().waitForRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.page() == ExportSheet::Page::completion; }));
    EXPECT_EQ(request_.clips.size(), 3u);
    EXPECT_EQ(sheet.completionLabel()->text(), "3 clips exported successfully");
    // The symbol glows in its own green.
    const auto* glow =
        qobject_cast<QGraphicsDropShadowEffect*>(sheet.completionSymbol()->graphicsEffect());
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isEnabled());
    EXPECT_EQ(glow->color(), QColor::fromRgbF(0.0f, 0.85f, 0.5f, 0.5f));
    EXPECT_DOUBLE_EQ(glow->blurRadius(), 12.0);
    EXPECT_EQ(glow->offset(), QPointF(0, 0));
    QCoreApplication::processEvents();  // the layout follows the new page
    shootBoth(&sheet, "06_complete");
    // The folder opened is the one from the settings, not the /x of the output paths.
    QTest::mouseClick(sheet.openFolderButton(), Qt::LeftButton);
    EXPECT_EQ(opened_, QStringList{"/home/me/Videos/Shorts"});
    {
        vantorel::testing::ConsoleLines console;
        QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
        EXPECT_EQ(console.starting("[Export] Done"),
                  QStringList{"[Export] Done tapped \u2014 dismissing export screen"});
        EXPECT_FALSE(sheet.isVisible());
    }

    // A run that did not do all it was asked says what, instead of success.
    ExportSheet warned(input(3), services());
    warned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&warned));
    // All three clips out of three are named, which gives the wording for no clip captioned at
    // all. The paths of the first run are still in outcome_.
    const QString warning = ExportService::uncaptionedWarning({"Interview", "Clip 2", "Clip 3"}, 3);
    outcome_.warnings = {warning};
    QTest::mouseClick(warned.exportButton(), Qt::LeftButton);
    warned.model().waitForRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return warned.page() == ExportSheet::Page::completion; }));
    EXPECT_EQ(warned.completionTitleLabel()->text(), "Export Finished With Problems");
    EXPECT_EQ(warned.completionLabel()->text(), "3 clips exported.\n\n" + warning);
    EXPECT_TRUE(warning.startsWith("No captions were burned into any of the 3 clips"));
    QCoreApplication::processEvents();  // the layout follows the longer text
    shootBoth(&warned, "06b_complete_with_problems");
    QTest::mouseClick(warned.doneButton(), Qt::LeftButton);

    // A failed run shows its message; Try Again brings the form back.
    ExportSheet failing(input(2), services());
    failing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&failing));
    // Clears the warnings and the three paths of the earlier runs before the failure is described.
    outcome_ = {};
    outcome_.status = ExportStatus::failed;
    outcome_.errorMessage = "The source video could not be read.";
    // One of the two files was written before the second clip failed. The message numbers the
    // failed clip as 2 of 2 and lists saved and unsaved names separately.
    outcome_.outputPaths = {"/x/Interview.mp4"};
    outcome_.failedClipTitle = "Clip 2";
    QTest::mouseClick(failing.exportButton(), Qt::LeftButton);
    failing.model().waitForRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failing.page() == ExportSheet::Page::failure; }));
    EXPECT_EQ(failing.failureTitle()->text(), "Export Failed");
    // The failure message carries clip titles; as plain text, a title such as "<b>" is shown as
    // typed instead of being read as markup.
    EXPECT_EQ(failing.failureMessage()->textFormat(), Qt::PlainText);
    EXPECT_EQ(warned.completionLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(
        failing.failureMessage()->text(),
        "Clip 2 of 2 could not be exported: The source video could not be read.\n\n"
        "Saved (1 of 2): \u201CInterview.mp4\u201D.\nNot saved (1 of 2): \u201CClip 2\u201D.");
    QCoreApplication::processEvents();  // the layout follows the longer text
    shootBoth(&failing, "07_failed");
    QTest::mouseClick(failing.tryAgainButton(), Qt::LeftButton);
    EXPECT_EQ(failing.page(), ExportSheet::Page::settings);
    QTest::mouseClick(failing.closeButton(), Qt::LeftButton);

    // No clips: the sheet's own error, nothing started.
    ExportSheet empty(input(0), services());
    // The runs above left their request here, so it is emptied to prove that no new one is made.
    // Nothing is waited for: the failure page must be there as soon as startExport returns.
    request_ = {};
    empty.startExport();
    EXPECT_EQ(empty.page(), ExportSheet::Page::failure);
    EXPECT_EQ(empty.failureMessage()->text(), "No clips to export. Add or select clips first.");
    EXPECT_TRUE(request_.clips.empty());
}

// From the editor, the file takes the name the sheet shows: the one typed
// into its field, not the clip's title; an empty field writes "Clip.mp4".
TEST_F(ExportSheetTest, FromTheEditorTheFileTakesTheNameShown) {
    for (const QString& typed : {QStringLiteral("My Own Name"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        ExportSheetInput in = input(1);
        // A copy, so the callback below holds its own clip and does not depend on the input.
        const core::Clip edited = in.clips.front();
        in.look = ExportEditorSnapshot{};
        in.look->clip = edited;
        in.look->title = "Editor Title";
        in.look->look.captionStyle = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
        // This snapshot says "Editor Title" as well, so a typed name has to win over both the
        // opening snapshot and a fresh one.
        in.resolveEditorSnapshot = [edited] {
            ExportEditorSnapshot snapshot;
            snapshot.clip = edited;
            snapshot.title = "Editor Title";
            return snapshot;
        };
        request_ = {};
        ExportSheet sheet(in, services());
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        EXPECT_EQ(sheet.titleField()->text(), "Editor Title");
        // The field opens filled and keyClicks adds to what is there, so it is emptied first. In
        // the empty case nothing is typed afterwards.
        sheet.titleField()->setText("");
        QTest::keyClicks(sheet.titleField(), typed);
        // Cuts the name out from between the curly quotes: what follows the opening one, and of
        // that what precedes the closing one, which leaves "My Own Name.mp4".
        const QString shown =
            sheet.savedAsLabel()->text().section(QChar(0x201C), 1).section(QChar(0x201D), 0, 0);
        EXPECT_EQ(shown, typed.isEmpty() ? "Clip.mp4" : typed + ".mp4");
        QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
        sheet.model().waitForRun();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.model().isExporting(); }));
        ASSERT_EQ(request_.clips.size(), 1u);
        const QUuid id = request_.clips.front().id;
        // The name travels beside the clip, keyed by its id. Its presence is asserted first
        // because value() on an absent key gives an empty title, and that would pass for
        // "Clip.mp4" in the empty case.
        ASSERT_TRUE(request_.fileTitles.contains(id));
        EXPECT_EQ(OutputFiles::fileNameForTitle(request_.fileTitles.value(id)), shown);
        if (!typed.isEmpty()) {
            EXPECT_EQ(request_.clips.front().title, typed);
        }
    }
}
