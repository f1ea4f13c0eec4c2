#include "platform/process_memory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantorel::platform {
namespace {

#if defined(__GLIBC__)
constexpr char kProbeVariable[] = "VANTOREL_PROCESS_MEMORY_PROBE";

// Bytes held in blocks with pages of their own.
std::size_t ownPagesBytes() {
    return mallinfo2().hblkhd;
}

// Run in a fresh process by the case below: the limit is set at start, as
// the application sets it, before the heap holds free room from earlier
// work (a block the heap can hold is never given pages of its own, whatever
// the limit). Skipped in an ordinary test run.
TEST(ProcessMemoryProbe, LargeBlocksGetTheirOwnPagesInAFreshProcess) {
    if (!qEnvironmentVariableIsSet(kProbeVariable)) GTEST_SKIP() << "only run as a child process";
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

TEST(ProcessMemory, LargeBlocksKeepTheirOwnPagesAfterALargerOneIsFreed) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProcessMemoryProbe.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
#endif

}  // namespace
}  // namespace vantorel::platform
