#include "app/app_state.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using vantorel::app::AppState;

TEST(AppState, FreshInstanceHasInitialValues) {
    AppState state;
    EXPECT_FALSE(state.showOnboarding());
    EXPECT_FALSE(state.showIntelBlocker());
    EXPECT_FALSE(state.showBatchQueue());
    EXPECT_FALSE(state.currentProjectId().has_value());
    EXPECT_TRUE(state.canStartAnalysis());
}

TEST(AppState, BatchQueueFlagChangesOnlyOnce) {
    AppState state;
    QSignalSpy spy(&state, &AppState::showBatchQueueChanged);
    state.setShowBatchQueue(true);
    state.setShowBatchQueue(true);
    EXPECT_TRUE(state.showBatchQueue());
    EXPECT_EQ(spy.count(), 1);
}

TEST(AppState, QueuedImportFilesAreTakenOnceInOrder) {
    AppState state;
    QSignalSpy spy(&state, &AppState::importFileQueued);
    const QUrl a = QUrl::fromLocalFile("/videos/a.mp4");
    const QUrl b = QUrl::fromLocalFile("/videos/b.mov");
    state.queueImportFile(a);
    state.queueImportFile(b);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(state.queuedImportFileCount(), 2);
    EXPECT_EQ(state.takeQueuedImportFile(), a);
    EXPECT_EQ(state.takeQueuedImportFile(), b);
    EXPECT_FALSE(state.takeQueuedImportFile().has_value());
}

TEST(AppState, StoreFailureBlocksAnalyses) {
    AppState state;
    state.setStoreAvailable(false);
    EXPECT_FALSE(state.canStartAnalysis());
    state.setStoreAvailable(true);
    state.setShowIntelBlocker(true);
    EXPECT_FALSE(state.canStartAnalysis());
}
