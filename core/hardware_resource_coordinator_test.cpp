#include "core/hardware_resource_coordinator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace vantorel::core;
using namespace std::chrono_literals;

namespace {

// Waits (bounded) until the coordinator has `count` waiters queued.
bool waitForQueue(const HardwareResourceCoordinator& coordinator, std::size_t count) {
    for (int i = 0; i < 2000; ++i) {
        if (coordinator.waitingCount() == count) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

}  // namespace

TEST(HardwareResourceCoordinatorTest, AcquireOnFreeSlotReturnsAtOnce) {
    HardwareResourceCoordinator coordinator;
    EXPECT_FALSE(coordinator.isBusy());
    auto lease = coordinator.acquire();
    EXPECT_TRUE(lease.isValid());
    EXPECT_TRUE(coordinator.isBusy());
    EXPECT_EQ(coordinator.waitingCount(), 0u);
    coordinator.release(lease);
    EXPECT_FALSE(coordinator.isBusy());
}

TEST(HardwareResourceCoordinatorTest, ServesWaitersInOrderOfArrival) {
    HardwareResourceCoordinator coordinator;
    auto holder = coordinator.acquire();

    std::mutex orderMutex;
    std::vector<char> order;
    auto worker = [&](char name) {
        HardwareSlotGuard guard(coordinator);
        std::lock_guard lock(orderMutex);
        order.push_back(name);
    };
    std::thread b(worker, 'B');
    ASSERT_TRUE(waitForQueue(coordinator, 1));
    std::thread c(worker, 'C');
    ASSERT_TRUE(waitForQueue(coordinator, 2));
    std::thread d(worker, 'D');
    ASSERT_TRUE(waitForQueue(coordinator, 3));

    coordinator.release(holder);
    b.join();
    c.join();
    d.join();
    EXPECT_EQ(order, (std::vector<char>{'B', 'C', 'D'}));
    EXPECT_FALSE(coordinator.isBusy());
    EXPECT_EQ(coordinator.waitingCount(), 0u);
}

TEST(HardwareResourceCoordinatorTest, SlotStaysBusyAcrossHandOver) {
    HardwareResourceCoordinator coordinator;
    auto holder = coordinator.acquire();
    std::promise<void> gotIt;
    std::promise<void> letGo;
    std::thread b([&] {
        HardwareSlotGuard guard(coordinator);
        gotIt.set_value();
        letGo.get_future().wait();
    });
    ASSERT_TRUE(waitForQueue(coordinator, 1));
    coordinator.release(holder);
    gotIt.get_future().wait();
    EXPECT_TRUE(coordinator.isBusy());
    letGo.set_value();
    b.join();
    EXPECT_FALSE(coordinator.isBusy());
}

TEST(HardwareResourceCoordinatorTest, ReleaseOnFreeSlotKeepsItFree) {
    HardwareResourceCoordinator coordinator;
    coordinator.release();
    EXPECT_FALSE(coordinator.isBusy());
    auto lease = coordinator.acquire();
    coordinator.release();  // unpaired form frees the slot all the same
    EXPECT_FALSE(coordinator.isBusy());
    coordinator.release(lease);  // stale now: nothing happens
    EXPECT_FALSE(coordinator.isBusy());
}

TEST(HardwareResourceCoordinatorTest, GuardReleasesWhenWorkThrows) {
    HardwareResourceCoordinator coordinator;
    try {
        HardwareSlotGuard guard(coordinator);
        throw std::runtime_error("engine failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(coordinator.isBusy());
}

TEST(HardwareResourceCoordinatorTest, CancelledWaiterLeavesQueueAndOthersKeepTheirTurn) {
    HardwareResourceCoordinator coordinator;
    auto holder = coordinator.acquire();

    CancellationToken cancelB;
    std::atomic<bool> bCancelled{false};
    std::thread b([&] {
        try {
            HardwareSlotGuard guard(coordinator, cancelB);
        } catch (const CancelledError&) {
            bCancelled = true;
        }
    });
    ASSERT_TRUE(waitForQueue(coordinator, 1));
    std::atomic<bool> cServed{false};
    std::thread c([&] {
        HardwareSlotGuard guard(coordinator);
        cServed = true;
    });
    ASSERT_TRUE(waitForQueue(coordinator, 2));

    cancelB.cancel();
    b.join();
    EXPECT_TRUE(bCancelled);
    EXPECT_EQ(coordinator.waitingCount(), 1u);
    EXPECT_TRUE(coordinator.isBusy());  // the holder still has it

    coordinator.release(holder);
    c.join();
    EXPECT_TRUE(cServed);
    EXPECT_FALSE(coordinator.isBusy());
}

TEST(HardwareResourceCoordinatorTest, AlreadyCancelledTokenNeverTakesTheSlot) {
    HardwareResourceCoordinator coordinator;
    CancellationToken token;
    token.cancel();
    EXPECT_THROW(coordinator.acquire(token), CancelledError);
    EXPECT_FALSE(coordinator.isBusy());
}

TEST(HardwareResourceCoordinatorTest, WatchdogEndsStalledHolderAndPassesSlotOn) {
    HardwareResourceCoordinator coordinator;
    auto stalled = coordinator.acquire(CancellationToken::none(), {.stallTimeout = 50ms});

    // The next caller gets the slot once the watchdog ends the silent holder.
    auto next = coordinator.acquire();
    EXPECT_TRUE(stalled.endedByWatchdog());
    EXPECT_TRUE(stalled.token().isCancelled());
    EXPECT_FALSE(next.endedByWatchdog());

    // The ended holder's late release must not free the new holder's slot.
    coordinator.release(stalled);
    EXPECT_TRUE(coordinator.isBusy());
    coordinator.release(next);
    EXPECT_FALSE(coordinator.isBusy());
}

TEST(HardwareResourceCoordinatorTest, HeartbeatsKeepHolderAlive) {
    HardwareResourceCoordinator coordinator;
    HardwareSlotGuard guard(coordinator, CancellationToken::none(), {.stallTimeout = 300ms});
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(30ms);
        guard.heartbeat();
    }
    EXPECT_FALSE(guard.endedByWatchdog());
    EXPECT_FALSE(guard.token().isCancelled());
}

TEST(HardwareResourceCoordinatorTest, CallerCancellationReachesLeaseToken) {
    HardwareResourceCoordinator coordinator;
    CancellationToken caller;
    HardwareSlotGuard guard(coordinator, caller);
    EXPECT_FALSE(guard.token().isCancelled());
    caller.cancel();
    EXPECT_TRUE(guard.token().isCancelled());
}

TEST(HardwareResourceCoordinatorTest, SharedInstanceIsOne) {
    EXPECT_EQ(&HardwareResourceCoordinator::shared(), &HardwareResourceCoordinator::shared());
}
