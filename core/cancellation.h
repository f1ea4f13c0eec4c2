#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

namespace vantorel::core {

// Thrown by long work that notices its token was cancelled. Callers that
// started the work catch it; it is never shown to the user as an error.
class CancelledError : public std::runtime_error {
public:
    CancelledError() : std::runtime_error("Cancelled") {}
};

// A shareable cancellation flag. Copies share one state, so the owner of a run
// keeps one copy and hands others to the work. Handlers registered with
// onCancel run once, on the thread that calls cancel() (or immediately when the
// token is already cancelled); the process runner uses them to end children.
class CancellationToken {
public:
    CancellationToken();

    void cancel() const;
    bool isCancelled() const;
    // Throws CancelledError when cancelled; call it between steps.
    void throwIfCancelled() const;

    // Returns an id for removeOnCancel. The handler must be quick and thread-safe.
    int onCancel(std::function<void()> handler) const;
    void removeOnCancel(int id) const;

    // A token that is cancelled when this one is, but can also be cancelled on
    // its own (a sub-task that may stop early without stopping its parent).
    CancellationToken child() const;

    // A token nobody cancels, for callers that have no run to stop.
    static const CancellationToken& none();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Registers a handler for the lifetime of a scope.
class CancelHandlerScope {
public:
    CancelHandlerScope(const CancellationToken& token, std::function<void()> handler);
    ~CancelHandlerScope();
    CancelHandlerScope(const CancelHandlerScope&) = delete;
    CancelHandlerScope& operator=(const CancelHandlerScope&) = delete;

private:
    CancellationToken token_;
    int id_;
};

}  // namespace vantorel::core
