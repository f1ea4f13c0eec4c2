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

// What the listener answers a raw request line with: its status line's code.
int statusFor(quint16 port, const QByteArray& target) {
    QTcpSocket browser;
    browser.connectToHost(QHostAddress::LocalHost, port);
    if (!browser.waitForConnected(5000)) return -1;
    browser.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QObject::connect(&browser, &QTcpSocket::readyRead, [&] { answer += browser.readAll(); });
    if (!QTest::qWaitFor([&] { return browser.state() == QAbstractSocket::UnconnectedState; },
                         10000))
        return -1;
    answer += browser.readAll();
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : -1;
}

// Only an origin-form target names the callback: one that would put another
// host or port into the address it is read as is not found, and nothing is
// reported; the right one still is, on the listener's own address.
TEST(LoopbackRedirectListener, OnlyAnOriginFormTargetIsTheCallback) {
    LoopbackRedirectListener listener(QStringLiteral("/oauth/youtube"), QStringLiteral("s1"));
    ASSERT_TRUE(listener.listen());
    QSignalSpy redirected(&listener, &LoopbackRedirectListener::redirected);
    const QByteArray port = QByteArray::number(listener.port());

    const QByteArray odd[] = {
        "@evil.example/oauth/youtube?code=c&state=s1",
        ":" + port + "@evil.example/oauth/youtube?code=c&state=s1",
        "x@evil.example/oauth/youtube?code=c&state=s1",
        "http://evil.example/oauth/youtube?code=c&state=s1",
        "http://127.0.0.1:" + port + "/oauth/youtube?code=c&state=s1",
        "//evil.example/oauth/youtube?code=c&state=s1",
        "oauth/youtube?code=c&state=s1",
        "?code=c&state=s1",
        "*",
        "/oauth/youtube#?code=c&state=s1",
        "/oauth/you%zztube?code=c&state=s1",
    };
    for (const QByteArray& target : odd) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(statusFor(listener.port(), target), 404);
        EXPECT_EQ(redirected.size(), 0);
    }

    EXPECT_EQ(statusFor(listener.port(), "/oauth/youtube?code=c%2Fd&state=s1"), 200);
    ASSERT_EQ(redirected.size(), 1);
    const QUrl reported = redirected[0][0].toUrl();
    EXPECT_EQ(reported.toString(QUrl::FullyEncoded).toStdString(),
              "http://127.0.0.1:" + port.toStdString() + "/oauth/youtube?code=c%2Fd&state=s1");
    EXPECT_TRUE(reported.userInfo().isEmpty());
}

}  // namespace
}  // namespace vantorel::social
