#pragma once

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <optional>
#include <vector>

// The store's word that clip rows are gone (one clip deleted, or a project
// with its clips), sent as the notice "clipsDeleted" after the delete is
// written. Areas that keep per-clip state beside the store (settings, drafts,
// recorded takes, scheduled posts) listen for it and forget that state.
namespace vantorel::core {

struct DeletedClip {
    QUuid id;
    QUuid projectId;
    // The clip's stored voice-over text, only when no remaining clip names
    // the same take (so the file may go with it).
    std::optional<QString> voiceOverPath;

    bool operator==(const DeletedClip&) const = default;
};

// The notice's user info: "clips", a list of maps with "clipId",
// "projectId" and, when set, "voiceOverPath".
QVariantMap deletedClipsInfo(const std::vector<DeletedClip>& clips);
// The entries of a notice's user info; entries without a clip id are skipped.
std::vector<DeletedClip> deletedClipsFrom(const QVariantMap& userInfo);

// Posts "clipsDeleted" for `clips` (nothing when the list is empty).
void postClipsDeleted(const std::vector<DeletedClip>& clips);

}  // namespace vantorel::core
