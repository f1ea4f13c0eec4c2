#pragma once

#include "core/cancellation.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vantorel::core {

// What a holder of the heavy-job slot keeps: its ticket, a token the watchdog
// cancels when it ends the hold, and whether it did. Copies share one state.
class HardwareSlotLease {
public:
    HardwareSlotLease() = default;

    std::uint64_t ticket() const;
    bool isValid() const { return state_ != nullptr; }
    // Cancelled when the caller's token is cancelled or the watchdog ends the
    // hold; the held work should run under this token.
    CancellationToken token() const;
    // True once the watchdog took the slot away from this holder.
    bool endedByWatchdog() const;

private:
    friend class HardwareResourceCoordinator;
    struct State;
    std::shared_ptr<State> state_;
};

// The one slot for heavy on-device work (speech transcription, constant-frame-
// rate masters, editing proxies): at most one holder at a time in the whole
// process, the others served strictly in order of arrival. Safe to call from
// any thread.
//
// Two safeguards beyond a plain lock: waiting can be cancelled (the waiter
// leaves the queue and acquire throws CancelledError), and a holder that asked
// for a stall timeout and then shows no sign of life (no heartbeat) for that
// long is ended by a watchdog: its lease token is cancelled, the lease is marked
// ended, and the slot passes on to the next waiter. A release with a stale
// ticket afterwards is ignored, so the late holder cannot free someone else's slot.
class HardwareResourceCoordinator {
public:
    struct AcquireOptions {
        // Ends the hold when no heartbeat arrives for this long; none: no watchdog.
        std::optional<std::chrono::milliseconds> stallTimeout;
    };

    HardwareResourceCoordinator();
    ~HardwareResourceCoordinator();
    HardwareResourceCoordinator(const HardwareResourceCoordinator&) = delete;
    HardwareResourceCoordinator& operator=(const HardwareResourceCoordinator&) = delete;

    // The one instance of the process, created on first use.
    static HardwareResourceCoordinator& shared();

    // Blocks until the caller holds the slot. Throws CancelledError when `token`
    // is cancelled before the slot reaches the caller (the slot is then not held).
    HardwareSlotLease acquire(const CancellationToken& token = CancellationToken::none(),
                              AcquireOptions options = {});

    // Gives the slot back: hands it to the first waiter, or frees it. A ticket
    // that no longer holds the slot (ended by the watchdog, already released)
    // changes nothing.
    void release(const HardwareSlotLease& lease);
    // Gives the slot back whoever holds it (an unpaired call frees it all the same).
    void release();

    // Tells the watchdog the holder is still making progress.
    void heartbeat(const HardwareSlotLease& lease);

    bool isBusy() const;
    std::size_t waitingCount() const;

private:
    struct Waiter;
    void handOverLocked(std::unique_lock<std::mutex>& lock);
    void watchdogLoop();
    void ensureWatchdogLocked();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool isBusy_ = false;
    std::deque<std::shared_ptr<Waiter>> waitQueue_;
    std::uint64_t nextTicket_ = 1;
    HardwareSlotLease holder_;
    std::optional<std::chrono::milliseconds> holderStallTimeout_;
    std::chrono::steady_clock::time_point holderLastBeat_;

    std::condition_variable watchdogWake_;
    std::thread watchdog_;
    bool stopping_ = false;
};

// Holds the slot for a scope: acquires on construction, releases on destruction
// (on success and on failure paths alike).
class HardwareSlotGuard {
public:
    explicit HardwareSlotGuard(HardwareResourceCoordinator& coordinator,
                               const CancellationToken& token = CancellationToken::none(),
                               HardwareResourceCoordinator::AcquireOptions options = {});
    ~HardwareSlotGuard();
    HardwareSlotGuard(const HardwareSlotGuard&) = delete;
    HardwareSlotGuard& operator=(const HardwareSlotGuard&) = delete;

    const HardwareSlotLease& lease() const { return lease_; }
    CancellationToken token() const { return lease_.token(); }
    void heartbeat() { coordinator_.heartbeat(lease_); }
    bool endedByWatchdog() const { return lease_.endedByWatchdog(); }
    // Releases early; the destructor then does nothing.
    void release();

private:
    HardwareResourceCoordinator& coordinator_;
    HardwareSlotLease lease_;
    bool released_ = false;
};

}  // namespace vantorel::core
