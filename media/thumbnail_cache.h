#pragma once

#include <QImage>
#include <QString>
#include <QUuid>

#include <optional>

// Clip thumbnails: one JPEG per clip in the thumbnails folder, with a memory
// layer in front. Safe to call from any thread.
namespace vantorel::media {

// The height clip thumbnails are grabbed at: a clip card's 9:16 picture,
// filled from a landscape frame, on a screen of twice the usual density.
inline constexpr int kClipThumbnailHeight = 720;

// The thumbnails folder, created on each call (the system temp folder when
// the data folder cannot be made).
QString thumbnailCacheDirectory();

// Where the clip's thumbnail file lives: "{UUID}.jpg" in `folder`, or in the
// thumbnails folder when `folder` is empty.
QString thumbnailFilePath(const QUuid& clipId, const QString& folder = {});

// The clip's thumbnail from memory, else from its file (then kept in memory);
// `folder` as for thumbnailFilePath. The memory keeps the most recently used
// thumbnails up to 128 MB of pixels; the files stay.
std::optional<QImage> loadCachedThumbnail(const QUuid& clipId, const QString& folder = {});

// Keeps the image in memory and writes "{UUID}.jpg" (quality 82) atomically
// into `folder` (as for thumbnailFilePath); a write failure is ignored.
void storeThumbnail(const QImage& image, const QUuid& clipId, const QString& folder = {});

// Hover previews without a clip: memory only, at most 48 images.
std::optional<QImage> cachedPreviewImage(const QString& key);
void storePreviewImage(const QString& key, const QImage& image);

// Drops both memory layers (tests, memory pressure).
void clearThumbnailMemoryCaches();

}  // namespace vantorel::media
