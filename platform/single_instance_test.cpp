#include "platform/single_instance.h"

#include "platform/peer_user_id.h"
#include "platform/private_runtime_dir.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <thread>

using vantorel::platform::SingleInstance;

TEST(SingleInstance, ForwardWithoutRunningInstanceFails) {
    SingleInstance second(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_FALSE(second.forwardToRunningInstance({QStringLiteral("/tmp/a.mp4")}, 300));
}

TEST(SingleInstance, SecondLaunchHandsItsItemsToTheRunningOne) {
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance running(key);
    ASSERT_TRUE(running.listen());
    QSignalSpy spy(&running, &SingleInstance::messageReceived);

    const QStringList items{QStringLiteral("/videos/talk one.mp4"),
                            QStringLiteral("vantorel://oauth/youtube")};
    bool forwarded = false;
    // The forwarding side blocks, so it runs on its own thread like a real second process.
    std::thread launcher([&] {
        SingleInstance second(key);
        forwarded = second.forwardToRunningInstance(items);
    });
    ASSERT_TRUE(spy.wait(5000));
    launcher.join();
    EXPECT_TRUE(forwarded);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), items);
}

TEST(SingleInstance, DistinctKeysDoNotMeet) {
    SingleInstance a(QStringLiteral("a-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    SingleInstance b(QStringLiteral("b-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_NE(a.serverName(), b.serverName());
    EXPECT_EQ(SingleInstance().serverName(), SingleInstance().serverName());
}

TEST(SingleInstance, TheSocketLivesInThePrivateRuntimeFolder) {
    const SingleInstance instance(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString folder = vantorel::platform::privateRuntimeDir();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(instance.serverName()).absolutePath(), folder);
    EXPECT_TRUE(vantorel::platform::isPrivateDir(folder, vantorel::platform::currentUserId()));
    EXPECT_NE(QFileInfo(instance.serverName()).absolutePath(),
              QFileInfo(QDir::tempPath()).absoluteFilePath());
}

TEST(SingleInstance, PeerUserIdIsReadFromTheConnectedSocket) {
    QLocalServer server;
    const QString name = QDir(vantorel::platform::privateRuntimeDir())
                             .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(server.listen(name));
    QLocalSocket client;
    client.connectToServer(name);
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* accepted = server.nextPendingConnection();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(vantorel::platform::peerUserId(client.socketDescriptor()),
              vantorel::platform::currentUserId());
    EXPECT_EQ(vantorel::platform::peerUserId(accepted->socketDescriptor()),
              vantorel::platform::currentUserId());
    EXPECT_FALSE(vantorel::platform::peerUserId(-1).has_value());
}

// The running instance expects another user id: the connection is closed
// unread and nothing is delivered.
TEST(SingleInstance, TheRunningInstanceRefusesAPeerOfAnotherUser) {
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance running(key);
    const uint stranger = vantorel::platform::currentUserId() + 1;
    running.setExpectedPeerUserId(stranger);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::messageReceived);
    QSignalSpy refused(&running, &SingleInstance::peerRefused);

    std::thread launcher([&] {
        SingleInstance second(key);
        second.forwardToRunningInstance({QStringLiteral("vantorel://oauth/youtube?code=secret")},
                                        2000);
    });
    ASSERT_TRUE(refused.wait(5000));
    launcher.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toLongLong(),
              static_cast<qint64>(vantorel::platform::currentUserId()));
}

// The second launch expects another user id at the socket: it sends nothing.
TEST(SingleInstance, ASecondLaunchSendsNothingToAServerOfAnotherUser) {
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance running(key);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::messageReceived);

    std::atomic<bool> done{false};
    std::atomic<bool> forwarded{true};
    std::thread refusing([&] {
        SingleInstance second(key);
        second.setExpectedPeerUserId(vantorel::platform::currentUserId() + 1);
        forwarded = second.forwardToRunningInstance({QStringLiteral("/videos/secret.mp4")}, 2000);
        done = true;
    });
    // The running side keeps its event loop going while the refusal happens.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
    refusing.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(forwarded.load());

    // A launch of the right user afterwards is the only thing delivered.
    const QStringList items{QStringLiteral("/videos/ok.mp4")};
    std::thread accepted([&] { SingleInstance(key).forwardToRunningInstance(items); });
    ASSERT_TRUE(received.wait(5000));
    accepted.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), items);
}

using vantorel::testing::ScopedEnv;

// TMPDIR naming a folder that is gone: the runtime folder goes in the
// system's temporary folder, never in the working folder, and the guard is
// taken there.
TEST(SingleInstance, AMissingTemporaryFolderFallsBackToTheSystemOne) {
    const ScopedEnv runtime("XDG_RUNTIME_DIR", {});
    const ScopedEnv tmp("TMPDIR", "/nonexistent-vantorel-tmp");
    const QString folder = vantorel::platform::privateRuntimeDir();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QStringLiteral("/tmp"));
    EXPECT_TRUE(vantorel::platform::isPrivateDir(folder, vantorel::platform::currentUserId()));

    SingleInstance running(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_EQ(QFileInfo(running.serverName()).absolutePath(), folder);
    EXPECT_TRUE(running.listen());
    EXPECT_TRUE(running.guardUnavailableMessage().isEmpty());
}

// No private folder can be had (someone else's folder is in the way): the
// guard cannot be taken, and that is said, naming the folder.
TEST(SingleInstance, AGuardThatCannotBeTakenIsSaid) {
    QTemporaryDir tmpDir;
    const QString squatted =
        QDir(tmpDir.path())
            .filePath(
                QStringLiteral("vantorel-runtime-%1").arg(vantorel::platform::currentUserId()));
    ASSERT_TRUE(QDir().mkpath(squatted));
    QFile::setPermissions(squatted, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", {});
    const ScopedEnv tmp("TMPDIR", tmpDir.path().toUtf8());
    SingleInstance instance(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_FALSE(instance.listen());
    EXPECT_FALSE(instance.isHeldElsewhere());
    const QString message = instance.guardUnavailableMessage();
    EXPECT_TRUE(message.contains(squatted)) << message.toStdString();
    EXPECT_FALSE(message.contains('\n'));
}

// Connections that stay idle, or send only part of the length before the
// message, are closed by the running instance; a whole message still
// arrives.
TEST(SingleInstance, ConnectionsThatNeverSendAWholeMessageAreClosed) {
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance running(key);
    running.setIdleTimeoutMs(300);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::messageReceived);

    const struct {
        const char* name;
        QByteArray sent;
    } cases[] = {
        {"idle", {}},
        {"half a length", QByteArray("\0\0", 2)},
        {"a length without its message", QByteArray("\0\0\0\x40", 4) + QByteArray(10, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket client;
        client.connectToServer(running.serverName());
        ASSERT_TRUE(client.waitForConnected(5000));
        if (!c.sent.isEmpty()) {
            client.write(c.sent);
            client.flush();
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return client.state() == QLocalSocket::UnconnectedState; }, 10000));
    }
    EXPECT_EQ(received.count(), 0);

    const QStringList items{QStringLiteral("/videos/talk.mp4")};
    std::thread launcher([&] { SingleInstance(key).forwardToRunningInstance(items); });
    ASSERT_TRUE(received.wait(5000));
    launcher.join();
    EXPECT_EQ(received.at(0).at(0).toStringList(), items);
}
