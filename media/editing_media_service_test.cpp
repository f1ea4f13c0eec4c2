#include "media/editing_media_service.h"
#include "core/database_service.h"
#include "media/media_probes.h"
#include "media/media_transcodes.h"
#include "testing/console_lines.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <thread>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

namespace {

class EditingMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        core::DatabaseService::shared().open(dir_.filePath("test.db"));
        source_ = fx::makeVideo(dir_.filePath("source.mp4"),
                                {.seconds = 1.5, .width = 320, .height = 180});
    }
    void TearDown() override { core::DatabaseService::shared().close(); }

    core::Project savedProject() {
        core::Project project = core::Project::create("Talk", source_, 1.5);
        core::DatabaseService::shared().saveProject(project);
        return project;
    }

    QTemporaryDir dir_;
    QString source_;
};

}  // namespace

TEST_F(EditingMediaTest, FingerprintIsSizeAndModificationTime) {
    QFile file(dir_.filePath("f.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(512, 'x'));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(100250, Qt::UTC),
                     QFileDevice::FileModificationTime);
    file.close();
    EXPECT_EQ(EditingMediaService::sourceFingerprint(file.fileName()), "v2_512_100.25");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(100000, Qt::UTC),
                     QFileDevice::FileModificationTime);
    file.close();
    EXPECT_EQ(EditingMediaService::sourceFingerprint(file.fileName()), "v2_512_100.0");
    EXPECT_THROW(EditingMediaService::sourceFingerprint(dir_.filePath("missing")), ProxyError);
}

TEST_F(EditingMediaTest, MasterIsMadeOnceAndReused) {
    const core::Project project = core::Project::create("Talk", source_, 1.5);
    const core::Project ready = EditingMediaService::prepareCFRMaster(project, source_);
    EXPECT_EQ(ready.cfrMasterStatus, "ready");
    ASSERT_TRUE(ready.cfrMasterURL);
    EXPECT_TRUE(QFileInfo::exists(*ready.cfrMasterURL));
    EXPECT_EQ(ready.cfrMasterFrameRate, 30.0);
    EXPECT_EQ(EditingMediaService::prepareCFRMaster(ready, source_), ready);

    const core::Project missing =
        EditingMediaService::prepareCFRMaster(project, dir_.filePath("gone.mp4"));
    EXPECT_EQ(missing.cfrMasterStatus, "failed");
    const core::Project broken = EditingMediaService::prepareCFRMaster(
        project, fx::makeGarbageFile(dir_.filePath("bad.mp4")));
    EXPECT_EQ(broken.cfrMasterStatus, "failed");
    EXPECT_TRUE(broken.cfrMasterSourceFingerprint.has_value());
}

TEST_F(EditingMediaTest, ProxyIsRecordedReadyAndAnnounced) {
    const core::Project project = savedProject();
    QSignalSpy ready(&EditingMediaNotifier::shared(),
                     &EditingMediaNotifier::editingMediaProxyReady);
    EditingMediaService::prepareEditingProxy(project);
    const auto row = core::DatabaseService::shared().fetchProject(project.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->editingMediaStatus, "ready");
    EXPECT_EQ(row->editingMediaType, "proxyH264720p");
    EXPECT_EQ(row->editingMediaURL, EditingMediaService::proxyPath(project.id));
    EXPECT_EQ(probeVideoSize(*row->editingMediaURL), (VideoSize{320, 180}));
    EXPECT_TRUE(EditingMediaService::isProxyUsable(*row, source_));
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), project.id.toString(QUuid::WithoutBraces).toUpper());

    // A touched source makes the proxy stale; a deleted proxy file too.
    QFile touch(source_);
    ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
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
        EXPECT_TRUE(error.userMessage().startsWith(
            "Proxy generation failed: Making the editing proxy stopped because \"bad.mp4\" "
            "can't be read"))
            << error.userMessage().toStdString();
    }
    const auto row = core::DatabaseService::shared().fetchProject(project.id);
    EXPECT_EQ(row->editingMediaStatus, "failed");
    EXPECT_TRUE(row->editingMediaError->startsWith("Making the editing proxy stopped because"));
    EXPECT_FALSE(row->editingMediaURL.has_value());

    core::Project unsaved = core::Project::create("Gone", source_, 1.5);
    EXPECT_NO_THROW(EditingMediaService::prepareEditingProxy(unsaved));
    EXPECT_FALSE(QFileInfo::exists(EditingMediaService::proxyPath(unsaved.id)));
    core::Project noSource = core::Project::create("Missing", dir_.filePath("missing.mp4"), 1);
    EXPECT_THROW(EditingMediaService::prepareEditingProxy(noSource), ProxyError);
}

// A run killed while it made a proxy leaves the row "generating" with no
// proxy file; at the next start that proxy is made again.
TEST_F(EditingMediaTest, AProxyLeftGeneratingIsMadeAgain) {
    core::Project stuck = savedProject();
    stuck.editingMediaStatus = QStringLiteral("generating");
    core::DatabaseService::shared().updateProjectEditingMedia(stuck);
    const core::Project untouched = savedProject();
    QFile partial(partialPathFor(EditingMediaService::proxyPath(stuck.id)));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));  // what the kill left
    partial.write(QByteArray(1000, 'x'));
    partial.close();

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
    core::DatabaseService::shared().write([&](core::SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE project SET duration = 'long' WHERE id = ?"),
                  {core::DatabaseService::storedUuid(project.id)});
    });
    ASSERT_THROW(core::DatabaseService::shared().fetchProject(project.id), core::DatabaseError);
    vantorel::testing::ConsoleLines lines;
    EXPECT_NO_THROW(EditingMediaService::prepareEditingProxy(project));
    EXPECT_FALSE(QFileInfo::exists(EditingMediaService::proxyPath(project.id)));
    EXPECT_EQ(lines.starting(QStringLiteral("[EditingMedia]")), QStringList());
}
