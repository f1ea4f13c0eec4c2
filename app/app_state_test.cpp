#include "app/app_state.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>

using vantorel::app::AppState;
using Destination = AppState::NavigationDestination;

TEST(AppState, FreshInstanceHasInitialValues) {
    AppState state;
    EXPECT_FALSE(state.showOnboarding());
    EXPECT_FALSE(state.showIntelBlocker());
    EXPECT_FALSE(state.showBatchQueue());
    EXPECT_FALSE(state.currentProjectId().has_value());
    EXPECT_TRUE(state.navigationPath().isEmpty());
    EXPECT_TRUE(state.canStartAnalysis());
}

TEST(AppState, DestinationsCompareByCaseAndId) {
    const QUuid id = QUuid::createUuid();
    EXPECT_NE(Destination::clipGrid(id), Destination::processing(id));
    EXPECT_EQ(Destination::clipGrid(id), Destination::clipGrid(id));
    EXPECT_NE(Destination::clipGrid(id), Destination::clipGrid(QUuid::createUuid()));
    EXPECT_EQ(Destination::projectList(), Destination::projectList());
    EXPECT_EQ(qHash(Destination::projectList()), qHash(Destination::projectList()));
    EXPECT_EQ(qHash(Destination::clipEditor(id)), qHash(Destination::clipEditor(id)));
    EXPECT_NE(qHash(Destination::clipGrid(id)), qHash(Destination::processing(id)));

    QSet<Destination> set{Destination::clipGrid(id), Destination::processing(id),
                          Destination::clipGrid(id)};
    EXPECT_EQ(set.size(), 2);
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
