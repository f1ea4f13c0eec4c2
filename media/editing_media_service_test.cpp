/*
 * Runs the editing media service against real files: small generated videos, a database in a
 * temporary folder and the real transcodes. The tests follow one pattern: save a project, run a
 * service call, then read the row back and look at the files on disk, since row and files must
 * agree. Interrupted runs are imitated by leaving the row in the state a stopped run would leave,
 * or by passing a token that is already cancelled. Captured console lines show which path was
 * taken where the row alone would not tell.
 */
#include "media/editing_media_service.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "media/media_probes.h"
#include "media/media_transcodes.h"
#include "testing/console_lines.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <thread>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

namespace {

// The service finds its database through the same shared() object, so it has to be opened here
// before a test calls in. gtest runs TearDown before it destroys the fixture, so the database is
// closed by the time `dir_` deletes the folder it lies in.
class EditingMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        core::DatabaseService::shared().open(dir_.filePath("test.db"));
        // No frame rate is asked for here. The master of this video is encoded, unlike those of
        // the tests' own videos made with .fps = 30, which are copied.
        source_ = fx::makeVideo(dir_.filePath("source.mp4"),
                                {.seconds = 1.5, .width = 320, .height = 180});
    }
    void TearDown() override { core::DatabaseService::shared().close(); }

    // Returns the copy in memory. Later changes to the row don't reach it, so tests fetch the row
    // again to see them.
    core::Project savedProject() {
        core::Project project = core::Project::create("Talk", source_, 1.5);
        core::DatabaseService::shared().saveProject(project);
        return project;
    }

    QTemporaryDir dir_;
    QString source_;
};

// Hidden files are listed too, so a leftover under a hidden name would also show. Tests compare
// this list before and after a call, not with an empty one, because masters made earlier stay in
// the folder.
QStringList masterFiles() {
    return QDir(core::AppPaths::mediaDir())
        .entryList({QStringLiteral("*cfr_master_*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

TEST_F(EditingMediaTest, FingerprintIsSizeAndModificationTime) {
    QFile file(dir_.filePath("f.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(512, 'x'));
    file.close();
    // ReadWrite keeps the 512 bytes, where WriteOnly alone would empty the file. The time is set
    // in a second opening, after the write that would itself have changed it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(100250, Qt::UTC),
                     QFileDevice::FileModificationTime);
    file.close();
    // 100250 ms is 100.25 s, and the size is 512 bytes. The second round, at 100000 ms, shows that
    // a whole number of seconds keeps one decimal: "100.0".
    EXPECT_EQ(EditingMediaService::sourceFingerprint(file.fileName()), "v2_512_100.25");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(100000, Qt::UTC),
                     QFileDevice::FileModificationTime);
    file.close();
    EXPECT_EQ(EditingMediaService::sourceFingerprint(file.fileName()), "v2_512_100.0");
    EXPECT_THROW(EditingMediaService::sourceFingerprint(dir_.filePath("missing")), ProxyError);
}

TEST_F(EditingMediaTest, MasterIsMadeOnceAndReused) {
    // Not saved to the database: prepareCFRMaster works on the record alone.
    const core::Project project = core::Project::create("Talk", source_, 1.5);
    const core::Project ready = EditingMediaService::prepareCFRMaster(project, source_);
    EXPECT_EQ(ready.cfrMasterStatus, "ready");
    ASSERT_TRUE(ready.cfrMasterURL);
    EXPECT_TRUE(QFileInfo::exists(*ready.cfrMasterURL));
    EXPECT_EQ(ready.cfrMasterFrameRate, 30.0);
    // Fed its own result, the call returns it unchanged. The whole record is compared, so a second
    // master under another path would show.
    EXPECT_EQ(EditingMediaService::prepareCFRMaster(ready, source_), ready);

    const core::Project missing =
        EditingMediaService::prepareCFRMaster(project, dir_.filePath("gone.mp4"));
    EXPECT_EQ(missing.cfrMasterStatus, "failed");
    // This file exists, so its fingerprint is read before the making fails. That is why the
    // "failed" record has a fingerprint here.
    const core::Project broken = EditingMediaService::prepareCFRMaster(
        project, fx::makeGarbageFile(dir_.filePath("bad.mp4")));
    EXPECT_EQ(broken.cfrMasterStatus, "failed");
    EXPECT_TRUE(broken.cfrMasterSourceFingerprint.has_value());
}

TEST_F(EditingMediaTest, ProxyIsRecordedReadyAndAnnounced) {
    const core::Project project = savedProject();
    // Connected before the call. The signal is emitted on this same thread, so the spy has it
    // without an event loop running.
    QSignalSpy ready(&EditingMediaNotifier::shared(),
                     &EditingMediaNotifier::editingMediaProxyReady);
    EditingMediaService::prepareEditingProxy(project);
    const auto row = core::DatabaseService::shared().fetchProject(project.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->editingMediaStatus, "ready");
    EXPECT_EQ(row->editingMediaType, "proxyH264720p");
    EXPECT_EQ(row->editingMediaURL, EditingMediaService::proxyPath(project.id));
    // The proxy keeps the source's 320 by 180: a small video is not enlarged, whatever the
    // recorded type "proxyH264720p" suggests.
    EXPECT_EQ(probeVideoSize(*row->editingMediaURL), (VideoSize{320, 180}));
    EXPECT_TRUE(EditingMediaService::isProxyUsable(*row, source_));
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), project.id.toString(QUuid::WithoutBraces).toUpper());

    // A touched source makes the proxy stale; a deleted proxy file too.
    QFile touch(source_);
    ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
    // Moves the time back an hour and leaves the bytes alone. The time is part of the fingerprint,
    // so this is enough to make the proxy stale while its file is still there.
    touch.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                      QFileDevice::FileModificationTime);
    touch.close();
    EXPECT_FALSE(EditingMediaService::isProxyUsable(*row, source_));
    EditingMediaService::deleteProxy(project.id);
    EXPECT_FALSE(QFileInfo::exists(EditingMediaService::proxyPath(project.id)));
}

TEST_F(EditingMediaTest, ConcurrentRequestsEncodeOnce) {
    const core::Project project = savedProject();
    std::thread other([&] { EditingMediaService::prepareEditingProxy(project); });
    EditingMediaService::prepareEditingProxy(project);
    // The call on this thread may return at once because the other holds the project's entry. Only
    // after the join is the encode over, whichever thread ran it, and the row worth reading.
    other.join();
    EXPECT_EQ(core::DatabaseService::shared().fetchProject(project.id)->editingMediaStatus,
              "ready");
}

TEST_F(EditingMediaTest, EncodeFailureIsRecordedOnTheRow) {
    core::Project project =
        core::Project::create("Broken", fx::makeGarbageFile(dir_.filePath("bad.mp4")), 1);
    core::DatabaseService::shared().saveProject(project);
    try {
        EditingMediaService::prepareEditingProxy(project);
        FAIL() << "expected an error";
    } catch (const ProxyError& error) {
        // The thrown error carries the "Proxy generation failed: " prefix; the row checked below
        // holds the same text without it.
        EXPECT_TRUE(error.userMessage().startsWith(
            "Proxy generation failed: Making the editing proxy stopped because \"bad.mp4\" "
            "can't be read"))
            << error.userMessage().toStdString();
    }
    const auto row = core::DatabaseService::shared().fetchProject(project.id);
    EXPECT_EQ(row->editingMediaStatus, "failed");
    EXPECT_TRUE(row->editingMediaError->startsWith("Making the editing proxy stopped because"));
    EXPECT_FALSE(row->editingMediaURL.has_value());

    // A good source but no row: the call returns before the encode, so no proxy file appears.
    core::Project unsaved = core::Project::create("Gone", source_, 1.5);
    EXPECT_NO_THROW(EditingMediaService::prepareEditingProxy(unsaved));
    EXPECT_FALSE(QFileInfo::exists(EditingMediaService::proxyPath(unsaved.id)));
    // This project is not saved either, yet it throws, because the source is checked before the
    // row is looked up.
    core::Project noSource = core::Project::create("Missing", dir_.filePath("missing.mp4"), 1);
    EXPECT_THROW(EditingMediaService::prepareEditingProxy(noSource), ProxyError);
}

// A run killed while it made a proxy leaves the row "generating" with no
// proxy file; at the next start that proxy is made again.
TEST_F(EditingMediaTest, AProxyLeftGeneratingIsMadeAgain) {
    core::Project stuck = savedProject();
    // Only the status is set; the project has no proxy path or fingerprint, and the remake has to
    // supply them.
    stuck.editingMediaStatus = QStringLiteral("generating");
    core::DatabaseService::shared().updateProjectEditingMedia(stuck);
    const core::Project untouched = savedProject();
    // The leftover sits under the name the encoder itself writes to, so the new encode has to cope
    // with it. The later check that this name is gone shows that it was replaced or cleared.
    QFile partial(partialPathFor(EditingMediaService::proxyPath(stuck.id)));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));  // what the kill left
    partial.write(QByteArray(1000, 'x'));
    partial.close();

    // One of two saved projects is remade. The other is "none", not "generating", and is passed
    // over, as its row and missing file show below.
    EXPECT_EQ(EditingMediaService::remakeInterruptedProxies(), 1);
    const auto row = core::DatabaseService::shared().fetchProject(stuck.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->editingMediaStatus, "ready");
    ASSERT_TRUE(row->editingMediaURL);
    EXPECT_EQ(probeVideoSize(*row->editingMediaURL), (VideoSize{320, 180}));
    EXPECT_FALSE(QFileInfo::exists(partial.fileName()));
    EXPECT_EQ(core::DatabaseService::shared().fetchProject(untouched.id)->editingMediaStatus,
              "none");
    EXPECT_FALSE(QFileInfo::exists(EditingMediaService::proxyPath(untouched.id)));
}

// A row that cannot be read is left alone without a word: nothing is encoded
// for it and nothing is written over it.
TEST_F(EditingMediaTest, AnUnreadableRowIsPassedOverSilently) {
    core::Project project = savedProject();
    // SQLite keeps the text 'long' in the duration column, and reading it back as a project then
    // fails.
    core::DatabaseService::shared().write([&](core::SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE project SET duration = 'long' WHERE id = ?"),
                  {core::DatabaseService::storedUuid(project.id)});
    });
    // Proves the row really is unreadable. Without this the quiet return below could have another
    // cause.
    ASSERT_THROW(core::DatabaseService::shared().fetchProject(project.id), core::DatabaseError);
    vantorel::testing::ConsoleLines lines;
    // The project in memory is intact and its source exists, so the call gets as far as reading
    // the row, finds nothing usable and returns.
    EXPECT_NO_THROW(EditingMediaService::prepareEditingProxy(project));
    EXPECT_FALSE(QFileInfo::exists(EditingMediaService::proxyPath(project.id)));
    EXPECT_EQ(lines.starting(QStringLiteral("[EditingMedia]")), QStringList());
}

// A source whose streams are copied into its master is saved without one;
// the copy then runs on its own and writes only the master's fields on the
// row: "ready" with the very frames of the source, or "failed" with the
// project going on from its source. A row gone meanwhile or a cancel leave
// no file.
TEST_F(EditingMediaTest, ACopiedMasterIsMadeAfterTheSaveAndRecordedOnItsRow) {
    auto& store = core::DatabaseService::shared();
    // The even 30 frames a second are what lets the master be a copy of the streams; `source_`
    // serves further down as the one that needs an encode.
    const QString even =
        fx::makeVideo(dir_.filePath("even.mp4"), {.seconds = 1.5, .width = 320, .fps = 30});
    const auto start =
        EditingMediaService::startCFRMaster(core::Project::create("Talk", even, 1.5), even);
    ASSERT_TRUE(start.copy.has_value());
    EXPECT_EQ(start.project.cfrMasterStatus, "none");
    EXPECT_EQ(start.copy->plan.targetRate, 30);
    EXPECT_EQ(start.copy->sourceFingerprint, EditingMediaService::sourceFingerprint(even));

    // An encoded master is still made before the project is saved.
    const auto encoded =
        EditingMediaService::startCFRMaster(core::Project::create("Talk", source_, 1.5), source_);
    EXPECT_FALSE(encoded.copy.has_value());
    EXPECT_EQ(encoded.project.cfrMasterStatus, "ready");
    EXPECT_EQ(encoded.project.cfrMasterMadeBy, "encoding");

    // The ways a copy can end. Each case gets its own project but the same begun copy, which holds
    // a path, a fingerprint and a plan and no project id.
    enum class Ending { whole, failing, rowGone, cancelled };
    struct Case {
        const char* name;
        Ending ending;
    };
    for (const Case& c :
         {Case{"whole", Ending::whole}, Case{"failing", Ending::failing},
          Case{"row gone", Ending::rowGone}, Case{"cancelled", Ending::cancelled}}) {
        SCOPED_TRACE(c.name);
        const core::Project project = core::Project::create("Talk", even, 1.5);
        store.saveProject(project);
        // Written to the row but not to `project`. If the copy saved the whole record, this 12.0
        // would be lost; the check on analysisDurationSeconds below guards that.
        store.updateProjectAnalysisDuration(project.id, 12.0);  // the analysis meanwhile
        EditingMediaService::CFRMasterCopy copy = *start.copy;
        // Only the path is changed. The copy keeps the fingerprint of the good file, and the row
        // is later expected to hold that one.
        if (c.ending == Ending::failing)
            copy.sourcePath = fx::makeGarbageFile(dir_.filePath("broken.mp4"));
        if (c.ending == Ending::rowGone) store.deleteProject(project.id);
        core::CancellationToken token;
        // Cancelled before the call, so the outcome does not depend on how fast the copy runs.
        if (c.ending == Ending::cancelled) token.cancel();
        const QStringList before = masterFiles();

        if (c.ending == Ending::cancelled) {
            EXPECT_THROW(EditingMediaService::runCFRMasterCopy(project, copy, store, token),
                         core::CancelledError);
            EXPECT_EQ(store.fetchProject(project.id)->cfrMasterStatus, "none");
            EXPECT_EQ(masterFiles(), before);
            continue;
        }
        const core::Project recorded =
            EditingMediaService::runCFRMasterCopy(project, copy, store, token);
        const auto row = store.fetchProject(project.id);
        if (c.ending == Ending::rowGone) {
            EXPECT_FALSE(row.has_value());
            EXPECT_EQ(masterFiles(), before);
            // With no row to record on, the caller gets its own project back and not a master
            // whose file has been removed.
            EXPECT_EQ(recorded, project);
            continue;
        }
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->analysisDurationSeconds, 12.0);
        EXPECT_EQ(row->cfrMasterSourceFingerprint, copy.sourceFingerprint);
        EXPECT_EQ(row->cfrMasterStatus, recorded.cfrMasterStatus);
        if (c.ending == Ending::failing) {
            EXPECT_EQ(row->cfrMasterStatus, "failed");
            EXPECT_FALSE(row->cfrMasterURL.has_value());
            EXPECT_FALSE(row->cfrMasterMadeBy.has_value());
            EXPECT_EQ(masterFiles(), before);
            // After a failure the project opens its source; in the "whole" case below the same
            // call gives the master's path.
            EXPECT_EQ(core::SourceVideoHandle::open(*row).path(), even);
            continue;
        }
        EXPECT_EQ(row->cfrMasterStatus, "ready");
        EXPECT_EQ(row->cfrMasterFrameRate, 30.0);
        // The very bytes, as a clone or under a second name where the drive allows.
        EXPECT_TRUE(row->cfrMasterMadeBy == "cloning" || row->cfrMasterMadeBy == "linking")
            << row->cfrMasterMadeBy.value_or("(none)").toStdString();
        ASSERT_TRUE(row->cfrMasterURL.has_value());
        EXPECT_EQ(core::SourceVideoHandle::open(*row).path(), *row->cfrMasterURL);
        EXPECT_EQ(vantorel::testing::frameChecksums(*row->cfrMasterURL),
                  vantorel::testing::frameChecksums(even));
    }
}

// A master copy stopped with the window or killed with the run leaves the
// project on its source ("none"); the next start makes it again and records
// it. A project without a copy begun stays as it is, and so does one whose
// source changed since its copy was begun: what was analyzed is gone.
TEST_F(EditingMediaTest, AMasterCopyLeftUnfinishedIsMadeAgain) {
    auto& store = core::DatabaseService::shared();
    const QString even =
        fx::makeVideo(dir_.filePath("even.mp4"), {.seconds = 1.5, .width = 320, .fps = 30});
    const QString changing =
        fx::makeVideo(dir_.filePath("changing.mp4"), {.seconds = 1.5, .width = 320, .fps = 30});
    // Saves the record startCFRMaster returns, "none" with the source's fingerprint, which is the
    // state a copy in progress leaves on the row.
    const auto begin = [&](const QString& path) {
        const auto start =
            EditingMediaService::startCFRMaster(core::Project::create("Talk", path, 1.5), path);
        EXPECT_TRUE(start.copy.has_value());
        store.saveProject(start.project);
        return start;
    };
    // Stopped: the window closed while it ran.
    const auto stopped = begin(even);
    // Cancelled beforehand, so the copy throws and the row stays as `begin` saved it.
    core::CancellationToken closed;
    closed.cancel();
    EXPECT_THROW(
        EditingMediaService::runCFRMasterCopy(stopped.project, *stopped.copy, store, closed),
        core::CancelledError);
    // Killed: the copy never recorded its end; and its source written over since.
    const auto killed = begin(changing);
    // The video grows from 1.5 to 2.5 seconds under the same path, so the file no longer matches
    // the fingerprint saved with the copy.
    fx::makeVideo(changing, {.seconds = 2.5, .width = 320, .fps = 30});
    const core::Project untouched = savedProject();
    for (const auto& id : {stopped.project.id, killed.project.id})
        EXPECT_TRUE(EditingMediaService::masterCopyUnfinished(*store.fetchProject(id)));
    // This project is "none" as well; it has no fingerprint, and that alone sets it apart from the
    // other two.
    EXPECT_FALSE(EditingMediaService::masterCopyUnfinished(untouched));

    vantorel::testing::ConsoleLines lines;
    // Just the stopped project counts. The killed one is looked at and passed over, the untouched
    // one is filtered out.
    EXPECT_EQ(EditingMediaService::remakeInterruptedMasters(), 1);
    const auto row = store.fetchProject(stopped.project.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cfrMasterStatus, "ready");
    EXPECT_EQ(row->cfrMasterSourceFingerprint, stopped.copy->sourceFingerprint);
    ASSERT_TRUE(row->cfrMasterURL);
    EXPECT_EQ(core::SourceVideoHandle::open(*row).path(), *row->cfrMasterURL);
    EXPECT_EQ(vantorel::testing::frameChecksums(*row->cfrMasterURL),
              vantorel::testing::frameChecksums(even));
    EXPECT_EQ(
        lines.starting("[CFR] The master copy of \"Talk\" did not finish; making it again").size(),
        1);

    // Still "none" and not "failed": passing a project over writes nothing to its row.
    EXPECT_EQ(store.fetchProject(killed.project.id)->cfrMasterStatus, "none");
    EXPECT_EQ(lines
                  .starting("[CFR] The master copy of \"Talk\" did not finish, and its source "
                            "changed or went since")
                  .size(),
              1);
    EXPECT_EQ(store.fetchProject(untouched.id)->cfrMasterStatus, "none");

    // Made once: the next start finds nothing to make for it.
    EXPECT_EQ(EditingMediaService::remakeInterruptedMasters(), 0);
    EXPECT_EQ(store.fetchProject(stopped.project.id)->cfrMasterURL, row->cfrMasterURL);
}
