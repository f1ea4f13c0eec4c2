#pragma once

#include "platform/image_frame.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel::analysis {

// Runs per-frame work on several threads while the decoder goes on reading.
// Frames are copied into a small set of recycled buffers, so a long video
// costs no more memory than a few frames; submit() waits when all are busy.
// The work function is called from the worker threads and must be
// thread-safe (writing to distinct slots of a pre-sized result is).
class FrameWorkPool {
public:
    using Work = std::function<void(int index, double time, const platform::ImageFrame& frame)>;

    // workers 0 means one per core this process may run on.
    explicit FrameWorkPool(Work work, int workers = 0);
    ~FrameWorkPool();
    FrameWorkPool(const FrameWorkPool&) = delete;
    FrameWorkPool& operator=(const FrameWorkPool&) = delete;

    void submit(int index, double time, const platform::ImageFrame& frame);
    // Waits until every submitted frame has been handled. Rethrows the first
    // exception a work call threw.
    void finish();

    static int defaultWorkerCount();

private:
    struct Job {
        int index = 0;
        double time = 0.0;
        platform::ImageFrame frame;
    };
    void runWorker();

    Work work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> pending_;
    std::vector<platform::ImageFrame> spare_;
    std::size_t capacity_ = 0;
    std::size_t inFlight_ = 0;
    bool closing_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

}  // namespace vantorel::analysis
