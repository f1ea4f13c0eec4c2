#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vantorel::core {

// A clip row the store deleted (one clip, or a project with its clips), as
// DatabaseService::clipsDeleted names it after the delete is written. Areas
// that keep per-clip state beside the store (settings, drafts, recorded takes,
// scheduled posts) forget that state for it.
struct DeletedClip {
    QUuid id;
    QUuid projectId;
    // The clip's stored voice-over text, only when no remaining clip names
    // the same take (so the file may go with it).
    std::optional<QString> voiceOverPath;

    bool operator==(const DeletedClip&) const = default;
};

using DeletedClips = std::vector<DeletedClip>;

}  // namespace vantorel::core

Q_DECLARE_METATYPE(vantorel::core::DeletedClips)
