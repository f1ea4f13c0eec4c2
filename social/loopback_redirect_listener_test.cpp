#include "social/loopback_redirect_listener.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantorel::social {
namespace {

// Connections that never finish a request are closed, and the listener still
// takes the real redirect afterwards.
TEST(LoopbackRedirectListener, IdleConnectionsAreClosedAndTheWaitGoesOn) {
    LoopbackRedirectListener listener(QStringLiteral("/oauth/youtube"), QStringLiteral("s1"));
    listener.setIdleTimeoutMs(200);
    ASSERT_TRUE(listener.listen());
    QSignalSpy redirected(&listener, &LoopbackRedirectListener::redirected);

    const struct {
        const char* name;
        QByteArray sent;
    } cases[] = {
        {"nothing sent", {}},
        {"half a request", "GET /oauth/youtube?code=c&state=s1 HTTP/1.1\r\nHost: 127"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, listener.port());
        ASSERT_TRUE(idle.waitForConnected(5000));
        if (!c.sent.isEmpty()) {
            idle.write(c.sent);
            ASSERT_TRUE(idle.waitForBytesWritten(5000));
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 10000));
        EXPECT_EQ(redirected.size(), 0);
    }

    QTcpSocket browser;
    browser.connectToHost(QHostAddress::LocalHost, listener.port());
    ASSERT_TRUE(browser.waitForConnected(5000));
    browser.write("GET /oauth/youtube?code=c&state=s1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return redirected.size() == 1; }, 10000));
    EXPECT_EQ(redirected[0][0].toUrl().path(), QStringLiteral("/oauth/youtube"));
}

// A browser (a real HTTP client) reads each page whole, also the one that
// ends the sign-in, after which its owner deletes the listener at once.
TEST(LoopbackRedirectListener, TheBrowserReadsThePageAlsoWhenTheListenerGoesAtOnce) {
    auto* listener =
        new LoopbackRedirectListener(QStringLiteral("/oauth/youtube"), QStringLiteral("s1"));
    const QPointer<LoopbackRedirectListener> alive(listener);
    QObject::connect(listener, &LoopbackRedirectListener::redirected, listener,
                     &QObject::deleteLater);
    ASSERT_TRUE(listener->listen());
    const QString redirectURI = listener->redirectURI();
    QNetworkAccessManager browser;
    browser.setProxy(QNetworkProxy::NoProxy);

    const struct {
        const char* query;
        int status;
        const char* text;
    } cases[] = {
        {"?code=c&state=other", 400, "This sign-in link is not the one Vantorel is waiting for."},
        {"?code=c&state=s1", 200,
         "Sign-in finished. You can close this tab and return to Vantorel."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        std::unique_ptr<QNetworkReply> reply(
            browser.get(QNetworkRequest(QUrl(redirectURI + QString::fromLatin1(c.query)))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status)
            << reply->errorString().toStdString();
        EXPECT_TRUE(reply->readAll().contains(c.text));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));
}

}  // namespace
}  // namespace vantorel::social
