/*
 * Checks the clipsDeleted signal of a real store in a temporary folder: what it names, when it
 * stays silent and which thread hears it. Each test connects a DeletedClipsLog before it deletes,
 * then compares the collected lists with the rows saved through the fixture's helpers. Notices
 * from deletes on the test's own thread are expected at once, while those from a worker need this
 * thread's event loop to run.
 */
#include "core/deleted_clips.h"
#include "core/database_service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <thread>

using namespace vantorel::core;

namespace {

// Collects the clips named by every clipsDeleted of a store while it lives,
// heard on this thread.
struct DeletedClipsLog {
    // As the connection's context it makes the slot run on the thread that created the log, and
    // its destruction disconnects the lambda that captures this.
    QObject context;
    std::vector<DeletedClips> notices;
    explicit DeletedClipsLog(DatabaseService& store) {
        QObject::connect(&store, &DatabaseService::clipsDeleted, &context,
                         [this](const DeletedClips& clips) { notices.push_back(clips); });
    }
};

class DeletedClipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db.open(dir.filePath(QStringLiteral("vantorel.db")));
    }
    Project addProject() {
        auto p = Project::create(QStringLiteral("Talk"), QStringLiteral("/videos/a.mp4"), 300.0);
        db.saveProject(p);
        return p;
    }
    Clip addClip(const QUuid& projectId, std::optional<QString> take = std::nullopt) {
        Clip c;
        c.id = QUuid::createUuid();
        c.projectId = projectId;
        c.title = QStringLiteral("Clip");
        c.startTime = 10;
        c.endTime = 40;
        c.createdAt = QDateTime::currentDateTimeUtc();
        c.voiceOverPath = std::move(take);
        db.saveClip(c);
        return c;
    }

    // Declared before db so that it is destroyed after it: the store goes first, then the folder
    // holding its file.
    QTemporaryDir dir;
    DatabaseService db;
};

// One signal per delete that removed rows, naming exactly the clips that
// went; a take still named by a remaining clip is left out.
TEST_F(DeletedClipsTest, DeletesNameTheirClipsAndOnlyUnsharedTakes) {
    DeletedClipsLog log(db);
    const auto p = addProject();
    const auto other = addProject();
    const QString shared = QStringLiteral("Vantorel.ai/voiceovers/vo_shared.m4a");
    const auto lone = addClip(p.id, QStringLiteral("Vantorel.ai/voiceovers/vo_lone.m4a"));
    const auto sharing = addClip(p.id, shared);
    const auto plain = addClip(p.id);
    // Belongs to the other project but names the same take as sharing, so deleting p must not
    // report that take.
    const auto keeper = addClip(other.id, shared);

    ASSERT_TRUE(db.deleteClip(lone.id));
    ASSERT_EQ(log.notices.size(), 1U);
    EXPECT_EQ(log.notices[0], (DeletedClips{{lone.id, p.id, lone.voiceOverPath}}));

    // Neither call finds a row, so both return false and the count stays at one.
    EXPECT_FALSE(db.deleteClip(lone.id));
    EXPECT_FALSE(db.deleteProject(QUuid::createUuid()));
    EXPECT_EQ(log.notices.size(), 1U) << "nothing deleted, nothing told";

    ASSERT_TRUE(db.deleteProject(p.id));
    ASSERT_EQ(log.notices.size(), 2U);
    auto gone = log.notices[1];
    // The order of clips within a notice is not under test, so both lists are sorted by id text
    // before they are compared.
    std::sort(gone.begin(), gone.end(),
              [](const auto& a, const auto& b) { return a.id.toString() < b.id.toString(); });
    DeletedClips expected = {{sharing.id, p.id, std::nullopt}, {plain.id, p.id, std::nullopt}};
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.id.toString() < b.id.toString(); });
    EXPECT_EQ(gone, expected) << "the shared take is still the other project's";

    // This is now the last clip naming the shared take, so its notice carries the path that the
    // previous one left out.
    ASSERT_TRUE(db.deleteClip(keeper.id));
    ASSERT_EQ(log.notices.size(), 3U);
    EXPECT_EQ(log.notices[2], (DeletedClips{{keeper.id, other.id, shared}}));
}

// A store whose clip rows cannot be listed still deletes; the signal is
// only shorter.
TEST_F(DeletedClipsTest, UnlistableClipsDoNotStopTheDelete) {
    DeletedClipsLog log(db);
    const auto p = addProject();
    const auto clip = addClip(p.id);
    // Dropping the column makes the clip listing fail while the rows stay in place, so both
    // deletes below still succeed without a notice.
    db.write([](SqlConnection& c) {
        c.execute(QStringLiteral("ALTER TABLE clip DROP COLUMN voiceOverPath"));
    });
    EXPECT_TRUE(db.deleteClip(clip.id));
    EXPECT_TRUE(db.deleteProject(p.id));
    EXPECT_TRUE(log.notices.empty());
}

// Deletes made off this thread (a worker's) reach a receiver here, queued,
// with their clips intact.
TEST_F(DeletedClipsTest, DeletesOnAnotherThreadReachReceiversOnTheirOwnThread) {
    DeletedClipsLog log(db);
    const auto p = addProject();
    const auto clip = addClip(p.id, QStringLiteral("Vantorel.ai/voiceovers/vo_worker.m4a"));
    std::thread worker([&] { EXPECT_TRUE(db.deleteClip(clip.id)); });
    // Once joined, the delete has finished, so a log that is still empty shows the signal was
    // queued and not handled on the worker.
    worker.join();
    EXPECT_TRUE(log.notices.empty()) << "delivered by this thread's event loop, not the worker";
    // Processes events while it waits, which is what lets the queued signal arrive; it gives up
    // after 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.notices.empty(); }, 5000));
    ASSERT_EQ(log.notices.size(), 1U);
    EXPECT_EQ(log.notices[0], (DeletedClips{{clip.id, p.id, clip.voiceOverPath}}));
}

}  // namespace
