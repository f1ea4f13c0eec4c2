/*
 * Keeps the list of pending requests and decides whether a finished one still delivers. begin
 * records a request, watch attaches its future, and complete, called by the watcher's finished
 * signal or by finishNow, removes the entry and runs its callback if the result is still wanted.
 * The list has no lock, so these methods belong on the receiver's thread.
 */
#include "core/background_work.h"

#include <algorithm>

namespace vantorel::core {

Q_LOGGING_CATEGORY(lcBackgroundWork, "vantorel.background")

namespace background_detail {

void logEscapedFailure(const std::exception& error) {
    qCWarning(lcBackgroundWork).noquote()
        << "[Background] Work failed and delivers nothing:" << error.what();
}

void logEscapedUnknownFailure() {
    qCWarning(lcBackgroundWork).noquote()
        << "[Background] Work failed with an unknown error and delivers nothing";
}

const Error& unknownFailure() {
    static const Error unknown(QStringLiteral("An unknown error occurred."));
    return unknown;
}

}  // namespace background_detail

BackgroundRequests::BackgroundRequests(QObject* receiver, Keep keep)
    : receiver_(receiver), keep_(keep), context_(std::make_unique<QObject>()) {
    // Results come back on the thread the receiver lives in.
    if (receiver && receiver->thread() != context_->thread())
        context_->moveToThread(receiver->thread());
}

BackgroundRequests::~BackgroundRequests() {
    // Cancelling first lets work that polls its token end early, which keeps the wait short.
    cancel();
    waitForIdle();
}

quint64 BackgroundRequests::begin(const CancellationToken& token, std::function<void()> deliver) {
    if (keep_ == Keep::newest)
        for (const Pending& pending : pending_) pending.token.cancel();
    const quint64 id = ++latest_;
    pending_.push_back({id, token, {}, std::move(deliver)});
    return id;
}

void BackgroundRequests::watch(quint64 id, QFuture<void> future, QFutureWatcher<void>* watcher) {
    for (Pending& pending : pending_)
        if (pending.id == id) pending.future = future;
    // start connects the finished signal before this call, so work that has already ended is still
    // reported.
    watcher->setFuture(future);
}

void BackgroundRequests::complete(quint64 id) {
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [id](const Pending& p) { return p.id == id; });
    if (it == pending_.end()) return;  // delivered already by finishNow
    const bool cancelled = it->token.isCancelled();
    // The callback is moved out and the entry erased before it runs, because it may start a
    // request, and that push_back would invalidate the iterator.
    std::function<void()> deliver = std::move(it->deliver);
    pending_.erase(it);
    if (cancelled || !receiver_) return;
    if (keep_ == Keep::newest && id != latest_) return;
    deliver();
}

void BackgroundRequests::cancel() {
    // Entries stay in the list until complete removes them, so waitForIdle still waits for
    // cancelled work.
    for (const Pending& pending : pending_) pending.token.cancel();
}

bool BackgroundRequests::isBusy() const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const Pending& p) { return !p.token.isCancelled(); });
}

void BackgroundRequests::waitForIdle() {
    // Copies: a wait may run a queued task here, which touches nothing of ours.
    std::vector<QFuture<void>> futures;
    for (const Pending& pending : pending_) futures.push_back(pending.future);
    for (QFuture<void>& future : futures) future.waitForFinished();
}

void BackgroundRequests::finishNow() {
    std::vector<quint64> ids;
    // Ids are copied because complete erases entries while the loop runs.
    for (const Pending& pending : pending_) ids.push_back(pending.id);
    waitForIdle();
    // A delivery may start new requests; those stay pending.
    for (const quint64 id : ids) complete(id);
}

CancellationToken BackgroundRequests::currentToken() const {
    // Entries are in starting order, so walking backwards meets the newest first.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        if (!it->token.isCancelled()) return it->token;
    CancellationToken spent;
    spent.cancel();
    return spent;
}

}  // namespace vantorel::core
