#include "platform/secret_store.h"
#include "social/social_account_service.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vantorel::social {
namespace {

// A private session bus with GNOME Keyring on it, for as long as the test runs.
class PrivateKeyring {
public:
    bool start(QString* why) {
        const QString bus = QStandardPaths::findExecutable("dbus-daemon");
        const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (bus.isEmpty() || keyring.isEmpty()) {
            *why =
                "dbus-daemon or gnome-keyring-daemon is not installed (scripts/setup.sh adds them)";
            return false;
        }
        bus_.start(bus, {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForReadyRead(10000)) {
            *why = "the private session bus did not start";
            return false;
        }
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        keyring_.start(keyring, {"--foreground", "--unlock", "--components=secrets"});
        if (!keyring_.waitForStarted(10000)) {
            *why = "gnome-keyring-daemon did not start";
            return false;
        }
        keyring_.write("test-password");
        keyring_.closeWriteChannel();
        return true;
    }
    ~PrivateKeyring() {
        for (QProcess* p : {&keyring_, &bus_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(3000);
        }
    }

private:
    QProcess bus_;
    QProcess keyring_;
};

TEST(SocialKeyring, AccountsAreReadBackFromTheDesktopSecretService) {
    PrivateKeyring keyring;
    QString why;
    if (!keyring.start(&why))
        GTEST_SKIP() << "No Secret Service for this test: " << why.toStdString();

    platform::KeychainSecretStore store(QStringLiteral("VantorelTest"));
    // The keyring needs a moment to claim its bus name.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store.write("probe", "1") == platform::SecretStore::Status::ok; }, 15000))
        << "the keyring never answered";

    const YouTubeAccount account{"UC1",
                                 "Garden",
                                 "",
                                 "access-secret",
                                 "refresh-secret",
                                 QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc())};
    ASSERT_EQ(store.write(SocialAccountService::kYouTubeItem, encodeAccount(account)),
              platform::SecretStore::Status::ok);
    {
        SocialAccountService service(store, SocialSettings{});
        ASSERT_TRUE(service.youtubeAccount());
        EXPECT_EQ(*service.youtubeAccount(), account);
        service.disconnectYouTube();
    }
    EXPECT_EQ(store.read(SocialAccountService::kYouTubeItem).status,
              platform::SecretStore::Status::notFound);
    SocialAccountService after(store, SocialSettings{});
    EXPECT_FALSE(after.youtubeAccount());
}

}  // namespace
}  // namespace vantorel::social
