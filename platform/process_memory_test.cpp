#include "platform/process_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantorel::platform {
namespace {

#if defined(__GLIBC__)
// Bytes held in blocks with pages of their own.
std::size_t ownPagesBytes() {
    return mallinfo2().hblkhd;
}

TEST(ProcessMemory, LargeBlocksKeepTheirOwnPagesAfterALargerOneIsFreed) {
    giveLargeBlocksTheirOwnPages();
    // Freeing an 8 MB block would raise the allocator's own limit to 8 MB, and
    // a 2 MB block after it would land in the shared heap.
    void* larger = std::malloc(8 * 1024 * 1024);
    ASSERT_NE(larger, nullptr);
    std::free(larger);
    const std::size_t before = ownPagesBytes();
    void* block = std::malloc(2 * 1024 * 1024);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(ownPagesBytes(), before + 2 * 1024 * 1024);
    std::free(block);
    EXPECT_EQ(ownPagesBytes(), before);
}
#endif

}  // namespace
}  // namespace vantorel::platform
