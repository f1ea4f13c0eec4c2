/*
 * Runs an ImportViewModel against generated media, a database file and a local HTTP server, and
 * checks what it reports at each step. The usual path is to make a source in a temporary folder,
 * hand it to importFile, wait for importFinished, and then read the metadata, readiness, export
 * mode or error. Project cases go on to createProject, which hands back a finished project, or to
 * prepareProject, which returns early and answers through signals and model state while the event
 * loop turns. Several cases swap in their own disk space check before that step, to record the
 * bytes asked for, to refuse them or to let them pass.
 */
#include "import/import_view_model.h"
#include "pipeline/source_check.h"

#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/process_runner.h"
#include "core/source_video_access.h"
#include "import/import_error.h"
#include "import/yt_dlp_downloader.h"
#include "media/ffmpeg_runner.h"
#include "media/media_transcodes.h"
#include "testing/media_fixtures.h"
#include "testing/test_http_server.h"
#include "transcription/project_transcription_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "testing/event_loop.h"

#include <gtest/gtest.h>

using vantorel::core::ExportMode;
using vantorel::importer::ClipCount;
using vantorel::importer::ClipLength;
using vantorel::importer::ImportViewModel;
using vantorel::importer::YtDlpDownloader;
namespace fixtures = vantorel::testing;

namespace {

// The spy is attached before importFile, so a refusal signalled during the call itself is counted.
// QSignalSpy::wait sees just the signals that arrive after it starts, hence the test for an empty
// spy first; without it such an early signal would cost the full 30 seconds and a failure. The
// signal ends refused imports too. A failed ASSERT here leaves this helper but not the test that
// called it, so callers check the model's state themselves before they use it.
void importAndWait(ImportViewModel& model, const QString& path) {
    QSignalSpy finished(&model, &ImportViewModel::importFinished);
    model.importFile(path);
    if (finished.isEmpty()) {
        ASSERT_TRUE(finished.wait(30000));
    }
}

// Gives each test a temporary folder of its own. path() just builds a name inside it and creates
// nothing, so it serves equally for files that are meant to be missing.
class ImportViewModelTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Deleted with its contents when the fixture goes, which is after the locals of the test body,
    // such as models and stores, have been destroyed.
    QTemporaryDir dir_;
};

}  // namespace

// Raw values are matched by case: "Auto" gives a choice, "auto" gives an empty optional.
TEST(ImportChoices, RawValuesRoundTripAndMapToRunValues) {
    EXPECT_EQ(vantorel::importer::clipLengthFromRawValue(QStringLiteral("Auto")),
              ClipLength::auto_);
    EXPECT_FALSE(vantorel::importer::clipLengthFromRawValue(QStringLiteral("auto")));
    EXPECT_EQ(vantorel::importer::clipCountFromRawValue(QStringLiteral("Max")), ClipCount::max);
    EXPECT_FALSE(vantorel::importer::clipCountFromRawValue(QStringLiteral("max")));
    // Walks the list instead of naming values, so a length added to allClipLengths is covered
    // without a change here.
    for (ClipLength length : vantorel::importer::allClipLengths())
        EXPECT_EQ(vantorel::importer::clipLengthFromRawValue(vantorel::importer::rawValue(length)),
                  length);
    // These two numbers come back as targetClipDuration and maxClips in the processingOptions
    // case.
    EXPECT_EQ(vantorel::importer::targetSeconds(ClipLength::auto_), 45.0);
    EXPECT_EQ(vantorel::importer::requestedCount(ClipCount::max), 90);
}

TEST(ImportViewModelStatic, FormatsDurationsAndSizes) {
    // The fraction is dropped, not rounded: rounding would turn 59.9 into 1:00.
    EXPECT_EQ(ImportViewModel::formattedDuration(59.9), QStringLiteral("0:59"));
    EXPECT_EQ(ImportViewModel::formattedDuration(3599.0), QStringLiteral("59:59"));
    // Hours appear from exactly 3600 seconds, and the minutes are then padded to two digits.
    EXPECT_EQ(ImportViewModel::formattedDuration(3600.0), QStringLiteral("1:00:00"));
    // Negative input is held at zero instead of printing a minus sign.
    EXPECT_EQ(ImportViewModel::formattedDuration(-3.0), QStringLiteral("0:00"));
    // 1536 / 1024 = 1.5, so a KB here is 1024 bytes.
    EXPECT_EQ(ImportViewModel::formattedFileSize(1536), QStringLiteral("1.5 KB"));
    // The limit is six hours, 6 × 3600 = 21600 seconds, and is itself accepted; half a second more
    // is not.
    EXPECT_TRUE(ImportViewModel::isAcceptableDuration(21600.0));
    EXPECT_FALSE(ImportViewModel::isAcceptableDuration(21600.5));
}

TEST_F(ImportViewModelTest, AcceptsAVideoWithItsMetadata) {
    const QString video = fixtures::makeVideo(path(QStringLiteral("talk.mp4")), {.seconds = 2.0});
    ImportViewModel model;
    importAndWait(model, video);
    // Fatal because the optional is dereferenced next; the streamed error message tells why the
    // import was refused.
    ASSERT_TRUE(model.videoMetadata().has_value())
        << model.errorMessage().value_or(QString()).toStdString();
    const auto& metadata = *model.videoMetadata();
    EXPECT_EQ(metadata.filename, QStringLiteral("talk.mp4"));
    // An encoded file need not end exactly on the requested second, so 1.8 to 2.2 passes.
    EXPECT_NEAR(metadata.duration, 2.0, 0.2);
    // The separator is the multiplication sign, not the letter x; code that parses or compares
    // this text has to use the same character.
    EXPECT_EQ(metadata.resolution, QStringLiteral("320×240"));
    EXPECT_EQ(metadata.codec, QStringLiteral("H264"));
    EXPECT_FALSE(metadata.thumbnail.isNull());
    EXPECT_FALSE(metadata.isAudioOnly);
    EXPECT_TRUE(model.isReadyToAnalyze());
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.exportMode(), ExportMode::fullPipeline);
    EXPECT_EQ(model.importedFileURL(), video);

    // A phone video turned by its rotation is shown and sized upright.
    const QString turned = fixtures::rotatedCopy(video, path(QStringLiteral("phone.mp4")));
    ASSERT_FALSE(turned.isEmpty());
    ImportViewModel phone;
    importAndWait(phone, turned);
    ASSERT_TRUE(phone.videoMetadata().has_value());
    EXPECT_EQ(phone.videoMetadata()->resolution, QStringLiteral("240×320"));
    // A quarter turn swaps 320×240 to 240×320. The thumbnail is checked by shape alone, so it may
    // be scaled to another size.
    EXPECT_LT(phone.videoMetadata()->thumbnail.width(), phone.videoMetadata()->thumbnail.height());
}

TEST_F(ImportViewModelTest, AnAudioFileChoosesCaptionsOnlyAndChangeUndoesIt) {
    const QString audio =
        fixtures::makeToneWav(path(QStringLiteral("voice.wav")), 1.5, 16000, 1, 440.0);
    ImportViewModel model;
    importAndWait(model, audio);
    ASSERT_TRUE(model.videoMetadata().has_value());
    EXPECT_TRUE(model.videoMetadata()->isAudioOnly);
    EXPECT_EQ(model.exportMode(), ExportMode::captionsOnly);
    // Clearing has to reset the export mode as well as the metadata, or the mode picked for the
    // sound would outlive the file it was picked for.
    model.clearSelection();
    EXPECT_FALSE(model.videoMetadata().has_value());
    EXPECT_FALSE(model.isReadyToAnalyze());
    EXPECT_EQ(model.exportMode(), ExportMode::fullPipeline);
}

TEST_F(ImportViewModelTest, AVideoContainerWithOnlySoundIsTakenAsAudio) {
    const QString sound = path(QStringLiteral("interview.mp4"));
    // The lavfi sine source generates the tone inside ffmpeg. With no picture input, the .mp4 ends
    // up holding a single AAC stream.
    ASSERT_TRUE(
        fixtures::runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("sine=frequency=330:duration=1.5"),
                             QStringLiteral("-c:a"), QStringLiteral("aac"), sound}));
    ImportViewModel model;
    importAndWait(model, sound);
    ASSERT_TRUE(model.videoMetadata().has_value())
        << model.errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(model.videoMetadata()->isAudioOnly);
    // With no picture there is no size to show, and codec names the sound's format instead.
    EXPECT_TRUE(model.videoMetadata()->resolution.isEmpty());
    EXPECT_EQ(model.videoMetadata()->codec, QStringLiteral("AAC"));
    EXPECT_NEAR(model.videoMetadata()->duration, 1.5, 0.2);
    // Its streams, not its name, decide: it is captioned, not cut into clips
    // with no picture.
    EXPECT_EQ(model.exportMode(), ExportMode::captionsOnly);
}

TEST_F(ImportViewModelTest, AVideoWithoutSoundIsRefusedBeforeAProjectIsMade) {
    const QString silent = fixtures::makeVideo(path(QStringLiteral("silent.mp4")),
                                               {.seconds = 1.0, .withAudio = false});
    ImportViewModel model;
    importAndWait(model, silent);
    EXPECT_FALSE(model.isReadyToAnalyze());
    // The whole text is compared, so rewording the message means changing it here too.
    EXPECT_EQ(model.errorMessage(),
              "Audio extraction failed: No audio track found in source. Choose a video that has "
              "sound, or add a sound track to this one and import it again.");
}

TEST_F(ImportViewModelTest, RefusalsKeepAnEarlierFile) {
    const QString video = fixtures::makeVideo(path(QStringLiteral("good.mp4")), {.seconds = 1.0});
    const QString garbage = fixtures::makeGarbageFile(path(QStringLiteral("broken.mp4")));
    const QString text = path(QStringLiteral("notes.txt"));
    fixtures::makeGarbageFile(text, 10);
    ImportViewModel model;
    // The good import comes first, to set up the state that the three refusals after it must leave
    // alone.
    importAndWait(model, video);
    ASSERT_TRUE(model.isReadyToAnalyze());

    importAndWait(model, text);
    EXPECT_EQ(model.errorMessage(), ImportViewModel::unsupportedFormatMessage());
    // One sentence the user can act on; ffprobe's lines only in the details.
    importAndWait(model, garbage);
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_EQ(model.errorMessage(), vantorel::pipeline::SourceCheck::unreadableMessage());
    EXPECT_FALSE(model.errorDetails().isEmpty());
    importAndWait(model, path(QStringLiteral("missing.mov")));
    EXPECT_EQ(model.errorMessage(), vantorel::pipeline::SourceCheck::missingMessage());
    // The unreadable file before this one left details behind. Finding them empty now shows that a
    // new refusal replaces the old details and does not just change the message.
    EXPECT_TRUE(model.errorDetails().isEmpty());

    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.importedFileURL(), video);
    EXPECT_EQ(model.videoMetadata()->filename, QStringLiteral("good.mp4"));
}

TEST_F(ImportViewModelTest, ProcessingOptionsFollowTheChoices) {
    ImportViewModel model;
    auto options = model.processingOptions(ClipCount::max, ClipLength::auto_);
    EXPECT_EQ(options.maxClips, 90);  // no metadata: duration 0, no cap by length
    EXPECT_TRUE(options.isMaxRequest);
    EXPECT_EQ(options.targetClipDuration, 45.0);
    EXPECT_FALSE(options.customPrompt.has_value());
    EXPECT_FALSE(options.forceFreshTranscription);

    // A prompt of blanks is passed on as it stands, three spaces in and three out; the empty
    // optional above stands for a prompt that was not set.
    model.setCustomPrompt(QStringLiteral("   "));
    model.setSelectedLanguage(vantorel::transcription::TranscriptionLanguage::german);
    options = model.processingOptions(ClipCount::five, ClipLength::short_);
    EXPECT_EQ(options.maxClips, 5);
    EXPECT_FALSE(options.isMaxRequest);
    EXPECT_EQ(options.targetClipDuration, 15.0);
    EXPECT_EQ(options.customPrompt, QStringLiteral("   "));
    EXPECT_EQ(options.language, vantorel::transcription::TranscriptionLanguage::german);
}

TEST_F(ImportViewModelTest, CreatesTheProjectRowAndRemembersTheLanguage) {
    vantorel::core::DatabaseService store;
    store.open(path(QStringLiteral("store.db")));
    ImportViewModel model;
    // With no file imported there is nothing to make a project from, and the call throws.
    EXPECT_THROW(model.createProject(store), vantorel::importer::ImportError);

    const QString video =
        fixtures::makeVideo(path(QStringLiteral("My Talk.mp4")), {.seconds = 1.5});
    importAndWait(model, video);
    model.setSelectedLanguage(vantorel::transcription::TranscriptionLanguage::french);
    // Starts at zero so that a check that is not called fails the size comparison below.
    qint64 asked = 0;
    // Returning normally lets creation go on; a refusal would have to leave by an exception, as
    // the callback returns nothing.
    model.setDiskSpaceCheck([&](qint64 bytes) { asked = bytes; });
    // Unlike prepareProject, this call returns once the master is made, so the row can be read
    // straight away.
    const auto project = model.createProject(store);
    EXPECT_EQ(asked, 3 * QFileInfo(video).size());  // source, master and room to work
    // Read back from the database, so the checks below cover what was written and not just the
    // returned object.
    const auto stored = store.fetchProject(project.id);
    ASSERT_TRUE(stored.has_value());
    // The title is the file name without its extension.
    EXPECT_EQ(stored->title, QStringLiteral("My Talk"));
    EXPECT_EQ(stored->sourceVideoURL, video);
    EXPECT_NEAR(stored->duration, 1.5, 0.2);
    EXPECT_EQ(vantorel::transcription::ProjectTranscriptionPreferences::savedLanguage(project.id),
              vantorel::transcription::TranscriptionLanguage::french);
    // The video got its constant-frame-rate master, which the analysis, the
    // editor and the hand-off read from now on.
    EXPECT_EQ(stored->cfrMasterStatus, QStringLiteral("ready"));
    // The generated video runs at 25 frames a second unless told otherwise, so 30 is the master's
    // own rate and not one carried over from the source.
    EXPECT_EQ(stored->cfrMasterFrameRate, 30.0);
    ASSERT_TRUE(stored->cfrMasterURL.has_value());
    EXPECT_TRUE(QFileInfo::exists(*stored->cfrMasterURL));
    // Once a row has a ready master, opening its source video yields the master's path and not the
    // imported file's.
    EXPECT_EQ(vantorel::core::SourceVideoHandle::open(*stored).path(), *stored->cfrMasterURL);
}

TEST_F(ImportViewModelTest, AFullDiskStopsTheImportBeforeAProjectIsMade) {
    vantorel::core::DatabaseService store;
    store.open(path(QStringLiteral("store.db")));
    const QString video = fixtures::makeVideo(path(QStringLiteral("big.mp4")), {.seconds = 1.0});
    const QString sound = fixtures::makeToneWav(path(QStringLiteral("voice.wav")), 1.0);
    struct Case {
        QString file;
        qint64 factor;  // of the file's size
    };
    // A video asks for three times its size, a sound for two: a 1,000,000 byte file gives
    // 3,000,000 or 2,000,000.
    for (const Case& c : {Case{video, 3}, Case{sound, 2}}) {
        SCOPED_TRACE(c.file.toStdString());
        ImportViewModel model;
        importAndWait(model, c.file);
        ASSERT_TRUE(model.isReadyToAnalyze());
        qint64 asked = 0;
        model.setDiskSpaceCheck([&](qint64 bytes) {
            // Recorded before the real check runs, because a refusal leaves the lambda there and a
            // later assignment would be skipped.
            asked = bytes;
            vantorel::media::checkDiskSpace(bytes, 1024);
        });
        QSignalSpy prepared(&model, &ImportViewModel::projectPrepared);
        model.prepareProject(store);
        // prepareProject returns while the work is still going on, so even a refused check is
        // reported later, through errorMessage.
        EXPECT_TRUE(model.isLoading());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 30000));
        EXPECT_EQ(asked, c.factor * QFileInfo(c.file).size());
        EXPECT_TRUE(prepared.isEmpty());
        ASSERT_TRUE(model.errorMessage().has_value());
        // Just the start is compared, since the amounts that follow depend on the size of the
        // generated file.
        EXPECT_TRUE(
            model.errorMessage()->startsWith(QStringLiteral("Insufficient disk space. Need ")))
            << model.errorMessage()->toStdString();
        EXPECT_TRUE(store.fetchAllProjects().empty());
    }
}

// While the master is made the start button's text carries its percentage;
// Cancel stops the encode, removes its partial file and creates nothing.
TEST_F(ImportViewModelTest, PreparingShowsTheMastersProgressAndCancelStopsIt) {
    vantorel::core::DatabaseService store;
    store.open(path(QStringLiteral("store.db")));
    // 25 fps: encoded, not copied, so the master takes a while.
    const QString video = fixtures::makeVideo(path(QStringLiteral("talk.mp4")),
                                              {.seconds = 12.0, .width = 1280, .height = 720});
    ImportViewModel model;
    importAndWait(model, video);
    // A check that does nothing keeps the free space of the machine running the test out of the
    // result.
    model.setDiskSpaceCheck([](qint64) {});
    const QDir media(vantorel::core::AppPaths::mediaDir());
    // Masters go to the application's media folder, not to this test's own. QDir::Hidden makes
    // names starting with a dot count too, so a partial file cannot go unnoticed under one.
    const auto masterFiles = [&] {
        return media.entryList({QStringLiteral("*cfr_master_*")}, QDir::Files | QDir::Hidden);
    };
    const QStringList before = masterFiles();  // earlier tests' masters

    QSignalSpy prepared(&model, &ImportViewModel::projectPrepared);
    EXPECT_EQ(model.preparingText(), QStringLiteral("Preparing…"));
    model.prepareProject(store);
    // Also ends when loading ends, so an encode that finishes too fast fails at the next line with
    // its reason instead of using up the minute.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.preparationProgress().has_value() || !model.isLoading(); }, 60000));
    ASSERT_TRUE(model.isLoading()) << "the master ended before its progress was seen";
    EXPECT_TRUE(model.preparingText().startsWith(QStringLiteral("Preparing… ")));
    EXPECT_TRUE(model.preparingText().contains(QLatin1Char('%')));
    model.cancelPreparation();
    // Cancelling resets the model within the call, while the file is removed some time later; that
    // is why the folder is polled below and these two are not.
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.preparationProgress().has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return masterFiles() == before; }, 30000))
        << masterFiles().join(' ').toStdString();
    // Delivers whatever is still queued, so a late projectPrepared from the cancelled run would
    // show up in the spy.
    vantorel::testing::processPendingEvents();
    EXPECT_TRUE(prepared.isEmpty());
    EXPECT_FALSE(model.errorMessage().has_value());
    EXPECT_TRUE(store.fetchAllProjects().empty());

    // Started again it runs to its end, the percentage rising to 100.
    QStringList texts;
    QObject::connect(&model, &ImportViewModel::changed, [&] {
        // An idle model also answers with the plain "Preparing…", as checked before the start, so
        // texts are gathered just while loading; otherwise an idle one could satisfy the check
        // below.
        if (model.isLoading()) texts << model.preparingText();
    });
    model.prepareProject(store);
    ASSERT_TRUE(prepared.wait(120000));
    EXPECT_EQ(store.fetchAllProjects().size(), 1u);
    // One more than before both runs: the cancelled run left nothing and the finished one left its
    // master.
    EXPECT_EQ(masterFiles().size(), before.size() + 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Preparing…")));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("Preparing… 100%"));
    })) << texts.join(" | ").toStdString();
}

// A source whose streams make the master as they are is not waited for: the
// project reaches the analysis at once, on its source, and its row gets the
// master once the copy is whole, with the source's very frames.
TEST_F(ImportViewModelTest, ACopiedMasterIsMadeBesideTheAnalysis) {
    // Declared ahead of the model and therefore destroyed after it, which matters because
    // prepareProject goes on using the store after it has returned.
    vantorel::core::DatabaseService store;
    store.open(path(QStringLiteral("store.db")));
    // 30 frames a second is the rate a master has, which lets this source be copied instead of
    // encoded.
    const QString video = fixtures::makeVideo(path(QStringLiteral("talk.mp4")),
                                              {.seconds = 2.0, .width = 320, .fps = 30});
    ImportViewModel model;
    importAndWait(model, video);
    model.setDiskSpaceCheck([](qint64) {});
    QSignalSpy recorded(&model, &ImportViewModel::masterRecorded);
    vantorel::core::Project recordedProject;
    QObject::connect(&model, &ImportViewModel::masterRecorded,
                     [&](const vantorel::core::Project& project) { recordedProject = project; });
    std::optional<vantorel::core::Project> handedOn;
    // Minus one means not handed on yet. Finding 0 later proves both that the handler ran and that
    // no master had been recorded by then.
    qsizetype recordedWhenHanded = -1;
    QObject::connect(&model, &ImportViewModel::projectPrepared,
                     [&](const vantorel::core::Project& project) {
                         handedOn = project;
                         recordedWhenHanded = recorded.count();
                     });
    model.prepareProject(store);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handedOn.has_value(); }, 60000));
    EXPECT_EQ(recordedWhenHanded, 0);
    EXPECT_EQ(handedOn->cfrMasterStatus, QStringLiteral("none"));
    // Without a master in the project, opening the source video falls back to the imported file.
    EXPECT_EQ(vantorel::core::SourceVideoHandle::open(*handedOn).path(), video);
    // Loading ends with the hand-over, not with the copy, which may still be running.
    EXPECT_FALSE(model.isLoading());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorded.isEmpty(); }, 60000));
    const auto stored = store.fetchProject(handedOn->id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->cfrMasterStatus, QStringLiteral("ready"));
    EXPECT_EQ(stored->cfrMasterFrameRate, 30.0);
    ASSERT_TRUE(stored->cfrMasterURL.has_value());
    EXPECT_EQ(vantorel::core::SourceVideoHandle::open(*stored).path(), *stored->cfrMasterURL);
    // The signal carries the project with its master filled in, so a listener need not fetch the
    // row again.
    EXPECT_EQ(recordedProject.cfrMasterURL, stored->cfrMasterURL);
    // Encoding again would alter the decoded pictures; equal checksums show that the streams were
    // copied.
    EXPECT_EQ(vantorel::testing::frameChecksums(*stored->cfrMasterURL),
              vantorel::testing::frameChecksums(video));
}

TEST_F(ImportViewModelTest, AWebAddressIsDownloadedAndImportedOrRefusedWithItsReason) {
    const QString video = fixtures::makeVideo(
        path(QStringLiteral("talk.mp4")), {.seconds = 2.0, .width = 160, .height = 120, .fps = 15});
    ASSERT_FALSE(video.isEmpty());
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Serves the file's bytes from this machine, so the download needs no outside network.
    vantorel::testing::TestHttpServer server(
        QHash<QString, QByteArray>{{QStringLiteral("/media/talk.mp4"), file.readAll()}});
    const QString url = server.url(QStringLiteral("/media/talk.mp4"));

    ImportViewModel model;
    // Not an address: nothing starts.
    model.downloadURL(QStringLiteral("  file:///etc/passwd "));
    EXPECT_FALSE(model.isDownloadingURL());
    EXPECT_EQ(model.urlError(), YtDlpDownloader::invalidUrlMessage());
    model.clearURLError();
    EXPECT_TRUE(model.urlError().isEmpty());

    // The tool is missing: its message, and the screen can try again.
    model.setDownloaderSettings({.executable = path(QStringLiteral("no-such-yt-dlp")),
                                 .outputFolder = path(QStringLiteral("downloads"))});
    model.downloadURL(url);
    // A missing tool is not reported by the call itself: the download counts as started, and the
    // failure arrives through the event loop.
    EXPECT_TRUE(model.isDownloadingURL());
    EXPECT_EQ(model.urlProgress(), QStringLiteral("Starting download…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isDownloadingURL(); }, 30000));
    EXPECT_EQ(model.urlError(), YtDlpDownloader::notInstalledMessage());
    EXPECT_TRUE(model.urlProgress().isEmpty());

    // The steps above need no yt-dlp and run everywhere; the real download below is skipped where
    // it is not installed.
    if (vantorel::core::findExecutable(QStringLiteral("yt-dlp")).isEmpty())
        GTEST_SKIP() << "yt-dlp missing";
    // Replaces the settings as a whole, so the path of the missing tool is gone and the default
    // executable applies.
    model.setDownloaderSettings({.outputFolder = path(QStringLiteral("downloads"))});
    QSignalSpy downloaded(&model, &ImportViewModel::urlDownloaded);
    QSignalSpy imported(&model, &ImportViewModel::importFinished);
    // The tab and the space around the address must be trimmed, as they easily come along with
    // pasted text.
    model.downloadURL(QStringLiteral("\t") + url + QStringLiteral(" "));
    // The import follows the download, so waiting for importFinished covers both, and
    // urlDownloaded must have come once by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty(); }, 60000));
    EXPECT_EQ(downloaded.count(), 1);
    EXPECT_TRUE(model.urlError().isEmpty());
    ASSERT_TRUE(model.importedFileURL().has_value());
    // The canonical form resolves symbolic links, which a temporary folder's path may contain; the
    // imported path is expected in that form.
    EXPECT_TRUE(model.importedFileURL()->startsWith(
        QFileInfo(path(QStringLiteral("downloads"))).canonicalFilePath()));
    EXPECT_TRUE(model.isReadyToAnalyze());
}
