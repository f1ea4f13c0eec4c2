// GIO names a structure member `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/secret_store.h"
#include "social/social_account_service.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

namespace vantorel::social {
namespace {

// A private session bus with GNOME Keyring on it, for as long as the test runs.
class PrivateKeyring {
public:
    // Starts the bus before the keyring, because the keyring daemon finds its bus through
    // DBUS_SESSION_BUS_ADDRESS, and that address is known once the bus has printed it. On false,
    // `why` holds the reason and the destructor still cleans up whatever was started.
    bool start(QString* why) {
        const QString bus = QStandardPaths::findExecutable("dbus-daemon");
        const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (bus.isEmpty() || keyring.isEmpty()) {
            *why =
                "dbus-daemon or gnome-keyring-daemon is not installed (scripts/setup.sh adds them)";
            return false;
        }
        // --print-address=1 puts the address on standard output, where it is read below. --nofork
        // keeps the daemon a direct child, so the destructor can terminate it.
        bus_.start(bus, {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForReadyRead(10000)) {
            *why = "the private session bus did not start";
            return false;
        }
        const QByteArray address = bus_.readLine().trimmed();
        // An unset variable is remembered as nullopt rather than as an empty value, so the
        // destructor knows whether to restore or to unset it.
        if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            previousAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        swapped_ = true;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        keyring_.start(keyring, {"--foreground", "--unlock", "--components=secrets"});
        if (!keyring_.waitForStarted(10000)) {
            *why = "gnome-keyring-daemon did not start";
            return false;
        }
        // --unlock reads the password from standard input up to its end, so the channel must be
        // closed before the keyring can unlock.
        keyring_.write("test-password");
        keyring_.closeWriteChannel();
        return true;
    }
    ~PrivateKeyring() {
        // The secret store reached the bus through GIO's one session-bus
        // connection per process, which by default raises SIGTERM when its
        // bus goes away: stopping this bus would end every test still to run.
        if (swapped_) {
            if (GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
                g_dbus_connection_set_exit_on_close(session, FALSE);
                g_object_unref(session);
            }
        }
        // The keyring goes before the bus it is connected to. A process that ignores the polite
        // request for three seconds is killed.
        for (QProcess* p : {&keyring_, &bus_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(3000);
        }
        if (!swapped_) return;
        if (previousAddress_)
            qputenv("DBUS_SESSION_BUS_ADDRESS", *previousAddress_);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    QProcess bus_;
    QProcess keyring_;
    std::optional<QByteArray> previousAddress_;
    bool swapped_ = false;
};

// Sends an account through a real Secret Service: written by the store, read by one account
// service and disconnected there. The raw read and the second service then show that the item has
// left the store itself, not just the first service's memory.
TEST(SocialKeyring, AccountsAreReadBackFromTheDesktopSecretService) {
    // Declared first so that it is destroyed last: the store and the services go while their bus
    // still runs.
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
