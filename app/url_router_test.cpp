/*
 * Checks the router from outside: signal spies catch the notices and the sign-in signal, a
 * recording opener stands in for the desktop, and alerts are read back from the shared error
 * handler. The notification center and the error handler are shared by the whole process, so a
 * test that counts notices makes its own spy, and the routing test clears any alert before and
 * after its own. The text and argument tests call static methods and need no router.
 */
#include "app/url_router.h"
#include "core/notification_center.h"
#include "social/posting_notifications.h"
#include "ui/app_error_handler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace vantorel::app;

namespace {
// Makes a one-byte file and returns its path; the file lasts only as long as the caller's
// QTemporaryDir.
QString touch(const QTemporaryDir& dir, const QString& name) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return f.fileName();
}
// The spy records every notice the shared center posts, so the wanted ones are picked by name
// (argument 0) and their data maps (argument 1) are returned in posting order.
QList<QVariantMap> postsNamed(const QSignalSpy& spy, const QString& name) {
    QList<QVariantMap> out;
    for (const auto& args : spy)
        if (args.at(0).toString() == name) out << args.at(1).toMap();
    return out;
}
}  // namespace

// Of the twelve URLs below, five are "vantorel" links and seven are items. The first item, a, is
// posted and six are left over: five are named in the alert and the smb address is the "1 more".
TEST(UrlRouter, RoutingTable) {
    QTemporaryDir dir;
    const QUrl a = QUrl::fromLocalFile(touch(dir, "first talk.mp4"));
    const QUrl b = QUrl::fromLocalFile(touch(dir, "Second.MOV"));
    const QUrl sound = QUrl::fromLocalFile(touch(dir, "interview.m4a"));
    const QUrl text = QUrl::fromLocalFile(touch(dir, "notes.txt"));
    // This file is not created: the router does not look at the disk, so a missing file is still
    // named like the others.
    const QUrl missing = QUrl::fromLocalFile(dir.filePath("missing.mp4"));

    UrlRouter router;
    QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                      &vantorel::core::NotificationCenter::posted);
    QSignalSpy instagram(&router, &UrlRouter::instagramRedirectReceived);
    auto& errors = vantorel::ui::AppErrorHandler::shared();
    // An alert left by an earlier test would otherwise pass for this one's.
    if (errors.isShowingError()) errors.acknowledgeError();
    // The first item that is not one of the application's own links goes to
    // the root view, whose import screen judges it; the others are named.
    router.handleOpenedURLs({
        QUrl("vantorel://oauth/instagram?code=abc&state=xyz"),
        a,
        b,
        QUrl("vantorel://oauth/instagram/extra?code=abc"),  // extra component: unhandled
        sound,
        QUrl("vantorel://oauth/youtube"),
        text,
        QUrl("vantorel://oauth"),
        missing,
        QUrl("https://example.com/video.mp4?token=secret"),
        QUrl("vantorel://other/instagram"),
        QUrl("smb://server/share/video.mp4"),
    });
    QList<QUrl> files;
    for (const QVariantMap& info : postsNamed(posted, vantorel::core::Notice::videoFileOpened))
        files << info.value("url").toUrl();
    EXPECT_EQ(files, QList<QUrl>{a});
    // Stops the test here if the count is wrong, since the next line reads the first entry.
    ASSERT_EQ(instagram.count(), 1);
    // The signal carries the whole URL with its query; redaction is for logs and alerts only.
    EXPECT_EQ(instagram.at(0).at(0).toUrl().query(), "code=abc&state=xyz");
    QCoreApplication::processEvents();
    ASSERT_TRUE(errors.isShowingError());
    EXPECT_EQ(errors.alertMessage(),
              "6 items were not opened: Second.MOV, interview.m4a, notes.txt, missing.mp4, "
              "https://example.com/video.mp4 and 1 more (Vantorel imports one file at a time).");
    errors.acknowledgeError();

    // One item alone is opened without a word.
    posted.clear();
    // The "taken" mark lives for one call, so b, which was left over before, is posted now.
    router.handleOpenedURLs({b});
    files.clear();
    for (const QVariantMap& info : postsNamed(posted, vantorel::core::Notice::videoFileOpened))
        files << info.value("url").toUrl();
    EXPECT_EQ(files, QList<QUrl>{b});
    // Gives anything queued a turn first, so that a late alert would be seen by the check below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(errors.isShowingError());
}

TEST(UrlRouter, NotOpenedTextNamesTheItems) {
    const QUrl a = QUrl::fromLocalFile("/home/u/Videos/b roll.mkv");
    // Carries a user name, a password, a query and a fragment, none of which may show up in the
    // alert.
    const QUrl web("https://user:pw@example.com/watch?v=1#t=3");
    EXPECT_EQ(UrlRouter::notOpenedText({a}),
              "1 item was not opened: b roll.mkv (Vantorel imports one file at a time).");
    EXPECT_EQ(UrlRouter::notOpenedText({a, web}),
              "2 items were not opened: b roll.mkv, https://example.com/watch (Vantorel imports "
              "one file at a time).");
}

TEST(UrlRouter, LogsNeverCarryQueryOrFragment) {
    EXPECT_EQ(UrlRouter::redactedForLog(QUrl("vantorel://oauth/instagram/?code=secret#tok")),
              "vantorel://oauth/instagram/");
    EXPECT_EQ(UrlRouter::redactedForLog(QUrl("https://user:pw@host/p?x=1")), "https://host/p");
}

TEST(UrlRouter, NotificationResponseTable) {
    const QString clip = QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Case {
        const char* name;
        QString action;
        QVariantMap info;
        int scheduledPosts;
        QStringList opened;
    };
    // The number 42 must be dropped for its type, not read as text. The "post and open" row shows
    // that the two halves of the handler do not exclude each other.
    const Case cases[] = {
        {"malformed clip id", "OPEN_AND_POST", {{"clipId", "not-a-uuid"}}, 0, {}},
        {"default tap with clip id", "default", {{"clipId", clip}}, 0, {}},
        {"clip id that is no text", "OPEN_AND_POST", {{"clipId", 42}}, 0, {}},
        {"post and open",
         "OPEN_AND_POST",
         {{"clipId", clip}, {"videoURL", "https://youtube.com/watch?v=1"}},
         1,
         {"https://youtube.com/watch?v=1"}},
        {"plain http is refused", "default", {{"videoURL", "http://example.com/x"}}, 0, {}},
        {"custom scheme is refused", "default", {{"videoURL", "vantorel://oauth/x"}}, 0, {}},
        {"local file opens",
         "default",
         {{"videoURL", "file:///tmp/clip.mp4"}},
         0,
         {"file:///tmp/clip.mp4"}},
    };
    for (const Case& c : cases) {
        UrlRouter router;
        QStringList opened;
        // Records instead of opening, so no browser or player starts during the test.
        router.setUrlOpener([&](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // A spy sees only what is posted while it exists, so it is made before the call, and anew
        // for each row to keep counts apart.
        QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                          &vantorel::core::NotificationCenter::posted);
        router.handleNotificationResponse(c.action, c.info);
        const auto posts = postsNamed(posted, vantorel::core::Notice::scheduledPostTriggered);
        EXPECT_EQ(posts.size(), c.scheduledPosts) << c.name;
        if (!posts.isEmpty()) {
            // The notice holds a parsed QUuid, not the text that came in.
            EXPECT_EQ(posts[0].value("clipId").toUuid(), QUuid::fromString(clip));
        }
        EXPECT_EQ(opened, c.opened) << c.name;
    }
}

// Seven arguments give four URLs: the onboarding flag goes, and the audit flag goes together with
// "/fixture.mp4" after it.
TEST(UrlRouter, ArgumentsBecomeUrls) {
    const auto urls = UrlRouter::urlsFromArguments(
        {"-uitest-skip-onboarding", "talk.mp4", "/abs/b.mkv", "-uitest-audit-video", "/fixture.mp4",
         "vantorel://oauth/youtube", "file:///c.mp4"},
        "/home/user/videos");
    // The count must hold before the entries are read by index.
    ASSERT_EQ(urls.size(), 4);
    EXPECT_EQ(urls[0], QUrl::fromLocalFile("/home/user/videos/talk.mp4"));
    EXPECT_EQ(urls[1], QUrl::fromLocalFile("/abs/b.mkv"));
    EXPECT_EQ(urls[2], QUrl("vantorel://oauth/youtube"));
    EXPECT_EQ(urls[3], QUrl::fromLocalFile("/c.mp4"));
}

TEST(UrlRouter, DoubleDashEndsOptionsAndDashNamesAreFiles) {
    struct Case {
        QStringList arguments;
        QList<QUrl> urls;
    };
    const QString cwd = "/home/user/videos";
    const auto file = [&](const QString& name) {
        return QUrl::fromLocalFile(cwd + QLatin1Char('/') + name);
    };
    // Only the first "--" is consumed, so a second one is a file name. After it,
    // "-uitest-audit-video" is a plain name and no longer swallows "b.mp4", while a text with a
    // scheme is still read as a URL.
    const Case cases[] = {
        {{"-y.mp4"}, {file("-y.mp4")}},
        {{"--", "-y.mp4"}, {file("-y.mp4")}},
        {{"--", "--"}, {file("--")}},
        {{"-uitest-skip-splash", "--", "-uitest-skip-onboarding", "a.mp4"},
         {file("-uitest-skip-onboarding"), file("a.mp4")}},
        {{"--", "-uitest-audit-video", "b.mp4"}, {file("-uitest-audit-video"), file("b.mp4")}},
        {{"-uitest-audit-video", "/fixture.mp4", "--", "/abs/-c.mkv"},
         {QUrl::fromLocalFile("/abs/-c.mkv")}},
        {{"--", "vantorel://oauth/youtube"}, {QUrl("vantorel://oauth/youtube")}},
        {{"-uitest-force-import", "--"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(UrlRouter::urlsFromArguments(c.arguments, cwd), c.urls);
    }
}

// The notifications that say "Tap to view." answer a click on their body:
// the desktop reports it as the "default" action, and the video opens.
TEST(UrlRouter, TapToViewNotificationsOpenTheirVideo) {
    using vantorel::social::PostingNotifications;
    const auto content = PostingNotifications::youtubePosted(
        QStringLiteral("Garden talk"), QStringLiteral("https://youtube.com/watch?v=abc"));
    EXPECT_EQ(content.body, QStringLiteral("'Garden talk' is now live. Tap to view."));
    // Without a "default" action the loop below would call nothing; this check tells that cause
    // apart from a link the router refused.
    const bool clickable =
        std::any_of(content.actions.begin(), content.actions.end(),
                    [](const auto& action) { return action.key == QLatin1String("default"); });
    EXPECT_TRUE(clickable);
    UrlRouter router;
    QStringList opened;
    router.setUrlOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // Feeds the notification's own key and data to the router, so the test fails if the two stop
    // agreeing on the "videoURL" entry.
    for (const auto& action : content.actions)
        if (action.key == QLatin1String("default"))
            router.handleNotificationResponse(action.key, content.userInfo);
    EXPECT_EQ(opened, QStringList{"https://youtube.com/watch?v=abc"});
}
