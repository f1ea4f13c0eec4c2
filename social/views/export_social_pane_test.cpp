/*
 * Drives the posting pane with real widget clicks and typed keys, then checks what reached the
 * stores, the scripted server and the dialogs. A test writes account records, calls
 * restartAccounts() so the services read them, and then opens a pane, whose services() hold plain
 * pointers to the fixture's objects. Uploads run against a server on another thread, so the tests
 * wait on conditions or named dialogs instead of reading results at once. Some tests put the pane
 * inside ExportDestinationPages or the whole export sheet, where switching pages or closing
 * destroys it while the posting service lives on.
 */
#include "social/views/export_social_pane.h"

#include "export/views/export_sheet.h"
#include "social/posting_run.h"
#include "social/views/account_cards.h"
#include "social/views/export_destination.h"
#include "social/views/posting_screens_test_support.h"
#include "social/views/social_widgets.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::social::views {
namespace {

// Adds to the shared fixture the pane's input, a pane already on screen and a count of dismissals.
// Panes are locals of the tests, so they are gone before the services they point to are destroyed.
class ExportPaneTest : public testing::PostingScreensTest {
protected:
    // The short edge is capped at 240 to keep the rendered clips small and quick. The pane's
    // footer still reads 1080p, so the cap does not show in its text.
    ExportSocialPaneInput input(std::vector<core::Clip> clips) const {
        ExportSocialPaneInput in;
        in.clips = std::move(clips);
        in.project = project;
        in.exportSettings = exporting::ExportSettings::defaults();
        in.exportSettings.maxOutputShortEdge = 240;
        in.burnInCaptions = false;
        return in;
    }
    // Returns once the window is exposed, because later checks with isVisible() and the simulated
    // keys need a pane that is really shown. Call it after restartAccounts(): the pane keeps the
    // service pointers it gets here, and a restart would leave them dangling.
    std::unique_ptr<ExportSocialPane> openPane(std::vector<core::Clip> clips) {
        auto pane = std::make_unique<ExportSocialPane>(input(std::move(clips)), services());
        pane->onDismiss = [this] { ++dismissed; };
        pane->resize(560, 900);
        pane->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        return pane;
    }
    // The ranges overlap but end by 2.0, the length of the source video. Clip ids are new on each
    // call, so a test that compares ids has to keep the vector it passed in.
    std::vector<core::Clip> threeClips() const {
        return {clip("Mulch keeps roots cool", 0.0, 1.0), clip("Water at dawn", 0.5, 1.5),
                clip("Compost in six weeks", 1.0, 2.0)};
    }

    int dismissed = 0;
};

// Follows one pane through three attempts: a first schedule, a second that must replace it, and a
// third in the past that must change nothing. The clips stay the same throughout, which is what
// makes the second attempt a replacement.
TEST_F(ExportPaneTest, SchedulesThreeClipsFifteenMinutesApartAndReplacesThemWhenScheduledAgain) {
    connectYouTube();
    restartAccounts();
    const auto clips = threeClips();
    auto pane = openPane(clips);
    ExportSocialPaneModel& m = pane->model();
    ASSERT_EQ(pane->titleFields().size(), 3u);
    EXPECT_EQ(pane->titleFields()[1]->text(), "Water at dawn");
    EXPECT_EQ(pane->scheduleButton()->text(), "Schedule 3 Posts");
    EXPECT_EQ(pane->postButton()->text(), "Post 3 to YouTube");
    EXPECT_EQ(pane->footer()->text(),
              "Uses Local aspect and resolution (9:16 \u00B7 1080p). Captions burn in if Local "
              "has them on.");

    // A bad second title disables both buttons; the message under the fields
    // speaks for the first clip only.
    pane->titleFields()[1]->clear();
    // clear() emits textChanged but not textEdited; typed keys emit both, so this edit arrives as
    // a user's would. The lone space also shows that a blank title counts as missing.
    QTest::keyClicks(pane->titleFields()[1], " ");
    EXPECT_FALSE(pane->postButton()->isEnabled());
    EXPECT_FALSE(pane->scheduleButton()->isEnabled());
    EXPECT_TRUE(pane->textMessage()->isHidden());
    pane->titleFields()[0]->clear();
    // With the first title blank as well, the message appears, since it follows the first clip.
    QTest::keyClicks(pane->titleFields()[0], " ");
    EXPECT_EQ(pane->textMessage()->text(), "Add a title before posting.");
    EXPECT_FALSE(pane->textMessage()->isHidden());
    pane->titleFields()[0]->clear();
    QTest::keyClicks(pane->titleFields()[0], "Mulch keeps roots cool");
    pane->titleFields()[1]->clear();
    QTest::keyClicks(pane->titleFields()[1], "Water before the sun");
    EXPECT_TRUE(pane->scheduleButton()->isEnabled());

    // Tomorrow at ten is in the future whatever the hour the test runs, and has no seconds that
    // could be lost when the date is shown or stored.
    const QDateTime start(QDate::currentDate().addDays(1), QTime(10, 0));
    m.setScheduledDate(start);
    pane->scheduleButton()->click();
    QMessageBox* scheduled = waitForDialog("scheduledAlert", 2000);
    ASSERT_TRUE(scheduled);
    EXPECT_EQ(scheduled->text(), "Scheduled");
    EXPECT_TRUE(scheduled->informativeText().startsWith(
        "Saved 3 posts on this computer, starting " + mediumDateTime(start) + ", spaced"));
    EXPECT_TRUE(scheduled->informativeText().contains("spaced 15 minutes apart"));
    // This local hides the fixture's member of the same name, which holds the store's raw bytes;
    // here it is the decoded records.
    auto stored = schedules->loadAll();
    ASSERT_EQ(stored.size(), 3u);
    // The offsets are 900 seconds times the index, so the posts fall at 10:00, 10:15 and 10:30, in
    // the order of the clips given to the pane.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].clipId, clips[i].id);
        EXPECT_EQ(stored[i].scheduledAt.toLocalTime(), start.addSecs(900 * static_cast<int>(i)));
        EXPECT_EQ(stored[i].platform, "YouTube");
        EXPECT_EQ(stored[i].privacyRaw, "unlisted");
        EXPECT_FALSE(stored[i].extraJSON);
        EXPECT_TRUE(reminders.isPending(*stored[i].notificationID));
    }
    // The title typed in the pane is stored, not the clip's own "Water at dawn".
    EXPECT_EQ(stored[1].title, "Water before the sun");
    // Each scheduled post also leaves a JSON file in the folder that services() names as
    // scheduleFolder.
    EXPECT_EQ(QDir(dir.filePath("exports")).entryList({"*_schedule.json"}).size(), 3);
    EXPECT_EQ(pane->scheduleButton()->text(), "Scheduled!");
    EXPECT_FALSE(screenshot(*pane, "export-social-pane.png").isEmpty());
    // Done after a successful schedule closes the sheet through onDismiss; after a failed post it
    // must not, as the next test checks.
    click(scheduled, "doneButton");
    EXPECT_EQ(dismissed, 1);

    // Scheduling the same clips again replaces the three records and reminders.
    const QStringList firstReminders = {*stored[0].notificationID, *stored[1].notificationID,
                                        *stored[2].notificationID};
    // One hour later gives 11:00, 11:15 and 11:30. The old reminder ids were copied above because
    // the next load overwrites the records that held them.
    m.setScheduledDate(start.addSecs(3600));
    pane->scheduleButton()->click();
    stored = schedules->loadAll();
    // Three records rather than six: the clips' earlier entries were replaced, not added to.
    ASSERT_EQ(stored.size(), 3u);
    for (const QString& id : firstReminders) EXPECT_FALSE(reminders.isPending(id));
    // The count together with the loop above shows that the old reminders were cancelled and
    // exactly three new ones took their place.
    EXPECT_EQ(reminders.pendingIdentifiers().size(), 3);

    // A start already past is refused and nothing changes.
    m.setScheduledDate(QDateTime::currentDateTime().addSecs(-60));
    pane->scheduleButton()->click();
    EXPECT_EQ(pane->scheduleMessage()->text(),
              "That time has already passed. Pick a time in the future.");
    // The first record is still at 11:00, so the refusal came before any stored record was
    // touched.
    EXPECT_EQ(schedules->loadAll()[0].scheduledAt.toLocalTime(), start.addSecs(3600));
}

// The server refuses the second of three uploads. The run must keep the first, report the second
// and leave the third alone, and the sheet must stay open so that the user can go on from there.
TEST_F(ExportPaneTest, PostsClipsInTurnAndStopsAtTheFirstFailure) {
    connectYouTube();
    restartAccounts();
    platforms.failUploadNumber = 2;
    auto pane = openPane(threeClips());
    pane->postButton()->click();
    QMessageBox* confirm = waitForDialog("paneConfirmation", 2000);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "Post 3 clips to YouTube now?");
    EXPECT_EQ(confirm->textFormat(), Qt::PlainText);
    click(confirm, "confirmPost");
    // The run starts from the dialog's button, so the progress page is waited for rather than read
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isShowingProgress(); }, 2000));
    EXPECT_TRUE(pane->progressLine()->text().startsWith("1 of 3 \u00B7 "));

    // Uses the long default wait, because the first clip has to be rendered and uploaded, and the
    // second attempted, before this dialog can come.
    QMessageBox* failed = waitForDialog("postFailedAlert");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text(), "Post Failed");
    EXPECT_EQ(failed->informativeText(), posting->postingError());
    EXPECT_FALSE(failed->informativeText().isEmpty());
    // The server's words, as they are.
    EXPECT_EQ(failed->findChild<QLabel*>("qt_msgbox_informativelabel")->textFormat(),
              Qt::PlainText);
    // The two counts differ on purpose: postedCount() counts clips that went up, here 1, while the
    // server's counter includes the refused attempt, so it stands at 2.
    EXPECT_EQ(pane->model().postedCount(), 1);
    EXPECT_EQ(platforms.uploads.load(), 2);  // the third clip is not tried
    // Each clip's upload is a job of its own: the pane holds the second's.
    const core::Job* job = pane->model().job();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->label(), "Posting \u201CWater at dawn\u201D to YouTube");
    EXPECT_EQ(job->state(), core::Job::State::failed);
    EXPECT_EQ(job->errorMessage(), posting->postingError());
    // After a failure the pane returns from the progress view to the form.
    EXPECT_FALSE(pane->isShowingProgress());
    click(failed, "doneButton");
    // Nothing was dismissed: Done here closes the alert but leaves the sheet open.
    EXPECT_EQ(dismissed, 0);
    // The first upload went up under its own title with the clip's tags.
    const auto metadata = testing::FakePlatforms::uploadedMetadata(*server);
    EXPECT_EQ(metadata[0]["snippet"].toObject()["title"].toString(), "Mulch keeps roots cool");

    // With the service free again, one clip posts and the pane says so.
    platforms.failUploadNumber = 0;
    // The server's counter is not reset, so this upload is number 3. It goes through because
    // upload numbers start at 1 and a failUploadNumber of 0 matches none of them.
    auto single = openPane({clip("Rain barrels")});
    single->postButton()->click();
    click(waitForDialog("paneConfirmation", 2000), "confirmPost");
    QMessageBox* posted = waitForDialog("postedAlert");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->text(), "Posted");
    EXPECT_EQ(posted->informativeText(), "Uploaded to YouTube.");
    ASSERT_TRUE(posted->findChild<QPushButton*>("viewPost"));
}

// The sheet closing or its switch going back to Local takes the pane away,
// not the posts the user confirmed: each clip is still posted in turn, and a
// pane shown again during the run shows its progress and its end.
TEST_F(ExportPaneTest, ARunGoesOnToItsLastClipWhenThePaneGoes) {
    for (const bool switchBack : {true, false}) {
        SCOPED_TRACE(switchBack ? "switched to Local and back" : "sheet closed");
        connectYouTube();
        restartAccounts();
        // The fake platforms outlive restartAccounts(), so the counter is set back for each pass.
        // Without this the second pass would number its uploads 4 to 6: the hold on upload 1 would
        // never match, and the last link would end in vid6.
        platforms.uploads = 0;
        platforms.holdUploadNumber = 1;
        // The server's request log is not cleared between passes: this is 0 in the first and 3 in
        // the second, and mid(before) below keeps just the current pass's uploads.
        const auto before = testing::FakePlatforms::uploadedMetadata(*server).size();
        int made = 0;
        auto pages =
            std::make_unique<ExportDestinationPages>(new QLabel("Local"), [&](QWidget* parent) {
                // The factory calls threeClips() anew, so a second pane has clips with other ids.
                // The progress it shows therefore cannot come from matching clip ids; it has to be
                // found through the shared posting service.
                ++made;
                return new ExportSocialPane(input(threeClips()), services(), parent);
            });
        pages->resize(560, 800);
        pages->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pages.get()));
        pages->destinationSwitch()->segment(ExportSheetDestination::social)->click();
        pages->socialPane()->postButton()->click();
        click(waitForDialog("paneConfirmation", 2000), "confirmPost");
        // The first clip is rendered and its upload waits in the server.
        ASSERT_TRUE(QTest::qWaitFor([&] { return platforms.uploads.load() == 1; }, 60000));

        // From here until the hold is lifted the run cannot move past its first clip, so the
        // progress checks below do not race with it.
        if (switchBack) {
            pages->destinationSwitch()->segment(ExportSheetDestination::local)->click();
            // socialPane() reads a QPointer, which turns null when the pane is really destroyed.
            // Waiting for that ensures that the next choice of Social meets a run without its
            // first pane.
            ASSERT_TRUE(QTest::qWaitFor([&] { return pages->socialPane() == nullptr; }));
            pages->destinationSwitch()->segment(ExportSheetDestination::social)->click();
            ASSERT_EQ(made, 2);
            ExportSocialPane* again = pages->socialPane();
            EXPECT_TRUE(again->isShowingProgress());
            EXPECT_TRUE(again->progressLine()->text().startsWith("1 of 3 \u00B7 "));
            // Lifted after the progress was read; released earlier, the run could already have
            // moved on from "1 of 3".
            platforms.holdUploadNumber = 0;
            QMessageBox* posted = waitForDialog("postedAlert");
            ASSERT_TRUE(posted);
            EXPECT_EQ(posted->informativeText(), "Uploaded 3 clips to YouTube.");
            // The closing dialog belongs to the pane now on screen, not to the one that started
            // the run.
            EXPECT_EQ(posted->parentWidget(), again);
        } else {
            pages.reset();  // what closing the sheet does to its pane
            platforms.holdUploadNumber = 0;
            // No pane is left to show a dialog, so the end is read from the service and from
            // PostingRun: the test goes on once neither reports anything active. The generous
            // limit covers the rendering of the remaining clips.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !posting->isPosting() && !PostingRun::active(*posting); }, 120000));
        }
        EXPECT_EQ(platforms.uploads.load(), 3);
        EXPECT_EQ(posting->postingError(), "");
        // The fake server builds the video id from the upload's number, so vid3 means that the
        // third clip was the last to finish.
        EXPECT_EQ(posting->lastPostedVideoURL(), "https://youtu.be/vid3");
        const auto metadata = testing::FakePlatforms::uploadedMetadata(*server).mid(before);
        ASSERT_EQ(metadata.size(), 3);
        EXPECT_EQ(metadata[2]["snippet"].toObject()["title"].toString(), "Compost in six weeks");
        // waitForDialog() takes the first visible box with a given name, so boxes left open by
        // this pass are closed before the next one looks for its own.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w)) w->close();
    }
}

// Checks the values sent to the Graph API, not the pane's fields, so it covers the way from the
// model through the posting service to the request body.
TEST_F(ExportPaneTest, PostsAReelWithItsCaptionCoverAndCollaborators) {
    connectInstagram();
    restartAccounts();
    auto pane = openPane({clip("Rain barrels", 0.0, 2.0)});
    ExportSocialPaneModel& m = pane->model();
    ASSERT_EQ(m.platform(), SocialPlatform::instagram);
    m.setInstagramBody(QStringLiteral("  Catch every drop.  "));
    // Sent as thumb_offset in milliseconds: 1.25 seconds becomes 1250, inside this two-second
    // clip.
    m.setCoverSeconds(1.25);
    // One string covers the clean-up rules: the @ is dropped, "ann" repeats "Ann" apart from case,
    // the space inside "bob smith" goes, the blank entry is skipped and the list stops at three.
    // What is sent is "Ann,bobsmith,carl", without dave.
    m.setCollaborators(QStringLiteral("@Ann, ann, bob smith, , carl, dave"));
    // The share-to-feed choice sits in a row titled "Share".
    const QLabel* shareTitle = nullptr;
    // The control is found by the text of its first button. Every form layout is then asked for
    // its label, and labelForField() gives null in those that do not hold the control.
    for (auto* control : pane->findChildren<SegmentedControl*>())
        if (control->button(0)->text() == "Reels + Feed")
            for (auto* form : pane->findChildren<QFormLayout*>())
                if (auto* l = qobject_cast<QLabel*>(form->labelForField(control))) shareTitle = l;
    ASSERT_TRUE(shareTitle);
    EXPECT_EQ(shareTitle->text(), "Share");
    EXPECT_FALSE(screenshot(*pane, "export-social-pane-reel.png").isEmpty());
    m.setShareToFeed(false);
    pane->postButton()->click();
    QMessageBox* confirm = waitForDialog("paneConfirmation", 2000);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "Post this Reel to Instagram now?");
    click(confirm, "confirmPost");
    QMessageBox* posted = waitForDialog("postedAlert");
    ASSERT_TRUE(posted) << posting->postingError().toStdString();
    EXPECT_EQ(posted->informativeText(), "Posted to @studio.");
    click(posted, "viewPost");
    // services() records links in this list instead of opening a browser, so View Post can be
    // checked without leaving the test.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "https://www.instagram.com/reel/abc/");
    const QJsonObject container =
        QJsonDocument::fromJson(server->requestsTo("/v22.0/IG1/media").first().body).object();
    // The title and the body are joined by a blank line, and the spaces around the body are
    // trimmed.
    EXPECT_EQ(container["caption"].toString(), "Rain barrels\n\nCatch every drop.");
    EXPECT_EQ(container["thumb_offset"].toInt(), 1250);
    EXPECT_EQ(container["collaborators"].toString(), "Ann,bobsmith,carl");
    EXPECT_FALSE(container["share_to_feed"].toBool());
}

// Each Reel's caption is its title over the shared body: the message under
// the caption speaks for the first Reel, while Post judges every one.
TEST_F(ExportPaneTest, TheCaptionMessageSpeaksForTheFirstReel) {
    connectInstagram();
    restartAccounts();
    // The titles have 4 and 18 characters, and the blank line adds 2. A body of 2190 gives
    // captions of 2196 and 2210, so just the second breaks the limit of 2200; a body of 2195 makes
    // the first 2201 and brings up the message.
    auto pane = openPane({clip("Rain"), clip("Rain barrels catch")});
    ExportSocialPaneModel& m = pane->model();
    ASSERT_EQ(m.platform(), SocialPlatform::instagram);
    m.setInstagramBody(QString(2190, QLatin1Char('a')));  // the second caption runs to 2210
    EXPECT_FALSE(pane->postButton()->isEnabled());
    EXPECT_TRUE(pane->textMessage()->isHidden());
    m.setInstagramBody(QString(2195, QLatin1Char('a')));  // the first runs to 2201
    EXPECT_EQ(pane->textMessage()->text(), "Caption must be 2200 characters or fewer.");
    EXPECT_FALSE(pane->textMessage()->isHidden());
}

// Covers two separate reasons for disabled buttons: a pane without clips though an account is
// connected, and a pane with a clip on a platform that has no account.
TEST_F(ExportPaneTest, NothingToPostOrNoAccountCannotPost) {
    connectInstagram();
    restartAccounts();
    auto empty = openPane({});
    // Only Instagram is connected: the pane opens on it.
    EXPECT_EQ(empty->model().platform(), SocialPlatform::instagram);
    EXPECT_FALSE(empty->postButton()->isEnabled());
    EXPECT_FALSE(empty->scheduleButton()->isEnabled());
    // Calls the model directly, past the disabled button, to show that the model itself does
    // nothing with an empty list.
    empty->model().postSelectedClips();
    EXPECT_FALSE(dialogNamed("postedAlert"));
    // Scheduling no clips hands back a value, and the next check shows that no record was stored
    // with it.
    EXPECT_TRUE(empty->model().scheduleSelectedClips().has_value());
    EXPECT_TRUE(schedules->loadAll().empty());

    auto pane = openPane({clip("Rain barrels", 0.0, 0.3)});
    EXPECT_TRUE(pane->postButton()->isEnabled());
    // The clip lasts 0.3 seconds, yet the cover range still reaches 0.5, so a very short clip does
    // not shrink it below half a second.
    EXPECT_EQ(pane->model().coverMaximum(), 0.5);
    pane->platformChooser()->tile(SocialPlatform::youtube)->click();
    EXPECT_EQ(pane->model().platform(), SocialPlatform::youtube);
    EXPECT_FALSE(pane->postButton()->isEnabled());
    ASSERT_TRUE(pane->accountCard());
    EXPECT_EQ(pane->accountCard()->platform(), SocialPlatform::youtube);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pane->accountCard()->connectButton()->isVisible(); }, 1000));
    // The title field is filled from the clip after the change of platform too.
    EXPECT_EQ(pane->titleFields()[0]->text(), "Rain barrels");
}

// The playlist chosen belongs to the connected channel: once YouTube is
// disconnected the pane no longer names it, so a post after the next sign-in
// (perhaps to another channel) does not either.
TEST_F(ExportPaneTest, ADisconnectForgetsThePlaylistChosen) {
    connectYouTube();
    restartAccounts();
    auto pane = openPane({clip("Rain barrels")});
    // The playlists are fetched from the fake server after the account is read, so PL1 may not be
    // there at first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posting->playlists().empty(); }, 10000));
    pane->model().setSelectedPlaylistId("PL1");
    ASSERT_EQ(pane->model().selectedPlaylistId(), "PL1");
    accounts->disconnectYouTube();
    // The selection may be cleared a little after the disconnect, so the event loop runs until it
    // is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->model().selectedPlaylistId().isEmpty(); }));
    EXPECT_FALSE(pane->model().isConnected());
}

// Counts the factory's calls and types a title into the first pane to show that a pane's edits are
// not carried over to the next one.
TEST_F(ExportPaneTest, TheSheetsSwitchBuildsAFreshPaneEachTimeSocialIsChosen) {
    auto* local = new QLabel("Local export form");
    int made = 0;
    ExportDestinationPages pages(local, [&](QWidget* parent) {
        ++made;
        return new ExportSocialPane(input({clip("Rain barrels")}), services(), parent);
    });
    pages.resize(560, 700);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    EXPECT_EQ(pages.destinationSwitch()->objectName(), "vantorel.exportDestination");
    EXPECT_TRUE(local->isVisible());
    pages.destinationSwitch()->segment(ExportSheetDestination::social)->click();
    ASSERT_TRUE(pages.socialPane());
    EXPECT_TRUE(pages.socialPane()->isVisible());
    EXPECT_FALSE(local->isVisible());
    // Changes the model of the first pane; going back to Local drops that pane and "Typed" with
    // it.
    pages.socialPane()->model().setTitle(pages.socialPane()->model().clips()[0].id, "Typed");
    pages.destinationSwitch()->segment(ExportSheetDestination::local)->click();
    EXPECT_TRUE(local->isVisible());
    pages.destinationSwitch()->segment(ExportSheetDestination::social)->click();
    EXPECT_EQ(made, 2);
    // The field shows the clip's own title again, since the second pane was built from fresh
    // input.
    EXPECT_EQ(pages.socialPane()->titleFields()[0]->text(), "Rain barrels");
    // The raw value is matched as written: "Local" with a capital is refused, while "social" is
    // accepted.
    EXPECT_FALSE(exportSheetDestinationFromRaw("Local"));
    EXPECT_EQ(exportSheetDestinationFromRaw("social"), ExportSheetDestination::social);
}

TEST_F(ExportPaneTest, TheExportSheetShowsTheSwitchAndItsSocialFace) {
    connectYouTube();
    connectInstagram();
    restartAccounts();
    using exporting::views::ExportSheet;
    // This hook is shared by all export sheets, so it must be set before the sheet below is
    // constructed, as the constructor is what calls it. The inner factory runs later, when Social
    // is chosen, and by then the sheet it refers to is complete.
    ExportSheet::destinationPages() = [this](ExportSheet& sheet, QWidget* local) -> QWidget* {
        return new ExportDestinationPages(
            local,
            [this, &sheet](QWidget* parent) {
                ExportSocialPaneInput in = input(sheet.input().clips);
                // Takes the sheet's current settings in place of the small test ones from input().
                // No clip is rendered in this test, so the larger size costs nothing.
                in.exportSettings = sheet.model().settings();
                auto* pane = new ExportSocialPane(std::move(in), services(), parent);
                pane->onDismiss = [&sheet] { sheet.close(); };
                return pane;
            },
            &sheet);
    };
    exporting::views::ExportSheetInput in;
    in.clips = {clip("Mulch keeps roots cool"), clip("Water at dawn")};
    in.project = project;
    exporting::ExportViewModel::Services exportServices;
    // Settings come from the defaults and saving does nothing, so the test neither depends on the
    // user's saved export settings nor changes them.
    exportServices.loadSettings = [] { return exporting::ExportSettings::defaults(); };
    exportServices.saveSettings = [](const exporting::ExportSettings&) {};
    ExportSheet sheet(in, exportServices);
    // Cleared as soon as the sheet has its pages. The stored lambda captures this fixture, and a
    // sheet made in a later test would otherwise call it after the fixture is gone.
    ExportSheet::destinationPages() = nullptr;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto* pages = sheet.findChild<ExportDestinationPages*>();
    ASSERT_TRUE(pages);
    EXPECT_TRUE(sheet.exportButton()->isVisible());
    pages->destinationSwitch()->segment(ExportSheetDestination::social)->click();
    ASSERT_TRUE(pages->socialPane());
    // The sheet's own Export button belongs to Local; on Social the pane brings its own buttons.
    EXPECT_FALSE(sheet.exportButton()->isVisible());
    // With both accounts connected the pane opens on YouTube.
    EXPECT_EQ(pages->socialPane()->postButton()->text(), "Post 2 to YouTube");
    EXPECT_FALSE(screenshot(sheet, "export-sheet-social.png").isEmpty());
    pages->socialPane()->platformChooser()->tile(SocialPlatform::instagram)->click();
    EXPECT_EQ(pages->socialPane()->postButton()->text(), "Post 2 to Instagram");
    EXPECT_FALSE(screenshot(sheet, "export-sheet-instagram.png").isEmpty());
    // Cancel reaches the sheet through the onDismiss set in the factory above, which closes it.
    pages->socialPane()->cancelButton()->click();
    EXPECT_FALSE(sheet.isVisible());
}

}  // namespace
}  // namespace vantorel::social::views
