#include "core/lower_priority.h"

#include "core/process_runner.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <stdexcept>

using vantorel::core::atLowerPriority;

namespace {

int threadNiceness() {
    return getpriority(PRIO_PROCESS, id_t(::gettid()));
}

// The niceness of a child process started from the calling thread, read from
// the child's own /proc entry (field 19 of its stat line).
int childNiceness() {
    vantorel::core::ProcessRequest request;
    request.program = vantorel::core::findExecutable(QStringLiteral("cat"));
    request.arguments = {QStringLiteral("/proc/self/stat")};
    const auto result = vantorel::core::runProcess(request);
    if (!result.succeeded()) return -100;
    // The name in parentheses may hold spaces: count from its closing one.
    const QByteArray line = result.standardOutput;
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields[16].toInt() : -100;
}

}  // namespace

TEST(LowerPriority, WorkAndItsChildrenRunLowerAndTheCallerStaysAsItWas) {
    const int caller = threadNiceness();
    for (const int by : {0, 3, 10}) {
        const int expected = std::min(19, caller + by);
        const auto [thread, child] = atLowerPriority(by, [] {
            return std::pair{threadNiceness(), childNiceness()};
        });
        EXPECT_EQ(thread, expected) << "lowered by " << by;
        EXPECT_EQ(child, expected) << "lowered by " << by;
        EXPECT_EQ(threadNiceness(), caller) << "lowered by " << by;
        EXPECT_EQ(childNiceness(), caller) << "lowered by " << by;
    }
}

TEST(LowerPriority, WhatTheWorkThrowsReachesTheCaller) {
    EXPECT_THROW(atLowerPriority(5, []() -> int { throw std::runtime_error("no frames"); }),
                 std::runtime_error);
}
