// Exports into a folder on a tiny tmpfs: a full disk fails the export with one
// sentence and leaves nothing under a name the user sees, whether the video
// or a sidecar ran out of room; the hand-off and sidecar writers say so too.
#include "export/caption_sidecars.h"
#include "export/editor_handoff.h"
#include "export/export_service.h"
#include "export/handoff/handoff_files.h"
#include "media/ffmpeg_error.h"
#include "testing/media_fixtures.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::exporting;
namespace fx = vantorel::testing;

namespace {

// Expected from the single export, the batch outcome and the sidecar writer alike. The hand-off's
// sentence is worded slightly differently and is spelled out in its own tests.
const QString kDiskFullSentence = QStringLiteral(
    "Not enough disk space to finish the export. Free some space on the drive that holds the "
    "export folder and try again.");

// The names in the folder, hidden ones too, less the disk's ballast.
QStringList namesIn(const QString& folder) {
    // A folder that does not exist gives an empty list, so an export that stopped before creating
    // its folder also counts as having left nothing.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".ballast"));
    return names;
}

// Shares one source video and a private data folder among the export tests. The source lies in an
// ordinary temporary directory, so the small disk has to hold just what the export writes.
class ExportDiskFullTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Read before the next line replaces it, since TearDown puts this value back.
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
        // A busy picture: its video is far larger than the small disk.
        source_ = fx::makeVideo(dir_.filePath("source.mp4"), {.seconds = 4.0});
        ASSERT_FALSE(source_.isEmpty());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", savedDataHome_); }

    ExportService service() const {
        ExportService::Services s;
        s.activeBrandKit = [] { return brandkit::BrandKit{}; };
        s.notificationsAllowed = [] { return false; };
        s.notify = [](const QString&, const QString&) {};
        return ExportService(s);
    }

    // Builds a clip over the whole four-second source. The batch test takes this request apart, so
    // both roads export the same clip, captions and settings.
    ClipExportRequest request(const QString& folder) const {
        ClipExportRequest r;
        r.project = core::Project::create(QStringLiteral("Launch"), source_, 4.0);
        r.clip.id = QUuid::createUuid();
        r.clip.title = QStringLiteral("Launch day");
        r.clip.look.startTime = 0.0;
        r.clip.look.endTime = 4.0;
        // One line inside the clip's range, 0.5 to 2.0 of 4.0 seconds, gives the SRT and TXT files
        // something to write.
        r.captions = {captions::CaptionLine::make(QStringLiteral("we launch today"), 0.5, 2.0)};
        r.settings.outputFolder = folder;
        r.settings.maxOutputShortEdge = 360;
        r.settings.openFolderAfterExport = false;
        // With burn-in off the line is not drawn into the picture, and the sidecars alone carry
        // it.
        r.burnInCaptions = false;
        r.settings.exportSRT = true;
        r.settings.exportTXT = true;
        return r;
    }

    QTemporaryDir dir_;
    QByteArray savedDataHome_;
    QString source_;
};

TEST_F(ExportDiskFullTest, AFullDiskFailsTheExportWithOneSentenceAndNoFile) {
    const struct {
        const char* name;
        // 48 * 1024 is 49,152 bytes, too few for the busy four-second video. 8 * 1024 * 1024 is
        // 8,388,608, which holds the video, so that case depends on the fill below.
        qint64 diskBytes;
        bool fillBeforeSidecars;  // the video fits, the disk fills before its sidecars
    } cases[] = {
        {"the video does not fit", 48 * 1024, false},
        {"the sidecars do not fit", 8 * 1024 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a disk of its own, so the ballast of one cannot use up the room of
        // another.
        fx::SmallDisk disk(c.diskBytes);
        // The skip returns from the whole test, not just from this case.
        if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
        const QString folder = disk.filePath(QStringLiteral("Exports"));
        try {
            // The finalizing report comes once the video has fit and before the sidecars are
            // written. Filling the disk inside the callback makes the sidecars the first to run
            // out of room.
            service().exportClip(request(folder), [&](const ExportProgress& p) {
                if (c.fillBeforeSidecars && p.phase == ExportPhase::finalizing) disk.fill();
            });
            FAIL() << "the export reported success: " << namesIn(folder).join(", ").toStdString();
        } catch (const media::FFmpegError& error) {
            EXPECT_EQ(error.kind(), media::FFmpegError::Kind::exportDiskFull);
            EXPECT_EQ(error.userMessage(), kDiskFullSentence);
        }
        // In the second case the video had already been written, so an empty folder also shows
        // that the export took it back when the sidecars failed.
        EXPECT_TRUE(namesIn(folder).isEmpty()) << namesIn(folder).join(", ").toStdString();
    }
}

// The batch road of the export sheet ends with the same sentence.
TEST_F(ExportDiskFullTest, TheBatchOutcomeCarriesTheSentence) {
    fx::SmallDisk disk(48 * 1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    const ClipExportRequest one = request(disk.filePath(QStringLiteral("Exports")));
    BatchExportRequest batch;
    batch.project = one.project;
    batch.clips = {one.clip};
    // The batch looks captions up by clip id, so the key has to be the id of the clip listed
    // above.
    batch.captionsByClip.insert(one.clip.id, one.captions);
    batch.settings = one.settings;
    batch.burnInCaptions = one.burnInCaptions;
    // Has to follow the copy of the settings, which would overwrite it.
    batch.settings.sendNotification = false;
    // Unlike exportClip, which throws, the batch returns its failure in the outcome, so status and
    // message are checked instead of caught.
    const ExportOutcome outcome = service().exportClips(batch);
    EXPECT_EQ(outcome.status, ExportStatus::failed);
    EXPECT_EQ(outcome.errorMessage, kDiskFullSentence);
    EXPECT_TRUE(outcome.outputPaths.isEmpty());
    EXPECT_TRUE(namesIn(batch.settings.outputFolder).isEmpty());
}

TEST(ExportTextFiles, AFullDiskIsNamedAndLeavesNoEmptyFile) {
    fx::SmallDisk disk(256 * 1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    // Filled before the first write, so both writers below meet a disk that is already full.
    disk.fill();
    ExportSettings settings;
    settings.exportSRT = true;
    settings.exportTXT = true;
    const captions::CaptionLines lines{
        captions::CaptionLine::make(QStringLiteral("hello there"), 0.0, 1.0)};
    try {
        // Talk.mp4 is never created here; the writer gets its path and the lines.
        CaptionSidecars::write(disk.filePath(QStringLiteral("Talk.mp4")), lines, settings);
        FAIL() << "the sidecars were listed as written";
    } catch (const media::FFmpegError& error) {
        EXPECT_EQ(error.userMessage(), kDiskFullSentence);
    }
    // This writer reports failure in its result instead of throwing. The document is just 9 bytes
    // long, and even that must find no room.
    const HandoffWrite handoff =
        writeHandoffText(disk.path(), QStringLiteral("Talk_Vantorel.fcpxml"), "<fcpxml/>");
    EXPECT_FALSE(handoff.written());
    EXPECT_EQ(handoff.error,
              "Not enough disk space. Free some space on the drive that holds the export folder "
              "and try again.");
    // Covers both writers at once: a file that was created but could not be filled would still
    // show up here by name.
    EXPECT_TRUE(namesIn(disk.path()).isEmpty()) << namesIn(disk.path()).join(", ").toStdString();
}

// The read-me goes into the export folder, the documents beside their clips:
// with no room left for the read-me the hand-off still stands, and says the
// read-me was not written instead of passing over it.
TEST(ExportTextFiles, AReadMeThatFindsNoRoomIsNamedNotPassedOver) {
    fx::SmallDisk disk(256 * 1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    disk.fill();
    // The clip lies on an ordinary drive with room, while the export folder is the full disk. That
    // splits the two writes: the document succeeds and the read-me fails.
    QTemporaryDir clips;
    const QString clip = clips.filePath(QStringLiteral("Opening.mp4"));
    {
        // The clip is an empty file that merely has to exist, and the inner block closes it before
        // the hand-off runs.
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    core::Clip one;
    one.id = QUuid::createUuid();
    one.title = QStringLiteral("Opening");
    one.endTime = 2.0;
    ExportSettings settings;
    settings.outputFolder = disk.path();
    settings.setEditorHandoffFormat(EditorHandoffFormat::finalCut);
    HandoffEnvironment environment = HandoffEnvironment::standard();
    // The empty clip has no picture to measure, so the probe is replaced by one that answers 1080
    // by 1920.
    environment.probeVideoSize = [](const QString&) { return std::pair{1080, 1920}; };
    const HandoffOutcome outcome = writeEditorHandoff(
        {{ExportClip::of(one), clip, {}, 1}},
        core::Project::create(QStringLiteral("Talk"), clips.filePath("source.mp4"), 60), settings,
        environment);
    EXPECT_FALSE(outcome.failed()) << outcome.error.toStdString();
    // The list is compared whole: the document sits beside its clip under the clip's base name,
    // and the read-me must not be listed as written.
    EXPECT_EQ(outcome.writtenFiles, QStringList{clips.filePath(QStringLiteral("Opening.fcpxml"))});
    // The warning is a lead-in followed by the same disk sentence the hand-off writer gives as its
    // error in the test above, so a change to that wording touches both tests.
    EXPECT_EQ(outcome.warnings,
              QStringList{QStringLiteral(
                  "The read-me that explains the editor files was not written: Not enough disk "
                  "space. Free some space on the drive that holds the export folder and try "
                  "again.")});
    EXPECT_TRUE(namesIn(disk.path()).isEmpty()) << namesIn(disk.path()).join(", ").toStdString();
}

}  // namespace
