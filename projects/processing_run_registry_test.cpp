#include "projects/processing_run_registry.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using vantorel::projects::ProcessingRunRegistry;

TEST(ProcessingRunRegistryTest, KeepsOneRunPerProjectUntilItFinishes) {
    ProcessingRunRegistry registry;
    const auto project =
        vantorel::core::Project::create(QStringLiteral("x"), QStringLiteral("/nonexistent.mp4"), 5);
    auto* run = registry.runFor(project, {});
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(registry.runFor(project, {}), run);  // a screen coming back gets the same run
    EXPECT_EQ(registry.find(project.id), run);
    QSignalSpy finished(&registry, &ProcessingRunRegistry::runFinished);
    run->startProcessing();  // the missing source fails the run
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(registry.find(project.id), nullptr);
    EXPECT_EQ(registry.count(), 0);
}

// Captions-only on a project whose full analysis still runs is a run of its
// own: it never attaches to the other run (and so does write its captions).
TEST(ProcessingRunRegistryTest, ARunIsFoundByProjectAndMode) {
    ProcessingRunRegistry registry;
    const auto project =
        vantorel::core::Project::create(QStringLiteral("x"), QStringLiteral("/nonexistent.mp4"), 5);
    auto* full = registry.runFor(project, {});
    vantorel::pipeline::ProcessingOptions captions;
    captions.exportMode = vantorel::core::ExportMode::captionsOnly;
    auto* captionsRun = registry.runFor(project, captions);
    ASSERT_NE(captionsRun, nullptr);
    EXPECT_NE(captionsRun, full);
    EXPECT_EQ(registry.runFor(project, captions), captionsRun);
    EXPECT_EQ(registry.find(project.id), full);
    EXPECT_EQ(registry.find(project.id, vantorel::core::ExportMode::captionsOnly), captionsRun);
    EXPECT_EQ(registry.count(), 2);
}

// Each run is one job a screen can list: labelled, stoppable, ending as the
// run does.
TEST(ProcessingRunRegistryTest, EveryRunIsAJobThatEndsWithIt) {
    using vantorel::core::Job;
    ProcessingRunRegistry registry;
    const auto failing = vantorel::core::Project::create(QStringLiteral("Garden Talk"),
                                                         QStringLiteral("/nonexistent.mp4"), 5);
    const auto stopped = vantorel::core::Project::create(QStringLiteral("Second Talk"),
                                                         QStringLiteral("/nonexistent.mp4"), 5);
    auto* failingRun = registry.runFor(failing, {});
    auto* stoppedRun = registry.runFor(stopped, {});
    ASSERT_EQ(registry.jobs().size(), 2);
    Job& failingJob = failingRun->job();
    EXPECT_EQ(failingJob.label(), QStringLiteral("Analyzing Garden Talk"));
    EXPECT_EQ(failingJob.state(), Job::State::waiting);

    // The job's stop is the run's own Cancel.
    stoppedRun->job().cancel();
    EXPECT_TRUE(stoppedRun->isCancelled());
    EXPECT_TRUE(stoppedRun->job().token().isCancelled());

    // The run and its job go once it has finished; what the job said last stays here.
    Job::State endState = Job::State::waiting;
    QString endError;
    QString runError;
    QObject::connect(&failingJob, &Job::stateChanged, [&] {
        endState = failingJob.state();
        endError = failingJob.errorMessage();
        runError = failingRun->errorMessage();
    });
    failingRun->startProcessing();  // the missing source fails the run
    EXPECT_EQ(endState, Job::State::running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return registry.count() == 1; }, 30000));
    EXPECT_EQ(endState, Job::State::failed);
    EXPECT_FALSE(endError.isEmpty());
    EXPECT_EQ(endError, runError);
    EXPECT_EQ(registry.jobs().size(), 1);
}
