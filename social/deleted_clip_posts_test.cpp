/*
 * Checks that deleting clips clears their posting state and nothing else. ClipPosts creates one
 * clip's full set of drafts, files, schedules and reminders, then counts what is left, so a test
 * can compare a deleted clip with its neighbours. The first test goes through the real store, the
 * application settings and the shared scheduler; the other two use storage that discards writes or
 * keeps them in memory. Link handling and late reminders are tested by calling the functions
 * directly.
 */
#include "social/deleted_clip_posts.h"

#include "core/database_service.h"
#include "social/clip_schedule_service.h"
#include "social/reminder_scheduler.h"
#include "social/social_tab_model.h"
#include "social/social_thumbnails.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantorel::social {
namespace {

// Creates missing parent folders first, because opening a file for writing does not. Returns the
// path so that calls can be nested in lists.
QString touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}

// Must list the same prefixes as forgetDeletedClipPosts; the expected total of 12 counts four
// drafts.
const char* const kDraftPrefixes[] = {
    SocialTabModel::kTitleDraft, SocialTabModel::kMadeForKidsDraft, SocialTabModel::kThumbnailDraft,
    SocialTabModel::kPlaylistDraft};

// Everything posting keeps for one clip, made and then looked for.
struct ClipPosts {
    QUuid clip;
    QStringList files;

    void make(ClipScheduleService& schedules) {
        const QString key = clipKey(clip);
        const QString drafts = thumbnailDraftsFolder();
        for (const char* prefix : kDraftPrefixes)
            QSettings().setValue(QLatin1String(prefix) + key, QStringLiteral("draft"));
        // Both image types are made, so a cleanup that handled only one of them would leave a file
        // behind.
        files = {touch(QDir(drafts).filePath(key + ".jpg")),
                 touch(QDir(drafts).filePath(key + ".png")),
                 touch(QDir(thumbnailCandidatesFolder(clip)).filePath("frame-1.jpg"))};
        for (const QString platform : {"YouTube", "Instagram"}) {
            ClipScheduleService::Schedule s;
            s.clipId = clip;
            s.projectId = QUuid::createUuid();
            s.platform = platform;
            // Two days ahead, so upsert accepts the entry and its reminder stays pending while the
            // test runs.
            s.scheduledAt = QDateTime::currentDateTimeUtc().addDays(2);
            s.title = "Garden";
            // Adding the platform gives the clip's two reminders separate ids, so each can be
            // looked up alone.
            s.notificationID = key + platform;
            schedules.upsert(s);
        }
    }
    // How many of its things are still there (drafts, files, schedules, reminders).
    int left(ClipScheduleService& schedules) const {
        const QString key = clipKey(clip);
        // A full set is 12: four drafts, three files, the frames folder, two schedules and two
        // reminders.
        int n = 0;
        for (const char* prefix : kDraftPrefixes)
            n += QSettings().contains(QLatin1String(prefix) + key);
        for (const QString& file : files) n += QFile::exists(file);
        // The folder counts apart from the frame in it, so an emptied folder left behind still
        // shows up as 1.
        n += QDir(QDir(thumbnailCandidatesRoot()).filePath(key)).exists();
        for (const QString platform : {"YouTube", "Instagram"}) {
            n += schedules.findSchedule(clip, platform).has_value();
            n += ReminderScheduler::shared().isPending(key + platform);
        }
        return n;
    }
};

// Deleting a clip, or a project with its clips, through the store forgets
// their drafts, thumbnail files, suggested frames, schedules and pending
// reminders; the clips that stay keep all of theirs.
TEST(DeletedClipPosts, StoreDeletesForgetTheClipsPostingState) {
    QTemporaryDir dir;
    core::DatabaseService store;
    store.open(dir.filePath("posts.db"));
    ClipScheduleService schedules(&ReminderScheduler::shared());
    QObject context;
    // Connected before any delete, since the cleanup in this test runs only through the signal.
    observeDeletedClipPosts(store, &context);

    std::vector<core::Clip> clips;
    std::vector<ClipPosts> posts;
    const auto project = [&] {
        auto p = core::Project::create("Talk", "/videos/a.mp4", 300);
        store.saveProject(p);
        return p;
    };
    const auto p1 = project(), p2 = project();
    // Two clips belong to the first project and one to the second. Deleting one clip and then the
    // second project leaves posts[1], whose project and sibling clip were both involved or nearby,
    // to show that nothing extra is removed.
    for (const auto& owner : {p1.id, p1.id, p2.id}) {
        core::Clip c;
        c.id = QUuid::createUuid();
        c.projectId = owner;
        c.title = "Clip";
        c.startTime = 1;
        c.endTime = 20;
        c.createdAt = QDateTime::currentDateTimeUtc();
        store.saveClip(c);
        clips.push_back(c);
        posts.push_back({c.id, {}});
        posts.back().make(schedules);
        // Confirms the full set exists before any delete; otherwise a later count of 0 would prove
        // nothing.
        ASSERT_EQ(posts.back().left(schedules), 12);
    }

    ASSERT_TRUE(store.deleteClip(clips[0].id));
    EXPECT_EQ(posts[0].left(schedules), 0);
    EXPECT_EQ(posts[1].left(schedules), 12);
    EXPECT_EQ(posts[2].left(schedules), 12);

    ASSERT_TRUE(store.deleteProject(p2.id));
    EXPECT_EQ(posts[2].left(schedules), 0);
    EXPECT_EQ(posts[1].left(schedules), 12);
    // The two entries are the YouTube and Instagram posts of the remaining clip. This counts the
    // whole stored list, so the settings must hold no other entries when the test starts.
    EXPECT_EQ(schedules.loadAll().size(), 2U);
}

// A draft or frames folder that is a link is removed as a link: what it
// points at, even another clip's files, stays.
TEST(DeletedClipPosts, LinksAreNeverFollowed) {
    QTemporaryDir dir;
    // Both folders are set, so neither falls back to the application's own.
    const PostingFolders folders{dir.filePath("drafts"), dir.filePath("candidates")};
    const QString outsideFile = touch(dir.filePath("outside/photo.png"));
    const QString outsideFrames = QFileInfo(outsideFile).path();
    const QUuid gone = QUuid::createUuid(), kept = QUuid::createUuid();
    // Creating this draft also creates the drafts folder in which the links are placed below.
    const QString keptDraft = touch(QDir(folders.thumbnailDrafts).filePath(clipKey(kept) + ".jpg"));
    QDir().mkpath(folders.candidatesRoot);
    ASSERT_TRUE(
        QFile::link(outsideFile, QDir(folders.thumbnailDrafts).filePath(clipKey(gone) + ".png")));
    // This link stays inside the drafts folder but leads to the draft of a clip that is kept, so
    // checking only that the target lies in the folder would not protect it.
    ASSERT_TRUE(
        QFile::link(keptDraft, QDir(folders.thumbnailDrafts).filePath(clipKey(gone) + ".jpg")));
    // Here the clip's whole frames folder is a link to a folder, so a recursive delete that went
    // through it would take photo.png with it.
    ASSERT_TRUE(QFile::link(outsideFrames, QDir(folders.candidatesRoot).filePath(clipKey(gone))));

    // Schedules play no part here: the storage reads as empty, drops writes, and there is no
    // scheduler.
    ClipScheduleService schedules(
        {[] { return std::nullopt; }, [](const QByteArray&) {}, [](const QByteArray&) {}}, nullptr,
        [] { return QDateTime::currentDateTimeUtc(); });
    // Of these fields, forgetDeletedClipPosts itself uses only the first, the clip's id.
    forgetDeletedClipPosts({{gone, QUuid::createUuid(), std::nullopt}}, schedules, folders);

    EXPECT_TRUE(QFile::exists(outsideFile));
    // Looks at the link itself; QFile::exists would follow it and report on the target instead.
    EXPECT_FALSE(QFileInfo(QDir(folders.candidatesRoot).filePath(clipKey(gone))).isSymLink());
    EXPECT_TRUE(QFile::exists(keptDraft));
    EXPECT_FALSE(
        QFileInfo(QDir(folders.thumbnailDrafts).filePath(clipKey(gone) + ".png")).isSymLink());
    EXPECT_FALSE(
        QFileInfo(QDir(folders.thumbnailDrafts).filePath(clipKey(gone) + ".jpg")).isSymLink());
}

// A reminder that comes due for a clip that is gone is not shown and takes
// its clip's schedules with it; any other reminder is shown as before.
TEST(DeletedClipPosts, RemindersOfMissingClipsAreDropped) {
    std::optional<QByteArray> stored;
    // Declared before the service, which keeps a plain pointer to it, so it is destroyed after the
    // service.
    ReminderScheduler reminders;
    ClipScheduleService schedules({[&] { return stored; }, [&](const QByteArray& d) { stored = d; },
                                   [](const QByteArray&) {}},
                                  &reminders, [] { return QDateTime::currentDateTimeUtc(); });
    const QUuid present = QUuid::createUuid(), missing = QUuid::createUuid();
    for (const QUuid& clip : {present, missing}) {
        ClipScheduleService::Schedule s;
        s.clipId = clip;
        s.projectId = QUuid::createUuid();
        s.platform = "YouTube";
        s.scheduledAt = QDateTime::currentDateTimeUtc().addDays(1);
        // The clip's key doubles as the reminder id, so the final check can name the one reminder
        // that must remain.
        s.notificationID = clipKey(clip);
        schedules.upsert(s);
    }
    const auto exists = [&](const QUuid& id) { return id == present; };
    // Fills in only the clip id, the one part of a reminder that reminderStillWanted reads.
    const auto reminderOf = [](const QString& clipId) {
        ReminderScheduler::Reminder r;
        r.userInfo = {{"clipId", clipId}};
        return r;
    };
    struct Case {
        const char* name;
        QString clipId;
        bool shown;
    };
    // An empty and a malformed id both parse to a null id, so those reminders are shown without
    // asking whether a clip exists.
    const Case cases[] = {{"clip still there", clipKey(present), true},
                          {"no clip id", QString(), true},
                          {"unreadable id", "not-a-clip", true},
                          {"clip deleted", clipKey(missing), false}};
    // The cases share one list, and only the last one changes it: its clip is reported missing, so
    // its schedule is removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reminderStillWanted(reminderOf(c.clipId), schedules, exists), c.shown);
    }
    EXPECT_TRUE(schedules.findSchedule(present));
    EXPECT_FALSE(schedules.findSchedule(missing));
    // Dropping the schedule also withdrew its pending reminder, while the present clip's reminder
    // is still there.
    EXPECT_EQ(reminders.pendingIdentifiers(), QStringList{clipKey(present)});
}

}  // namespace
}  // namespace vantorel::social
