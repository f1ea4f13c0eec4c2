#include "social/loopback_redirect_listener.h"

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

}  // namespace
}  // namespace vantorel::social
