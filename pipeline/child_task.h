#pragma once

#include "core/cancellation.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vantorel::pipeline {

// One piece of a stage's work, run on a thread pool under its own token.
// Whatever the work throws is kept and thrown again by take(). Leaving the
// scope that owns a child cancels it and waits for it, so it never outlives
// the values it borrows; the pool must outlive the child.
template <class T>
class ChildTask {
public:
    using Work = std::function<T(const core::CancellationToken&)>;

    ChildTask(QThreadPool& pool, core::CancellationToken token, Work work)
        : token_(std::move(token)), state_(std::make_shared<State>()) {
        future_ =
            QtConcurrent::run(&pool, [state = state_, token = token_, work = std::move(work)] {
                try {
                    state->value.emplace(work(token));
                } catch (...) {
                    state->error = std::current_exception();
                }
            });
    }
    ~ChildTask() {
        if (!future_.isFinished()) {
            token_.cancel();
            future_.waitForFinished();
        }
    }
    ChildTask(const ChildTask&) = delete;
    ChildTask& operator=(const ChildTask&) = delete;

    const core::CancellationToken& token() const { return token_; }
    void cancel() const { token_.cancel(); }
    void wait() { future_.waitForFinished(); }

    // Waits; the result, or the work's exception thrown again. Once only.
    T take() {
        wait();
        if (state_->error) std::rethrow_exception(state_->error);
        return std::move(*state_->value);
    }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
    };
    core::CancellationToken token_;
    std::shared_ptr<State> state_;
    QFuture<void> future_;
};

// The first failure among sibling children. A child that fails records its
// error and cancels the stage token, which stops its siblings; failures that
// follow (often caused by that cancellation) are not the cause and are dropped.
class FirstFailure {
public:
    explicit FirstFailure(core::CancellationToken stage) : stage_(std::move(stage)) {}

    // Wraps work so that any error but a cancellation fails the whole stage.
    template <class T>
    typename ChildTask<T>::Work failingStage(typename ChildTask<T>::Work work) {
        return [this, work = std::move(work)](const core::CancellationToken& token) -> T {
            try {
                return work(token);
            } catch (const core::CancelledError&) {
                throw;
            } catch (...) {
                record(std::current_exception());
                throw;
            }
        };
    }

    void record(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = std::move(error);
        }
        stage_.cancel();
    }
    // Throws the recorded failure, if any.
    void rethrow() const {
        std::lock_guard lock(mutex_);
        if (error_) std::rethrow_exception(error_);
    }

private:
    core::CancellationToken stage_;
    mutable std::mutex mutex_;
    std::exception_ptr error_;
};

}  // namespace vantorel::pipeline
