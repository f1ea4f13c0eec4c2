/*
 * Removes the thumbnail files of deleted clips; the observe function ties this to the store's
 * clipsDeleted signal.
 */
#include "clips/deleted_clip_thumbnails.h"

#include "core/database_service.h"
#include "media/thumbnail_cache.h"

#include <QFile>
#include <QFileInfo>

namespace vantorel::clips {

void forgetDeletedClipThumbnails(const std::vector<core::DeletedClip>& clips) {
    for (const auto& clip : clips) {
        // isFile() follows links and is false for a broken one, hence the separate link test; a
        // missing file is skipped.
        const QString file = media::thumbnailFilePath(clip.id);
        // A link there goes as a link; what it points at stays.
        if (QFileInfo(file).isSymLink() || QFileInfo(file).isFile()) QFile::remove(file);
    }
}

QMetaObject::Connection observeDeletedClipThumbnails(core::DatabaseService& store,
                                                     QObject* context) {
    return QObject::connect(&store, &core::DatabaseService::clipsDeleted, context,
                            &forgetDeletedClipThumbnails);
}

}  // namespace vantorel::clips
