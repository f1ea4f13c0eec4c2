#include "app/deleted_clip_wiring.h"

#include "core/app_paths.h"
#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"
#include "social/clip_schedule_service.h"
#include "social/reminder_scheduler.h"
#include "social/social_tab_model.h"
#include "social/social_thumbnails.h"
#include "treatments/model/voice_over_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace vantorel::app {
namespace {

// A clip deleted from the store takes its editor and posting state along:
// the hook card setting, its voice-over take, its title draft, its thumbnail
// draft and its scheduled post with the reminder. The other clip keeps all.
TEST(DeletedClipWiring, ClipDeleteClearsEditorAndPostingState) {
    QTemporaryDir dir;
    core::DatabaseService store;
    store.open(dir.filePath("wiring.db"));
    QObject context;
    installDeletedClipCleanup(store, &context);
    installDeletedClipCleanup(store, &context);  // installing twice is harmless
    auto project = core::Project::create("Talk", "/videos/a.mp4", 300);
    store.saveProject(project);
    social::ClipScheduleService schedules(&social::ReminderScheduler::shared());

    struct State {
        core::Clip clip;
        QString take;
        QString thumbnail;
        QString reminder;
    };
    std::vector<State> states;
    for (int i = 0; i < 2; ++i) {
        State s;
        s.clip.id = QUuid::createUuid();
        s.clip.projectId = project.id;
        s.clip.title = "Clip";
        s.clip.startTime = 1;
        s.clip.endTime = 20;
        s.clip.createdAt = QDateTime::currentDateTimeUtc();
        s.take = *treatments::VoiceOverPaths::fileForClip(social::clipKey(s.clip.id));
        QDir().mkpath(QFileInfo(s.take).path());
        QFile take(s.take);
        take.open(QIODevice::WriteOnly);
        take.write("take");
        take.close();
        s.clip.voiceOverPath = treatments::VoiceOverPaths::storedPath(s.take);
        store.saveClip(s.clip);

        QSettings().setValue(editor::EditorBrandModel::hookFrameSettingsKey(s.clip.id), "{}");
        QSettings().setValue(
            QLatin1String(social::SocialTabModel::kTitleDraft) + social::clipKey(s.clip.id),
            "Draft");
        s.thumbnail =
            QDir(social::thumbnailDraftsFolder()).filePath(social::clipKey(s.clip.id) + ".jpg");
        QFile thumb(s.thumbnail);
        thumb.open(QIODevice::WriteOnly);
        thumb.write("jpg");
        thumb.close();
        social::ClipScheduleService::Schedule post;
        post.clipId = s.clip.id;
        post.projectId = project.id;
        post.platform = "YouTube";
        post.scheduledAt = QDateTime::currentDateTimeUtc().addDays(1);
        post.notificationID = s.reminder = "R-" + social::clipKey(s.clip.id);
        schedules.upsert(post);
        states.push_back(s);
    }
    const auto present = [&](const State& s) {
        return QStringList{
            QSettings().contains(editor::EditorBrandModel::hookFrameSettingsKey(s.clip.id)) ? "hook"
                                                                                            : "",
            QFile::exists(s.take) ? "take" : "",
            QSettings().contains(QLatin1String(social::SocialTabModel::kTitleDraft) +
                                 social::clipKey(s.clip.id))
                ? "title"
                : "",
            QFile::exists(s.thumbnail) ? "thumbnail" : "",
            schedules.findSchedule(s.clip.id) ? "schedule" : "",
            social::ReminderScheduler::shared().isPending(s.reminder) ? "reminder" : ""}
            .join(' ')
            .simplified();
    };
    const QString all = "hook take title thumbnail schedule reminder";
    ASSERT_EQ(present(states[0]), all);

    ASSERT_TRUE(store.deleteClip(states[0].clip.id));
    EXPECT_EQ(present(states[0]), "");
    EXPECT_EQ(present(states[1]), all);

    ASSERT_TRUE(store.deleteProject(project.id));
    EXPECT_EQ(present(states[1]), "");
}

}  // namespace
}  // namespace vantorel::app
