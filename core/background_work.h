#pragma once

#include "core/cancellation.h"
#include "core/error.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantorel::core {

Q_DECLARE_LOGGING_CATEGORY(lcBackgroundWork)

namespace background_detail {

// What a piece of work returns, whether it takes a token or not.
template <typename Work, bool TakesToken = std::is_invocable_v<Work&, const CancellationToken&>>
struct WorkResult {
    using type = std::invoke_result_t<Work&, const CancellationToken&>;
};
template <typename Work>
struct WorkResult<Work, false> {
    using type = std::invoke_result_t<Work&>;
};

template <typename Work>
decltype(auto) invokeWork(Work& work, const CancellationToken& token) {
    if constexpr (std::is_invocable_v<Work&, const CancellationToken&>)
        return work(token);
    else
        return work();
}

// Where a result waits between the pool thread and the receiver's thread,
// or the exception that escaped the work instead.
template <typename Result>
struct Slot {
    std::optional<Result> value;
    std::exception_ptr failure;
};
template <>
struct Slot<void> {
    std::optional<bool> value;
    std::exception_ptr failure;
};

void logEscapedFailure(const std::exception& error);
void logEscapedUnknownFailure();
// What a `failed` handler receives for a thrown value that is no std::exception.
const Error& unknownFailure();

// Runs the work into the slot. An exception that escapes it is kept for the
// requester when `KeepFailure`, else logged (a cancel is never logged); either
// way the slot then holds no value.
template <bool KeepFailure, typename Work, typename Result>
void fill(Work& work, const CancellationToken& token, Slot<Result>& slot) {
    try {
        if constexpr (std::is_void_v<Result>) {
            invokeWork(work, token);
            slot.value = true;
        } else {
            slot.value.emplace(invokeWork(work, token));
        }
    } catch (const CancelledError&) {
        // A cancelled request delivers nothing; whoever cancelled knows.
        if constexpr (KeepFailure) slot.failure = std::current_exception();
    } catch (const std::exception& error) {
        if constexpr (KeepFailure)
            slot.failure = std::current_exception();
        else
            logEscapedFailure(error);
    } catch (...) {
        if constexpr (KeepFailure)
            slot.failure = std::current_exception();
        else
            logEscapedUnknownFailure();
    }
}

template <typename Done, typename Result>
void deliver(Done& done, Slot<Result>& slot) {
    if (!slot.value) return;
    if constexpr (std::is_void_v<Result>)
        done();
    else
        done(std::move(*slot.value));
}

// Hands the kept exception to `failed` as a std::exception; anything else
// thrown arrives as a core::Error saying the error is unknown.
template <typename Failed>
void deliverFailure(Failed& failed, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        failed(error);
    } catch (...) {
        failed(unknownFailure());
    }
}

}  // namespace background_detail

// The background requests of one kind that one receiver makes: each runs on
// the thread pool, and its `done` runs on the receiver's thread. Own it as a
// member of the receiver, declared after everything its work and `done` use,
// so it goes first: its destructor cancels every pending request and waits
// for their work to end, and no work outlives what it writes to.
//
// With `Keep::newest` a new request supersedes the pending ones: they are
// cancelled and deliver nothing, which is what a hand-kept generation counter
// did. With `Keep::every` each request delivers.
//
// Work is `Result()` or `Result(const CancellationToken&)`; it should poll the
// token between steps (or throw CancelledError through throwIfCancelled). Its
// `done` is `void(Result)` (`void()` for void work). Work may fail by
// throwing: given a `failed` handler, `void(const std::exception&)`, the
// exception reaches it on the receiver's thread under the same rules as a
// result (the request is still wanted), and a CancelledError of a token other
// than the request's own is such a failure too; without one, the exception is
// logged and nothing is delivered. Work must not wait for the receiver's
// thread (a blocking queued call), since destruction waits for the work there.
// GUI thread (the receiver's thread) only, except for the work itself.
class BackgroundRequests {
public:
    enum class Keep { newest, every };

    explicit BackgroundRequests(QObject* receiver, Keep keep = Keep::newest);
    ~BackgroundRequests();
    BackgroundRequests(const BackgroundRequests&) = delete;
    BackgroundRequests& operator=(const BackgroundRequests&) = delete;

    template <typename Work, typename Done>
    void run(Work work, Done done);
    template <typename Work, typename Done, typename Failed>
    void run(Work work, Done done, Failed failed);

    // Cancels every pending request: none of them delivers.
    void cancel();
    // Whether a request has started, is not cancelled, and has not yet
    // delivered or been dropped.
    bool isBusy() const;
    // Blocks until the work of every pending request has ended; their results
    // are still delivered by the event loop (closing, tests).
    void waitForIdle();
    // Blocks until the work of every pending request has ended and delivers
    // their results now, on this thread, instead of through the event loop.
    void finishNow();
    // The token of the newest pending request; a cancelled one when none is
    // pending. For work that reports progress and wants to stop sending it.
    CancellationToken currentToken() const;

private:
    struct Pending {
        quint64 id = 0;
        CancellationToken token;
        QFuture<void> future;
        std::function<void()> deliver;
    };

    // `failed` is std::nullptr_t when the requester takes no failures.
    template <typename Work, typename Done, typename Failed>
    void start(Work work, Done done, Failed failed);
    quint64 begin(const CancellationToken& token, std::function<void()> deliver);
    void watch(quint64 id, QFuture<void> future, QFutureWatcher<void>* watcher);
    // On the receiver's thread once the work of `id` has ended: forgets the
    // request and delivers its result if it is still wanted.
    void complete(quint64 id);

    QPointer<QObject> receiver_;
    Keep keep_;
    std::unique_ptr<QObject> context_;
    quint64 latest_ = 0;
    std::vector<Pending> pending_;
};

template <typename Work, typename Done>
void BackgroundRequests::run(Work work, Done done) {
    start(std::move(work), std::move(done), nullptr);
}

template <typename Work, typename Done, typename Failed>
void BackgroundRequests::run(Work work, Done done, Failed failed) {
    start(std::move(work), std::move(done), std::move(failed));
}

template <typename Work, typename Done, typename Failed>
void BackgroundRequests::start(Work work, Done done, Failed failed) {
    using Result = typename background_detail::WorkResult<Work>::type;
    constexpr bool keepFailure = !std::is_same_v<Failed, std::nullptr_t>;
    const CancellationToken token;
    auto slot = std::make_shared<background_detail::Slot<Result>>();
    const quint64 id =
        begin(token, [slot, done = std::move(done), failed = std::move(failed)]() mutable {
            if (slot->value) return background_detail::deliver(done, *slot);
            if constexpr (keepFailure)
                if (slot->failure) background_detail::deliverFailure(failed, slot->failure);
        });
    auto* watcher = new QFutureWatcher<void>(context_.get());
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context_.get(), [this, id, watcher] {
        watcher->deleteLater();
        complete(id);
    });
    QFuture<void> future = QtConcurrent::run([work = std::move(work), token, slot]() mutable {
        if (token.isCancelled()) return;
        background_detail::fill<keepFailure>(work, token, *slot);
    });
    watch(id, future, watcher);
}

// The "is this result still wanted?" check for work begun on some state that
// the user may change before the result arrives (a crop, the shown captions):
// the state's owner calls changed() at every change, the work takes a mark()
// when it begins, and its result is applied only while stillWanted(mark),
// that is, while nothing changed since. Receiver's thread only.
class StateChanges {
public:
    class Mark {
    public:
        Mark() = default;

    private:
        friend class StateChanges;
        explicit Mark(quint64 seen) : seen_(seen) {}
        quint64 seen_ = 0;
    };

    void changed() { ++count_; }
    Mark mark() const { return Mark(count_); }
    bool stillWanted(Mark mark) const { return mark.seen_ == count_; }
    // Whether the state changed at all since this was made.
    bool hasChanged() const { return count_ != 0; }

private:
    quint64 count_ = 0;
};

// Runs `work` on the thread pool and `done` with its result on `context`'s
// thread, unless `context` is gone by then. Nothing waits for the work or
// cancels it: use it only for work that touches nothing `context` owns, and
// a BackgroundRequests member for anything else. An exception that escapes
// the work is logged and nothing is delivered.
template <typename Work, typename Done>
void runInBackground(QObject* context, Work work, Done done) {
    using Result = decltype(work());
    auto slot = std::make_shared<background_detail::Slot<Result>>();
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context,
                     [watcher, slot, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         background_detail::deliver(done, *slot);
                     });
    watcher->setFuture(QtConcurrent::run([work = std::move(work), slot]() mutable {
        background_detail::fill<false>(work, CancellationToken::none(), *slot);
    }));
}

// Runs `done` on `context`'s thread once `future` (work somebody else
// started) has finished, unless `context` is gone by then.
template <typename Done>
void whenFinished(QObject* context, const QFuture<void>& future, Done done) {
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done();
                     });
    watcher->setFuture(future);
}

// Runs `work` on the thread pool while this thread goes on handling events
// (user input excluded), and returns its result or rethrows its exception.
// For a caller that must hand back a result but may not freeze the screen.
template <typename Work>
auto runWhileWaiting(Work work) -> decltype(work()) {
    using Result = decltype(work());
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    std::exception_ptr failure;
    background_detail::Slot<Result> slot;
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                slot.value = true;
            } else {
                slot.value.emplace(work());
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
    if (failure) std::rethrow_exception(failure);
    if constexpr (std::is_void_v<Result>)
        return;
    else
        return std::move(*slot.value);
}

}  // namespace vantorel::core
