// How a run ends when it cannot do its work: bad sources said in the user's
// words, a full store, an unsaved analysis duration, and the project's
// recorded analysis state.

#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "language/llm_service.h"
#include "media/editing_media_service.h"
#include "pipeline/analysis_run.h"
#include "pipeline/analysis_state_record.h"
#include "pipeline/source_check.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/scoped_env.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

using namespace vantorel;
using namespace vantorel::pipeline;
namespace vt = vantorel::testing;

namespace {

struct RunSetup {
    QTemporaryDir dir;
    core::DatabaseService store;
    std::unique_ptr<language::LLMService> llm =
        std::make_unique<language::LLMService>(std::make_shared<vt::NoLanguageModel>());
    ProcessingServices services;

    RunSetup() {
        store.open(dir.filePath("store.db"));
        services.store = &store;
        services.llm = llm.get();
        services.prepareEditingProxy = false;
        services.sendCompletionNotice = false;
        services.thumbnailFolder = dir.filePath("thumbs");
        services.exportsFolder = dir.filePath("exports");
    }

    core::Project project(const QString& video) {
        const auto p = core::Project::create(QStringLiteral("Source"), video, 0.0);
        store.saveProject(p);
        return p;
    }
};

// The media made once for the whole table.
struct BadSources {
    QTemporaryDir dir;
    QString silentVideo, soundOnlyMp4, truncated, garbage, empty;

    BadSources() {
        vt::VideoFixture spec;
        spec.seconds = 3;
        spec.withAudio = false;
        silentVideo = vt::makeVideo(dir.filePath("no sound.mp4"), spec);
        // An .m4a renamed .mp4: sound only, whatever the name says.
        soundOnlyMp4 = dir.filePath("interview.mp4");
        vt::runFFmpeg({"-f", "lavfi", "-i", "sine=frequency=300:duration=3", "-c:a", "aac", "-y",
                       soundOnlyMp4});
        spec.withAudio = true;
        const QString whole = vt::makeVideo(dir.filePath("whole.mp4"), spec);
        truncated = vt::truncatedCopy(whole, dir.filePath("cut off.mp4"), 0.4);
        garbage = vt::makeGarbageFile(dir.filePath("not a video.mp4"));
        empty = dir.filePath("empty.mp4");
        QFile file(empty);
        file.open(QIODevice::WriteOnly);
    }
};

}  // namespace

// A source the road cannot take fails the run at once with one sentence the
// user can act on (the tools' lines stay in the log), and the project is
// recorded as failed with that sentence, holding no clips.
TEST(RunFailureTest, BadSourcesFailInTheUsersWords) {
    BadSources media;
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const Case cases[] = {
        {"video without sound", media.silentVideo, SourceCheck::noAudioMessage()},
        {"sound named .mp4", media.soundOnlyMp4, SourceCheck::noVideoMessage()},
        {"cut-off file", media.truncated, SourceCheck::unreadableMessage()},
        {"not media at all", media.garbage, SourceCheck::unreadableMessage()},
        {"empty file", media.empty, SourceCheck::unreadableMessage()},
    };
    EXPECT_EQ(SourceCheck::noAudioMessage(),
              "Audio extraction failed: No audio track found in source. Choose a video that has "
              "sound, or add a sound track to this one and import it again.");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        RunSetup setup;
        const core::Project project = setup.project(c.path);
        ProcessingOptions options;
        options.maxClips = 3;
        AnalysisRun run(project, options, setup.services);
        const RunOutcome outcome = run.run();
        EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
        EXPECT_EQ(outcome.error, c.message);
        EXPECT_TRUE(setup.store.fetchClips(project.id).empty());
        const auto state = setup.store.projectAnalysisState(project.id);
        EXPECT_EQ(state.state, core::ProjectAnalysisState::failed);
        EXPECT_EQ(state.error, c.message);
        EXPECT_FALSE(AnalysisStateRecord::isRunningHere(project.id));
    }
}

// The same file read as a source: sound only is known from its streams.
TEST(RunFailureTest, SoundOnlyIsKnownByItsStreams) {
    BadSources media;
    const SourceCheck check = SourceCheck::read(media.soundOnlyMp4);
    EXPECT_TRUE(check.isAudioOnly);
    EXPECT_TRUE(check.info.hasAudio);
    try {
        SourceCheck::read(media.truncated);
        ADD_FAILURE() << "a cut-off file was read";
    } catch (const SourceCheckError& error) {
        EXPECT_EQ(error.kind(), SourceCheckError::Kind::unreadable);
        EXPECT_FALSE(error.details().isEmpty());  // ffprobe's own lines, for the log
        EXPECT_FALSE(error.userMessage().contains("moov"));
    }
}

// A store on a full disk fails the run with the store's sentence and records
// nothing more; before the run no clip existed and none exists after it.
TEST(RunFailureTest, FullStoreFailsTheRunInTheUsersWords) {
    QTemporaryDir media;
    // Enough speech that its transcript needs pages of its own: a short one
    // could fit in the room left on a table's last page.
    const QString video = vt::makeTalkVideo(media.filePath("talk.mp4"),
                                            vt::gardenTalkSentences().mid(0, 8).join(' '));
    ASSERT_FALSE(video.isEmpty());
    RunSetup setup;
    const core::Project project = setup.project(video);
    // Cap the file at its size, then take every free page it still holds, so
    // the run's first write that needs a page finds the disk full.
    setup.store.write([](core::SqlConnection& c) {
        c.executeScript(QStringLiteral("CREATE TABLE filler (b BLOB)"));
        return 0;
    });
    const qint64 pages = setup.store.read([](core::SqlConnection& c) {
        auto cursor = c.query(QStringLiteral("PRAGMA page_count"));
        return cursor.next() ? cursor.int64(0) : qint64(0);
    });
    setup.store.read([&](core::SqlConnection& c) {
        c.executeScript(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        return 0;
    });
    for (const int size : {4000, 500, 50}) {
        for (int i = 0; i < 100000; ++i) {
            try {
                setup.store.write([&](core::SqlConnection& c) {
                    c.executeScript(
                        QStringLiteral("INSERT INTO filler VALUES (randomblob(%1))").arg(size));
                    return 0;
                });
            } catch (const core::DatabaseError& e) {
                ASSERT_TRUE(e.isDiskFull()) << e.what();
                break;
            }
        }
    }
    ProcessingOptions options;
    options.maxClips = 3;
    options.language = transcription::TranscriptionLanguage::english;
    AnalysisRun run(project, options, setup.services);
    const RunOutcome outcome = run.run();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
    EXPECT_EQ(outcome.error, *core::storeConditionMessage(13 /* SQLITE_FULL */));
    EXPECT_TRUE(setup.store.fetchClips(project.id).empty());
}

namespace {
// Runs a three-clip analysis of `video` and expects it to fail, and to be
// recorded as failed, with the full-disk sentence of `step` for `temp`.
void expectRunFailsForAFullDisk(const QString& video, const QString& step, const QString& temp) {
    RunSetup setup;
    const core::Project project = setup.project(video);
    ProcessingOptions options;
    options.maxClips = 3;
    AnalysisRun run(project, options, setup.services);
    const RunOutcome outcome = run.run();
    const QString sentence = QStringLiteral(
                                 "%1 stopped because the drive that holds \"%2\" is full; "
                                 "free some space there and try again.")
                                 .arg(step, temp);
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
    EXPECT_EQ(outcome.error.toStdString(), sentence.toStdString());
    const auto state = setup.store.projectAnalysisState(project.id);
    EXPECT_EQ(state.state, core::ProjectAnalysisState::failed);
    EXPECT_EQ(state.error.toStdString(), sentence.toStdString());
}
}  // namespace

// A full data folder (its temporary folder holds the audio master) fails the
// run with one sentence about disk space, recorded as the project's error;
// ffmpeg's log stays in the log.
TEST(RunFailureTest, AFullDataFolderIsOneSentenceAboutDiskSpace) {
    QTemporaryDir media;
    const QString video = vt::makeVideo(media.filePath("talk.mp4"), {.seconds = 3.0});
    ASSERT_FALSE(video.isEmpty());
    vt::FullDataFolder full;
    if (!full.isMounted()) GTEST_SKIP() << full.whyNot().toStdString();
    const QString temp = full.tempDir();
    expectRunFailsForAFullDisk(video, QStringLiteral("Extracting the audio"), temp);
}

// A data folder with room for the audio but not for the picture scan's
// sampled frames fails the run with the full-disk sentence, not a run
// "completed" with fewer clips.
TEST(RunFailureTest, ANearlyFullDataFolderFailsThePictureScanInOneSentence) {
    QTemporaryDir media;
    const QString video = vt::makeVideo(media.filePath("talk.mp4"), {.seconds = 3.0});
    ASSERT_FALSE(video.isEmpty());
    vt::SmallDisk disk(8 * 1024 * 1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    vt::ScopedEnv dataHome("XDG_DATA_HOME", disk.filePath("data").toUtf8());
    const QString temp = core::AppPaths::tempDir();
    ASSERT_TRUE(QDir().mkpath(temp));
    disk.fill(160 * 1024);  // the 3 s of 16-kHz audio fit, the frames do not
    expectRunFailsForAFullDisk(video, QStringLiteral("Reading the video's frames"), temp);
}

// One picture over a longer sound (a song with its cover) is analysed as a
// still, as MP4 and as Matroska (where the picture scan failed with FFmpeg's
// generic sentence).
TEST(RunFailureTest, OnePictureOverSoundIsAnalysedAsAStill) {
    QTemporaryDir media;
    for (const char* suffix : {"mp4", "mkv"}) {
        SCOPED_TRACE(suffix);
        const QString video = vt::makeVideoWithShortSound(
            media.filePath(QStringLiteral("cover.%1").arg(suffix)), 0.04, 8.0);
        ASSERT_FALSE(video.isEmpty());
        RunSetup setup;
        const core::Project project = setup.project(video);
        ProcessingOptions options;
        options.maxClips = 3;
        AnalysisRun run(project, options, setup.services);
        const RunOutcome outcome = run.run();
        EXPECT_EQ(outcome.kind, RunOutcome::Kind::completed) << outcome.error.toStdString();
        EXPECT_EQ(setup.store.projectAnalysisState(project.id).state,
                  core::ProjectAnalysisState::complete);
    }
}

// A finished run records "complete"; a stopped one leaves what was recorded.
TEST(RunFailureTest, StateFollowsTheRunsEnding) {
    RunSetup setup;
    const auto project = setup.project(setup.dir.filePath("any.mp4"));
    {
        AnalysisStateRecord record(setup.store, project.id);
        EXPECT_TRUE(AnalysisStateRecord::isRunningHere(project.id));
        EXPECT_EQ(setup.store.projectAnalysisState(project.id).state,
                  core::ProjectAnalysisState::running);
        record.finish(AnalysisStateRecord::Ending::failed, "It broke.");
    }
    EXPECT_FALSE(AnalysisStateRecord::isRunningHere(project.id));
    {
        AnalysisStateRecord retry(setup.store, project.id);
        retry.finish(AnalysisStateRecord::Ending::cancelled);
    }
    EXPECT_EQ(
        setup.store.projectAnalysisState(project.id),
        (core::ProjectAnalysisStatus{core::ProjectAnalysisState::failed, "It broke.",
                                     setup.store.projectAnalysisState(project.id).updatedAt}));
    {
        AnalysisStateRecord retry(setup.store, project.id);
        retry.finish(AnalysisStateRecord::Ending::completed);
    }
    EXPECT_EQ(setup.store.projectAnalysisState(project.id).state,
              core::ProjectAnalysisState::complete);
}

// The analysis duration is written last: when that write fails the run fails
// with the store's sentence, and the clips and thumbnails saved before stay.
TEST(RunFailureTest, UnsavedAnalysisDurationFailsTheRunAndKeepsTheClips) {
    QTemporaryDir media;
    const QString video = vt::makeTalkVideo(media.filePath("talk.mp4"),
                                            vt::gardenTalkSentences().mid(0, 6).join(' '));
    ASSERT_FALSE(video.isEmpty());
    RunSetup setup;
    const core::Project project = setup.project(video);
    setup.store.write([](core::SqlConnection& c) {
        c.executeScript(QStringLiteral(
            "CREATE TRIGGER refuse_duration BEFORE UPDATE OF analysisDurationSeconds ON project "
            "WHEN NEW.analysisDurationSeconds IS NOT OLD.analysisDurationSeconds "
            "BEGIN SELECT RAISE(ABORT, 'the duration cannot be stored'); END"));
        return 0;
    });
    struct Completion : RunObserver {
        std::atomic<int> completions{0};
        void completed(const QString&, const QString&) override { ++completions; }
    } observer;
    ProcessingOptions options;
    options.maxClips = 2;
    options.language = transcription::TranscriptionLanguage::english;
    AnalysisRun run(project, options, setup.services, &observer);
    const RunOutcome outcome = run.run();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(observer.completions.load(), 0);
    const auto clips = setup.store.fetchClips(project.id);
    ASSERT_FALSE(clips.empty());
    for (const auto& clip : clips) EXPECT_TRUE(QFile::exists(run.thumbnailPath(clip.id)));
    EXPECT_FALSE(setup.store.fetchProject(project.id)->analysisDurationSeconds.has_value());
    EXPECT_EQ(setup.store.projectAnalysisState(project.id).state,
              core::ProjectAnalysisState::failed);
}

// A retry of a project reads its video again: one written over since its
// analysis fails the run with one sentence and no clips, and a master copy
// an earlier run left unfinished is made first, whatever the run then finds.
TEST(RunFailureTest, ARetryHoldsTheVideoToItsAnalysisAndMakesAnUnfinishedMaster) {
    RunSetup setup;
    ProcessingOptions retry;
    retry.maxClips = 3;
    retry.projectMadeForThisRun = false;

    const QString changed = vt::makeVideo(setup.dir.filePath("talk.mp4"), {.seconds = 2.0});
    core::Project project = setup.project(changed);
    project.title = QStringLiteral("Talk");
    project.cfrMasterStatus = QStringLiteral("failed");  // it reads its source
    project.cfrMasterSourceFingerprint = core::fileFingerprint(changed);
    setup.store.saveProject(project);
    vt::makeVideo(changed, {.seconds = 3.0, .pattern = "smptebars"});  // written over in place
    const RunOutcome outcome = AnalysisRun(project, retry, setup.services).run();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
    EXPECT_EQ(outcome.error,
              "The video of \"Talk\" changed since it was analyzed, so its clips no longer match "
              "it. Import the video again to make clips of it as it is now.");
    EXPECT_TRUE(setup.store.fetchClips(project.id).empty());

    // A 30-fps H.264 file without sound: its master is a second name or a
    // clone, and the run then stops at the missing sound.
    const QString silent = vt::makeVideo(setup.dir.filePath("silent.mp4"),
                                         {.seconds = 2.0, .fps = 30, .withAudio = false});
    const auto start = media::EditingMediaService::startCFRMaster(
        core::Project::create(QStringLiteral("Silent"), silent, 2.0), silent);
    ASSERT_TRUE(start.copy.has_value());
    setup.store.saveProject(start.project);  // and the copy never ran to its end
    EXPECT_EQ(AnalysisRun(start.project, retry, setup.services).run().error,
              SourceCheck::noAudioMessage());
    const auto row = setup.store.fetchProject(start.project.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cfrMasterStatus, "ready");
}
