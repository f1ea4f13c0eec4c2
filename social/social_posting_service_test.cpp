/*
 * Drives the posting service end to end against a local HTTP server that answers as YouTube and
 * the Graph API, and checks what a post leaves behind: requests, published values, notifications,
 * job state and files. The fixture signs in both accounts, gives the service a settings object
 * that points at that server, and collects its notifications and waits. Test bodies run on the
 * main thread and must keep its event loop turning while they wait, because the service publishes
 * its results there. Renders and server answers run on other threads, so the flags and counters
 * shared with them are atomic. Several tests hold a render or a request at a known point, look at
 * the service in that state and then let it go.
 */
#include "social/social_posting_service.h"
#include "brandkit/brand_kit_store.h"
#include "core/app_paths.h"
#include "core/temporary_folder_lease.h"
#include "export/export_service.h"
#include "social/clip_schedule_service.h"
#include "social/post_render_request.h"
#include "social/social_account_service.h"
#include "social/social_settings_test_support.h"
#include "testing/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace vantorel::social {
namespace {

using vantorel::testing::HttpRequest;
using vantorel::testing::HttpResponse;
using vantorel::testing::TestHttpServer;

// YouTube's upload endpoints and the Graph API's publishing calls.
struct Platforms {
    // Read when the request is answered, so a test can change it at any time before its post. The
    // limit reported beside it is 100: 3 leaves room, 100 uses it up.
    std::atomic<int> quotaUsed{3};
    // Counts over the whole test and is not reset between posts: a second Reel in the same test
    // would find its container finished at the first query.
    std::atomic<int> statusQueries{0};
    std::atomic<bool> playlistsFail{false};
    // While set, a playlists request waits in the server until it is cleared.
    std::atomic<bool> holdPlaylists{false};
    // Raised before the hold is looked at, so a count of 1 tells a test that the request has
    // reached the server and, with the hold set, stays there.
    std::atomic<int> playlistsAsked{0};
    // Rises for requests that met no hold as well, so a test waiting for an exact count sets it
    // back to 0 first.
    std::atomic<int> playlistsLetGo{0};  // held requests the server went on with
    // While set, the Reel's permalink request waits in the server.
    std::atomic<bool> holdPermalink{false};
    std::atomic<int> permalinksAsked{0};
    // Set in SetUp once the server exists, as its address is not known earlier; the upload
    // session's Location is built from it.
    QUrl base;
    // Runs on the server's thread. The two blocks that can hold a request come first and return
    // nothing; the request then falls through to its answer further down. For example, /v22.0/M1
    // is counted, waits while holdPermalink is set, and gets its permalink from the last test of
    // the path.
    HttpResponse answer(const HttpRequest& r) {
        if (r.path == "/v22.0/M1") {
            ++permalinksAsked;
            while (holdPermalink) std::this_thread::yield();
        }
        if (r.path == "/youtube/v3/playlists") {
            ++playlistsAsked;
            while (holdPlaylists) std::this_thread::yield();
            // Tells that the thread has left the loop above, not that the client has its answer
            // yet.
            ++playlistsLetGo;
        }
        // The session address must be absolute and lead back here, so that the file's bytes arrive
        // at /yt-session, where the tests read them.
        const QByteArray self = base.toString().toUtf8();
        if (r.path == "/upload/youtube/v3/videos")
            return {200, "{}", {{"Location", self + "/yt-session"}}};
        if (r.path == "/yt-session") return {200, R"({"id":"vidE2E"})"};
        if (r.path == "/youtube/v3/playlistItems") return {200, "{}"};
        // The failure flag is read after the hold, so its value at the moment of release decides
        // the answer, not its value when the request came in.
        if (r.path == "/youtube/v3/playlists")
            return playlistsFail
                       ? HttpResponse{500, "backend error"}
                       : HttpResponse{200,
                                      R"({"items":[{"id":"PL1","snippet":{"title":"Shorts"}}]})"};
        if (r.path == "/v22.0/IG1/content_publishing_limit")
            return {200, R"({"data":[{"quota_usage":)" + QByteArray::number(quotaUsed) +
                             R"(,"config":{"quota_total":100}}]})"};
        // The container names an upload address on a host that must never see the token.
        if (r.path == "/v22.0/IG1/media")
            return {200, R"({"id":"C1","uri":"https://uploads.example.net/ig/C1"})"};
        // The Reel test looks for the file here, on a path made with the container's id, and not
        // at the uri the container answer gave.
        if (r.path == "/ig-api-upload/v22.0/C1") return {200, R"({"success":true})"};
        // The first query counts to 1 and is told in_progress, the second counts to 2 and is told
        // finished. A Reel therefore goes through exactly one wait between queries.
        if (r.path == "/v22.0/C1")
            return {200, ++statusQueries < 2 ? R"({"status_code":"in_progress"})"
                                             : R"({"status_code":"finished"})"};
        if (r.path == "/v22.0/IG1/media_publish") return {200, R"({"id":"M1"})"};
        // The link has a blank on either side; the Reel test expects it to be published without
        // them.
        if (r.path == "/v22.0/M1")
            return {200, R"({"permalink":" https://www.instagram.com/reel/abc/ "})"};
        // Also the answer for thumbnails/set, a request the thumbnail test expects never to be
        // sent.
        return {404, ""};
    }
};

// Gives each test its own server, accounts, schedules and service, all working in memory or in a
// temporary folder. Unless a test sets a renderer, its posts go through the real render.
class PostingTest : public ::testing::Test {
protected:
    // A case that stops early must not leave the server holding a request:
    // the server is stopped after this and waits for its thread.
    void TearDown() override {
        platforms.holdPlaylists = false;
        platforms.holdPermalink = false;
    }
    // Builds from the bottom up: the server first, since the settings need its address, then the
    // secrets, then the account service that reads them, and last the posting service, which
    // refers to the accounts and schedules.
    void SetUp() override {
        server = std::make_unique<TestHttpServer>(
            [this](const HttpRequest& r) { return platforms.answer(r); });
        platforms.base = server->base();
        // A day ahead keeps both accounts' tokens valid for the whole test. Expired ones would
        // call for a refresh, and the server has no answer for that but 404.
        const QDateTime later = QDateTime::currentDateTimeUtc().addDays(1);
        store.items[SocialAccountService::kYouTubeItem] =
            encodeAccount(YouTubeAccount{"UC1", "Garden", "", "yt-token", "rt", later});
        store.items[SocialAccountService::kInstagramItem] = encodeAccount(
            InstagramAccount{"IG1", "studio", "P1", "Studio", "user-token", "page-token", later});
        accounts = std::make_unique<SocialAccountService>(store, testing::settingsFor(*server));
        // Schedules are saved into `stored`, which is nullopt until the first save, so a test
        // starts with none and writes no schedule file.
        schedules = std::make_unique<ClipScheduleService>(
            ClipScheduleService::Storage{
                [this] { return stored; }, [this](const QByteArray& d) { stored = d; }, {}},
            &reminders, [] { return QDateTime::currentDateTimeUtc(); });
        posting = std::make_unique<SocialPostingService>(
            *accounts, *schedules,
            PostingNotifications([this](const PostingNotifications::Content& c) {
                std::lock_guard lock(mutex);
                shown.append(c);
            }),
            testing::settingsFor(*server));
        // Keeps the upload's resume state inside the test's folder; the default path would let
        // runs see each other's state.
        posting->setResumeStatePath(dir.filePath("resume.json"));
        // Notes the wait that was asked for and returns at once, so polling costs no time and a
        // test can check the lengths.
        posting->setSleeper(
            [this](int ms, const core::CancellationToken&) { waits.push_back(ms); });
        source = vantorel::testing::makeVideo(dir.filePath("source.mp4"), {.seconds = 1.0});
    }

    // Leaves outputPath unset because the service chooses it. The end of 1.0 s matches the length
    // of the source made in SetUp, and the short edge of 240 keeps real renders small.
    render::ClipRenderRequest clipRender() const {
        render::ClipRenderRequest request;
        request.sourcePath = source;
        request.endTime = 1.0;
        request.settings.maxOutputShortEdge = 240;
        request.burnInCaptions = false;
        return request;
    }
    // Replaces the render by a copy of the source, which is quick and makes the uploaded size
    // known beforehand. QFile::copy does not overwrite, so this relies on the service handing out
    // a path where no file lies yet.
    void copyInsteadOfRendering() {
        posting->setRenderer(
            [this](const render::ClipRenderRequest& r, const core::CancellationToken&) {
                QFile::copy(source, r.outputPath);
            });
    }
    // Holds each post in its render until the post's token is cancelled.
    void holdRenderUntilCancelled() {
        posting->setRenderer(
            [this](const render::ClipRenderRequest&, const core::CancellationToken& token) {
                // Raised before the loop: a test that sees 1 knows the render is running and will
                // stay so until the token is cancelled.
                ++rendersStarted;
                while (!token.isCancelled()) std::this_thread::yield();
                // Must come before the throw below, which leaves the function; the closing test
                // reads it to see that the render really ended.
                ++rendersEnded;
                // Ends the work as a cancellation. A plain return would let the post go on to
                // upload a file that was never written.
                token.throwIfCancelled();
            });
    }
    // Call it after starting a post, as it returns true at once when none is running. It processes
    // events while it waits; a plain sleep would block the main thread, on which the post's end is
    // published. The minute leaves time for a real render.
    bool waitForPost() {
        return QTest::qWaitFor([&] { return !posting->isPosting(); }, 60000);
    }

    // Declared first and so destroyed last, after the server and the services that use files in
    // it.
    QTemporaryDir dir;
    Platforms platforms;
    std::unique_ptr<TestHttpServer> server;
    platform::MemorySecretStore store;
    std::optional<QByteArray> stored;
    ReminderScheduler reminders;
    std::unique_ptr<SocialAccountService> accounts;
    std::unique_ptr<ClipScheduleService> schedules;
    // Declared after the accounts and schedules it holds references to, so it is destroyed before
    // them.
    std::unique_ptr<SocialPostingService> posting;
    std::mutex mutex;
    QList<PostingNotifications::Content> shown;
    std::vector<int> waits;
    QString source;
    // Raised on the worker thread and read by the test, hence atomic; the same goes for the
    // counter below.
    std::atomic<int> rendersStarted{0};
    std::atomic<int> rendersEnded{0};
};

// Sets no renderer, so a real MP4 is made and uploaded. One post covers the schedule, the
// notification and the cleaning up, together with a thumbnail that is refused without failing the
// post.
TEST_F(PostingTest, SignedInAccountUploadsARenderedClipAndMarksItsSchedulePosted) {
    const QUuid clip = QUuid::createUuid();
    ClipScheduleService::Schedule entry;
    entry.clipId = clip;
    entry.projectId = QUuid::createUuid();
    entry.platform = "YouTube";
    entry.scheduledAt = QDateTime::currentDateTimeUtc().addDays(2);
    entry.title = "Garden";
    // Saving the schedule makes this reminder pending. The post has to withdraw it, or the user
    // would be reminded to post a clip that is already online.
    entry.notificationID = "REMINDER-1";
    schedules->upsert(entry);
    ASSERT_TRUE(reminders.isPending("REMINDER-1"));

    SocialPostingService::YouTubePost post;
    post.render = clipRender();
    // The slash would point into a subfolder if the title went into the temporary path unchanged.
    post.clipTitle = "Garden / talk";
    // The extension is in capitals here and in small letters in the expected warning, so it also
    // checks that the service lowers it.
    post.thumbnailPath = dir.filePath("cover.WEBP");
    QFile cover(post.thumbnailPath);
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    cover.write("RIFF....WEBP");
    cover.close();
    post.playlistId = "PL1";
    post.scheduledClipId = clip;
    posting->postToYouTube(post);
    ASSERT_TRUE(waitForPost());

    EXPECT_EQ(posting->postingError(), "");
    EXPECT_EQ(posting->lastPostedVideoURL(), "https://youtu.be/vidE2E");
    EXPECT_EQ(posting->thumbnailWarning(),
              "Custom thumbnail failed: Unsupported thumbnail type. (.webp). The video still "
              "posted with YouTube\u2019s auto-generated thumbnail.");
    EXPECT_EQ(posting->playlistWarning(), "");
    const QByteArray uploaded = server->requestsTo("/yt-session").first().body;
    // An MP4 begins with a box whose first four bytes are its size and whose next four are its
    // type, so \"ftyp\" stands at offset 4.
    EXPECT_EQ(uploaded.mid(4, 4), "ftyp");  // the rendered MP4 itself
    EXPECT_EQ(
        server->requestsTo("/upload/youtube/v3/videos").first().headers.value("authorization"),
        "Bearer yt-token");

    // Looked up by clip and platform together, the pair under which the entry was saved.
    const auto marked = schedules->findSchedule(clip, QString("YouTube"));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->status, ClipScheduleService::PostStatus::posted);
    EXPECT_EQ(marked->postedVideoId, "vidE2E");
    EXPECT_FALSE(reminders.isPending("REMINDER-1"));

    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "\u2705 Posted to YouTube!");
    EXPECT_EQ(shown[0].userInfo.value("videoURL").toString(), "https://youtu.be/vidE2E");
    // The rendered file is gone; its folder is the user's alone.
    const QString folder = SocialPostingService::temporaryFolder();
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_FALSE(QFile::permissions(folder) &
                 (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup));
}

// A post's render lies in the temporary folder under this process's lease,
// which another instance's start-up sweep respects.
TEST_F(PostingTest, ThePostsRenderIsWrittenUnderTheTemporaryFoldersLease) {
    bool leased = false;
    QString rendered;
    posting->setRenderer([&](const render::ClipRenderRequest& r, const core::CancellationToken&) {
        // Looked at inside the render, since the lease matters while the file is being written.
        // The results are read by the test after the post has ended.
        leased = QFile::exists(core::TemporaryFolderLease::ownPath());
        rendered = r.outputPath;
        QFile::copy(source, r.outputPath);
    });
    SocialPostingService::YouTubePost post;
    post.render = clipRender();
    post.clipTitle = "Garden";
    posting->postToYouTube(post);
    ASSERT_TRUE(waitForPost());
    EXPECT_EQ(posting->postingError(), "");
    EXPECT_TRUE(leased);
    // The added slash makes this a test for the folder itself: with a temporary folder /tmp/app, a
    // file in /tmp/app2 would pass without it.
    EXPECT_TRUE(rendered.startsWith(core::AppPaths::tempDir() + "/"));
}

// The container answer names another host for the upload. The request carrying the page token has
// to arrive at the test server all the same, which is checked through its headers below.
TEST_F(PostingTest, ReelIsPublishedWithTheTokenSentOnlyToTheKnownUploadHost) {
    copyInsteadOfRendering();
    std::vector<double> progress;
    QObject::connect(posting.get(), &SocialPostingService::changed, [&] {
        // `changed` also comes when something other than the progress moved, so a value equal to
        // the last one is not noted again.
        if (progress.empty() || progress.back() != posting->uploadProgress())
            progress.push_back(posting->uploadProgress());
    });
    SocialPostingService::InstagramPost post;
    post.render = clipRender();
    post.clipTitle = "Garden";
    post.metadata.caption = "  Spring beds  ";
    // Set before the post starts; set later, the permalink request might already have been
    // answered.
    platforms.holdPermalink = true;
    posting->postToInstagram(post);
    posting->postToInstagram(post);  // dropped: one post at a time
    // Published is done: the bar is full while the link is still being asked for.
    const bool fullBeforeTheLink = QTest::qWaitFor(
        [&] { return platforms.permalinksAsked > 0 && posting->uploadProgress() == 1.0; }, 10000);
    // The Reel is out and the bar full, yet the post counts as running until its link has come.
    EXPECT_TRUE(posting->isPosting());
    // Has to come before waitForPost, which would otherwise run out its time with the request
    // still held.
    platforms.holdPermalink = false;
    EXPECT_TRUE(fullBeforeTheLink);
    ASSERT_TRUE(waitForPost());

    EXPECT_EQ(posting->postingError(), "");
    EXPECT_EQ(posting->lastPostedVideoURL(), "https://www.instagram.com/reel/abc/");
    // One check of the limit means one post: the second request left no trace on the server.
    EXPECT_EQ(server->requestsTo("/v22.0/IG1/content_publishing_limit").size(), 1);
    const auto uploads = server->requestsTo("/ig-api-upload/v22.0/C1");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].headers.value("authorization"), "OAuth page-token");
    EXPECT_EQ(uploads[0].headers.value("offset"), "0");
    // The renderer copied the source, so the size announced and the number of bytes sent must both
    // equal the source's.
    EXPECT_EQ(uploads[0].headers.value("file_size").toLongLong(), QFileInfo(source).size());
    EXPECT_EQ(uploads[0].body.size(), QFileInfo(source).size());
    // In progress at the first query gives one wait of 2000 ms; finished at the second gives none.
    EXPECT_EQ(waits, std::vector<int>{2000});
    const QJsonObject container =
        QJsonDocument::fromJson(server->requestsTo("/v22.0/IG1/media").first().body).object();
    EXPECT_EQ(container["caption"].toString(), "Spring beds");
    EXPECT_EQ(container["media_type"].toString(), "REELS");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].body, "'Garden' was published to @studio.");
}

// A thumbnail is read first, then judged by its type; either failure only
// warns beside the posted video.
TEST_F(PostingTest, ThumbnailsThatCannotBeReadOrAreOfAnotherTypeOnlyWarn) {
    copyInsteadOfRendering();
    for (const char* present : {"cover.WEBP", "cover"}) {
        QFile file(dir.filePath(present));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a jpeg or png");
    }
    // gone.webp fails on both counts, as it does not exist and its type is refused. Its warning
    // speaks of the file that could not be opened, which shows that reading comes first. A name
    // without an extension drops the brackets from the text.
    const struct {
        const char* file;
        QString warning;
    } cases[] = {
        {"cover.WEBP",
         SocialError::thumbnailFailed("Unsupported thumbnail type. (.webp)").userMessage()},
        {"cover", SocialError::thumbnailFailed("Unsupported thumbnail type.").userMessage()},
        {"gone.webp",
         QStringLiteral("The file \u201Cgone.webp\u201D couldn\u2019t be opened: No such file or "
                        "directory.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SocialPostingService::YouTubePost post;
        post.render = clipRender();
        post.clipTitle = "Garden";
        post.thumbnailPath = dir.filePath(c.file);
        posting->postToYouTube(post);
        ASSERT_TRUE(waitForPost());
        EXPECT_EQ(posting->postingError(), "");
        EXPECT_EQ(posting->lastPostedVideoURL(), "https://youtu.be/vidE2E");
        // The same service makes all the posts, so each warning must replace the one left by the
        // post before.
        EXPECT_EQ(posting->thumbnailWarning(), c.warning);
    }
    EXPECT_TRUE(server->requestsTo("/upload/youtube/v3/thumbnails/set").isEmpty());
}

TEST_F(PostingTest, UsedUpPublishingLimitFailsThePostAndDeletesTheRender) {
    copyInsteadOfRendering();
    // Equal to the quota_total in the answer, so nothing is left of the limit.
    platforms.quotaUsed = 100;
    std::vector<double> progress;
    QObject::connect(posting.get(), &SocialPostingService::changed,
                     [&] { progress.push_back(posting->uploadProgress()); });
    SocialPostingService::InstagramPost post;
    post.render = clipRender();
    post.clipTitle = "Garden";
    posting->postToInstagram(post);
    ASSERT_TRUE(waitForPost());
    EXPECT_EQ(posting->postingError(),
              "Upload failed: Instagram\u2019s posting limit for this account is used up for the "
              "next 24 hours. Try again later.");
    // No container was asked for, so the refusal came before anything was created on the platform.
    EXPECT_TRUE(server->requestsTo("/v22.0/IG1/media").isEmpty());
    // The limit is checked before the first progress point.
    for (const double value : progress) EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(QDir(SocialPostingService::temporaryFolder()).isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Instagram post failed");
    // The prefix is yt-fail- for an Instagram post too.
    EXPECT_TRUE(shown[0].identifier.startsWith("yt-fail-"));
    EXPECT_EQ(shown[0].body, posting->postingError());
}

TEST_F(PostingTest, PlaylistsLoadOncePerSessionAndAFailedReloadKeepsTheList) {
    // Returns how many playlist requests one load caused. The spy is made before the load, and its
    // wait runs the event loop until a signal arrives, so use it for loads that really start;
    // otherwise the wait fails after 10 s.
    const auto loadAndWait = [&](bool force) {
        const auto before = server->requestsTo("/youtube/v3/playlists").size();
        QSignalSpy changed(posting.get(), &SocialPostingService::changed);
        posting->loadPlaylists(force);
        EXPECT_TRUE(changed.wait(10000));
        return server->requestsTo("/youtube/v3/playlists").size() - before;
    };
    EXPECT_EQ(loadAndWait(false), 1);
    ASSERT_EQ(posting->playlists().size(), 1u);
    EXPECT_EQ(posting->playlists()[0].title, "Shorts");
    platforms.playlistsFail = true;
    // Called without the helper, whose wait needs a load that ends.
    posting->loadPlaylists(false);  // already fetched this session: nothing asked
    EXPECT_EQ(loadAndWait(true), 1);
    // Nothing was posted: the picker tells a load failure, not a post's.
    EXPECT_EQ(posting->playlistsLoadError(),
              "Couldn\u2019t load your YouTube playlists: backend error.");
    // The list from the first load is still there beside the error text.
    EXPECT_EQ(posting->playlists().size(), 1u);
}

TEST_F(PostingTest, ADisconnectDropsThePlaylistsOfALoadStillUnderWay) {
    // Both ways the channel goes: a screen forgetting the playlists of the
    // channel it saw disconnected, and the account itself (last, as it stays gone).
    const std::vector<std::pair<const char*, std::function<void()>>> disconnects = {
        {"playlists reset", [&] { posting->resetPlaylists(); }},
        {"account disconnected", [&] { accounts->disconnectYouTube(); }},
    };
    for (const auto& [name, disconnect] : disconnects) {
        SCOPED_TRACE(name);
        // Both counters go back to 0 for each case, as the waits below look for exactly 1.
        platforms.playlistsAsked = 0;
        platforms.playlistsLetGo = 0;
        platforms.holdPlaylists = true;
        // Forced, so a load starts whatever the session has fetched before.
        posting->loadPlaylists(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return platforms.playlistsAsked.load() == 1; }, 10000));
        // The request sits in the server at this point, so the load cannot have its answer yet.
        disconnect();
        platforms.holdPlaylists = false;
        // The server's one thread must leave the held request before the next
        // case holds again, or it never sees the hold lifted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return platforms.playlistsLetGo.load() == 1; }, 10000));
        // Once the load's work has ended, its answer would be the next event.
        QThreadPool::globalInstance()->waitForDone();
        // Delivers whatever the ended load queued for this thread. Without it the checks below
        // could pass merely because a late answer had not been handed over.
        QCoreApplication::processEvents();
        EXPECT_FALSE(posting->isLoadingPlaylists());
        EXPECT_TRUE(posting->playlists().empty());
        EXPECT_EQ(posting->playlistsLoadError(), "");
    }
}

TEST_F(PostingTest, EachPostIsOneJobThatEndsAsThePostDoes) {
    EXPECT_EQ(posting->job(), nullptr);
    SocialPostingService::YouTubePost youtube;
    youtube.render = clipRender();
    youtube.clipTitle = "Garden";
    SocialPostingService::InstagramPost reel;
    reel.render = clipRender();
    reel.clipTitle = "Garden";
    // The cases run in this order on one service and pass their settings on. whileRunning may be
    // empty; it acts between the start and the end of the post.
    const struct {
        const char* name;
        std::function<void()> start;
        std::function<void()> whileRunning;
        QString label;
        core::Job::State state;
        QString error;
        QString lastLogLine;
    } cases[] = {
        {"posted",
         [&] {
             copyInsteadOfRendering();
             posting->postToYouTube(youtube);
         },
         {},
         "Posting \u201CGarden\u201D to YouTube",
         core::Job::State::completed,
         "",
         "Posted: https://youtu.be/vidE2E"},
        {"refused by the platform",
         [&] {
             // Still uses the copying renderer set by the case before. The quota stays at 100
             // afterwards, which does not touch the YouTube post that follows.
             platforms.quotaUsed = 100;
             posting->postToInstagram(reel);
         },
         {},
         "Posting \u201CGarden\u201D to Instagram",
         core::Job::State::failed,
         "Upload failed: Instagram\u2019s posting limit for this account is used up for the next "
         "24 hours. Try again later.",
         "Upload failed: Instagram\u2019s posting limit for this account is used up for the next "
         "24 hours. Try again later."},
        // The job's token is the one the running render polls.
        {"cancelled",
         [&] {
             holdRenderUntilCancelled();
             posting->postToYouTube(youtube);
         },
         [&] {
             // Waits until the render is in its loop, so the cancel meets running work. A failed
             // ASSERT inside this lambda leaves the lambda, not the test.
             ASSERT_TRUE(QTest::qWaitFor([&] { return rendersStarted.load() == 1; }));
             posting->cancel();
             // The token is cancelled at once, while the job's state follows after the work has
             // stopped.
             EXPECT_TRUE(posting->job()->token().isCancelled());
         },
         "Posting \u201CGarden\u201D to YouTube", core::Job::State::cancelled, "", "Cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        // Fetched anew in each case: the service owns the job and keeps it until the next post
        // starts, after which an old pointer must not be used.
        const core::Job* job = posting->job();
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->label(), c.label);
        // Holds however quickly the work is done, because its end is published through the event
        // loop, which has not run since the start.
        EXPECT_EQ(job->state(), core::Job::State::running);
        EXPECT_TRUE(posting->isPosting());
        if (c.whileRunning) c.whileRunning();
        ASSERT_TRUE(waitForPost());
        // The ended job is still the one shown, so a screen can go on reading its state, error and
        // log.
        EXPECT_EQ(posting->job(), job);
        EXPECT_EQ(job->state(), c.state);
        EXPECT_EQ(job->errorMessage(), c.error);
        EXPECT_EQ(posting->postingError(), c.error);
        ASSERT_FALSE(job->logLines().isEmpty());
        EXPECT_EQ(job->logLines().last(), c.lastLogLine);
        if (c.state == core::Job::State::completed) {
            EXPECT_DOUBLE_EQ(job->progress().fraction, 1.0);
            EXPECT_DOUBLE_EQ(posting->uploadProgress(), 1.0);
        }
    }
    // The posted and the failed post told the user; the cancelled one did not.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].title, "Instagram post failed");
}

// Posts and playlist loads are kept in two separate request members of the service, so cancelling
// a post must neither drop nor block a load.
TEST_F(PostingTest, ACancelledPostLeavesThePlaylistsLoadable) {
    holdRenderUntilCancelled();
    SocialPostingService::YouTubePost post;
    post.render = clipRender();
    post.clipTitle = "Garden";
    posting->postToYouTube(post);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rendersStarted.load() == 1; }));
    posting->cancel();
    ASSERT_TRUE(waitForPost());

    posting->loadPlaylists(false);
    // Relies on loadPlaylists setting the loading flag before it returns; otherwise this wait
    // would be over at once and the list still empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posting->isLoadingPlaylists(); }, 10000));
    EXPECT_EQ(posting->playlistsLoadError(), "");
    ASSERT_EQ(posting->playlists().size(), 1u);
    EXPECT_EQ(posting->playlists()[0].id, "PL1");
}

TEST_F(PostingTest, ClosingTheServiceStopsARunningPostAndWaitsForIt) {
    holdRenderUntilCancelled();
    SocialPostingService::YouTubePost post;
    post.render = clipRender();
    post.clipTitle = "Garden";
    posting->postToYouTube(post);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rendersStarted.load() == 1; }));
    posting.reset();  // only the close's cancel ends the render
    // Checked without waiting: the destructor may return only after the render has stopped, since
    // the work reports to members that go with the service.
    EXPECT_EQ(rendersEnded.load(), 1);
    EXPECT_TRUE(server->requestsTo("/upload/youtube/v3/videos").isEmpty());
    // Closing counts as a cancel, not as a failure to tell the user about.
    EXPECT_TRUE(shown.isEmpty());
}

// A request that gets no answer says what the network did, in words of our
// own (never the address or the token), and nothing around them: not "Auth
// failed", "Upload failed" or a thumbnail or playlist sentence.
TEST(SocialTransport, AFailedRequestShowsOnlyTheNetworksOwnDescription) {
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The end of the block closes the probe, leaving
        // a port with no listener, so connections to it are refused at once instead of timing out.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    SocialSettings settings;
    // Points the calls below at the closed port in place of the platforms' real addresses.
    settings.googleTokenBase = settings.youtubeApiBase = settings.graphBase = nowhere;
    QTemporaryDir dir;
    const QString video = dir.filePath("clip.mp4");
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes need not be a video, as the request that opens the upload session already fails.
    file.write(QByteArray(4000, 'v'));
    file.close();
    const YouTubeAPIService youtube(settings, dir.filePath("resume.json"));
    const InstagramAPIService instagram(settings);
    const auto none = core::CancellationToken::none();
    const struct {
        const char* road;
        std::function<void()> call;
    } cases[] = {
        {"token refresh", [&] { youtube.refreshToken("secret-refresh", none); }},
        {"own channel", [&] { youtube.fetchOwnChannel("secret-token", none); }},
        {"upload session", [&] { youtube.uploadVideo(video, {}, "secret-token", {}, none); }},
        {"thumbnail", [&] { youtube.setThumbnail("v", "img", "image/png", "secret-token", none); }},
        {"playlists", [&] { youtube.fetchPlaylists("secret-token", none); }},
        {"playlist insert", [&] { youtube.addToPlaylist("v", "PL1", "secret-token", none); }},
        {"Instagram sign-in", [&] { instagram.exchangeCode("code", "verifier", none); }},
        {"Instagram pages", [&] { instagram.discoverInstagramAccount("secret-token", 60, none); }},
        {"publishing limit", [&] { instagram.checkPublishingLimit("IG1", "secret-token", none); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        try {
            c.call();
            // Reached when a call returns without throwing, which would mean that a failed request
            // was passed over in silence.
            ADD_FAILURE() << "nothing listens there";
        } catch (const SocialError& e) {
            // The whole text is compared, so an address, a token or an added \"Upload failed\"
            // would break the match. The sign-in wording is held to the same rule.
            EXPECT_EQ(e.userMessage(), "The server refused the connection.");
            EXPECT_EQ(e.signInText(), "The server refused the connection.");
        }
    }
}

// A post takes the export's single-clip road: what it refuses, a post refuses
// in its words, and nothing is uploaded.
TEST_F(PostingTest, APostIsRefusedAsTheExportRefusesItsClip) {
    const core::Project project = core::Project::create("Garden", source, 1.0);
    // A copy whose source path leads to no file; the clip itself stays valid, so the source alone
    // is the reason for the refusal.
    core::Project gone = project;
    gone.sourceVideoURL = dir.filePath("moved away.mp4");
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = "Garden";
    clip.endTime = 1.0;
    core::Clip quarter = clip;
    // A trim of a quarter second, which the expected message shows as 0:00.000 to 0:00.250.
    quarter.endTime = 0.25;
    exporting::ExportSettings settings;
    settings.maxOutputShortEdge = 240;
    const struct {
        const char* name;
        core::Clip clip;
        core::Project project;
        QString error;
    } cases[] = {
        {"a trim too short", quarter, project,
         QString::fromUtf8("Export failed: Invalid clip trim (0:00.000\u20130:00.250). Adjust "
                           "in/out points and try again.")},
        {"a source that is gone", clip, gone,
         "Export failed: The source video of \"Garden\" cannot be found at " +
             QDir::toNativeSeparators(gone.sourceVideoURL) +
             ". Reconnect the video and try again."},
    };
    // No renderer is set, because the refusals come from the real road; the copying renderer would
    // accept both clips.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SocialPostingService::YouTubePost post;
        post.render = postRenderRequest(exporting::ExportClip::of(c.clip), c.project, settings, {},
                                        postCaptionStyle());
        post.clipTitle = c.clip.title;
        posting->postToYouTube(post);
        ASSERT_TRUE(waitForPost());
        EXPECT_EQ(posting->postingError(), c.error);
    }
    // No bytes were sent for either clip.
    EXPECT_TRUE(server->requestsTo("/yt-session").isEmpty());
}

// A post is rendered on the export's road: the active brand kit's logo is on
// the uploaded video, which shows the same picture the export of that clip
// shows.
TEST_F(PostingTest, APostCarriesTheBrandKitLikeTheExport) {
    // Plain red and twice as wide as high, so one pixel is enough to recognise it and its height
    // on the video follows from its width.
    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(255, 0, 0));
    ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
    brandkit::BrandKit kit = brandkit::BrandKit::makeDefault();
    kit.logoPath = dir.filePath("logo.png");
    kit.watermarkPosition = brandkit::WatermarkPosition::topLeft;
    kit.watermarkOpacity = 1.0;
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveKit(kit));
    ASSERT_TRUE(brandkit::BrandKitStore::shared().setActiveKit(kit.id));
    // Makes sure the active kit yields a watermark. Without one, the post and the export could
    // match each other with no logo on either.
    ASSERT_TRUE(brandkit::BrandKitStore::shared().load().activeKit().logoWatermarkConfig());

    const core::Project project = core::Project::create("Garden", source, 1.0);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = "Garden";
    clip.startTime = 0.0;
    clip.endTime = 1.0;
    // The same settings go to the post and to the export; with different ones the two frames could
    // not be compared pixel by pixel.
    exporting::ExportSettings settings;
    settings.outputFolder = dir.filePath("exports");
    settings.maxOutputShortEdge = 240;
    settings.quality = core::ExportQuality::low;

    SocialPostingService::YouTubePost post;
    post.render = postRenderRequest(exporting::ExportClip::of(clip), project, settings, {},
                                    postCaptionStyle());
    post.clipTitle = clip.title;
    posting->postToYouTube(post);
    ASSERT_TRUE(waitForPost());
    ASSERT_EQ(posting->postingError(), "");
    const QString uploaded = dir.filePath("uploaded.mp4");
    {
        // The block closes the file, and so writes out what is buffered, before a frame is read
        // from it.
        QFile file(uploaded);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(server->requestsTo("/yt-session").first().body);
    }
    const auto exported = exporting::ExportService::shared().exportClip(
        {exporting::ExportClip::of(clip), project, {}, postCaptionStyle(), settings, false});

    const QImage posted = vantorel::testing::grabFrame(uploaded, 0.5);
    const QImage reference = vantorel::testing::grabFrame(exported.outputPath, 0.5);
    ASSERT_FALSE(posted.isNull());
    // The loop below reads both images at the same coordinates, which needs equal sizes.
    ASSERT_EQ(posted.size(), reference.size());
    // The logo: 15 % of the width, at 10, 10 from the top left.
    const QColor mark = posted.pixelColor(10 + posted.width() * 15 / 200, 10 + 4);
    // The point lies half the logo's width in. In a frame 320 wide the logo is 48 by 24, and 320 *
    // 15 / 200 = 24 gives x = 34 and y = 14, well inside it. The bounds are loose because video
    // compression shifts colours.
    EXPECT_GT(mark.red(), 200);
    EXPECT_LT(mark.green(), 60);
    // Counts pixels whose grey values are more than 40 apart, as two separate encodes may differ a
    // little. At 320 by 240, fewer than 768 of the 76800 may do so; a logo of 48 by 24 covers
    // 1152, so its absence from one video would show wherever its grey stands out.
    int differing = 0;
    for (int y = 0; y < posted.height(); ++y)
        for (int x = 0; x < posted.width(); ++x)
            if (std::abs(qGray(posted.pixel(x, y)) - qGray(reference.pixel(x, y))) > 40)
                ++differing;
    EXPECT_LT(differing, posted.width() * posted.height() / 100);
}

}  // namespace
}  // namespace vantorel::social
