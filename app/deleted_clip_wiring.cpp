#include "app/deleted_clip_wiring.h"

#include "clips/deleted_clip_thumbnails.h"
#include "core/database_service.h"
#include "core/error.h"
#include "core/logging.h"
#include "editor/deleted_clip_state.h"
#include "social/deleted_clip_posts.h"

#include <QCoreApplication>

#include <set>
#include <utility>

namespace vantorel::app {

void installDeletedClipCleanup(core::DatabaseService& store, QObject* context) {
    QObject* owner = context ? context : QCoreApplication::instance();
    static std::set<std::pair<QObject*, core::DatabaseService*>> installed;
    const std::pair key{owner, &store};
    if (!owner || installed.count(key)) return;
    installed.insert(key);
    // Either going ends the handlers, and a later install may add them again.
    QObject::connect(owner, &QObject::destroyed, [key] { installed.erase(key); });
    QObject::connect(&store, &QObject::destroyed, owner, [key] { installed.erase(key); });
    clips::observeDeletedClipThumbnails(store, owner);
    editor::observeDeletedClips(store, owner);
    social::observeDeletedClipPosts(store, owner);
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
