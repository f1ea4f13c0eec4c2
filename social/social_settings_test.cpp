#include "social/social_settings.h"

#include "platform/address_rules.h"
#include "social/instagram_api.h"
#include "testing/console_lines.h"
#include "testing/scoped_settings.h"
#include "testing/test_http_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

using vantorel::social::SocialSettings;

// The stored sign-in and API addresses receive the sign-in code, the PKCE
// verifier and the tokens: https anywhere, plain http only to this computer.
// Any other is left for the built-in address, and the log says so.
TEST(SocialSettings, StoredAddressesAreUsedOnlyOverHttpsOrOnThisComputer) {
    const vantorel::testing::ScopedSettings kept;
    const SocialSettings defaults;
    const struct {
        const char* key;
        std::function<QUrl(const SocialSettings&)> read;
    } keys[] = {
        {"googleAuthBase", [](const SocialSettings& s) { return s.googleAuthBase; }},
        {"googleTokenBase", [](const SocialSettings& s) { return s.googleTokenBase; }},
        {"youtubeApiBase", [](const SocialSettings& s) { return s.youtubeApiBase; }},
        {"facebookDialogBase", [](const SocialSettings& s) { return s.facebookDialogBase; }},
        {"graphBase", [](const SocialSettings& s) { return s.graphBase; }},
        {"instagramUploadBase", [](const SocialSettings& s) { return s.instagramUploadBase; }},
        {"instagramRedirectEndpoint",
         [](const SocialSettings& s) { return QUrl(s.instagramRedirectEndpoint); }},
    };
    const struct {
        const char* address;
        bool used;
    } addresses[] = {
        {"http://sign-in.example.com", false},
        {"http://192.168.1.20:8080", false},
        {"HTTP://10.0.0.1/prefix", false},
        {"ftp://sign-in.example.com", false},
        {"sign-in.example.com/oauth/instagram", false},
        {"https://", false},
        {"https://sign-in.example.com:99999", false},
        {"", false},
        {"https://sign-in.example.com/prefix", true},
        {"http://127.0.0.1:8081", true},
        {"http://localhost:8081", true},
        {"http://[::1]:8081", true},
        {"http://127.8.9.10:8081/oauth/instagram", true},
    };
    for (const auto& k : keys) {
        for (const auto& a : addresses) {
            SCOPED_TRACE(std::string(k.key) + " = " + a.address);
            const QString name = QStringLiteral("social/") + QLatin1String(k.key);
            QSettings().setValue(name, QString::fromLatin1(a.address));
            const vantorel::testing::ConsoleLines console;
            const SocialSettings loaded = SocialSettings::load();
            QSettings().remove(name);
            EXPECT_EQ(k.read(loaded),
                      a.used ? QUrl(QString::fromLatin1(a.address)) : k.read(defaults));
            const QStringList warned = console.starting(QStringLiteral("[Social] Ignored"));
            EXPECT_EQ(warned.size(), a.used ? 0 : 1) << warned.join('\n').toStdString();
            if (!a.used && !warned.isEmpty()) {
                EXPECT_TRUE(warned.front().contains(name)) << warned.front().toStdString();
            }
        }
    }
}

// A listed upload host receives the Instagram token over https, a listed
// "host:port" over plain http too: the load keeps such an entry only for this
// computer, drops what is not a host, and with nothing left uses the built-in
// list. Each dropped entry is named in the log.
TEST(SocialSettings, StoredUploadHostsKeepOnlyThoseTheTokenMayReach) {
    const vantorel::testing::ScopedSettings kept;
    const QString name = QStringLiteral("social/instagramUploadHosts");
    const QStringList builtIn = SocialSettings().instagramUploadHosts;
    const struct {
        const char* name;
        QStringList stored;
        QStringList loaded;
        QStringList ignored;  // entries the log names
    } cases[] = {
        {"remote hosts over https",
         {"rupload.facebook.com", "Uploads.Example.net"},
         {"rupload.facebook.com", "uploads.example.net"},
         {}},
        {"this computer with its port",
         {"127.0.0.1:8081", "localhost:8082", "[::1]:8083"},
         {"127.0.0.1:8081", "localhost:8082", "::1:8083"},
         {}},
        {"a remote host:port, which would take plain http",
         {"uploads.example.net:8080", "127.0.0.1:8081", "192.168.1.20:443"},
         {"127.0.0.1:8081"},
         {"uploads.example.net:8080", "192.168.1.20:443"}},
        {"only a remote host:port: the built-in list",
         {"uploads.example.net:80"},
         builtIn,
         {"uploads.example.net:80"}},
        {"not hosts",
         {"https://uploads.example.net", "uploads.example.net/ig", "user@uploads.example.net",
          "uploads.example.net:port", " ", "uploads.example.net"},
         {"uploads.example.net"},
         {"https://uploads.example.net", "uploads.example.net/ig", "user@uploads.example.net",
          "uploads.example.net:port", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().setValue(name, c.stored);
        const vantorel::testing::ConsoleLines console;
        const SocialSettings loaded = SocialSettings::load();
        EXPECT_EQ(loaded.instagramUploadHosts, c.loaded);
        QStringList ignored;
        for (const QString& line : console.starting("[Social] Ignored the stored upload host "))
            ignored << line.section('"', 1, -2);
        EXPECT_EQ(ignored, c.ignored) << ignored.join(" | ").toStdString();
        const QStringList fellBack =
            console.starting("[Social] Ignored the stored address " + name);
        EXPECT_EQ(fellBack.size(), c.loaded == builtIn ? 1 : 0);
    }
    QSettings().remove(name);
    EXPECT_EQ(SocialSettings::load().instagramUploadHosts, builtIn) << "nothing stored";
}

namespace {

// Sends what is meant for a host other than this computer to `elsewhere`, as
// a proxy would, so that whatever would leave the computer is seen there.
class ElsewhereThroughProxy {
public:
    explicit ElsewhereThroughProxy(quint16 port) {
        QNetworkProxyFactory::setApplicationProxyFactory(new Factory(port));
    }
    ~ElsewhereThroughProxy() { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }
    ElsewhereThroughProxy(const ElsewhereThroughProxy&) = delete;
    ElsewhereThroughProxy& operator=(const ElsewhereThroughProxy&) = delete;

private:
    class Factory : public QNetworkProxyFactory {
    public:
        explicit Factory(quint16 port) : port_(port) {}
        QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
            if (vantorel::platform::isLoopbackHost(query.peerHostName()))
                return {QNetworkProxy(QNetworkProxy::NoProxy)};
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port_)};
        }

    private:
        quint16 port_;
    };
};

}  // namespace

// The upload address a container answer names receives the token only when
// the stored hosts, as loaded, allow it; otherwise the upload goes to the
// stored upload base. A remote host listed with a port is dropped as the
// settings load, so the token never travels to it in clear text.
TEST(SocialSettings, TheInstagramTokenGoesOnlyToUploadHostsTheLoadKept) {
    using vantorel::testing::HttpRequest;
    using vantorel::testing::HttpResponse;
    using vantorel::testing::TestHttpServer;
    const vantorel::testing::ScopedSettings kept;
    QString uri;  // what the container answer names
    TestHttpServer graph([&uri](const HttpRequest& r) {
        if (r.path == "/v22.0/IG1/media")
            return HttpResponse(200, R"({"id":"C1","uri":")" + uri.toUtf8() + R"("})");
        return HttpResponse(200, R"({"success":true})");
    });
    // Whatever reaches it is turned away at once.
    TestHttpServer elsewhere([](const HttpRequest&) {
        return HttpResponse(403, "", {{"Connection", "close"}});
    });
    const ElsewhereThroughProxy proxy(elsewhere.port());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile video(dir.filePath("reel.mp4"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write(QByteArray(2048, 'v'));
    video.close();

    const QString local = graph.hostAndPort();
    const struct {
        const char* name;
        QStringList hosts;
        QString uri;
        const char* uploadedTo;  // the path on this computer's server, if any
        const char* leftFor;     // the host a request left the computer for, if any
    } cases[] = {
        {"this computer, listed with its port",
         {local},
         graph.url("/resumable/C1"),
         "/resumable/C1",
         nullptr},
        {"a remote host listed with a port, over http",
         {local, "uploads.example.net:8080"},
         "http://uploads.example.net:8080/ig/C1",
         "/ig-api-upload/v22.0/C1",
         nullptr},
        {"a remote host listed, over http",
         {local, "uploads.example.net"},
         "http://uploads.example.net/ig/C1",
         "/ig-api-upload/v22.0/C1",
         nullptr},
        {"a remote host listed, over https",
         {local, "uploads.example.net"},
         "https://uploads.example.net/ig/C1",
         nullptr,
         "uploads.example.net"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings store;
        store.setValue("social/graphBase", graph.base().toString());
        store.setValue("social/instagramUploadBase", graph.base().toString());
        store.setValue("social/instagramUploadHosts", c.hosts);
        uri = c.uri;
        const int graphBefore = int(graph.requests().size());
        const int elsewhereBefore = int(elsewhere.requests().size());
        const vantorel::social::InstagramAPIService api(SocialSettings::load());
        bool uploaded = false;
        try {
            const auto none = vantorel::core::CancellationToken::none();
            const auto session = api.createReelContainer("IG1", "page-token", {}, none);
            api.uploadVideo(session, video.fileName(), video.size(), "page-token", {}, none);
            uploaded = true;
        } catch (const std::exception&) {
            // The remote host is turned away: that upload cannot finish.
        }
        EXPECT_EQ(uploaded, c.uploadedTo != nullptr);
        int tokensHere = 0;
        for (const HttpRequest& r : graph.requests().mid(graphBefore)) {
            if (r.headers.value("authorization") != "OAuth page-token") continue;
            ++tokensHere;
            EXPECT_EQ(r.path, QString::fromLatin1(c.uploadedTo ? c.uploadedTo : "(none)"));
        }
        EXPECT_EQ(tokensHere, c.uploadedTo ? 1 : 0);
        QStringList left;
        for (const HttpRequest& r : elsewhere.requests().mid(elsewhereBefore))
            left << QString::fromUtf8(r.method + ' ' + r.headers.value("host"));
        EXPECT_EQ(left, c.leftFor ? QStringList{"CONNECT " + QString::fromLatin1(c.leftFor)}
                                  : QStringList{})
            << left.join(" | ").toStdString();
    }
}
