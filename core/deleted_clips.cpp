/*
 * Packs deleted clips into the variant map a notification carries and unpacks such a map again.
 * Both directions use the same key constants, so changing one changes the layout for poster and
 * receiver together. On the way in, an entry without a usable id is dropped, while a missing
 * project id or take only leaves that field empty.
 */
#include "core/deleted_clips.h"

#include "core/notification_center.h"

#include <QVariantList>

namespace vantorel::core {

namespace {

const QString kClips = QStringLiteral("clips");
const QString kClipId = QStringLiteral("clipId");
const QString kProjectId = QStringLiteral("projectId");
const QString kVoiceOverPath = QStringLiteral("voiceOverPath");

// Accepts a QUuid or its text form; another type, or text that is no UUID, gives a null id.
QUuid uuidOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QUuid) return value.toUuid();
    if (value.typeId() == QMetaType::QString) return QUuid::fromString(value.toString());
    return {};
}

}  // namespace

QVariantMap deletedClipsInfo(const std::vector<DeletedClip>& clips) {
    QVariantList list;
    for (const auto& clip : clips) {
        QVariantMap entry{{kClipId, clip.id}, {kProjectId, clip.projectId}};
        if (clip.voiceOverPath) entry.insert(kVoiceOverPath, *clip.voiceOverPath);
        list << entry;
    }
    return {{kClips, list}};
}

std::vector<DeletedClip> deletedClipsFrom(const QVariantMap& userInfo) {
    std::vector<DeletedClip> clips;
    for (const QVariant& item : userInfo.value(kClips).toList()) {
        const QVariantMap entry = item.toMap();
        DeletedClip clip;
        clip.id = uuidOf(entry.value(kClipId));
        if (clip.id.isNull()) continue;
        clip.projectId = uuidOf(entry.value(kProjectId));
        const QVariant take = entry.value(kVoiceOverPath);
        // Only non-empty text counts as a take, so the key deletedClipsInfo leaves out comes back
        // as nullopt.
        if (take.typeId() == QMetaType::QString && !take.toString().isEmpty())
            clip.voiceOverPath = take.toString();
        clips.push_back(std::move(clip));
    }
    return clips;
}

void postClipsDeleted(const std::vector<DeletedClip>& clips) {
    if (clips.empty()) return;
    NotificationCenter::shared().post(Notice::clipsDeleted, deletedClipsInfo(clips));
}

}  // namespace vantorel::core
