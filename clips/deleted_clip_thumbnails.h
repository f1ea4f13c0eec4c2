#pragma once

#include "core/deleted_clips.h"

#include <QMetaObject>
#include <QObject>

#include <vector>

// A deleted clip's card thumbnail ("{UUID}.jpg" in the thumbnails folder)
// goes with it; the file name comes from the clip id alone, never from a
// stored path.
namespace vantorel::clips {

void forgetDeletedClipThumbnails(const std::vector<core::DeletedClip>& clips);

// Calls forgetDeletedClipThumbnails for every "clipsDeleted" notice while
// `context` lives.
QMetaObject::Connection observeDeletedClipThumbnails(QObject* context);

}  // namespace vantorel::clips
