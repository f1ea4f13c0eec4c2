/*
 * Implements a cancellation flag whose copies share one State. The first cancel sets the flag and
 * runs the registered handlers, while a handler registered later runs at once. The mutex makes
 * each handler fall on one side or the other.
 */
#include "core/cancellation.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace vantorel::core {

struct CancellationToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    int nextId = 1;
    std::map<int, std::function<void()>> handlers;
};

CancellationToken::CancellationToken() : state_(std::make_shared<State>()) {}

void CancellationToken::cancel() const {
    std::vector<std::function<void()>> toRun;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled.exchange(true)) return;
        // Handlers are taken out under the lock but run after it is released, so they may use this
        // token without deadlocking.
        for (auto& [id, handler] : state_->handlers) toRun.push_back(std::move(handler));
        state_->handlers.clear();
    }
    for (auto& handler : toRun) handler();
}

bool CancellationToken::isCancelled() const {
    return state_->cancelled.load();
}

void CancellationToken::throwIfCancelled() const {
    if (isCancelled()) throw CancelledError();
}

int CancellationToken::onCancel(std::function<void()> handler) const {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled.load()) {
            // Ids start at 1, which leaves 0 to mean that nothing was registered.
            const int id = state_->nextId++;
            state_->handlers.emplace(id, std::move(handler));
            return id;
        }
    }
    handler();
    return 0;
}

void CancellationToken::removeOnCancel(int id) const {
    if (id == 0) return;
    std::lock_guard lock(state_->mutex);
    state_->handlers.erase(id);
}

CancellationToken CancellationToken::child() const {
    CancellationToken result;
    // A weak reference, so the parent's handler does not keep a discarded child's state alive. If
    // the parent is already cancelled, the handler runs at once and the child is returned
    // cancelled.
    std::weak_ptr<State> weak = result.state_;
    onCancel([weak] {
        if (auto state = weak.lock()) {
            CancellationToken t;
            t.state_ = state;
            t.cancel();
        }
    });
    return result;
}

const CancellationToken& CancellationToken::none() {
    static const CancellationToken token;
    return token;
}

CancelHandlerScope::CancelHandlerScope(const CancellationToken& token,
                                       std::function<void()> handler)
    : token_(token), id_(token.onCancel(std::move(handler))) {}

CancelHandlerScope::~CancelHandlerScope() {
    token_.removeOnCancel(id_);
}

}  // namespace vantorel::core
