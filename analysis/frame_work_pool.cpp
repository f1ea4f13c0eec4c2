/*
 * Passes copied frames from the submitting thread to worker threads through a bounded queue under
 * one mutex. Each worker takes a job, runs the work unlocked and returns the buffer to spare_,
 * while finish() waits until nothing is queued or running. Submitters, workers and finish() all
 * wait on changed_, so it is signalled with notify_all: waking one thread could pick one whose
 * condition is still false.
 */
#include "analysis/frame_work_pool.h"

#include <QThread>

#include <algorithm>

namespace vantorel::analysis {

int FrameWorkPool::defaultWorkerCount() {
    // The cores this process may run on (a container or taskset may allow
    // fewer than the machine has): more workers than those only queue.
    return std::max(1, QThread::idealThreadCount());
}

FrameWorkPool::FrameWorkPool(Work work, int workers) : work_(std::move(work)) {
    const int count = workers > 0 ? workers : defaultWorkerCount();
    // Counts queued and running frames together: 3 workers allow 6, about one waiting for each one
    // in work.
    capacity_ = std::size_t(count) * 2;
    threads_.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { runWorker(); });
}

FrameWorkPool::~FrameWorkPool() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void FrameWorkPool::submit(int index, double time, const platform::ImageFrame& frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pending_.size() + inFlight_ < capacity_; });
    Job job;
    job.index = index;
    job.time = time;
    if (!spare_.empty()) {
        job.frame = std::move(spare_.back());
        spare_.pop_back();
    }
    job.frame.width = frame.width;
    job.frame.height = frame.height;
    job.frame.format = frame.format;
    // assign() reuses the recycled buffer's storage when it is large enough.
    job.frame.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    pending_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
}

void FrameWorkPool::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pending_.empty() && inFlight_ == 0; });
    if (failure_) {
        auto failure = failure_;
        // Cleared so that a later finish() does not report the same failure again.
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

void FrameWorkPool::runWorker() {
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return closing_ || !pending_.empty(); });
        // Reached with an empty queue only when closing, so jobs still queued at destruction are
        // run first.
        if (pending_.empty()) return;
        Job job = std::move(pending_.front());
        pending_.pop_front();
        ++inFlight_;
        lock.unlock();
        try {
            work_(job.index, job.time, job.frame);
        } catch (...) {
            std::lock_guard failLock(mutex_);
            if (!failure_) failure_ = std::current_exception();
        }
        lock.lock();
        --inFlight_;
        spare_.push_back(std::move(job.frame));
        lock.unlock();
        changed_.notify_all();
    }
}

}  // namespace vantorel::analysis
