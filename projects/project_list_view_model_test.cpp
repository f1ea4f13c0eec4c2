/*
 * Tests the projects hub list against a real store, real settings and real files on disk. The
 * tests write projects through the fixture's helper, then mostly build a model on the same store,
 * let it load through the event loop and compare titles, selection, files or row summaries. The
 * store file is made afresh in a temporary directory for each test, while the settings and the
 * application's own folders are not tied to that directory. State left there has to be cleared by
 * hand, in the setup or at the end of a test.
 */
#include "projects/project_list_view_model.h"

#include "core/app_paths.h"
#include "core/clip.h"
#include "core/database_service.h"
#include "media/thumbnail_cache.h"
#include "pipeline/analysis_state_record.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vantorel::core::Project;
using vantorel::projects::ProjectListViewModel;
namespace AppPaths = vantorel::core::AppPaths;

namespace {

// Makes missing parent folders first, since opening a file for writing does not create them. It
// returns false when the open or the one-byte write fails, so callers can wrap it in ASSERT_TRUE
// and never go on to check the deletion of a file that was not there.
bool touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

class ProjectListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        AppPaths::ensureTree();
        // The saved order and sort choice outlive a model by design, so they would also carry over
        // from one test to the next. Without these removals, a test that moves projects would make
        // a later one start in the user's order.
        QSettings().remove(ProjectListViewModel::orderKey());
        QSettings().remove(ProjectListViewModel::sortOrderKey());
        store_.open(dir_.filePath(QStringLiteral("store.db")));
    }

    // An empty source gets a path in the temporary directory, named after the title, but no file
    // is created there. Tests that need the video to exist touch it themselves.
    Project addProject(const QString& title, int minutesAgo, const QString& source = {}) {
        Project p = Project::create(
            title, source.isEmpty() ? dir_.filePath(title + QStringLiteral(".mp4")) : source, 10.0);
        // Both times get the same value, so a test that needs them to differ must change one
        // afterwards. With minutesAgo 30 the project is dated 1800 seconds back; a larger number
        // means further down a newest-first list.
        p.createdAt = p.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        store_.saveProject(p);
        return p;
    }

    void load(ProjectListViewModel& model) {
        // The spy has to exist before the load starts. Its wait() runs the event loop and counts
        // only a signal that arrives meanwhile, which fits loadProjects() because that does its
        // work on a later turn of the loop.
        QSignalSpy loaded(&model, &ProjectListViewModel::loaded);
        model.loadProjects();
        ASSERT_TRUE(loaded.wait(10000));
    }

    static QStringList titles(const ProjectListViewModel& model) {
        QStringList out;
        for (const auto& p : model.projects()) out << p.title;
        return out;
    }

    // Declared before the store on purpose: members are destroyed in reverse order, so the store
    // goes first and the directory holding its file is removed after that.
    QTemporaryDir dir_;
    vantorel::core::DatabaseService store_;
};

}  // namespace

// Without an order of the user's, the project worked on last comes first,
// however long ago it was created.
TEST_F(ProjectListTest, ListsTheLatestUpdatedFirst) {
    Project reworked = addProject(QStringLiteral("reworked"), 30);
    addProject(QStringLiteral("mid"), 20);
    addProject(QStringLiteral("new"), 10);
    // Only the update time moves; the creation time stays 30 minutes back. Sorting by creation
    // would give new, mid, reworked, so the expected order tells the two apart.
    reworked.updatedAt = QDateTime::currentDateTimeUtc();
    store_.saveProject(reworked);
    ProjectListViewModel model(&store_);
    load(model);
    EXPECT_EQ(titles(model), (QStringList{"reworked", "new", "mid"}));
}

TEST_F(ProjectListTest, ListsNewestFirstAndKeepsTheUsersOrder) {
    const Project old = addProject(QStringLiteral("old"), 30);
    const Project mid = addProject(QStringLiteral("mid"), 20);
    addProject(QStringLiteral("new"), 10);
    {
        // The inner scope destroys this model before the next one is built, so the second can know
        // the order only from the saved settings.
        ProjectListViewModel model(&store_);
        load(model);
        EXPECT_EQ(titles(model), (QStringList{"new", "mid", "old"}));
        model.moveProjects({old.id}, 0);
        EXPECT_EQ(titles(model), (QStringList{"old", "new", "mid"}));
        // Row 1 counts in the list without the moved projects. Taking old and mid out of old, new,
        // mid leaves just new, so row 1 is the end, and the two go in there in their current
        // order.
        model.moveProjects({old.id, mid.id}, 1);  // after "new"
        EXPECT_EQ(titles(model), (QStringList{"new", "old", "mid"}));
    }
    // This id is not in the saved order, so it must come ahead of the three that are.
    addProject(QStringLiteral("fresh"), 0);
    ProjectListViewModel reopened(&store_);
    // Checked before load(): the sort choice is already restored when the model is constructed.
    EXPECT_EQ(reopened.sortOrder(), ProjectListViewModel::SortOrder::userOrder);
    load(reopened);
    EXPECT_EQ(titles(reopened), (QStringList{"fresh", "new", "old", "mid"}));
    // Changing the sort reorders the projects already held, with no new load. By age in minutes
    // that is 0, 10, 20, 30.
    reopened.setSortOrder(ProjectListViewModel::SortOrder::newestFirst);
    EXPECT_EQ(titles(reopened), (QStringList{"fresh", "new", "mid", "old"}));
}

TEST_F(ProjectListTest, SelectsByIdAndDropsVanishedIds) {
    const Project a = addProject(QStringLiteral("a"), 3);
    const Project b = addProject(QStringLiteral("b"), 2);
    const Project c = addProject(QStringLiteral("c"), 1);
    ProjectListViewModel model(&store_);
    load(model);
    // Without the extend argument a selection replaces the previous one; the next call passes true
    // and adds to it.
    model.select(a.id);
    model.select(c.id, true);
    EXPECT_EQ(model.selectedIds(), (QSet<QUuid>{a.id, c.id}));
    model.toggleSelection(a.id);
    EXPECT_EQ(model.selectedIds(), (QSet<QUuid>{c.id}));
    model.select(QUuid::createUuid(), true);  // unknown ids are not selected
    EXPECT_EQ(model.selectedIds().size(), 1);
    model.selectAll();
    EXPECT_EQ(model.selectedIds().size(), 3);
    // Reordering keeps the selection: it follows ids, not rows.
    model.moveProjects({b.id}, 0);
    EXPECT_TRUE(model.selectedIds().contains(b.id));
    // Deletes behind the model's back, directly in the store, so it is the reload that has to drop
    // the id from the selection.
    store_.deleteProject(b.id);
    load(model);
    EXPECT_EQ(model.selectedIds(), (QSet<QUuid>{a.id, c.id}));
}

TEST_F(ProjectListTest, RenameWritesOnlyTheTitle) {
    Project p = addProject(QStringLiteral("Talk"), 1);
    // Gives the row a second column with a known value, so that a rename which wrote back more
    // than the title could be noticed below.
    p.transcriptPath = QStringLiteral("/somewhere/transcript.json");
    store_.saveProject(p);
    ProjectListViewModel model(&store_);
    load(model);
    // A blank title, the title it already has and an unknown id are each refused with false.
    EXPECT_FALSE(model.renameProject(p.id, QStringLiteral("   ")));
    EXPECT_FALSE(model.renameProject(p.id, QStringLiteral("Talk")));
    EXPECT_FALSE(model.renameProject(QUuid::createUuid(), QStringLiteral("x")));
    EXPECT_TRUE(model.renameProject(p.id, QStringLiteral("  Keynote 2026 ")));
    const auto stored = store_.fetchProject(p.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->title, QStringLiteral("Keynote 2026"));
    EXPECT_EQ(stored->transcriptPath, p.transcriptPath);
    // No load() since the rename: the model's own copy has to change along with the stored row.
    EXPECT_EQ(model.project(p.id)->title, QStringLiteral("Keynote 2026"));
}

TEST_F(ProjectListTest, DeleteRemovesRowsClipsAndOwnFilesButNotTheUsersVideo) {
    const QString userVideo = dir_.filePath(QStringLiteral("user video.mp4"));
    ASSERT_TRUE(touch(userVideo));
    // This path and the user's video both end up as a project's source. What differs is the
    // folder: the one inside the downloads directory may be deleted, the other may not.
    const QString downloaded =
        QDir(AppPaths::downloadsDir()).filePath(QStringLiteral("clip_abc.mp4"));
    ASSERT_TRUE(touch(downloaded));

    Project mine = addProject(QStringLiteral("mine"), 2, userVideo);
    mine.thumbnailPath = QDir(AppPaths::thumbnailsDir()).filePath(QStringLiteral("p.jpg"));
    mine.cfrMasterURL = QDir(AppPaths::mediaDir()).filePath(QStringLiteral("master.mp4"));
    ASSERT_TRUE(touch(*mine.thumbnailPath) && touch(*mine.cfrMasterURL));
    store_.saveProject(mine);
    vantorel::core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = mine.id;
    clip.title = QStringLiteral("c");
    clip.endTime = 5.0;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    store_.saveClip(clip);
    // The picture's path is worked out from the clip's id, not read from a field set here, so
    // deleting the project has to find its clips before their rows are gone.
    const QString clipThumb = vantorel::media::thumbnailFilePath(clip.id);
    ASSERT_TRUE(touch(clipThumb));

    const Project fetched = addProject(QStringLiteral("web"), 1, downloaded);
    const Project keep = addProject(QStringLiteral("keep"), 0);

    ProjectListViewModel model(&store_);
    load(model);
    // Selects all three projects so that the deletion must also take two ids out of the selection
    // and leave the third.
    model.selectAll();
    const auto deleted = model.deleteProjects({mine.id, fetched.id});
    EXPECT_EQ(deleted, (QSet<QUuid>{mine.id, fetched.id}));
    EXPECT_EQ(titles(model), QStringList{"keep"});
    EXPECT_EQ(model.selectedIds(), QSet<QUuid>{keep.id});
    EXPECT_FALSE(store_.fetchProject(mine.id).has_value());
    EXPECT_TRUE(store_.fetchClips(mine.id).empty());
    EXPECT_FALSE(QFile::exists(*mine.thumbnailPath));
    EXPECT_FALSE(QFile::exists(*mine.cfrMasterURL));
    EXPECT_FALSE(QFile::exists(clipThumb));
    EXPECT_FALSE(QFile::exists(downloaded));
    EXPECT_TRUE(QFile::exists(userVideo));
}

// A stored path that runs through a folder link inside the data folder to a
// file outside it leaves that file alone; what the link leads to inside the
// folder, and a file link itself, go.
TEST_F(ProjectListTest, DeleteNeverFollowsALinkOutOfTheDataFolder) {
    const QString outsideFile = dir_.filePath(QStringLiteral("outside/precious.jpg"));
    const QString outsideDownload = dir_.filePath(QStringLiteral("outside/talk.mp4"));
    ASSERT_TRUE(touch(outsideFile) && touch(outsideDownload));
    const QDir thumbs(AppPaths::thumbnailsDir());
    const QDir downloads(AppPaths::downloadsDir());
    // The first argument is the target and the second the link to create, so "away" inside the
    // data folder leads to the outside directory.
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("outside")), thumbs.filePath("away")));
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("outside")), downloads.filePath("away")));
    const QString insideFile = QDir(AppPaths::mediaDir()).filePath(QStringLiteral("m.mp4"));
    ASSERT_TRUE(touch(insideFile));
    ASSERT_TRUE(QFile::link(AppPaths::mediaDir(), thumbs.filePath("media")));
    const QString fileLink = thumbs.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(outsideFile, fileLink));

    // As text this path lies in the downloads folder, but it resolves to the outside talk.mp4. A
    // check on the path's beginning alone would let that file be deleted.
    Project p = addProject(QStringLiteral("linked"), 1, downloads.filePath("away/talk.mp4"));
    p.thumbnailPath = thumbs.filePath(QStringLiteral("away/precious.jpg"));
    // The opposite case: the path runs through a link too, but resolves to m.mp4 in the media
    // folder, which is still inside, so the file must go.
    p.transcriptPath = thumbs.filePath(QStringLiteral("media/m.mp4"));
    p.cfrMasterURL = fileLink;
    store_.saveProject(p);
    ProjectListViewModel model(&store_);
    load(model);
    // The project counts as deleted even though some of its files are left in place.
    EXPECT_EQ(model.deleteProjects({p.id}), QSet<QUuid>{p.id});
    EXPECT_TRUE(QFile::exists(outsideFile));
    EXPECT_TRUE(QFile::exists(outsideDownload));
    EXPECT_FALSE(QFile::exists(insideFile));
    // Asks about the link itself, whereas exists() would follow it to its target.
    EXPECT_FALSE(QFileInfo(fileLink).isSymLink());
    // Removes the links, not what they lead to. They sit in the application's folders, and one
    // left behind would make QFile::link fail on the next run, since it does not overwrite.
    QFile::remove(thumbs.filePath("away"));
    QFile::remove(downloads.filePath("away"));
    QFile::remove(thumbs.filePath("media"));
}

TEST_F(ProjectListTest, ADownloadSharedByAnotherProjectIsKept) {
    const QString downloaded =
        QDir(AppPaths::downloadsDir()).filePath(QStringLiteral("shared.mp4"));
    ASSERT_TRUE(touch(downloaded));
    const Project first = addProject(QStringLiteral("first"), 2, downloaded);
    addProject(QStringLiteral("second"), 1, downloaded);
    ProjectListViewModel model(&store_);
    load(model);
    model.deleteProjects({first.id});
    EXPECT_TRUE(QFile::exists(downloaded));
}

TEST_F(ProjectListTest, RowSummaryCountsClipsAndPicksTheBestPreviewOnDisk) {
    Project project = addProject(QStringLiteral("talk"), 0);
    // Saves a clip and returns where its picture would be, without creating that file. The test
    // can then make the pictures appear one at a time.
    auto clipScored = [&](qint64 score) {
        vantorel::core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = QStringLiteral("c");
        clip.viralityScore = score;
        clip.endTime = 5.0;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        store_.saveClip(clip);
        return vantorel::media::thumbnailFilePath(clip.id);
    };
    const QString low = clipScored(40);
    const QString best = clipScored(90);
    ProjectListViewModel model(&store_);

    // No load() comes first: the summary works from the project passed in and the store.
    auto summary = model.summary(project);
    EXPECT_EQ(summary.clipCount, 2);
    EXPECT_TRUE(summary.previewImage.isEmpty());  // nothing on disk yet
    ASSERT_TRUE(touch(low));
    // The clip scored 90 has no picture yet, so the one scored 40 is used; once the better clip's
    // file exists, the same call must switch to it.
    EXPECT_EQ(model.summary(project).previewImage, low);
    ASSERT_TRUE(touch(best));
    EXPECT_EQ(model.summary(project).previewImage, best);
    // Set on the local copy only and never saved, so the summary has to take the thumbnail from
    // its argument. It wins over both clip pictures.
    project.thumbnailPath = dir_.filePath(QStringLiteral("own.jpg"));
    ASSERT_TRUE(touch(*project.thumbnailPath));
    EXPECT_EQ(model.summary(project).previewImage, *project.thumbnailPath);
}

// A run killed with the application leaves its project "running" with no run
// behind it: the hub shows it unfinished, a failed one with its sentence, and
// both can be retried; a finished or old project cannot.
TEST_F(ProjectListTest, FailedAndUnfinishedAnalysesShowAsSuchAndCanBeRetried) {
    using vantorel::core::ProjectAnalysisState;
    using Analysis = ProjectListViewModel::Analysis;
    // Gets no analysis state at all, which must show as complete with an empty status line.
    const Project old = addProject(QStringLiteral("Old"), 30);
    const Project done = addProject(QStringLiteral("Done"), 20);
    const Project killed = addProject(QStringLiteral("Killed"), 10);
    const Project failed = addProject(QStringLiteral("Failed"), 5);
    const Project live = addProject(QStringLiteral("Live"), 1);
    store_.setProjectAnalysisState(done.id, ProjectAnalysisState::complete);
    // Writes the same state a running analysis has, but with no run object behind it, unlike the
    // live project below.
    store_.setProjectAnalysisState(killed.id, ProjectAnalysisState::running);
    store_.setProjectAnalysisState(
        failed.id, ProjectAnalysisState::failed,
        QStringLiteral("Audio extraction failed: No audio track found in source"));
    // A named local, so it lives until the test ends and the run still counts as present while the
    // rows are checked.
    vantorel::pipeline::AnalysisStateRecord running(store_, live.id);  // a run in this process

    ProjectListViewModel model(&store_);
    load(model);
    struct Case {
        Project project;
        Analysis analysis;
        QString text;
    };
    const Case cases[] = {
        {old, Analysis::complete, {}},
        {done, Analysis::complete, {}},
        {killed, Analysis::unfinished, QStringLiteral("Analysis did not finish")},
        {failed, Analysis::failed,
         QStringLiteral(
             "Analysis failed — Audio extraction failed: No audio track found in source")},
        {live, Analysis::analyzing, QStringLiteral("Analyzing…")},
    };
    for (const auto& c : cases) {
        // Adds the project's title to a failure message, since the checks in this loop share the
        // same lines.
        SCOPED_TRACE(c.project.title.toStdString());
        const auto row = model.summary(c.project);
        EXPECT_EQ(row.analysis, c.analysis);
        EXPECT_EQ(ProjectListViewModel::analysisText(row), c.text);
        // True for the killed and failed projects, false for the old, done and live ones.
        EXPECT_EQ(row.canRetry(),
                  c.analysis == Analysis::failed || c.analysis == Analysis::unfinished);
    }
    const auto options = ProjectListViewModel::retryOptions(killed);
    EXPECT_FALSE(options.projectMadeForThisRun);  // stopping a retry keeps the project
    EXPECT_EQ(options.exportMode, vantorel::core::ExportMode::fullPipeline);
}
