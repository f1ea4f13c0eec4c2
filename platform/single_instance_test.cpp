#include "platform/single_instance.h"

#include "core/app_paths.h"
#include "platform/peer_user_id.h"
#include "platform/private_runtime_dir.h"
#include "testing/scoped_env.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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

// Where our own runtime folder goes for what TMPDIR names: the folder itself
// only when a socket can be made in it, else the system's own /tmp.
TEST(SingleInstance, TheRuntimeFolderGoesWhereASocketCanBeMade) {
    QTemporaryDir tmp(QStringLiteral("/tmp/vantorel-base-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    const QString fine = tmp.path();
    const QString deep = QDir(fine).filePath(QString(80, QLatin1Char('x')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const auto writable = [](const QString&) { return true; };
    const auto readOnly = [](const QString&) { return false; };
    const struct {
        const char* name;
        QString temporary;
        std::function<bool(const QString&)> writable;
        QString base;
    } cases[] = {
        {"a usable folder", fine, writable, fine},
        {"a missing folder", QStringLiteral("/nonexistent-vantorel-tmp"), writable, "/tmp"},
        {"a relative path", QStringLiteral("relative-tmp"), writable, "/tmp"},
        {"a folder on a read-only drive", fine, readOnly, "/tmp"},
        {"a path too long for a socket", deep, writable, "/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = vantorel::platform::runtimeFolderBase(c.temporary, c.writable);
        EXPECT_EQ(base, c.base);
        EXPECT_TRUE(vantorel::platform::leavesRoomForSocket(
            QDir(base).filePath(QStringLiteral("vantorel-runtime-4294967295"))));
    }
}

// TMPDIR on a read-only drive: the runtime folder goes in /tmp, as for a
// missing TMPDIR, and the launch is not stopped.
TEST(SingleInstance, AReadOnlyTemporaryFolderFallsBackToTheSystemOne) {
    const vantorel::testing::ReadOnlyFolder readOnly;
    if (!readOnly.isReady()) GTEST_SKIP() << readOnly.whyNot().toStdString();
    const ScopedEnv runtime("XDG_RUNTIME_DIR", {});
    const ScopedEnv tmp("TMPDIR", readOnly.path().toUtf8());
    const QString folder = vantorel::platform::privateRuntimeDir();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QStringLiteral("/tmp"));

    SingleInstance running(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_TRUE(running.listen());
    EXPECT_TRUE(running.guardUnavailableMessage().isEmpty());
}

// A runtime folder whose path leaves no room for the socket's name (the
// system takes 107 bytes): the socket goes where it fits, so a second
// launch still reaches the first.
TEST(SingleInstance, ALongRuntimeFolderStillGivesASocket) {
    QTemporaryDir tmp;
    const QString deep = QDir(tmp.path()).filePath(QString(100, QLatin1Char('t')));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(QFile::setPermissions(
        deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const struct {
        const char* name;
        QByteArray runtime;
        QByteArray temporary;
    } cases[] = {
        {"a long TMPDIR", {}, deep.toUtf8()},
        {"a long XDG_RUNTIME_DIR", deep.toUtf8(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        const ScopedEnv temporary("TMPDIR", c.temporary);
        const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        SingleInstance running(key);
        EXPECT_LE(QFile::encodeName(running.serverName()).size(),
                  vantorel::platform::kMaxSocketPathBytes);
        ASSERT_TRUE(running.listen());
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        const QStringList items{QStringLiteral("/videos/talk.mp4")};
        std::thread launcher([&] { SingleInstance(key).forwardToRunningInstance(items); });
        const bool arrived = received.wait(5000);
        launcher.join();
        ASSERT_TRUE(arrived);
        EXPECT_EQ(received.at(0).at(0).toStringList(), items);
    }
}

// The data folder named through a link, or with a trailing slash, is the same
// folder: the same socket and the same lock, also before it is made.
TEST(SingleInstance, ADataFolderNamedThroughALinkIsTheSameFolder) {
    QTemporaryDir home;
    const QString real = home.filePath(QStringLiteral("real"));
    const QString link = home.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, link));
    const struct {
        const char* name;
        QString below;  // XDG_DATA_HOME below the link
        bool made;
    } cases[] = {{"a folder that exists", {}, true}, {"a folder not made yet", "/later", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString key;
        QString socket;
        QString lock;
        {
            const ScopedEnv data("XDG_DATA_HOME", (real + c.below).toUtf8());
            if (c.made) {
                ASSERT_TRUE(QDir().mkpath(vantorel::core::AppPaths::dataDir()));
            }
            key = SingleInstance::defaultKey();
            socket = SingleInstance().serverName();
            lock = SingleInstance::dataLockPath();
        }
        for (const QString& named : {link + c.below, link + c.below + QLatin1Char('/')}) {
            SCOPED_TRACE(named.toStdString());
            const ScopedEnv data("XDG_DATA_HOME", named.toUtf8());
            EXPECT_EQ(SingleInstance::defaultKey(), key);
            EXPECT_EQ(SingleInstance().serverName(), socket);
            EXPECT_EQ(SingleInstance::dataLockPath(), lock);
        }
        EXPECT_TRUE(lock.startsWith(QFileInfo(real).canonicalFilePath())) << lock.toStdString();
    }
}

// The data folder's lock keeps a second copy off whatever its socket: held
// by a live process it stops the listen (and names that process); left by a
// process that died it is taken over.
TEST(SingleInstance, TheDataFoldersLockIsRespectedUnlessItsOwnerDied) {
    QTemporaryDir home;
    const ScopedEnv data("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    ASSERT_TRUE(QDir().mkpath(SingleInstance::dataFolder()));
    const QString lockPath = SingleInstance::dataLockPath();
    EXPECT_EQ(QFileInfo(lockPath).absolutePath(), SingleInstance::dataFolder());
    {
        QLockFile other(lockPath);  // as another copy holds it
        ASSERT_TRUE(other.tryLock(0));
        SingleInstance second(QUuid::createUuid().toString(QUuid::WithoutBraces));
        EXPECT_FALSE(second.listen());
        EXPECT_TRUE(second.isHeldElsewhere());
        EXPECT_EQ(second.heldElsewhereMessage(),
                  QStringLiteral("Another Vantorel (process %1) is already using your projects, "
                                 "so this one did not start. Switch to its window, or, if it has "
                                 "none, wait until it has finished its analysis or export, then "
                                 "start Vantorel again.")
                      .arg(QCoreApplication::applicationPid()));
    }
    // A lock file whose process is gone, as a killed copy leaves it.
    pid_t dead = 0;
    for (pid_t pid = 4194000; pid > 1000; --pid) {
        if (::kill(pid, 0) != 0 && errno == ESRCH) {
            dead = pid;
            break;
        }
    }
    ASSERT_GT(dead, 0);
    {
        QFile stale(lockPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray::number(dead) + "\nvantorel\n" +
                    QSysInfo::machineHostName().toUtf8() + "\n");
    }
    SingleInstance next(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_TRUE(next.listen());
    EXPECT_FALSE(next.isHeldElsewhere());
    EXPECT_TRUE(next.heldElsewhereMessage().isEmpty());
}

// A lock that no running copy holds is taken over whatever it holds: empty
// after a power cut, other text, a file we may not read, a link. One held
// by a running copy is respected even when its text cannot be read.
TEST(SingleInstance, ALockThatNobodyHoldsIsTakenOverWhateverItHolds) {
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"empty", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }},
        {"other text",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a lock\x01\xff\n");
         }},
        {"not readable (read as a plain file where the test runs as root)",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("12\nvantorel\nhost\n");
             file.close();
             ASSERT_TRUE(QFile::setPermissions(path, {}));
         }},
        // Links cannot be opened through, by root either.
        {"a link to nowhere",
         [](const QString& path) { ASSERT_TRUE(QFile::link(path + ".gone", path)); }},
        {"a link to itself", [](const QString& path) { ASSERT_TRUE(QFile::link(path, path)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const ScopedEnv data("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        ASSERT_TRUE(QDir().mkpath(SingleInstance::dataFolder()));
        const QString lockPath = SingleInstance::dataLockPath();
        c.make(lockPath);
        SingleInstance next(QUuid::createUuid().toString(QUuid::WithoutBraces));
        EXPECT_TRUE(next.listen());
        EXPECT_FALSE(next.isHeldElsewhere());
        EXPECT_TRUE(next.lockInTheWayMessage().isEmpty());
        // The lock is now ours: a lock file that names this process.
        qint64 pid = 0;
        QString host;
        QString application;
        EXPECT_TRUE(QFileInfo(lockPath).isFile() && !QFileInfo(lockPath).isSymLink());
        EXPECT_TRUE(QLockFile(lockPath).getLockInfo(&pid, &host, &application));
        EXPECT_EQ(pid, QCoreApplication::applicationPid());
    }
}

TEST(SingleInstance, ALockHeldByARunningCopyIsRespectedWhenItsTextCannotBeRead) {
    QTemporaryDir home;
    const ScopedEnv data("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    ASSERT_TRUE(QDir().mkpath(SingleInstance::dataFolder()));
    QFile holder(SingleInstance::dataLockPath());
    ASSERT_TRUE(holder.open(QIODevice::WriteOnly));  // as a copy that has not written its pid yet
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    SingleInstance second(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(second.isHeldElsewhere());
    EXPECT_TRUE(second.heldElsewhereMessage().startsWith(
        QStringLiteral("Another Vantorel is already using your projects")))
        << second.heldElsewhereMessage().toStdString();
    EXPECT_TRUE(second.lockInTheWayMessage().isEmpty());
    EXPECT_EQ(QFileInfo(holder.fileName()).size(), 0);
}

// Something at the lock's path that cannot be replaced is named, with what to
// remove, and left as it is.
TEST(SingleInstance, ALockThatCannotBeReplacedIsNamedWithWhatToRemove) {
    QTemporaryDir home;
    const ScopedEnv data("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    const QString lockPath = SingleInstance::dataLockPath();
    ASSERT_TRUE(QDir().mkpath(lockPath));
    QFile inside(QDir(lockPath).filePath(QStringLiteral("kept.txt")));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    SingleInstance next(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_FALSE(next.listen());
    EXPECT_FALSE(next.isHeldElsewhere());
    EXPECT_TRUE(next.heldElsewhereMessage().isEmpty());
    EXPECT_EQ(next.lockInTheWayMessage(),
              QStringLiteral("Vantorel cannot start because \"%1\", which keeps a second "
                             "Vantorel from changing your projects at the same time, is in the "
                             "way and cannot be replaced. If no Vantorel is running, remove "
                             "\"%1\", then start Vantorel again.")
                  .arg(lockPath));
    EXPECT_TRUE(inside.exists());
}

namespace {

// What one start made of the data folder's lock.
struct Start {
    bool finished = false;  // false: it was still waiting on what is at the path
    bool listened = false;
    bool heldElsewhere = false;
    QString heldMessage;
    QString inTheWay;
};

// Starts once on a thread of its own, so that a start that waits on what is
// at the lock's path fails the test instead of hanging it.
Start startOnce(const QString& lockPath) {
    std::atomic<bool> done{false};
    Start start;
    std::thread starter([&] {
        SingleInstance instance(QUuid::createUuid().toString(QUuid::WithoutBraces));
        start.listened = instance.listen();
        start.heldElsewhere = instance.isHeldElsewhere();
        start.heldMessage = instance.heldElsewhereMessage();
        start.inTheWay = instance.lockInTheWayMessage();
        done = true;
    });
    start.finished = QTest::qWaitFor([&] { return done.load(); }, 60000);
    // A start stuck on a named pipe goes on once a writer has come and gone;
    // it may open the pipe again, so writers come until it has ended.
    const QByteArray name = QFile::encodeName(lockPath);
    for (int tries = 0; tries < 600 && !QTest::qWaitFor([&] { return done.load(); }, 100);
         ++tries) {
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    starter.join();
    return start;
}

mode_t kindAt(const QString& path) {
    struct stat seen {};
    return ::lstat(QFile::encodeName(path).constData(), &seen) == 0 ? (seen.st_mode & S_IFMT) : 0;
}

QByteArray lockText(qint64 pid) {
    return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

}  // namespace

// What is at the lock's path decides each start at once, and nothing there is
// ever waited on: a named pipe, a socket, a device or a folder is in the way
// and named; a link, or a file that no running copy holds, is taken over
// (what a link named, or another name of the file, is left as it was); a
// file that a running copy holds keeps this one off.
TEST(SingleInstance, WhatIsAtTheLockPathDecidesTheStartWithoutWaitingOnIt) {
    enum class Outcome { taken, heldElsewhere, inTheWay };
    // Makes the thing at `path`; returns a descriptor to keep open meanwhile
    // (-1 for none), or -2 where it cannot be made here.
    using Make = std::function<int(const QString& path)>;
    const auto encoded = [](const QString& path) { return QFile::encodeName(path); };
    const struct {
        const char* name;
        Make make;
        Outcome outcome;
        mode_t leftAs;    // what is at the path afterwards
        QByteArray text;  // what the file there holds afterwards; null: this process's lock
        mode_t besideAs;  // what is at the path's ".beside" afterwards (0: nothing)
    } cases[] = {
        {"a named pipe",
         [&](const QString& path) {
             return ::mkfifo(encoded(path).constData(), 0600) == 0 ? -1 : -2;
         },
         Outcome::inTheWay,
         S_IFIFO,
         {},
         0},
        {"a socket",
         [&](const QString& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = encoded(path);
             if (fd < 0 || name.size() >= int(sizeof address.sun_path)) return -2;
             std::memcpy(address.sun_path, name.constData(), name.size());
             if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                 ::listen(fd, 1) != 0) {
                 ::close(fd);
                 return -2;
             }
             return fd;  // listening while the start looks
         },
         Outcome::inTheWay,
         S_IFSOCK,
         {},
         0},
        {"a device (as root only)",
         [&](const QString& path) {
             return ::mknod(encoded(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? -1
                                                                                           : -2;
         },
         Outcome::inTheWay,
         S_IFCHR,
         {},
         0},
        {"a folder",
         [](const QString& path) { return QDir().mkpath(path) ? -1 : -2; },
         Outcome::inTheWay,
         S_IFDIR,
         {},
         0},
        {"a link to a named pipe",
         [&](const QString& path) {
             const bool made = ::mkfifo(encoded(path + ".beside").constData(), 0600) == 0 &&
                               QFile::link(path + ".beside", path);
             return made ? -1 : -2;
         },
         Outcome::taken,
         S_IFREG,
         {},
         S_IFIFO},
        {"a file with another name",
         [&](const QString& path) {
             QFile notes(path + ".beside");
             if (!notes.open(QIODevice::WriteOnly) || notes.write("my notes\n") < 0) return -2;
             notes.close();
             return ::link(encoded(path + ".beside").constData(), encoded(path).constData()) == 0
                        ? -1
                        : -2;
         },
         Outcome::taken, S_IFREG, "my notes\n", S_IFREG},
        {"a lock left by a copy that died",
         [](const QString& path) {
             QFile file(path);
             if (!file.open(QIODevice::WriteOnly)) return -2;
             file.write(lockText(4194303));
             return -1;
         },
         Outcome::taken,
         S_IFREG,
         {},
         0},
        {"a lock held by a running copy",
         [](const QString& path) {
             QFile file(path);
             if (!file.open(QIODevice::WriteOnly)) return -2;
             file.write(lockText(QCoreApplication::applicationPid()));
             file.close();
             // Another open file of the same lock: to flock it is another holder.
             const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
             if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return -2;
             return fd;
         },
         Outcome::heldElsewhere, S_IFREG, lockText(QCoreApplication::applicationPid()), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const ScopedEnv data("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        ASSERT_TRUE(QDir().mkpath(SingleInstance::dataFolder()));
        const QString lockPath = SingleInstance::dataLockPath();
        const int kept = c.make(lockPath);
        if (kept == -2) {
            std::printf("  skipped \"%s\": it cannot be made here\n", c.name);
            continue;
        }
        const auto closeKept = qScopeGuard([kept] {
            if (kept >= 0) ::close(kept);
        });

        const Start start = startOnce(lockPath);
        ASSERT_TRUE(start.finished) << "the start waited on what is at the lock's path";
        EXPECT_EQ(start.listened, c.outcome == Outcome::taken);
        EXPECT_EQ(start.heldElsewhere, c.outcome == Outcome::heldElsewhere);
        if (c.outcome == Outcome::inTheWay) {
            EXPECT_TRUE(start.inTheWay.startsWith(QStringLiteral("Vantorel cannot start because")))
                << start.inTheWay.toStdString();
            EXPECT_TRUE(start.inTheWay.contains(QLatin1Char('"') + lockPath + QLatin1Char('"')))
                << start.inTheWay.toStdString();
        } else {
            EXPECT_TRUE(start.inTheWay.isEmpty()) << start.inTheWay.toStdString();
        }
        if (c.outcome == Outcome::heldElsewhere) {
            EXPECT_TRUE(start.heldMessage.startsWith(
                QStringLiteral("Another Vantorel (process %1) is already using your projects")
                    .arg(QCoreApplication::applicationPid())))
                << start.heldMessage.toStdString();
        }
        EXPECT_EQ(kindAt(lockPath), c.leftAs);
        EXPECT_EQ(kindAt(lockPath + ".beside"), c.besideAs);
        if (c.outcome != Outcome::inTheWay) {
            const QByteArray text =
                c.text.isNull() ? lockText(QCoreApplication::applicationPid()) : c.text;
            QFile lock(lockPath);
            ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
            EXPECT_EQ(lock.readAll(), text);
            QFile beside(lockPath + ".beside");
            if (c.besideAs == S_IFREG) {
                ASSERT_TRUE(beside.open(QIODevice::ReadOnly));
                EXPECT_EQ(beside.readAll(), text);
            }
        }
    }
}

namespace {
constexpr char kRaceProbe[] = "VANTOREL_LOCK_RACE_PROBE";
const QString kProbeReady = QStringLiteral("[probe] ready");
}  // namespace

// Run in child processes by the case below: for each data folder read from
// the standard input, starts as a copy on that folder and says whether it
// took its lock; the locks it takes are held until the input ends. Skipped
// in an ordinary test run.
TEST(SingleInstanceRaceProbe, StartsOnEachDataFolderItIsGiven) {
    if (!qEnvironmentVariableIsSet(kRaceProbe)) GTEST_SKIP() << "only run as a child process";
    std::printf("%s\n", qPrintable(kProbeReady));
    std::fflush(stdout);
    std::string folder;
    while (std::getline(std::cin, folder)) {
        const ScopedEnv data("XDG_DATA_HOME", QByteArray::fromStdString(folder));
        SingleInstance copy;
        const bool taken = copy.listen();
        const char* outcome = taken ? "taken" : copy.isHeldElsewhere() ? "held" : "refused";
        std::printf("[probe] %s %s\n", outcome, folder.c_str());
        std::fflush(stdout);
    }
}

// Copies that start at the same moment over a lock that nobody holds:
// exactly one takes it, whatever the stale lock held, and the lock names
// that one; the others are kept off.
TEST(SingleInstance, OfCopiesStartedTogetherOverAStaleLockExactlyOneTakesIt) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
    } stale[] = {
        {"no lock yet", [](const QString&) {}},
        {"empty", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }},
        {"a copy that died",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(lockText(4194303));
         }},
        {"a pid now used by another program",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(lockText(1));
         }},
        {"other text",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a lock\x01\xff\n");
         }},
        {"a link to nowhere",
         [](const QString& path) { ASSERT_TRUE(QFile::link(path + ".gone", path)); }},
    };
    constexpr int kCopies = 4;
    QProcess copies[kCopies];
    QString output[kCopies];
    const auto read = [&] {
        for (int i = 0; i < kCopies; ++i) output[i] += QString::fromUtf8(copies[i].readAll());
    };
    const auto everyOutput = [&] {
        std::string all;
        for (const QString& text : output) all += text.toStdString() + "\n----\n";
        return all;
    };
    for (QProcess& copy : copies) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kRaceProbe), QStringLiteral("1"));
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::MergedChannels);
        copy.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=SingleInstanceRaceProbe.*")});
    }
    const auto stopCopies = qScopeGuard([&] {
        for (QProcess& copy : copies) {
            copy.closeWriteChannel();
            if (!copy.waitForFinished(30000)) copy.kill();
            copy.waitForFinished(10000);
        }
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            read();
            return std::all_of(std::begin(output), std::end(output),
                               [](const QString& text) { return text.contains(kProbeReady); });
        },
        60000))
        << everyOutput();

    QTemporaryDir home;
    constexpr int kRounds = 240;
    for (int round = 0; round < kRounds; ++round) {
        const auto& kind = stale[round % std::size(stale)];
        SCOPED_TRACE(QStringLiteral("round %1, %2").arg(round).arg(kind.name).toStdString());
        const QString folder = home.filePath(QStringLiteral("data-%1").arg(round));
        QString lockPath;
        {
            const ScopedEnv data("XDG_DATA_HOME", folder.toUtf8());
            ASSERT_TRUE(QDir().mkpath(SingleInstance::dataFolder()));
            lockPath = SingleInstance::dataLockPath();
        }
        kind.make(lockPath);
        // All are told at once, each round another one first.
        const QByteArray line = folder.toUtf8() + '\n';
        for (int i = 0; i < kCopies; ++i) copies[(round + i) % kCopies].write(line);
        for (QProcess& copy : copies) copy.waitForBytesWritten(10000);
        const QString taken = QStringLiteral("[probe] taken ") + folder + QLatin1Char('\n');
        const QString held = QStringLiteral("[probe] held ") + folder + QLatin1Char('\n');
        const QString refused = QStringLiteral("[probe] refused ") + folder + QLatin1Char('\n');
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                read();
                return std::all_of(std::begin(output), std::end(output), [&](const QString& text) {
                    return text.contains(taken) || text.contains(held) || text.contains(refused);
                });
            },
            60000))
            << everyOutput();
        std::vector<int> takers;
        for (int i = 0; i < kCopies; ++i) {
            if (output[i].contains(taken)) takers.push_back(i);
        }
        ASSERT_EQ(takers.size(), 1u) << everyOutput();
        for (const QString& text : output) EXPECT_FALSE(text.contains(refused)) << everyOutput();
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        EXPECT_TRUE(lock.readAll().startsWith(
            QByteArray::number(copies[takers.front()].processId()) + '\n'));
    }
}
