#include "language/offline_title_upgrade_service.h"

#include "language/language_test_support.h"
#include "language/llm_schemas.h"
#include "language/offline_title_upgrade_queue.h"
#include "platform/language_model_http.h"
#include "testing/language_model_test_server.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>

using namespace vantorel;
using namespace vantorel::language;
using Server = vantorel::testing::LanguageModelTestServer;

namespace {

template <typename F>
auto offGuiThread(F&& work) {
    decltype(work()) result;
    std::thread t([&] { result = work(); });
    t.join();
    return result;
}

struct UpgradeFixture {
    QTemporaryDir dir;
    core::DatabaseService store;
    core::Project project;
    const QString transcript =
        "Leather boots crack when you skip conditioner. Rub conditioner into leather boots every "
        "month and the leather boots stay soft for years.";

    UpgradeFixture() {
        QSettings().remove(kPendingOfflineTitleUpgradeIDsKey);
        store.open(dir.filePath("vantorel.db"));
        project.id = QUuid::createUuid();
        project.title = "Boot Care";
        project.createdAt = project.updatedAt = QDateTime::currentDateTimeUtc();
        store.saveProject(project);
        store.saveTranscriptSegments(project.id, {core::TranscriptSegment::make(0, 10, transcript)},
                                     "test", core::TranscriptCacheSource::editorEdit);
    }

    core::Clip queuedClip() {
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.startTime = 0;
        clip.endTime = 10;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        OfflineTitleUpgradeService::titleClipOffline(clip, transcript, project.title, false);
        store.saveClip(clip);
        return clip;
    }

    int upgrade(const QString& url) {
        platform::HttpLanguageModelBackend::Config c;
        c.baseURLs = {url};
        c.requestTimeoutSeconds = 5;
        c.probeTimeoutMs = 1000;
        LLMService online(std::make_shared<platform::HttpLanguageModelBackend>(c));
        return offGuiThread([&] {
            return OfflineTitleUpgradeService::upgradeProject(project.id, store, online,
                                                              core::CancellationToken::none());
        });
    }
};

QString titleAnswer() {
    const TitleOptionsOutput options{
        "angle", "Why Leather Boots Crack Without Conditioner", "", "", "", ""};
    return QString::fromUtf8(QJsonDocument(options.toGenerated()).toJson());
}

}  // namespace

TEST(OfflineTitleUpgradeServiceTest, RenameDuringGenerationIsKept) {
    UpgradeFixture f;
    const core::Clip clip = f.queuedClip();
    ASSERT_TRUE(isPendingOfflineTitleUpgrade(clip.id));
    // The user renames the clip while the model is writing its title.
    Server server([&](const Server::Received&) {
        core::Clip renamed = *f.store.fetchClip(clip.id);
        renamed.title = "My Own Title";
        f.store.updateClipColumns(renamed, {core::Clip::Column::title});
        return Server::chat(titleAnswer());
    });
    EXPECT_EQ(f.upgrade(server.baseURL()), 0);
    EXPECT_EQ(f.store.fetchClip(clip.id)->title, "My Own Title");
    EXPECT_FALSE(isPendingOfflineTitleUpgrade(clip.id));
    EXPECT_FALSE(OfflineTitleUpgradeService::isInFlight(clip.id));
}
