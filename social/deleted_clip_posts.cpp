/*
 * Clears what posting keeps for deleted clips, by two routes. The store's clipsDeleted signal
 * leads to forgetDeletedClipPosts, which removes drafts, thumbnails and schedules. A reminder that
 * still comes due for a missing clip is caught by reminderStillWanted, which drops only the clip's
 * schedules.
 */
#include "social/deleted_clip_posts.h"

#include "core/database_service.h"
#include "social/clip_schedule_service.h"
#include "social/social_tab_model.h"
#include "social/social_thumbnails.h"

#include <QDebug>
#include <QSettings>

namespace vantorel::social {

void forgetDeletedClipPosts(const std::vector<core::DeletedClip>& clips,
                            ClipScheduleService& schedules, const PostingFolders& folders) {
    const QString drafts =
        folders.thumbnailDrafts.isEmpty() ? thumbnailDraftsFolder() : folders.thumbnailDrafts;
    const QString candidates =
        folders.candidatesRoot.isEmpty() ? thumbnailCandidatesRoot() : folders.candidatesRoot;
    QSettings settings;
    for (const auto& clip : clips) {
        const QString key = clipKey(clip.id);
        // Each draft is stored under its prefix followed by the clip's key, so a new kind of draft
        // needs its prefix added here.
        for (const char* prefix : {SocialTabModel::kTitleDraft, SocialTabModel::kMadeForKidsDraft,
                                   SocialTabModel::kThumbnailDraft, SocialTabModel::kPlaylistDraft})
            settings.remove(QLatin1String(prefix) + key);
        removeClipThumbnails(clip.id, drafts, candidates);
        // No platform is given, so the clip's entries for all platforms go.
        schedules.remove(clip.id);
    }
}

QMetaObject::Connection observeDeletedClipPosts(core::DatabaseService& store, QObject* context) {
    return QObject::connect(&store, &core::DatabaseService::clipsDeleted, context,
                            [](const core::DeletedClips& clips) {
                                // A service made for one signal is enough, because it reads the
                                // list from the settings on each call.
                                ClipScheduleService schedules(&ReminderScheduler::shared());
                                forgetDeletedClipPosts(clips, schedules);
                            });
}

bool reminderStillWanted(const ReminderScheduler::Reminder& reminder,
                         ClipScheduleService& schedules,
                         const std::function<bool(const QUuid&)>& clipExists) {
    const QUuid clip =
        QUuid::fromString(reminder.userInfo.value(QStringLiteral("clipId")).toString());
    // With no usable id or no way to look the clip up, the reminder is kept: only a definite "does
    // not exist" drops it.
    if (clip.isNull() || !clipExists || clipExists(clip)) return true;
    qInfo().noquote() << "[Social] Dropped the reminder of a deleted clip:" << clipKey(clip);
    schedules.remove(clip);
    return false;
}

}  // namespace vantorel::social
