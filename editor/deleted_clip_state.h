#pragma once

#include "core/deleted_clips.h"

#include <QMetaObject>
#include <QObject>

#include <vector>

namespace vantorel::core {
class DatabaseService;
}

// What the editor keeps for a clip outside its row, forgotten when the clip
// is deleted: the hook card choice in the settings and the recorded
// voice-over take (with its captions) in the voice-overs folder.
namespace vantorel::editor {

// Removes the clips' hook card settings and their takes. Only a take that
// really lies in the voice-overs folder (links and ".." resolved) is removed;
// a stored path that points anywhere else is left alone.
void forgetDeletedClips(const std::vector<core::DeletedClip>& clips);

// Calls forgetDeletedClips for every delete `store` announces while `context` lives.
QMetaObject::Connection observeDeletedClips(core::DatabaseService& store, QObject* context);

}  // namespace vantorel::editor
