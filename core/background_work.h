#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace vantorel::core {

// Runs `work` on the thread pool and `done` with its result on `context`'s
// thread, unless `context` is gone by then (the watcher is its child and goes
// with it). Newest-request checks and cancellation stay with the caller's
// token: `work` should take one.
template <typename Work, typename Done>
void runInBackground(QObject* context, Work work, Done done) {
    using Result = decltype(work());
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace vantorel::core
