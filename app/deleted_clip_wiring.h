#pragma once

#include <QObject>
#include <QUuid>

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::app {

// Lets the clip grid, the editor and posting forget what they keep for a clip
// outside the store (card thumbnail, settings, drafts, takes, thumbnail
// drafts, scheduled posts) whenever `store` deletes clips, one by one or with
// their project. Handlers live while `context` does (the application by
// default); safe to call more than once.
void installDeletedClipCleanup(core::DatabaseService& store, QObject* context = nullptr);

// Whether the store still has the clip; true when it cannot tell (not open,
// unreadable), so a reminder is never dropped on a doubt.
bool storeHasClip(const QUuid& clipId);

}  // namespace vantorel::app
