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
QString touch(const QTemporaryDir& dir, const QString& name) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return f.fileName();
}
QList<QVariantMap> postsNamed(const QSignalSpy& spy, const QString& name) {
    QList<QVariantMap> out;
    for (const auto& args : spy)
        if (args.at(0).toString() == name) out << args.at(1).toMap();
    return out;
}
}  // namespace

TEST(UrlRouter, RoutingTable) {
    QTemporaryDir dir;
    const QUrl a = QUrl::fromLocalFile(touch(dir, "first talk.mp4"));
    const QUrl b = QUrl::fromLocalFile(touch(dir, "Second.MOV"));
    const QUrl text = QUrl::fromLocalFile(touch(dir, "notes.txt"));

    UrlRouter router;
    QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                      &vantorel::core::NotificationCenter::posted);
    QSignalSpy instagram(&router, &UrlRouter::instagramRedirectReceived);
    router.handleOpenedURLs({
        a,
        b,
        text,                                              // not a video
        QUrl::fromLocalFile(dir.filePath("missing.mp4")),  // not there
        QUrl("https://example.com/video.mp4"),             // not local
        QUrl("smb://server/share/video.mp4"),              // not local
        QUrl("vantorel://oauth/instagram?code=abc&state=xyz"),
        QUrl("vantorel://oauth/instagram/extra?code=abc"),  // extra component: unhandled
        QUrl("vantorel://oauth/youtube"),
        QUrl("vantorel://oauth"),
        QUrl("vantorel://other/instagram"),
    });
    const auto files = postsNamed(posted, vantorel::core::Notice::videoFileOpened);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].value("url").toUrl(), a);
    EXPECT_EQ(files[1].value("url").toUrl(), b);
    ASSERT_EQ(instagram.count(), 1);
    EXPECT_EQ(instagram.at(0).at(0).toUrl().query(), "code=abc&state=xyz");
    // The four items not opened are named in one alert.
    auto& errors = vantorel::ui::AppErrorHandler::shared();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingError(); }, 5000));
    const QString alert = errors.alertMessage();
    for (const char* part : {"notes.txt", "missing.mp4", "https://example.com/video.mp4",
                             "smb://server/share/video.mp4"})
        EXPECT_TRUE(alert.contains(QLatin1String(part))) << alert.toStdString();
    errors.acknowledgeError();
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
        router.setUrlOpener([&](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                          &vantorel::core::NotificationCenter::posted);
        router.handleNotificationResponse(c.action, c.info);
        const auto posts = postsNamed(posted, vantorel::core::Notice::scheduledPostTriggered);
        EXPECT_EQ(posts.size(), c.scheduledPosts) << c.name;
        if (!posts.isEmpty()) {
            EXPECT_EQ(posts[0].value("clipId").toUuid(), QUuid::fromString(clip));
        }
        EXPECT_EQ(opened, c.opened) << c.name;
    }
}

TEST(UrlRouter, ArgumentsBecomeUrls) {
    const auto urls = UrlRouter::urlsFromArguments(
        {"-uitest-skip-onboarding", "talk.mp4", "/abs/b.mkv", "-uitest-audit-video", "/fixture.mp4",
         "vantorel://oauth/youtube", "file:///c.mp4"},
        "/home/user/videos");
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

TEST(UrlRouter, TheUserIsToldWhyAnItemWasNotOpened) {
    QTemporaryDir dir;
    const QString dashed = touch(dir, "-y.mp4");
    touch(dir, "notes.txt");
    QDir(dir.path()).mkdir("clips.mp4");
    struct Case {
        QUrl url;
        QString says;  // empty: opened
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(dashed), {}},
        {QUrl::fromLocalFile(dir.filePath("clips.mp4")), "is a folder"},
        {QUrl::fromLocalFile(dir.filePath("notes.txt")), "is not a video file"},
        {QUrl::fromLocalFile(dir.filePath("missing.mp4")), "could not be found"},
        {QUrl("https://example.com/v.mp4?token=s3cret"), "is not a file on this computer"},
    };
    auto& errors = vantorel::ui::AppErrorHandler::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        const auto reason = UrlRouter::whyNotOpened(c.url);
        EXPECT_EQ(reason.has_value(), !c.says.isEmpty());
        if (reason) {
            EXPECT_TRUE(reason->contains(c.says)) << reason->toStdString();
            EXPECT_FALSE(reason->contains("s3cret"));
        }

        if (errors.isShowingError()) errors.acknowledgeError();
        UrlRouter router;
        QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                          &vantorel::core::NotificationCenter::posted);
        router.handleOpenedURLs({c.url});
        if (c.says.isEmpty()) {
            EXPECT_EQ(postsNamed(posted, vantorel::core::Notice::videoFileOpened).size(), 1);
            QCoreApplication::processEvents();
            EXPECT_FALSE(errors.isShowingError());
        } else {
            EXPECT_TRUE(postsNamed(posted, vantorel::core::Notice::videoFileOpened).isEmpty());
            ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingError(); }, 5000));
            EXPECT_TRUE(errors.alertMessage().contains(c.says))
                << errors.alertMessage().toStdString();
            errors.acknowledgeError();
        }
    }
}

// The notifications that say "Tap to view." answer a click on their body:
// the desktop reports it as the "default" action, and the video opens.
TEST(UrlRouter, TapToViewNotificationsOpenTheirVideo) {
    using vantorel::social::PostingNotifications;
    const auto content = PostingNotifications::youtubePosted(
        QStringLiteral("Garden talk"), QStringLiteral("https://youtube.com/watch?v=abc"));
    EXPECT_EQ(content.body, QStringLiteral("'Garden talk' is now live. Tap to view."));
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
    for (const auto& action : content.actions)
        if (action.key == QLatin1String("default"))
            router.handleNotificationResponse(action.key, content.userInfo);
    EXPECT_EQ(opened, QStringList{"https://youtube.com/watch?v=abc"});
}

// Many items not opened at once give one short alert: how many, the first
// few reasons, and how many more; the alert fits a small screen.
TEST(UrlRouter, ManyItemsNotOpenedAreSummarised) {
    QTemporaryDir dir;
    for (const int count : {40, 3000}) {
        SCOPED_TRACE(count);
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i)
            urls << QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes %1.txt").arg(i)));
        auto& errors = vantorel::ui::AppErrorHandler::shared();
        if (errors.isShowingError()) errors.acknowledgeError();
        UrlRouter router;
        router.handleOpenedURLs(urls);
        ASSERT_TRUE(QTest::qWaitFor([&] { return errors.isShowingError(); }, 5000));
        const QString alert = errors.alertMessage();
        EXPECT_TRUE(alert.startsWith(QStringLiteral("%1 items were not opened:\n").arg(count)))
            << alert.toStdString();
        EXPECT_TRUE(alert.contains("notes 0.txt could not be found."));
        EXPECT_TRUE(alert.contains("notes 4.txt could not be found."));
        EXPECT_FALSE(alert.contains("notes 5.txt"));
        EXPECT_TRUE(alert.endsWith(QStringLiteral("…and %1 more.").arg(count - 5)));
        EXPECT_LE(alert.count(QLatin1Char('\n')), 7);
        errors.acknowledgeError();
    }
    EXPECT_EQ(UrlRouter::notOpenedText({QStringLiteral("a.txt could not be found.")}),
              QStringLiteral("This item was not opened: a.txt could not be found."));
    EXPECT_EQ(UrlRouter::notOpenedText({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("These items were not opened:\na\nb"));
}
