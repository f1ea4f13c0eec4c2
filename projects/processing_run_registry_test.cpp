#include "projects/processing_run_registry.h"

#include <QSignalSpy>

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
