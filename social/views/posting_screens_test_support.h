/*
 * Gives the tests of the posting screens real account, schedule and posting services, with a
 * scripted local server and in-memory stores beneath them. SetUp() starts the server and builds
 * the services on it; the connect methods then write account records, and restartAccounts()
 * rebuilds the services that read them. services() hands plain pointers to these objects to the
 * screen under test, so it is called after the last restart. The server answers on a thread of its
 * own while the test thread runs the event loop, and the upload counters are what the two share.
 */
#pragma once

// The posting screens' tests: a source video, accounts in a memory secret
// store, the schedule store in memory and a scripted YouTube and Graph API
// on 127.0.0.1 behind the real posting service.

#include "platform/secret_store.h"
#include "social/clip_schedule_service.h"
#include "social/reminder_scheduler.h"
#include "social/social_account_service.h"
#include "social/social_posting_context.h"
#include "social/social_posting_service.h"
#include "social/social_settings_test_support.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace vantorel::social::testing {

using vantorel::testing::HttpRequest;
using vantorel::testing::HttpResponse;
using vantorel::testing::TestHttpServer;

// YouTube's upload endpoints, the channel's playlists and the Graph API's publishing calls.
struct FakePlatforms {
    // Counts attempts, refused ones included. The three counters are atomic because the server's
    // thread reads them while the test changes them.
    std::atomic<int> uploads{0};
    std::atomic<int> failUploadNumber{0};  // 1-based upload that fails; 0: none
    // 1-based upload whose request waits in the server while this names it; 0: none.
    std::atomic<int> holdUploadNumber{0};
    // Must be set before the first YouTube upload, since the upload's Location header is built
    // from it. It is known only once the server is running.
    QUrl base;
    // Runs on the server's thread. Paths are compared whole except for the upload sessions, whose
    // last part carries the upload's number.
    HttpResponse answer(const HttpRequest& r) {
        const QByteArray self = base.toString().toUtf8();
        if (r.path == "/upload/youtube/v3/videos") {
            // Numbers start at 1, which leaves 0 free to mean "none" for the two settings compared
            // below. A held upload already has its number, so a test can wait for the count and
            // know that the request has arrived.
            const int n = ++uploads;
            while (n == holdUploadNumber) std::this_thread::yield();
            if (n == failUploadNumber) return {403, R"({"error":{"message":"quotaExceeded"}})"};
            // The first answer just opens a session; the video's bytes go to the address in
            // Location. Upload 3 is sent to /yt-session/3 and comes back as video vid3, which ties
            // a posted link to its attempt.
            return {200, "{}", {{"Location", self + "/yt-session/" + QByteArray::number(n)}}};
        }
        if (r.path.startsWith("/yt-session/"))
            return {200, R"({"id":"vid)" + r.path.section('/', -1).toUtf8() + R"("})"};
        if (r.path == "/youtube/v3/playlistItems") return {200, "{}"};
        if (r.path == "/youtube/v3/playlists")
            return {200, R"({"items":[{"id":"PL1","snippet":{"title":"Garden Shorts"}}]})"};
        // One of 100 posts is used, so the publishing limit never stands in the way.
        if (r.path == "/v22.0/IG1/content_publishing_limit")
            return {200, R"({"data":[{"quota_usage":1,"config":{"quota_total":100}}]})"};
        if (r.path == "/v22.0/IG1/media")
            return {200, R"({"id":"C1","uri":"https://uploads.example.net/ig/C1"})"};
        if (r.path == "/ig-api-upload/v22.0/C1") return {200, R"({"success":true})"};
        // Reports the container as finished on the first question, so there is no round of
        // polling.
        if (r.path == "/v22.0/C1") return {200, R"({"status_code":"finished"})"};
        if (r.path == "/v22.0/IG1/media_publish") return {200, R"({"id":"M1"})"};
        if (r.path == "/v22.0/M1")
            return {200, R"({"permalink":"https://www.instagram.com/reel/abc/"})"};
        // A request the script does not know fails instead of passing unnoticed.
        return {404, ""};
    }
    // The metadata of every YouTube upload, in order.
    static QList<QJsonObject> uploadedMetadata(const TestHttpServer& server) {
        // Reads the requests that open an upload, not their outcome, so it tells what was sent
        // rather than what was accepted.
        QList<QJsonObject> found;
        for (const HttpRequest& r : server.requestsTo("/upload/youtube/v3/videos"))
            found << QJsonDocument::fromJson(r.body).object();
        return found;
    }
};

// Tests follow one order: connect an account, restart the services, then open a screen with
// services().
class PostingScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server comes first because its address goes into the settings of both network
        // services and into the fake's own links.
        server = std::make_unique<TestHttpServer>(
            [this](const HttpRequest& r) { return platforms.answer(r); });
        platforms.base = server->base();
        accounts = std::make_unique<SocialAccountService>(store, settingsFor(*server));
        // The schedule lives in the fixture's byte array, so it survives restartAccounts() and
        // leaves no file behind.
        schedules = std::make_unique<ClipScheduleService>(
            ClipScheduleService::Storage{
                [this] { return stored; }, [this](const QByteArray& d) { stored = d; }, {}},
            &reminders, [] { return QDateTime::currentDateTimeUtc(); });
        posting = std::make_unique<SocialPostingService>(
            *accounts, *schedules,
            PostingNotifications([](const PostingNotifications::Content&) {}),
            settingsFor(*server));
        posting->setResumeStatePath(dir.filePath("resume.json"));
        // Waits the service asks of its sleeper return at once, so they do not slow the tests
        // down.
        posting->setSleeper([](int, const core::CancellationToken&) {});
        // The source lasts two seconds, so clips made by the tests have to end by 2.0.
        source = vantorel::testing::makeVideo(dir.filePath("garden.mp4"), {.seconds = 2.0});
        project.id = QUuid::createUuid();
        project.title = "Garden talk";
        project.sourceVideoURL = source;
    }
    void TearDown() override {
        // A handler still held would spin for ever and block the server's shutdown, for instance
        // after a failed assertion skipped the release in the test.
        platforms.holdUploadNumber = 0;  // the server waits for its handler when it stops
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w)) w->deleteLater();
    }

    // Writes to the secret store alone; a running service learns of it after restartAccounts().
    // The expiry lies a day ahead, so the token is still valid during the test.
    void connectYouTube() {
        store.items[SocialAccountService::kYouTubeItem] = encodeAccount(YouTubeAccount{
            "UC1", "Garden TV", "", "yt-token", "rt", QDateTime::currentDateTimeUtc().addDays(1)});
    }
    void connectInstagram() {
        store.items[SocialAccountService::kInstagramItem] = encodeAccount(
            InstagramAccount{"IG1", "studio", "P1", "Studio", "user-token", "page-token",
                             QDateTime::currentDateTimeUtc().addDays(1)});
    }
    // Accounts are read from the store when the service starts.
    void restartAccounts() {
        // The posting service refers to the account service, so it has to go before that one is
        // replaced. The schedule service is kept, and its saved posts with it.
        posting.reset();
        accounts = std::make_unique<SocialAccountService>(store, settingsFor(*server));
        posting = std::make_unique<SocialPostingService>(
            *accounts, *schedules,
            PostingNotifications([](const PostingNotifications::Content&) {}),
            settingsFor(*server));
        // The new service knows nothing of the settings made in SetUp(), so the resume file and
        // the sleeper are set again.
        posting->setResumeStatePath(dir.filePath("resume.json"));
        posting->setSleeper([](int, const core::CancellationToken&) {});
    }

    // Each call makes a new id, so two clips with the same title are still different clips to the
    // stores.
    core::Clip clip(const QString& title, double start = 0.0, double end = 1.5) const {
        core::Clip c;
        c.id = QUuid::createUuid();
        c.projectId = project.id;
        c.title = title;
        c.startTime = start;
        c.endTime = end;
        c.viralityScore = 82;
        c.hookText = "Water before the sun does";
        c.aiReason = "A clear tip that saves water.";
        c.suggestedHashtags = QStringLiteral(R"(["gardening","watering"])");
        return c;
    }

    // The pointers stay owned by the fixture. Copied text and opened links are recorded in lists
    // instead of reaching the desktop.
    SocialServices services() {
        SocialServices s;
        s.accounts = accounts.get();
        s.posting = posting.get();
        s.schedules = schedules.get();
        s.copyText = [this](const QString& text) { copied << text; };
        s.openUrl = [this](const QUrl& url) { opened << url; };
        s.thumbnailDraftsFolder = dir.filePath("drafts");
        s.scheduleFolder = dir.filePath("exports");
        s.candidatesFolder = dir.filePath("candidates");
        s.savedBadgeMs = 50;
        s.now = now;
        return s;
    }

    // The dialog of `name` shown now, or null.
    static QMessageBox* dialogNamed(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->objectName() == name)
                return box;
        return nullptr;
    }
    // Runs the event loop while it waits and returns null on timeout, which callers must check.
    // The long default suits dialogs that follow a render and an upload; tests pass 2000 for those
    // that come right after a click.
    static QMessageBox* waitForDialog(const QString& name, int ms = 60000) {
        QMessageBox* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = dialogNamed(name)) != nullptr; }, ms);
        return found;
    }
    // A failed ASSERT leaves this helper, not the test that called it, so a null dialog is
    // reported here and the test goes on.
    static void click(QMessageBox* box, const QString& buttonName) {
        ASSERT_TRUE(box);
        auto* button = box->findChild<QPushButton*>(buttonName);
        ASSERT_TRUE(button) << buttonName.toStdString();
        button->click();
    }
    // Returns an empty path when the window does not become exposed, and tests check for that.
    static QString screenshot(QWidget& widget, const QString& name) {
        const QString path = vantorel::testing::picturePath(name);
        // Pending layouts settle before the picture is taken.
        if (!QTest::qWaitForWindowExposed(widget.window())) return {};
        QCoreApplication::processEvents();
        widget.grab().save(path);
        return path;
    }

    // Members are destroyed in reverse order, and the order here relies on it: posting goes before
    // the accounts and schedules it refers to, schedules before the reminders, and the server
    // before the platforms its handler calls.
    QTemporaryDir dir;
    FakePlatforms platforms;
    std::unique_ptr<TestHttpServer> server;
    platform::MemorySecretStore store;
    // Has no value until the first save, which is how the store sees that nothing was scheduled
    // yet.
    std::optional<QByteArray> stored;
    ReminderScheduler reminders;
    std::unique_ptr<SocialAccountService> accounts;
    std::unique_ptr<ClipScheduleService> schedules;
    std::unique_ptr<SocialPostingService> posting;
    QString source;
    core::Project project;
    QStringList copied;
    QList<QUrl> opened;
    std::function<QDateTime()> now;  // the screens' clock; empty: the real one
};

}  // namespace vantorel::social::testing
