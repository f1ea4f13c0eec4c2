#include "app/deleted_clip_wiring.h"

#include "clips/deleted_clip_thumbnails.h"
#include "core/database_service.h"
#include "core/error.h"
#include "core/logging.h"
#include "editor/deleted_clip_state.h"
#include "social/deleted_clip_posts.h"

#include <QCoreApplication>
#include <QSet>

namespace vantorel::app {

void installDeletedClipCleanup(QObject* context) {
    QObject* owner = context ? context : QCoreApplication::instance();
    static QSet<QObject*> installed;
    if (!owner || installed.contains(owner)) return;
    installed.insert(owner);
    QObject::connect(owner, &QObject::destroyed, [owner] { installed.remove(owner); });
    clips::observeDeletedClipThumbnails(owner);
    editor::observeDeletedClips(owner);
    social::observeDeletedClipPosts(owner);
}

bool storeHasClip(const QUuid& clipId) {
    auto& store = core::DatabaseService::shared();
    if (!store.isOpen()) return true;
    try {
        return store.fetchClip(clipId).has_value();
    } catch (const std::exception& e) {
        // Unsure means kept: a clip's files go only once the store says it is gone.
        qCWarning(lcApp).noquote()
            << "[Vantorel] clip lookup failed, the clip counts as kept:" << core::userMessage(e);
        return true;
    }
}

}  // namespace vantorel::app
