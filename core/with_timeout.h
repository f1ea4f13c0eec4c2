#pragma once

#include "core/cancellation.h"
#include "core/error.h"

#include <chrono>
#include <future>
#include <type_traits>
#include <utility>

namespace vantorel::core {

// A wait that reached its time limit. The message reads "Timed out after Ns"
// with the limit truncated to whole seconds; areas wrap it in their own error
// type (the language area: "LLM inference failed: Timed out after 45s").
class TimeoutError : public Error {
public:
    explicit TimeoutError(double seconds)
        : Error(QStringLiteral("Timed out after %1s")
                    .arg(seconds > 0 && seconds < 1e15 ? qint64(seconds) : 0)),
          seconds_(seconds) {}
    double seconds() const { return seconds_; }

private:
    double seconds_;
};

// Runs `operation(token)` on its own thread against a limit in seconds.
// Whichever ends first decides: the operation's value, its own error
// (unwrapped), or TimeoutError. On a time-out the operation's token is
// cancelled and the call returns only once the operation has stopped, so
// nothing it captured is used after the caller moves on. Cancelling `parent`
// cancels the operation; its CancelledError then passes through. A limit
// that is not a positive finite number counts as 0 (the operation is asked to
// stop at once).
template <typename Operation>
auto withTimeout(double seconds, Operation&& operation,
                 const CancellationToken& parent = CancellationToken::none())
    -> std::invoke_result_t<Operation&, const CancellationToken&> {
    const CancellationToken token = parent.child();
    auto future = std::async(std::launch::async, [&operation, token] { return operation(token); });
    const double limit = seconds > 0 && seconds < 1e9 ? seconds : 0.0;
    const auto wait =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(limit));
    if (future.wait_for(wait) == std::future_status::ready) return future.get();
    token.cancel();
    future.wait();
    if (parent.isCancelled()) return future.get();  // the caller's own stop wins
    try {
        future.get();
    } catch (...) {
    }
    throw TimeoutError(seconds);
}

}  // namespace vantorel::core
