#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>
#include <QUuid>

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
