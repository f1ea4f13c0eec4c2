#include "app/social_wiring.h"
#include "app/settings_view.h"
#include "app/url_router.h"
#include "core/database_service.h"
#include "editor/clip_editor_services.h"
#include "editor/clip_editor_view_model.h"
#include "editor/views/clip_editor_window.h"
#include "editor/views/editor_tab.h"
#include "export/views/export_sheet.h"
#include "social/views/social_tab_view.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel::app {
namespace {

TEST(SocialWiring, SettingsWindowGetsOneSocialTab) {
    UrlRouter router;
    installSocial(router);
    installSocial(router);  // a second launch step adds nothing
    int social = 0;
    for (const SettingsTab& tab : SettingsTab::registry())
        if (tab.title == "Social") ++social;
    EXPECT_EQ(social, 1);
    // The editor's Social tab and the export sheet's Social face are provided too.
    EXPECT_TRUE(editor::ClipEditorExtensions::shared().makePanel);
    EXPECT_TRUE(exporting::views::ExportSheet::destinationPages());
}

// The editor with the application's own services and its Social tab, switched
// through every tab again and again at the small window sizes, then playing
// the clip on a machine without a sound device.
TEST(SocialWiring, EditorSurvivesSwitchingItsTabsOverAndOver) {
    installSocialScreens();
    QTemporaryDir dir;
    const QString video = vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")));
    ASSERT_FALSE(video.isEmpty());
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath(QStringLiteral("vantorel.db")));
    const core::Project project = core::Project::create(QStringLiteral("Tabs"), video, 3.0);
    store.saveProject(project);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Tabs Take");
    clip.startTime = 0.0;
    clip.endTime = 2.5;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    store.saveClip(clip);

    editor::ClipEditorServices services = editor::applicationEditorServices(project, {});
    const std::shared_ptr<editor::PlayerBackend> player = services.player;
    auto editor = std::make_unique<editor::ClipEditorWindow>(clip, project, std::move(services));
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    const QSize sizes[] = {{1366, 768}, {1024, 640}};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        editor->resize(sizes[round % 2]);
        for (editor::EditorTab tab : editor::kAllEditorTabs) {
            editor->selectTab(tab);
            QCoreApplication::processEvents();
        }
        for (int flip = 0; flip < 4; ++flip) {
            editor->selectTab(editor::EditorTab::audio);
            editor->selectTab(editor::EditorTab::social);
        }
        auto* social = editor->findChild<social::views::SocialTabView*>();
        ASSERT_NE(social, nullptr);
        ASSERT_NE(social->titleField(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return social->titleField()->isVisible(); }));
    }
    // And it plays, silently here.
    editor->selectTab(editor::EditorTab::trim);
    QMediaPlayer* media = static_cast<editor::QtPlayerBackend*>(player.get())->mediaPlayer();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return media->mediaStatus() == QMediaPlayer::LoadedMedia ||
                   media->mediaStatus() == QMediaPlayer::BufferedMedia;
        },
        15000))
        << media->mediaStatus();
    const double start = player->position();
    // Qt's player can drop a play that lands while it settles a seek on a busy
    // machine; a user presses Play again, and so does the test.
    const auto advanced = [&] {
        editor->model().playback().play();
        return QTest::qWaitFor([&] { return player->position() > start + 0.3; }, 5000);
    };
    ASSERT_TRUE(advanced() || advanced() || advanced())
        << "still at " << player->position() << ", " << media->mediaStatus() << ", "
        << media->playbackState();
    editor.reset();
    store.close();
}

}  // namespace
}  // namespace vantorel::app
