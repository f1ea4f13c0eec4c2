// Exports and posts of a project whose video was written over after its
// analysis: the linked master changed with the user's file, so the clip
// would show another picture under its captions.
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "export/export_service.h"
#include "media/editing_media_service.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using namespace vantorel;
using namespace vantorel::exporting;
namespace fx = vantorel::testing;

namespace {

const QString kChanged = QStringLiteral(
    "The video of \"Launch\" changed since it was analyzed, so its clips no longer match it. "
    "Import the video again to make clips of it as it is now.");

// A one-second clip of the project, saved as the analysis saves one.
core::Clip savedOpening(core::DatabaseService& store, const core::Project& project) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Opening");
    clip.startTime = 0.5;
    clip.endTime = 1.5;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    store.saveClip(clip);
    return clip;
}

// A small export into `folder` that opens no window.
ExportSettings smallExportInto(const QString& folder) {
    ExportSettings settings;
    settings.outputFolder = folder;
    settings.maxOutputShortEdge = 180;
    settings.openFolderAfterExport = false;
    return settings;
}

}  // namespace

// The master is made as an import makes it (a 30-fps H.264 file holding
// nothing else: a clone where the drive can, else a second name). The user
// then writes another video over the original in place, as `cp` does. A
// linked master changed with it: the export and the post are refused with
// the sentence and write nothing. A cloned master kept the imported video,
// so both still complete.
TEST(ExportChangedSource, AClipOfAVideoWrittenOverSinceItsAnalysisIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fx::ScopedEnv dataHome("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    core::DatabaseService store;
    store.open(dir.filePath("store.db"));

    const QString source = fx::makeVideo(dir.filePath("launch.mp4"),
                                         {.seconds = 3.0, .width = 320, .height = 240, .fps = 30});
    const QString other = fx::makeVideo(
        dir.filePath("other.mp4"),
        {.seconds = 2.0, .width = 320, .height = 240, .fps = 30, .pattern = "smptebars"});
    const auto start = media::EditingMediaService::startCFRMaster(
        core::Project::create(QStringLiteral("Launch"), source, 3.0), source);
    ASSERT_TRUE(start.copy.has_value());
    store.saveProject(start.project);
    const core::Project project =
        media::EditingMediaService::runCFRMasterCopy(start.project, *start.copy, store);
    ASSERT_EQ(project.cfrMasterStatus, "ready");
    // A second name of the user's file is held to it; a clone is ours alone.
    const bool linked = core::expectedVideo(project, *project.cfrMasterURL).has_value();

    fx::writeFileBytes(source, fx::fileBytes(other));  // in place: the same file, new bytes

    const core::Clip clip = savedOpening(store, project);

    const ExportSettings settings = smallExportInto(dir.filePath("out"));
    ExportService::Services services;
    services.activeBrandKit = [] { return brandkit::BrandKit{}; };
    services.notificationsAllowed = [] { return false; };
    const ExportService service(services);

    const ExportOutcome outcome = service.exportClips(
        {project, {ExportClip::of(clip)}, {}, captions::CaptionStyle{}, settings});
    QString postError;
    try {
        service.exportClip(service.describeRender(
                               ClipExportRequest{ExportClip::of(clip), project, {}, {}, settings}),
                           clip.title, dir.filePath("post"), QStringLiteral("post.mp4"));
    } catch (const core::Error& error) {
        postError = error.userMessage();
    }

    if (linked) {
        EXPECT_EQ(outcome.status, ExportStatus::failed);
        EXPECT_EQ(outcome.errorMessage, kChanged);
        EXPECT_TRUE(outcome.outputPaths.isEmpty());
        EXPECT_EQ(postError, kChanged);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("post/post.mp4")));
    } else {
        EXPECT_EQ(outcome.status, ExportStatus::completed) << outcome.errorMessage.toStdString();
        EXPECT_EQ(postError, QString());
    }
    store.close();
}

// A backup made with hard links (cp -al, rsnapshot) gives every master a
// second name. A master Vantorel encoded or copied is its own file still, so
// the project exports; one made by linking is the user's file, and with the
// original untouched it exports too.
TEST(ExportChangedSource, AMasterWithASecondNameFromABackupStillExports) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fx::ScopedEnv dataHome("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    ASSERT_TRUE(QDir(dir.path()).mkpath("backup"));
    core::DatabaseService store;
    store.open(dir.filePath("store.db"));
    ExportService::Services services;
    services.activeBrandKit = [] { return brandkit::BrandKit{}; };
    services.notificationsAllowed = [] { return false; };
    const ExportService service(services);

    struct Case {
        const char* name;
        int fps;  // 25 is encoded at 30; 30 is copied, cloned or linked
    };
    for (const Case& c : {Case{"encoded", 25}, Case{"copied", 30}}) {
        SCOPED_TRACE(c.name);
        const QString source =
            fx::makeVideo(dir.filePath(QStringLiteral("talk %1.mp4").arg(c.fps)),
                          {.seconds = 3.0, .width = 320, .height = 240, .fps = c.fps});
        auto start = media::EditingMediaService::startCFRMaster(
            core::Project::create(QStringLiteral("Launch"), source, 3.0), source);
        store.saveProject(start.project);
        const core::Project project = start.copy ? media::EditingMediaService::runCFRMasterCopy(
                                                       start.project, *start.copy, store)
                                                 : start.project;
        store.saveProject(project);
        ASSERT_EQ(project.cfrMasterStatus, "ready");
        ASSERT_TRUE(project.cfrMasterMadeBy.has_value());
        EXPECT_EQ(*project.cfrMasterMadeBy == "encoding", c.fps == 25);
        const QString backup = dir.filePath(QStringLiteral("backup/master %1.mp4").arg(c.fps));
        ASSERT_EQ(::link(QFile::encodeName(*project.cfrMasterURL).constData(),
                         QFile::encodeName(backup).constData()),
                  0);

        const core::Clip clip = savedOpening(store, project);
        const ExportSettings settings =
            smallExportInto(dir.filePath(QStringLiteral("out %1").arg(c.fps)));
        const ExportOutcome outcome = service.exportClips(
            {project, {ExportClip::of(clip)}, {}, captions::CaptionStyle{}, settings});
        EXPECT_EQ(outcome.status, ExportStatus::completed) << outcome.errorMessage.toStdString();
        EXPECT_EQ(outcome.outputPaths.size(), 1);
    }
    store.close();
}
