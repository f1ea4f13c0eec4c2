#include "analysis/frame_work_pool.h"

#include "testing/cpu_affinity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace vantorel;
using analysis::FrameWorkPool;

namespace {

platform::ImageFrame grayFrame(std::uint8_t value) {
    platform::ImageFrame frame;
    frame.width = 4;
    frame.height = 2;
    frame.format = platform::PixelFormat::Gray8;
    frame.pixels.assign(8, value);
    return frame;
}

}  // namespace

// Each frame is handled once, with its own pixels even though the buffers are
// recycled; a work call that throws reaches finish().
TEST(FrameWorkPool, HandlesEveryFrameOnceAndReportsAFailure) {
    constexpr int kFrames = 200;
    std::vector<int> seen(kFrames, -1);
    std::atomic<int> calls = 0;
    {
        FrameWorkPool pool(
            [&](int index, double, const platform::ImageFrame& frame) {
                seen[std::size_t(index)] = frame.pixels.front();
                ++calls;
            },
            3);
        for (int i = 0; i < kFrames; ++i) pool.submit(i, i / 10.0, grayFrame(std::uint8_t(i)));
        pool.finish();
    }
    EXPECT_EQ(calls.load(), kFrames);
    for (int i = 0; i < kFrames; ++i) EXPECT_EQ(seen[std::size_t(i)], i) << "frame " << i;

    FrameWorkPool failing(
        [](int index, double, const platform::ImageFrame&) {
            if (index == 5) throw std::runtime_error("bad frame");
        },
        2);
    for (int i = 0; i < 10; ++i) failing.submit(i, 0.0, grayFrame(0));
    EXPECT_THROW(failing.finish(), std::runtime_error);
}

// A process kept to a few cores (a container, taskset) starts one worker per
// core it may use, not one per core of the machine.
TEST(FrameWorkPool, WorkersFollowTheCoresTheProcessMayRunOn) {
    const std::size_t usable = vantorel::testing::usableCpus().size();
    for (const std::size_t cores : {std::size_t(1), std::size_t(2)}) {
        SCOPED_TRACE(cores);
        vantorel::testing::KeptToCores few(cores);
        if (!few.kept()) continue;  // nothing to leave out on this machine
        EXPECT_EQ(FrameWorkPool::defaultWorkerCount(), int(cores));
    }
    EXPECT_EQ(FrameWorkPool::defaultWorkerCount(), int(usable));
}
