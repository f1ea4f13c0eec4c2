/*
 * Drives the Social tab, and at times its model alone, against a fixture with a local server, a
 * schedule store, reminders and recorders for opened links and copied text. The fixture holds one
 * clip and hands the model a callback that rebuilds the clip's context, so a test can change the
 * clip or its spoken text and see the change on the next read. Tests that need an account connect
 * it and restart the accounts before the tab opens, because the connected accounts decide where
 * the tab starts. Posting, frame making and text generation finish later, so the tests wait on a
 * condition with a time limit before they check results.
 */
#include "social/views/social_tab_view.h"

#include "core/error.h"
#include "core/source_video_access.h"
#include "export/model/export_settings.h"
#include "social/views/account_cards.h"
#include "social/views/calendar_week_view.h"
#include "social/views/posting_screens_test_support.h"
#include "social/views/social_symbols.h"
#include "social/views/social_widgets.h"
#include "testing/console_lines.h"
#include "testing/file_bytes.h"
#include "ui/design_tokens.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>

#include <atomic>
#include <thread>

namespace vantorel::social::views {
namespace {

// The callbacks given to the tab capture the fixture itself. Each window is a local of its test
// body, so the tab is gone before the members those callbacks read.
class SocialTabTest : public testing::PostingScreensTest {
protected:
    void SetUp() override {
        PostingScreensTest::SetUp();
        // Renders for posting stay small.
        exporting::ExportSettings settings = exporting::ExportSettings::defaults();
        // The limit is on the shorter side: a 9:16 picture comes out at no more than about 240 by
        // 427 pixels, which keeps the tests that really render quick.
        settings.maxOutputShortEdge = 240;
        settings.save();
        // A slash separates folders in a path, so a file name made from this title can't carry it
        // as it is. The scheduling test expects its JSON file directly inside the exports folder.
        edited = clip("Watering at dawn / why");
    }

    // The tab in a scrolling window, as the editor shows it.
    std::unique_ptr<QScrollArea> openTab() {
        // The caller must keep the returned window for as long as it uses `tab`: the scroll area
        // owns the tab and deletes it with itself.
        auto window = std::make_unique<QScrollArea>();
        window->setWidgetResizable(true);
        window->resize(420, 900);
        tab = new SocialTabView([this] { return context(); }, services());
        // `chosenFile` is read at the click, not here, so a test can choose one file after another
        // in the same tab. Left empty, it stands for a chooser closed without a choice.
        tab->thumbnailChooser = [this](QWidget*) { return chosenFile; };
        window->setWidget(tab);
        // The tab has a model and controls only while it is shown, so `tab->model()` and the
        // control getters are of use only after this call.
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    // Built afresh from `edited`, `project` and `spoken` on each call and returned by value. A
    // test that assigns to one of them therefore changes what the model reads next, without
    // building a new model.
    SocialClipContext context() const {
        SocialClipContext c;
        c.clip = edited;
        c.project = project;
        c.title = edited.title;
        c.previewAspectRatio = 9.0 / 16.0;
        c.startTime = edited.startTime;
        c.endTime = edited.endTime;
        c.effectiveHookText = edited.hookText;
        c.spokenText = spoken;
        return c;
    }
    // What the speech engine heard in the clip: no case, no punctuation.
    QString spoken = QStringLiteral("water your beds at dawn before the sun gets hot");
    // Reads a draft straight from the settings, past the model. The key is the prefix followed by
    // the clip's id in capitals without braces, and must match the model's spelling exactly; a
    // missing draft reads as an empty string.
    QString draft(const char* prefix) const {
        return QSettings()
            .value(QLatin1String(prefix) + edited.id.toString(QUuid::WithoutBraces).toUpper())
            .toString();
    }
    // Puts a schedule in the store as if it had been saved earlier. Call it before `openTab()`,
    // since the tab restores the clip's schedule as it is shown. Storing it also makes the
    // reminder `id` pending, which the posting test checks before it goes on.
    void scheduleFor(const QString& platform, const QDateTime& when, const QString& id) {
        ClipScheduleService::Schedule s;
        s.clipId = edited.id;
        s.projectId = project.id;
        s.platform = platform;
        s.scheduledAt = when;
        s.title = "Stored schedule title";
        s.caption = "Stored caption";
        s.privacyRaw = "private";
        s.notificationID = id;
        schedules->upsert(s);
    }

    core::Clip edited;
    // Owned by the window from `openTab()`, so it must not be used once that window is gone. A
    // second `openTab()` points it at the new tab.
    SocialTabView* tab = nullptr;
    QString chosenFile;
};

// Follows one post from the stored schedule through the question, the upload and the alert to what
// is left behind: the schedule marked as posted, its reminder withdrawn and the queue hidden.
TEST_F(SocialTabTest, PostsTheClipNowAndWithdrawsItsPendingReminder) {
    connectYouTube();
    restartAccounts();
    scheduleFor("YouTube", QDateTime::currentDateTime().addDays(2), "REMINDER-1");
    ASSERT_TRUE(reminders.isPending("REMINDER-1"));
    auto window = openTab();
    SocialTabModel* m = tab->model();
    ASSERT_TRUE(m);
    // The stored schedule brings back its copy.
    EXPECT_EQ(tab->titleField()->text(), "Stored schedule title");
    // The stored text "private" must come back as the matching enum value; the question below then
    // names the same privacy.
    EXPECT_EQ(m->privacy(), YouTubeAPIService::PrivacyStatus::privateVideo);
    ASSERT_TRUE(tab->queueSection()->isVisible());

    // Key clicks add to the text already in the field, so the restored title has to go first.
    tab->titleField()->clear();
    QTest::keyClicks(tab->titleField(), "  Water at dawn  ");
    // The counter leaves out the outer spaces: 17 characters are typed, and "Water at dawn"
    // without its two spaces on either side is 13.
    EXPECT_EQ(tab->titleCounter()->text(), "13/100");
    ASSERT_TRUE(tab->postNowButton()->isEnabled());
    tab->postNowButton()->click();
    QMessageBox* confirm = waitForDialog("postConfirmation", 2000);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "Post 'Water at dawn' to YouTube now?");
    EXPECT_EQ(confirm->informativeText(),
              "The clip will be exported and uploaded immediately. Privacy: \U0001F512 Private.");
    // Nothing is posted until this answer. The click on Post Now only opens the question, and it
    // returns at once so that the test can find the dialog and press its button.
    click(confirm, "confirmPost");
    ASSERT_TRUE(QTest::qWaitFor([&] { return posting->isPosting(); }, 2000));
    EXPECT_FALSE(tab->postNowButton()->isVisible());
    EXPECT_TRUE(tab->progressBar()->isVisible());
    EXPECT_TRUE(tab->progressText()->text().startsWith("Uploading to YouTube\u2026 "));

    QMessageBox* posted = waitForDialog("postedAlert");
    ASSERT_TRUE(posted) << posting->postingError().toStdString();
    EXPECT_EQ(posted->text(), "Posted!");
    EXPECT_EQ(posted->informativeText(), "'Water at dawn' was successfully uploaded to YouTube.");
    EXPECT_EQ(screenshot(*window, "social-tab-posted.png").isEmpty(), false);
    click(posted, "viewPost");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "https://youtu.be/vid1");

    const auto metadata = testing::FakePlatforms::uploadedMetadata(*server);
    ASSERT_EQ(metadata.size(), 1);
    const QJsonObject snippet = metadata[0]["snippet"].toObject();
    EXPECT_EQ(snippet["title"].toString(), "Water at dawn");
    EXPECT_EQ(snippet["tags"].toArray().size(), 2);
    // An MP4 file opens with a four-byte box size followed by the box type "ftyp". Finding it at
    // bytes 4 to 7 shows that the body sent is the video itself and not a path or an empty file.
    EXPECT_EQ(server->requestsTo("/yt-session/1").first().body.mid(4, 4), "ftyp");
    // The schedule is kept after posting, with a new status. The queue hides because it holds
    // nothing still waiting, not because the record is gone.
    const auto marked = schedules->findSchedule(edited.id, QString("YouTube"));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->status, ClipScheduleService::PostStatus::posted);
    EXPECT_FALSE(reminders.isPending("REMINDER-1"));
    EXPECT_FALSE(tab->queueSection()->isVisible());
    // The draft ends up as the title that was posted, without the outer spaces that were typed.
    EXPECT_EQ(draft(SocialTabModel::kTitleDraft), "Water at dawn");
}

TEST_F(SocialTabTest, SchedulesOnThisComputerAndRefusesTimesAlreadyPast) {
    connectInstagram();
    restartAccounts();
    auto window = openTab();
    SocialTabModel* m = tab->model();
    // Only Instagram is connected: the tab opens on it.
    EXPECT_EQ(m->destination(), SocialPlatform::instagram);
    EXPECT_EQ(tab->titleField()->placeholderText(), "Hook line at the top of the caption");
    // With no draft and no schedule, the description starts as the clip's hook line closed with a
    // full stop.
    EXPECT_EQ(tab->descriptionEditor()->toPlainText(), "Water before the sun does.");
    tab->titleField()->clear();
    QTest::keyClicks(tab->titleField(), "Hook");
    // A chip does two things: it adds its tag to the end of the description and copies the tag.
    // The second click finds the tag already there and must not add it twice.
    tab->hashtagChips().at(0)->click();
    EXPECT_EQ(m->caption(), "Water before the sun does. #gardening");
    EXPECT_EQ(copied.last(), "#gardening");
    tab->hashtagChips().at(0)->click();
    EXPECT_EQ(m->caption(), "Water before the sun does. #gardening");
    QTest::keyClicks(tab->collaboratorsField(), "@Ann, ann, bob smith");

    // A time already past is refused with a message and nothing is stored.
    m->setScheduledDate(QDateTime::currentDateTime().addSecs(-120));
    tab->scheduleButton()->click();
    EXPECT_EQ(tab->scheduleMessage()->text(),
              "That time has already passed. Pick a time in the future.");
    EXPECT_TRUE(schedules->loadAll().empty());

    // Tomorrow at 18:30, then moved to the day after through the week strip.
    const QDateTime when(QDate::currentDate().addDays(1), QTime(18, 30, 42));
    m->setScheduledDate(when);
    tab->scheduleButton()->click();
    EXPECT_TRUE(tab->scheduleMessage()->isHidden());
    EXPECT_EQ(tab->scheduleButton()->text(), "Schedule Saved!");
    const auto saved = schedules->findSchedule(edited.id, QString("Instagram"));
    ASSERT_TRUE(saved);
    // For Instagram the title becomes the first line of the caption, followed by an empty line and
    // the description.
    EXPECT_EQ(saved->caption, "Hook\n\nWater before the sun does. #gardening");
    // Both suggested tags are stored, although only the first was clicked into the caption: the
    // tag list doesn't depend on the chips.
    EXPECT_EQ(saved->tagsJSON, R"(["gardening","watering"])");
    const QJsonObject extra = QJsonDocument::fromJson(saved->extraJSON->toUtf8()).object();
    // The collaborators are stored just as typed, with the repeated name and the name with a space
    // still in them.
    EXPECT_EQ(extra["collaborators"].toString(), "@Ann, ann, bob smith");
    EXPECT_TRUE(reminders.isPending(*saved->notificationID));
    EXPECT_EQ(QDir(dir.filePath("exports")).entryList({"*_schedule.json"}).size(), 1);
    ASSERT_TRUE(tab->queueSection()->isVisible());
    EXPECT_TRUE(tab->calendar()->hasPosts(when.date()));
    // "Schedule Saved!" is a passing label; the button must return to its usual text by itself.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return tab->scheduleButton()->text() == "Schedule Post"; }, 2000));

    // Two more clips' posts fill the queue; the strip marks their days.
    for (int i = 2; i <= 3; ++i) {
        // Each post gets a clip id of its own, so it adds a row beside the edited clip's schedule.
        // With `i` at 2 and 3 they fall two and three days after `when`, which puts them behind it
        // in the queue.
        ClipScheduleService::Schedule other;
        other.clipId = QUuid::createUuid();
        other.projectId = project.id;
        other.platform = i == 2 ? "YouTube" : "Instagram";
        other.scheduledAt = when.addDays(i);
        other.title = QStringLiteral("Compost in %1 weeks").arg(i);
        other.notificationID = QStringLiteral("R%1").arg(i);
        schedules->upsert(other);
    }
    // These posts went straight into the store, so the model is told to read the queue again.
    m->reloadQueue();
    EXPECT_EQ(tab->queueSection()->findChildren<QLabel*>("queueTitle").size(), 3);
    EXPECT_TRUE(tab->calendar()->hasPosts(when.date().addDays(2)));
    EXPECT_FALSE(screenshot(*tab, "social-tab-queue.png").isEmpty());

    // Deleting a row drops that schedule and its reminder.
    tab->queueSection()->findChildren<QAbstractButton*>("queueDelete").at(1)->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tab->queueSection()->findChildren<QLabel*>("queueTitle").size() == 2; },
        2000));
    EXPECT_FALSE(reminders.isPending("R2"));
    EXPECT_TRUE(reminders.isPending(*saved->notificationID));
}

// A post whose time passes while the queue shows reads "OVERDUE", its date in
// orange, the next time its row paints; the list is not reloaded for it.
TEST_F(SocialTabTest, AQueuedPostTurnsOverdueWhenItsTimePassesWhileShown) {
    connectYouTube();
    restartAccounts();
    // The clock is a local that `now` reads by reference, so the test can move time without
    // waiting. It is declared before the window and so outlives the tab that asks for the time.
    QDateTime clock = QDateTime::currentDateTime();
    now = [&clock] { return clock; };
    scheduleFor("YouTube", clock.addSecs(3600), "REMINDER-1");
    auto window = openTab();
    ASSERT_TRUE(tab->queueSection()->isVisible());
    // The status label is looked up on each call, while the date label is kept as a pointer.
    // Comparing that pointer at the end shows whether the row was built anew.
    const auto status = [&] {
        return tab->queueSection()->findChild<QLabel*>("queueStatus")->text();
    };
    auto* date = tab->queueSection()->findChild<QLabel*>("queueDate");
    ASSERT_TRUE(date);
    EXPECT_EQ(status(), "SCHEDULED");
    EXPECT_FALSE(date->styleSheet().contains(QColor::fromRgbF(1, 0.5, 0.3).name()));

    // The post was due 3600 seconds after the start. Moving the clock on by 7200 leaves it an hour
    // late. The screenshot that follows makes the row paint, and the change is made there.
    clock = clock.addSecs(7200);
    EXPECT_FALSE(screenshot(*tab, "social-tab-overdue.png").isEmpty());
    EXPECT_EQ(status(), "OVERDUE");
    EXPECT_TRUE(date->styleSheet().contains(QColor::fromRgbF(1, 0.5, 0.3).name()));
    EXPECT_EQ(tab->queueSection()->findChild<QLabel*>("queueDate"), date);  // the same row
}

TEST_F(SocialTabTest, RestoresDraftsAndKeepsThumbnailsInsideItsOwnFolder) {
    connectYouTube();
    restartAccounts();
    const QString key = edited.id.toString(QUuid::WithoutBraces).toUpper();
    // Drafts are written straight to the settings before the tab opens, since it reads them as it
    // is shown. The spaces in the title must survive the restore, as trimming here would change
    // what the user typed.
    QSettings().setValue(QLatin1String(SocialTabModel::kTitleDraft) + key, "  Spaced title  ");
    QSettings().setValue(QLatin1String(SocialTabModel::kPlaylistDraft) + key, "PL-gone");
    QSettings().setValue(QLatin1String(SocialTabModel::kMadeForKidsDraft) + key, true);
    // A path draft that names a file outside the drafts folder is not taken up.
    QImage foreign(1080, 1920, QImage::Format_RGB32);
    foreign.fill(Qt::darkGreen);
    const QString foreignPath = dir.filePath("social-thumbnails-elsewhere.png");
    foreign.save(foreignPath);
    QSettings().setValue(QLatin1String(SocialTabModel::kThumbnailDraft) + key, foreignPath);

    auto window = openTab();
    SocialTabModel* m = tab->model();
    EXPECT_EQ(tab->titleField()->text(), "  Spaced title  ");
    EXPECT_TRUE(tab->madeForKidsToggle()->isChecked());
    EXPECT_TRUE(m->thumbnailPath().isEmpty());
    // The channel's playlists no longer hold the saved one: it is dropped with its draft.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->playlistPicker()->count() == 2; }, 10000));
    EXPECT_EQ(m->selectedPlaylistId(), "");
    EXPECT_FALSE(QSettings().contains(QLatin1String(SocialTabModel::kPlaylistDraft) + key));

    // Suggested frames come from the clip, vertical like it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->isGeneratingCandidates(); }, 30000));
    const auto tiles = tab->candidateTiles();
    ASSERT_EQ(tiles.size(), 3u);
    // Choosing a frame writes it to the drafts folder under the clip's key as a JPEG. The model
    // then points at that copy.
    tiles[1]->click();
    EXPECT_EQ(m->thumbnailPath(), QDir(dir.filePath("drafts")).filePath(key + ".jpg"));
    EXPECT_TRUE(m->thumbnailResolutionWarning().has_value() == false);

    // A chosen PNG replaces it; a GIF is refused and the PNG stays.
    QImage cover(1080, 1920, QImage::Format_RGB32);
    cover.fill(QColor(200, 120, 40));
    chosenFile = dir.filePath("cover.png");
    cover.save(chosenFile);
    tab->chooseImageButton()->click();
    EXPECT_EQ(m->thumbnailPath(), QDir(dir.filePath("drafts")).filePath(key + ".png"));
    chosenFile = dir.filePath("cover.gif");
    // The copy still holds PNG data under a .gif name, so the refusal rests on the file's
    // extension and not on its content.
    QFile::copy(dir.filePath("cover.png"), chosenFile);
    tab->chooseImageButton()->click();
    EXPECT_EQ(tab->thumbnailMessage()->text(), "Thumbnail must be a JPEG or PNG file.");
    EXPECT_TRUE(m->thumbnailPath().endsWith(".png"));
    EXPECT_FALSE(screenshot(*tab, "social-tab-thumbnail.png").isEmpty());

    // Removing the image deletes the tab's own copy and the draft that names it. The picture
    // outside the drafts folder stays, although a draft once named it.
    tab->removeImageButton()->click();
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.filePath("drafts")).filePath(key + ".png")));
    EXPECT_TRUE(QFileInfo::exists(foreignPath));
    EXPECT_FALSE(QSettings().contains(QLatin1String(SocialTabModel::kThumbnailDraft) + key));

    // An empty title blocks posting and says why.
    tab->titleField()->clear();
    // A single space counts as no title: the counter shows 0 and posting stays blocked, just as
    // with an empty field.
    QTest::keyClick(tab->titleField(), Qt::Key_Space);
    EXPECT_FALSE(tab->postNowButton()->isEnabled());
    EXPECT_EQ(tab->postNotice()->text(), "Add a title before posting.");
    // The exclamation symbol stands before the notice, in the same red.
    EXPECT_FALSE(screenshot(*tab, "social-tab-notice.png").isEmpty());
    ASSERT_TRUE(tab->postNoticeSymbol()->isVisible());
    // QPixmap has no comparison of its own, so both symbols are turned into images, which compare
    // pixel by pixel.
    EXPECT_EQ(tab->postNoticeSymbol()->pixmap().toImage(),
              symbols::pixmap("exclamationmark.circle.fill", ui::DS::danger(), 12).toImage());
    EXPECT_LT(tab->postNoticeSymbol()->geometry().right(), tab->postNotice()->geometry().left());
    EXPECT_EQ(tab->titleCounter()->text(), "0/100");
}

TEST_F(SocialTabTest, GeneratedTextComesFromTheLanguageModelElseTheDescriptionStays) {
    QStringList prompts;
    SocialServices withModel = services();
    withModel.generateText = [&prompts](const QString& prompt) {
        prompts << prompt;
        return QStringLiteral("\nDawn watering wins. Subscribe for more!\n");
    };
    edited.aiReason =
        QStringLiteral("Complete thought with strong semantic coherence and a clear payoff.");
    // The model is used without a tab here; it needs only the context callback and the services.
    // `prompts` is declared first because the generator writes to it by reference.
    SocialTabModel model([this] { return context(); }, withModel);
    model.setTitle(QStringLiteral("  Launch day  "));
    model.generateCaption();
    EXPECT_TRUE(model.isGeneratingCaption());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isGeneratingCaption(); }, 5000));
    // An answer that isn't blank is taken as it came, outer line breaks included.
    EXPECT_EQ(model.caption(), "\nDawn watering wins. Subscribe for more!\n");
    ASSERT_EQ(prompts.size(), 1);
    const QStringList lines = prompts[0].split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Write a YouTube Shorts description for this clip.");
    EXPECT_EQ(lines[1], "Title: Launch day");
    EXPECT_EQ(lines[2], "Hook: Water before the sun does");
    // The model hears what the clip says, never the scorer's note on why it
    // was picked, which it would write back as the description.
    EXPECT_EQ(lines[3],
              "What is said in the clip: water your beds at dawn before the sun gets hot");
    EXPECT_FALSE(prompts[0].contains("semantic coherence"));
    EXPECT_EQ(lines[5], "Return only the description text.");

    // A long talk is cut at a word, not mid-word.
    spoken = QStringLiteral("compost feeds the soil ").repeated(100);
    const QString longLine = model.captionPrompt().split('\n')[3];
    EXPECT_LE(longLine.size(), QString("What is said in the clip: ").size() + 1501);
    EXPECT_TRUE(longLine.endsWith(QStringLiteral("soil\u2026")) ||
                longLine.endsWith(QStringLiteral("feeds\u2026")) ||
                longLine.endsWith(QStringLiteral("the\u2026")) ||
                longLine.endsWith(QStringLiteral("compost\u2026")));

    // No model answers, or a blank answer: the description stays as it was.
    for (const bool blank : {false, true}) {
        // The two ways of getting no text: the generator throws, or it answers with white space
        // only. Both must end the generating state and leave the user's words alone.
        SCOPED_TRACE(blank ? "blank answer" : "no model");
        SocialServices noModel = services();
        noModel.generateText = [blank](const QString&) -> QString {
            if (blank) return QStringLiteral(" \n ");
            throw core::Error(QStringLiteral("No language model is running."));
        };
        SocialTabModel rules([this] { return context(); }, noModel);
        rules.setDestination(SocialPlatform::instagram);
        EXPECT_TRUE(
            rules.captionPrompt().startsWith("Write an Instagram Reels caption for this clip."));
        rules.setCaption(QStringLiteral("My own words"));
        // Made just before the call, so that it listens while the caption is generated.
        const vantorel::testing::ConsoleLines console;
        rules.generateCaption();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rules.isGeneratingCaption(); }, 5000));
        EXPECT_EQ(rules.caption(), "My own words");
        // Nothing else happens: no message and no log line.
        EXPECT_TRUE(console.starting("[Social]").isEmpty());
    }
}

TEST_F(SocialTabTest, TheStartingDescriptionSaysWhatTheClipSaysNotWhyItWasPicked) {
    struct Case {
        const char* name;
        QString hook;
        QString title;
        QString description;
    };
    // A hook gets a full stop unless it already ends in a question mark. A stock phrase says
    // nothing about the clip, so the title takes its place, as it does when the hook is empty.
    const Case cases[] = {
        {"the clip's hook line", "Water before the sun does", "Watering at dawn",
         "Water before the sun does."},
        {"a hook that asks", "Why do roots rot in winter?", "Roots in winter",
         "Why do roots rot in winter?"},
        {"a stock hook gives way to the title", "Watch until the end", "Compost Feeds the Soil",
         "Compost Feeds the Soil."},
        {"no hook", "", "Mulch keeps the roots cool", "Mulch keeps the roots cool."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edited = clip(c.title);
        edited.hookText = c.hook;
        edited.aiReason = QStringLiteral("Selected for complete thought and semantic coherence.");
        SocialTabModel model([this] { return context(); }, services());
        // The starting description is filled in here, when no draft supplies one. The scorer's
        // note set above must not turn up in it.
        model.loadDrafts();
        EXPECT_EQ(model.caption(), c.description);
    }
}

TEST_F(SocialTabTest, APostStartedInTheExportSheetRaisesNoAlertInTheTab) {
    connectYouTube();
    restartAccounts();
    auto window = openTab();
    QSignalSpy succeeded(tab->model(), &SocialTabModel::postSucceeded);
    SocialPostingService::YouTubePost post;
    post.render.sourcePath = source;
    post.render.endTime = 1.0;
    post.render.settings.maxOutputShortEdge = 240;
    post.render.burnInCaptions = false;
    post.clipTitle = "Another clip";
    post.metadata.title = "Another clip";
    // Goes straight to the posting service that the tab shares. The tab must tell this post from
    // its own, or it would announce a clip that it never sent.
    posting->postToYouTube(post);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posting->isPosting(); }, 60000));
    EXPECT_EQ(posting->lastPostedVideoURL(), "https://youtu.be/vid1");
    // Whatever the end of the post queued has run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_FALSE(dialogNamed("postedAlert"));
    EXPECT_FALSE(tab->model()->ownPostRunning());
    EXPECT_EQ(tab->model()->job(), nullptr);  // the sheet's upload is not the tab's
}

// A failed post says so in the box, above the reason, as the question before
// it is headed by its title; the reason is shown as written.
TEST_F(SocialTabTest, AFailedPostIsHeadedByItsTitle) {
    connectYouTube();
    restartAccounts();
    auto window = openTab();
    // The error is thrown in place of the render, so the post fails before there is anything to
    // upload. Its text holds tags on purpose: read as rich text, they would vanish from the
    // message.
    posting->setRenderer([](const render::ClipRenderRequest&, const core::CancellationToken&) {
        throw core::Error(QStringLiteral("Not enough space to render <b>Water at dawn</b>."));
    });
    tab->model()->setTitle("Water at dawn");
    // Starts the post directly, without the question that the button asks first.
    tab->model()->confirmPost();
    QMessageBox* failed = waitForDialog("postFailedAlert");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text(), "Post Failed");
    EXPECT_TRUE(failed->informativeText().contains("<b>Water at dawn</b>"))
        << failed->informativeText().toStdString();
    // These are the object names Qt gives the two labels inside a QMessageBox, the only way to
    // reach their text format from outside.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = failed->findChild<QLabel*>(name);
        ASSERT_TRUE(label && label->isVisible()) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_FALSE(screenshot(*failed, "social-tab-post-failed.png").isEmpty());
    ASSERT_EQ(failed->buttons().size(), 1);
    EXPECT_EQ(failed->buttons().front()->text(), "OK");
    failed->buttons().front()->click();
}

// Success is the post's own outcome: a post stopped after an earlier one went
// up raises neither alert.
TEST_F(SocialTabTest, ACancelledPostRaisesNoAlert) {
    connectYouTube();
    restartAccounts();
    auto window = openTab();
    SocialTabModel* m = tab->model();
    QSignalSpy succeeded(m, &SocialTabModel::postSucceeded);
    QSignalSpy failed(m, &SocialTabModel::postFailed);
    m->setTitle("Water at dawn");
    // The first post succeeds and leaves its link in the service. Were success judged by that
    // link, the cancelled post below would pass for a success too.
    m->confirmPost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return succeeded.count() == 1; }, 60000));
    ASSERT_FALSE(posting->lastPostedVideoURL().isEmpty());

    // Set by the renderer and read by the test's wait. It is atomic because the two may run on
    // different threads.
    std::atomic<bool> rendering{false};
    posting->setRenderer(
        [&rendering](const render::ClipRenderRequest&, const core::CancellationToken& token) {
            rendering = true;
            while (!token.isCancelled()) std::this_thread::yield();
            token.throwIfCancelled();
        });
    m->confirmPost();
    ASSERT_TRUE(m->ownPostRunning());
    // Waits until the render has begun, so the cancel reaches a running job and not one still to
    // start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rendering.load(); }));
    posting->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->ownPostRunning(); }, 10000));
    ASSERT_TRUE(m->job());
    EXPECT_EQ(m->job()->state(), core::Job::State::cancelled);
    // Still the one success of the first post; the cancelled one adds neither a success nor a
    // failure.
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_EQ(failed.count(), 0);
}

// The editor drops the tab's content each time it shows another tab. Shown
// again and again, the tab builds fresh controls that follow its new model,
// and keeps no control of a dropped content while hidden.
TEST_F(SocialTabTest, ShowingTheTabAgainAndAgainBuildsControlsThatFollowTheModel) {
    connectYouTube();
    restartAccounts();
    auto window = openTab();
    using Privacy = YouTubeAPIService::PrivacyStatus;
    const Privacy choices[] = {Privacy::unlisted, Privacy::privateVideo, Privacy::publicVideo};
    // Six rounds pair each of the three privacy choices with each of the two destinations once,
    // since the choice repeats every three rounds and the destination every two.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        tab->hide();
        EXPECT_EQ(tab->model(), nullptr);
        EXPECT_EQ(tab->titleField(), nullptr);
        EXPECT_EQ(tab->destinationButton(SocialPlatform::youtube), nullptr);
        EXPECT_EQ(tab->postNowButton(), nullptr);
        tab->show();
        ASSERT_NE(tab->model(), nullptr);
        ASSERT_NE(tab->titleField(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tab->titleField()->isVisible(); }));

        const Privacy chosen = choices[round % 3];
        tab->model()->setPrivacy(chosen);
        auto* picker = tab->findChild<SegmentedControl*>(QStringLiteral("privacyPicker"));
        ASSERT_NE(picker, nullptr);
        // The picker's buttons stand in the order of the enum's values, so the index of the
        // checked button must equal the number of the chosen privacy.
        for (int i = 0; i < picker->count(); ++i)
            EXPECT_EQ(picker->button(i)->isChecked(), i == static_cast<int>(chosen)) << i;
        tab->model()->setDestination(round % 2 ? SocialPlatform::instagram
                                               : SocialPlatform::youtube);
        EXPECT_EQ(tab->destinationButton(SocialPlatform::instagram)->isChecked(), round % 2 == 1);
    }
}

TEST(SocialLinks, OnlyHttpsAddressesAreOpened) {
    EXPECT_TRUE(openableLink("https://youtu.be/abc"));
    EXPECT_TRUE(openableLink(" https://www.instagram.com/reel/abc/ "));
    for (const char* refused : {"http://youtu.be/abc", "javascript:alert(1)", "file:///etc/passwd",
                                "https://", "youtu.be/abc", ""})
        EXPECT_FALSE(openableLink(QString::fromUtf8(refused))) << refused;
}

// Suggested frames of a video written over since its analysis would make
// another video's picture the post's thumbnail: none are made, and the tab
// says the sentence. The video as analysed gives its frames.
TEST_F(SocialTabTest, AVideoWrittenOverGivesNoSuggestedFrames) {
    project.cfrMasterStatus = QStringLiteral("none");
    // The fingerprint is taken while the file still holds the analysed video. It has to come
    // before the loop, whose second pass replaces the content.
    project.cfrMasterSourceFingerprint = core::fileFingerprint(source);
    const QString other = vantorel::testing::makeVideo(dir.filePath("other.mp4"),
                                                       {.seconds = 2.0, .pattern = "smptebars"});
    // The order matters: writing over the source can't be undone within the test, so the untouched
    // video is tried first.
    for (const bool writtenOver : {false, true}) {
        SCOPED_TRACE(writtenOver ? "written over" : "as analysed");
        if (writtenOver) {
            vantorel::testing::writeFileBytes(source, vantorel::testing::fileBytes(other));
            QFile touched(source);
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            // Moves the file's time five seconds ahead, so that it differs even if the rewrite
            // falls within the same clock tick as the first write.
            touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                QFileDevice::FileModificationTime);
        }
        // Each pass opens a tab of its own, and the window of the pass before is already gone. The
        // frames are therefore asked for anew against the file as it now is.
        auto window = openTab();
        SocialTabModel* m = tab->model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m->isGeneratingCandidates(); }, 30000));
        if (writtenOver) {
            EXPECT_TRUE(tab->candidateTiles().empty());
            EXPECT_EQ(m->thumbnailValidationMessage().value_or(QString()).toStdString(),
                      core::SourceChangedError(project.title).userMessage().toStdString());
        } else {
            EXPECT_EQ(tab->candidateTiles().size(), 3u);
            EXPECT_FALSE(m->thumbnailValidationMessage().has_value());
        }
    }
}

}  // namespace
}  // namespace vantorel::social::views
