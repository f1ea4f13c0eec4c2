#pragma once

#include "core/deleted_clips.h"

#include <QMetaObject>
#include <QObject>

#include <vector>

namespace vantorel::core {
class DatabaseService;
}

// A deleted clip's card thumbnail ("{UUID}.jpg" in the thumbnails folder)
// goes with it; the file name comes from the clip id alone, never from a
// stored path.
namespace vantorel::clips {

void forgetDeletedClipThumbnails(const std::vector<core::DeletedClip>& clips);

// Calls forgetDeletedClipThumbnails for every delete `store` announces while
// `context` lives.
QMetaObject::Connection observeDeletedClipThumbnails(core::DatabaseService& store,
                                                     QObject* context);

}  // namespace vantorel::clips
