#include "pipeline/stage_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vantorel;
using namespace vantorel::pipeline;

// A stage's reporter maps the callee's 0...1 onto its share of the phase, so a
// step that covers part of a phase never claims the whole of it.
TEST(StageRunnerTest, ReportersMapTheirStepOntoTheirShareOfThePhase) {
    std::vector<core::Progress> seen;
    StageRunner runner(core::CancellationToken(),
                       [&](const core::Progress& p) { seen.push_back(p); });
    auto first = runner.reporter(QStringLiteral("audio"), 0.0, 0.25);
    auto second = runner.reporter(QStringLiteral("audio"), 0.25, 1.0,
                                  [](double f) { return QStringLiteral("second %1").arg(f); });
    first({{}, QStringLiteral("own line"), 0.5});
    first({{}, {}, 1.0});
    second({{}, {}, 0.0});
    second({{}, {}, std::nan("")});  // unreadable: the start of the step
    second({{}, {}, 1.5});           // beyond the end: the end of the step
    second({{}, {}, 0.5});
    const struct {
        double fraction;
        QString message;
    } expected[] = {{0.125, "own line"}, {0.25, ""},        {0.25, "second 0"},
                    {0.25, "second 0"},  {1.0, "second 1"}, {0.625, "second 0.5"}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].phase, QStringLiteral("audio"));
        EXPECT_DOUBLE_EQ(seen[i].fraction, expected[i].fraction);
        EXPECT_EQ(seen[i].message, expected[i].message);
        EXPECT_FALSE(seen[i].startsPhase);
    }
}

// Moving on to a phase again resumes it where it got to, never behind.
TEST(StageRunnerTest, StartingAPhaseAgainResumesAtItsFurthestFraction) {
    std::vector<core::Progress> seen;
    StageRunner runner(core::CancellationToken(),
                       [&](const core::Progress& p) { seen.push_back(p); });
    runner.report(QStringLiteral("scan"), {}, 0.6);
    runner.report(QStringLiteral("scan"), {}, 0.3);
    runner.startPhase(QStringLiteral("scan"), QStringLiteral("again"));
    runner.startPhase(QStringLiteral("fresh"), QStringLiteral("new"));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[2].startsPhase);
    EXPECT_DOUBLE_EQ(seen[2].fraction, 0.6);
    EXPECT_EQ(seen[2].message, QStringLiteral("again"));
    EXPECT_DOUBLE_EQ(seen[3].fraction, 0.0);
}
