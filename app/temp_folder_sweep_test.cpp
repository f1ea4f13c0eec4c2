#include "app/temp_folder_sweep.h"

#include "core/app_paths.h"
#include "core/database_service.h"
#include "pipeline/analysis_state_record.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel;
namespace Sweep = vantorel::app::TempFolderSweep;

namespace {

bool write(const QString& path, int bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, 'a')) == bytes;
}

// The lease a process that ran analyses and was then killed leaves behind.
void writeDeadLease(const QDir& temp) {
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished(10000));
    const qint64 pid = gone.processId() > 0 ? gone.processId() : 999999;
    QFile lease(temp.filePath(QStringLiteral(".analysis-%1.lock").arg(pid)));
    ASSERT_TRUE(lease.open(QIODevice::WriteOnly));
    lease.write(QStringLiteral("%1\n%2\n%3\n")
                    .arg(pid)
                    .arg(QCoreApplication::applicationName(), QSysInfo::machineHostName())
                    .toUtf8());
}

}  // namespace

// What a killed run left (its master, its run folder with windows, a dead
// process's lease) goes at the next start; links are neither followed nor
// removed, so nothing outside the folder is touched.
TEST(TempFolderSweepTest, KilledRunsFilesGoAndNothingOutsideIsTouched) {
    QTemporaryDir root;
    const QDir temp(root.filePath("temp"));
    ASSERT_TRUE(write(temp.filePath("master_audio_1b2c.wav"), 4000));
    ASSERT_TRUE(write(temp.filePath("run_77/p_1200_ab.wav"), 3000));
    ASSERT_TRUE(write(temp.filePath("segment_audio_0_9.wav"), 1000));
    writeDeadLease(temp);
    ASSERT_TRUE(write(root.filePath("outside/keep.wav"), 10));
    ASSERT_TRUE(write(root.filePath("outside/dir/keep.txt"), 10));
    ASSERT_TRUE(QFile::link(root.filePath("outside/keep.wav"), temp.filePath("link.wav")));
    ASSERT_TRUE(QFile::link(root.filePath("outside/dir"), temp.filePath("linked_dir")));
    ASSERT_TRUE(QFile::link(root.filePath("outside/dir"), temp.filePath("run_77/inner_link")));

    const auto result = Sweep::sweep(temp.path());
    EXPECT_FALSE(result.skipped);
    EXPECT_EQ(result.removedEntries, 3);
    EXPECT_EQ(result.removedBytes, 8000);
    EXPECT_FALSE(QFile::exists(temp.filePath("master_audio_1b2c.wav")));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("run_77")));
    EXPECT_TRUE(temp.entryList({".analysis-*.lock"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFileInfo(temp.filePath("link.wav")).isSymLink());
    EXPECT_TRUE(QFile::exists(root.filePath("outside/keep.wav")));
    EXPECT_TRUE(QFile::exists(root.filePath("outside/dir/keep.txt")));
}

// Files a live run may own stay: a run in this process, or another live
// process's lease.
TEST(TempFolderSweepTest, NothingGoesWhileARunMayOwnTheFiles) {
    QTemporaryDir root;
    const QDir temp(root.filePath("temp"));
    ASSERT_TRUE(write(temp.filePath("master_audio_live.wav"), 100));
    {
        QLockFile other(temp.filePath(".analysis-424242.lock"));  // held by a live process
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_TRUE(Sweep::sweep(temp.path()).skipped);
        EXPECT_TRUE(QFile::exists(temp.filePath("master_audio_live.wav")));
    }
    core::DatabaseService store;
    store.open(root.filePath("store.db"));
    const auto project = core::Project::create("Live", root.filePath("v.mp4"), 10);
    store.saveProject(project);
    {
        pipeline::AnalysisStateRecord running(store, project.id);
        EXPECT_TRUE(Sweep::sweep(temp.path()).skipped);
        EXPECT_TRUE(QFile::exists(temp.filePath("master_audio_live.wav")));
    }
    EXPECT_FALSE(Sweep::sweep(temp.path()).skipped);
    EXPECT_FALSE(QFile::exists(temp.filePath("master_audio_live.wav")));
}

// What a killed render or montage leaves in its scratch place (a render's
// folder with its caption script and images, a copied song) goes at the next
// start, as the application's own temporary folder is the one swept.
TEST(TempFolderSweepTest, AKilledRendersScratchGoesAtTheNextStart) {
    QTemporaryDir renderFolder(
        core::AppPaths::scratchPath(QStringLiteral("vantorel_render_XXXXXX")));
    ASSERT_TRUE(renderFolder.isValid());
    renderFolder.setAutoRemove(false);  // as a killed process leaves it
    ASSERT_TRUE(write(renderFolder.filePath("captions.ass"), 200));
    ASSERT_TRUE(write(renderFolder.filePath("hook.png"), 300));
    const QString song = core::AppPaths::scratchPath(QStringLiteral("vantorel_beat_song_A.m4a"));
    ASSERT_TRUE(write(song, 500));

    const auto result = Sweep::sweep();
    EXPECT_FALSE(result.skipped);
    EXPECT_FALSE(QFileInfo::exists(renderFolder.path()));
    EXPECT_FALSE(QFileInfo::exists(song));
    EXPECT_GE(result.removedBytes, 1000);
}
