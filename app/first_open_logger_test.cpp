#include "app/first_open_logger.h"
#include "testing/event_loop.h"
#include "testing/test_http_server.h"

#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vantorel::app;

namespace {
void reset() {
    QSettings s;
    for (const char* key : {FirstOpenLogger::kLoggedKey, FirstOpenLogger::kDeviceIdKey,
                            FirstOpenLogger::kEndpointKey, FirstOpenLogger::kAccessKeyKey})
        s.remove(QString::fromLatin1(key));
}

// A one-request HTTP server on 127.0.0.1 that keeps what it received.
struct Capture {
    QTcpServer server;
    QByteArray request;
    int connections = 0;
    Capture() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            ++connections;
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                request += s->readAll();
                const int headerEnd = request.indexOf("\r\n\r\n");
                if (headerEnd < 0) return;
                const int length = request.mid(request.toLower().indexOf("content-length:") + 15, 8)
                                       .split('\r')
                                       .first()
                                       .trimmed()
                                       .toInt();
                if (request.size() < headerEnd + 4 + length) return;
                s->write("HTTP/1.1 201 Created\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
        });
    }
    QString endpoint() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    }
};

// Sends what is meant for `host` to a loopback server, as its HTTP proxy:
// the server receives what that host would.
class HostThroughLoopback : public QNetworkProxyFactory {
public:
    HostThroughLoopback(QString host, quint16 port) : host_(std::move(host)), port_(port) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (query.peerHostName() == host_)
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port_)};
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    QString host_;
    quint16 port_;
};
}  // namespace

TEST(FirstOpenLogger, NothingWithoutAnEndpoint) {
    reset();
    EXPECT_FALSE(FirstOpenLogger::prepareIfNeeded().has_value());
    EXPECT_FALSE(QSettings().contains(QString::fromLatin1(FirstOpenLogger::kLoggedKey)));
}

TEST(FirstOpenLogger, SendsOnceWithTheThreeMembersAndHeaders) {
    reset();
    Capture capture;
    QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kEndpointKey), capture.endpoint());
    QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kAccessKeyKey),
                         QStringLiteral("test-key"));
    QNetworkAccessManager network;
    FirstOpenLogger::logFirstOpenIfNeeded(&network);
    EXPECT_TRUE(QSettings().value(QString::fromLatin1(FirstOpenLogger::kLoggedKey)).toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.request.contains("\r\n\r\n{"); }, 10000));
    const QByteArray req = capture.request;
    EXPECT_TRUE(req.startsWith("POST /rest/v1/app_first_opens HTTP/1.1"));
    EXPECT_TRUE(req.contains("apikey: test-key\r\n"));
    EXPECT_TRUE(req.contains("Authorization: Bearer test-key\r\n"));
    EXPECT_TRUE(req.toLower().contains("content-type: application/json\r\n"));
    const QJsonObject body = QJsonDocument::fromJson(req.mid(req.indexOf("\r\n\r\n") + 4)).object();
    EXPECT_EQ(body.size(), 3);
    const QString id =
        QSettings().value(QString::fromLatin1(FirstOpenLogger::kDeviceIdKey)).toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(body.value("device_uuid").toString(), id);
    EXPECT_EQ(body.value("os_version").toString().count(QLatin1Char('.')), 2);
    EXPECT_FALSE(body.value("app_version").toString().isEmpty());

    // A second launch sends nothing: a request would be a reply of the
    // network's from the moment it is made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return network.findChildren<QNetworkReply*>().isEmpty(); }));
    FirstOpenLogger::logFirstOpenIfNeeded(&network);
    EXPECT_TRUE(network.findChildren<QNetworkReply*>().isEmpty());
    vantorel::testing::processPendingEvents();
    EXPECT_EQ(capture.connections, 1);
}

TEST(FirstOpenLogger, FlagIsSetEvenWhenNothingAnswers) {
    reset();
    QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kEndpointKey),
                         QStringLiteral("http://127.0.0.1:9"));
    QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kDeviceIdKey),
                         QStringLiteral("11111111-2222-3333-4444-555555555555"));
    const auto request = FirstOpenLogger::prepareIfNeeded();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->body.value("device_uuid").toString(),
              QStringLiteral("11111111-2222-3333-4444-555555555555"));  // reused
    EXPECT_TRUE(QSettings().value(QString::fromLatin1(FirstOpenLogger::kLoggedKey)).toBool());
    EXPECT_FALSE(FirstOpenLogger::prepareIfNeeded().has_value());
}

TEST(FirstOpenLogger, EmptyDeviceIdIsReplacedAndVersionFallsBack) {
    reset();
    QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kEndpointKey),
                         QStringLiteral("https://records.example.org/"));
    QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kDeviceIdKey), QString());
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    const auto request = FirstOpenLogger::prepareIfNeeded();
    QCoreApplication::setApplicationVersion(version);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->url.toString(),
              QStringLiteral("https://records.example.org/rest/v1/app_first_opens"));
    EXPECT_EQ(request->body.value("device_uuid").toString().size(), 36);
    EXPECT_EQ(request->body.value("app_version").toString(), QStringLiteral("unknown"));
}

TEST(FirstOpenLogger, OnlyHttpsOrLoopbackEndpointsAreAccepted) {
    struct Case {
        const char* endpoint;
        bool allowed;
    };
    const Case cases[] = {
        {"https://records.example.org/", true},
        {"https://127.0.0.1:8443", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:8080/base", true},
        {"http://LOCALHOST", true},
        {"http://[::1]:9000", true},
        {"http://127.4.5.6:8080", true},
        {"http://records.example.org/", false},
        {"http://192.168.1.10:8080", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://localhost.example.org/", false},
        {"ftp://records.example.org/", false},
        {"records.example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        reset();
        QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kEndpointKey),
                             QString::fromLatin1(c.endpoint));
        EXPECT_EQ(FirstOpenLogger::isAllowedEndpoint(QUrl(QString::fromLatin1(c.endpoint))),
                  c.allowed);
        EXPECT_EQ(FirstOpenLogger::prepareIfNeeded().has_value(), c.allowed);
    }
    reset();
}

// The checked endpoint answers with a redirect to an address the rule
// refuses: the key and the record go nowhere else. Each target is shown to be
// reachable through the same network, so nothing arriving there means
// nothing was sent.
TEST(FirstOpenLogger, ARedirectTakesTheKeyNowhereElse) {
    using vantorel::testing::HttpRequest;
    using vantorel::testing::HttpResponse;
    using vantorel::testing::TestHttpServer;
    const QString otherHost = QStringLiteral("records.elsewhere.example");
    TestHttpServer elsewhere([](const HttpRequest&) {
        return HttpResponse(201, {}, {{"Connection", "close"}});
    });
    const struct {
        const char* name;
        QString target;
    } cases[] = {
        {"this computer under its any-address",
         QStringLiteral("http://0.0.0.0:%1/rest/v1/app_first_opens").arg(elsewhere.port())},
        {"another host in clear text",
         QStringLiteral("http://%1/rest/v1/app_first_opens").arg(otherHost)},
        {"another host by a relative location",
         QStringLiteral("//%1/rest/v1/app_first_opens").arg(otherHost)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        const QByteArray location = c.target.toUtf8();
        TestHttpServer endpoint([location](const HttpRequest&) {
            return HttpResponse(307, {}, {{"Location", location}, {"Connection", "close"}});
        });
        QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kEndpointKey),
                             endpoint.base().toString());
        QSettings().setValue(QString::fromLatin1(FirstOpenLogger::kAccessKeyKey),
                             QStringLiteral("test-key"));
        QNetworkAccessManager network;
        network.setProxyFactory(new HostThroughLoopback(otherHost, elsewhere.port()));
        const qsizetype before = elsewhere.requests().size();

        FirstOpenLogger::logFirstOpenIfNeeded(&network);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return network.findChildren<QNetworkReply*>().isEmpty(); }));
        ASSERT_EQ(endpoint.requests().size(), 1);
        EXPECT_EQ(endpoint.requests()[0].method, "POST");
        EXPECT_EQ(endpoint.requests()[0].headers.value("apikey"), "test-key");
        EXPECT_EQ(elsewhere.requests().size(), before) << "the record followed the redirect";

        // The target answers whoever asks it directly.
        std::unique_ptr<QNetworkReply> probe(
            network.get(QNetworkRequest(endpoint.base().resolved(QUrl(c.target)))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe->isFinished(); }, 10000));
        EXPECT_EQ(probe->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201)
            << probe->errorString().toStdString();
        EXPECT_EQ(elsewhere.requests().size(), before + 1);
    }
    reset();
}
