#include "core/hardware_resource_coordinator.h"

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>

Q_LOGGING_CATEGORY(lcHardwareSlot, "vantorel.hardwareslot")

namespace vantorel::core {

struct HardwareSlotLease::State {
    std::uint64_t ticket = 0;
    CancellationToken token;
    std::atomic<bool> endedByWatchdog{false};
};

std::uint64_t HardwareSlotLease::ticket() const {
    return state_ ? state_->ticket : 0;
}

CancellationToken HardwareSlotLease::token() const {
    return state_ ? state_->token : CancellationToken::none();
}

bool HardwareSlotLease::endedByWatchdog() const {
    return state_ && state_->endedByWatchdog.load();
}

struct HardwareResourceCoordinator::Waiter {
    CancellationToken callerToken;
    AcquireOptions options;
    bool granted = false;
    HardwareSlotLease lease;
};

HardwareResourceCoordinator::HardwareResourceCoordinator() = default;

HardwareResourceCoordinator::~HardwareResourceCoordinator() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    watchdogWake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
}

HardwareResourceCoordinator& HardwareResourceCoordinator::shared() {
    static HardwareResourceCoordinator instance;
    return instance;
}

HardwareSlotLease HardwareResourceCoordinator::acquire(const CancellationToken& token,
                                                       AcquireOptions options) {
    token.throwIfCancelled();
    auto waiter = std::make_shared<Waiter>();
    waiter->callerToken = token;
    waiter->options = options;

    // Wakes this waiter when its token is cancelled; registered before the
    // lock is taken because an already cancelled token runs it at once.
    CancelHandlerScope wake(token, [this] {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    });

    std::unique_lock lock(mutex_);
    if (!isBusy_) {
        isBusy_ = true;
        waitQueue_.push_back(waiter);
        handOverLocked(lock);
        return waiter->lease;
    }
    waitQueue_.push_back(waiter);
    qCInfo(lcHardwareSlot) << "[HardwareSlot] busy; waiting in line at position"
                           << waitQueue_.size();
    changed_.wait(lock, [&] { return waiter->granted || token.isCancelled(); });
    if (waiter->granted) return waiter->lease;

    waitQueue_.erase(std::remove(waitQueue_.begin(), waitQueue_.end(), waiter), waitQueue_.end());
    qCInfo(lcHardwareSlot) << "[HardwareSlot] wait cancelled";
    throw CancelledError();
}

void HardwareResourceCoordinator::handOverLocked(std::unique_lock<std::mutex>&) {
    holder_ = HardwareSlotLease();
    holderStallTimeout_.reset();
    if (waitQueue_.empty()) {
        isBusy_ = false;
        return;
    }
    auto next = waitQueue_.front();
    waitQueue_.pop_front();
    auto state = std::make_shared<HardwareSlotLease::State>();
    state->ticket = nextTicket_++;
    state->token = next->callerToken.child();
    next->lease.state_ = state;
    next->granted = true;
    holder_ = next->lease;
    holderStallTimeout_ = next->options.stallTimeout;
    holderLastBeat_ = std::chrono::steady_clock::now();
    if (holderStallTimeout_) ensureWatchdogLocked();
    changed_.notify_all();
    watchdogWake_.notify_all();
}

void HardwareResourceCoordinator::release(const HardwareSlotLease& lease) {
    std::unique_lock lock(mutex_);
    if (!isBusy_ || !lease.isValid() || holder_.ticket() != lease.ticket()) {
        qCInfo(lcHardwareSlot) << "[HardwareSlot] ignored release of a hold that already ended";
        return;
    }
    handOverLocked(lock);
}

void HardwareResourceCoordinator::release() {
    std::unique_lock lock(mutex_);
    if (!isBusy_) return;
    handOverLocked(lock);
}

void HardwareResourceCoordinator::heartbeat(const HardwareSlotLease& lease) {
    std::lock_guard lock(mutex_);
    if (isBusy_ && lease.isValid() && holder_.ticket() == lease.ticket())
        holderLastBeat_ = std::chrono::steady_clock::now();
}

bool HardwareResourceCoordinator::isBusy() const {
    std::lock_guard lock(mutex_);
    return isBusy_;
}

std::size_t HardwareResourceCoordinator::waitingCount() const {
    std::lock_guard lock(mutex_);
    return waitQueue_.size();
}

void HardwareResourceCoordinator::ensureWatchdogLocked() {
    if (!watchdog_.joinable()) watchdog_ = std::thread([this] { watchdogLoop(); });
}

void HardwareResourceCoordinator::watchdogLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!isBusy_ || !holder_.isValid() || !holderStallTimeout_) {
            watchdogWake_.wait(lock);
            continue;
        }
        const auto deadline = holderLastBeat_ + *holderStallTimeout_;
        if (std::chrono::steady_clock::now() < deadline) {
            watchdogWake_.wait_until(lock, deadline);
            continue;
        }
        HardwareSlotLease ended = holder_;
        ended.state_->endedByWatchdog = true;
        qCWarning(lcHardwareSlot) << "[HardwareSlot] holder showed no progress for"
                                  << holderStallTimeout_->count()
                                  << "ms; ending its hold and passing the slot on";
        // The stalled holder is stopped before anyone else gets the slot, so the
        // next holder never shares the hardware with it. Its token is cancelled
        // outside the lock (cancel handlers may call back in); a release it makes
        // meanwhile hands the slot on itself.
        lock.unlock();
        ended.state_->token.cancel();
        lock.lock();
        if (isBusy_ && holder_.ticket() == ended.ticket()) handOverLocked(lock);
    }
}

HardwareSlotGuard::HardwareSlotGuard(HardwareResourceCoordinator& coordinator,
                                     const CancellationToken& token,
                                     HardwareResourceCoordinator::AcquireOptions options)
    : coordinator_(coordinator), lease_(coordinator.acquire(token, options)) {}

HardwareSlotGuard::~HardwareSlotGuard() {
    release();
}

void HardwareSlotGuard::release() {
    if (released_) return;
    released_ = true;
    coordinator_.release(lease_);
}

}  // namespace vantorel::core
