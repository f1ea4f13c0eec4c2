#include "clips/deleted_clip_thumbnails.h"

#include "core/notification_center.h"
#include "media/thumbnail_cache.h"

#include <QFile>
#include <QFileInfo>

namespace vantorel::clips {

void forgetDeletedClipThumbnails(const std::vector<core::DeletedClip>& clips) {
    for (const auto& clip : clips) {
        const QString file = media::thumbnailFilePath(clip.id);
        // A link there goes as a link; what it points at stays.
        if (QFileInfo(file).isSymLink() || QFileInfo(file).isFile()) QFile::remove(file);
    }
}

QMetaObject::Connection observeDeletedClipThumbnails(QObject* context) {
    return core::NotificationCenter::shared().observe(
        core::Notice::clipsDeleted, context, [](const QVariantMap& info, const QVariant&) {
            forgetDeletedClipThumbnails(core::deletedClipsFrom(info));
        });
}

}  // namespace vantorel::clips
