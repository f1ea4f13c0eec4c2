#pragma once

#include "core/deleted_clips.h"
#include "social/reminder_scheduler.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

// What posting keeps for a clip outside its row, forgotten when the clip is
// deleted: the Social tab's drafts (title, made-for-kids, playlist, custom
// thumbnail), the thumbnail draft files and suggested frames, and the clip's
// scheduled posts with their reminders.
namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::social {

class ClipScheduleService;

struct PostingFolders {
    QString thumbnailDrafts;  // empty: thumbnailDraftsFolder()
    QString candidatesRoot;   // empty: thumbnailCandidatesRoot()
};

// Forgets the clips' posting state. Files are removed only from our own
// folders (links and ".." resolved), never from a path a setting names.
void forgetDeletedClipPosts(const std::vector<core::DeletedClip>& clips,
                            ClipScheduleService& schedules, const PostingFolders& folders = {});

// Calls forgetDeletedClipPosts for every delete `store` announces while
// `context` lives, on the stored schedules and the application's reminders.
QMetaObject::Connection observeDeletedClipPosts(core::DatabaseService& store, QObject* context);

// Whether a reminder that came due is still to be shown: a reminder of a clip
// that no longer exists has its clip's schedules dropped instead, so nobody is
// asked to post a clip that is gone. A reminder without a readable clip id is
// shown as before.
bool reminderStillWanted(const ReminderScheduler::Reminder& reminder,
                         ClipScheduleService& schedules,
                         const std::function<bool(const QUuid&)>& clipExists);

}  // namespace vantorel::social
