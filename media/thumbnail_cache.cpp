#include "media/thumbnail_cache.h"

#include "core/app_paths.h"
#include "core/atomic_file.h"

#include <QBuffer>
#include <QCache>
#include <QDir>

#include <algorithm>
#include <mutex>

namespace vantorel::media {

namespace {

// The memory layers drop their least recently used entries when full, as the
// platform's cache class does under memory pressure. Linux tells an
// application nothing of its memory pressure, so the clip thumbnails keep to a
// budget of their pixels' bytes (about 35 of 1280×720): a long session of
// analyses would otherwise keep every thumbnail it ever made.
constexpr qsizetype kThumbnailMemoryKilobytes = 128 * 1024;
constexpr int kPreviewEntries = 48;

struct MemoryCaches {
    std::mutex mutex;
    QCache<QString, QImage> thumbnails{kThumbnailMemoryKilobytes};
    QCache<QString, QImage> previews{kPreviewEntries};
};

MemoryCaches& caches() {
    static MemoryCaches instance;
    return instance;
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QImage> lookup(QCache<QString, QImage>& cache, const QString& key) {
    std::lock_guard lock(caches().mutex);
    if (const QImage* image = cache.object(key)) return *image;
    return std::nullopt;
}

void insert(QCache<QString, QImage>& cache, const QString& key, const QImage& image,
            qsizetype cost = 1) {
    std::lock_guard lock(caches().mutex);
    cache.insert(key, new QImage(image), cost);
}

// A thumbnail's share of its layer's budget: its pixels' kilobytes.
qsizetype kilobytes(const QImage& image) {
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

}  // namespace

QString thumbnailCacheDirectory() {
    const QString dir = core::AppPaths::thumbnailsDir();
    if (QDir().mkpath(dir)) return dir;
    return QDir::tempPath();
}

QString thumbnailFilePath(const QUuid& clipId, const QString& folder) {
    const QString dir = folder.isEmpty() ? thumbnailCacheDirectory() : folder;
    return QDir(dir).filePath(idText(clipId) + QStringLiteral(".jpg"));
}

std::optional<QImage> loadCachedThumbnail(const QUuid& clipId, const QString& folder) {
    const QString key = idText(clipId);
    if (auto image = lookup(caches().thumbnails, key)) return image;
    const QImage image(thumbnailFilePath(clipId, folder));
    if (image.isNull()) return std::nullopt;
    insert(caches().thumbnails, key, image, kilobytes(image));
    return image;
}

void storeThumbnail(const QImage& image, const QUuid& clipId, const QString& folder) {
    const QString key = idText(clipId);
    insert(caches().thumbnails, key, image, kilobytes(image));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 82)) return;
    // A thumbnail cut short by a full disk would show as a broken card.
    core::AtomicFile::write(thumbnailFilePath(clipId, folder), bytes);
}

std::optional<QImage> cachedPreviewImage(const QString& key) {
    return lookup(caches().previews, key);
}

void storePreviewImage(const QString& key, const QImage& image) {
    insert(caches().previews, key, image);
}

void clearThumbnailMemoryCaches() {
    std::lock_guard lock(caches().mutex);
    caches().thumbnails.clear();
    caches().previews.clear();
}

}  // namespace vantorel::media
