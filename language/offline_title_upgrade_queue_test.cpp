/*
 * Checks the stored queue and the placeholder rule through the public functions. The queue tests
 * share one settings key, so the fixture clears it before each of them, while the title cases
 * touch no settings and run without it.
 */
#include "language/offline_title_upgrade_queue.h"

#include "language/language_test_support.h"

#include <gtest/gtest.h>

#include <QSettings>

using namespace vantorel::language;

namespace {
struct QueueTest : ::testing::Test {
    void SetUp() override { QSettings().remove(kPendingOfflineTitleUpgradeIDsKey); }
};
}  // namespace

TEST_F(QueueTest, AddAndRemoveKeepASet) {
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    addPendingOfflineTitleUpgrade(a);
    addPendingOfflineTitleUpgrade(a);
    addPendingOfflineTitleUpgrade(b);
    // A separate QSettings object sees the value at once, because instances for the same settings
    // in one process share their unsaved changes.
    const QStringList stored = QSettings().value(kPendingOfflineTitleUpgradeIDsKey).toStringList();
    EXPECT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored.contains(a.toString(QUuid::WithoutBraces).toUpper()));
    // Removing an id that was never added must leave the two stored ones alone.
    removePendingOfflineTitleUpgrade(QUuid::createUuid());
    EXPECT_EQ(pendingOfflineTitleUpgradeIDs().size(), 2);
    removePendingOfflineTitleUpgrade(a);
    EXPECT_FALSE(isPendingOfflineTitleUpgrade(a));
    EXPECT_TRUE(isPendingOfflineTitleUpgrade(b));
}

TEST_F(QueueTest, RemovalWithNothingStoredWritesAnEmptyList) {
    removePendingOfflineTitleUpgrade(QUuid::createUuid());
    QSettings settings;
    EXPECT_TRUE(settings.contains(kPendingOfflineTitleUpgradeIDsKey));
    EXPECT_TRUE(pendingOfflineTitleUpgradeIDs().isEmpty());
}

TEST_F(QueueTest, MalformedValueReadsAsEmpty) {
    // The items are integers, so the first one already makes the reader give up and return an
    // empty set.
    QSettings().setValue(kPendingOfflineTitleUpgradeIDsKey, QVariantList{1, 2});
    EXPECT_TRUE(pendingOfflineTitleUpgradeIDs().isEmpty());
}

TEST(OfflinePlaceholderTitle, Cases) {
    // "12a" and "My Clip 12" exercise the two anchors of the pattern, "  Clip 7  " the trimming,
    // and the lower-case entries the case-sensitive match.
    const std::pair<const char*, bool> cases[] = {
        {"Clip 12", true},
        {"Clip 12a", false},
        {"clip 12", false},
        {"My Clip 12", false},
        {"  Clip 7  ", true},
        {"Summary Clip", true},
        {"Key Moment", true},
        {"summary clip", false},
        {"Controversy Clip", true},
        {"Untitled Clip", true},
        {"Leather Boots Crack", false},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(isOfflinePlaceholderTitle(title), expected) << title;
}
