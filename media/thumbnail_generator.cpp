/*
 * Turns a request for a frame into the one image shown, from the thumbnail or preview cache when
 * it is there, otherwise by decoding on the thread pool. A worker stores its frame first, then
 * posts it to the application object's thread, where publish sets the image if the request's token
 * and key still hold.
 */
#include "media/thumbnail_generator.h"

#include "core/error.h"
#include "media/frame_grab.h"
#include "media/media_logging.h"
#include "media/thumbnail_cache.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace vantorel::media {

namespace {

constexpr double kFrameOffsetSeconds = 2.0;

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

ThumbnailGenerator::ThumbnailGenerator(QObject* parent) : QObject(parent) {}

ThumbnailGenerator::~ThumbnailGenerator() {
    generationToken_.cancel();
}

QString ThumbnailGenerator::cacheKey(const QString& videoPath, double seconds) {
    const double quarters = seconds * 4.0;
    // llround has no defined result outside its integer range, so NaN, infinities and huge times
    // share one key. A time of 12.3 s gives 49.2 quarters and ends in #b49.
    if (!std::isfinite(quarters) || std::abs(quarters) >= 9.0e18)
        return videoPath + QStringLiteral("#bnan");
    return videoPath + QStringLiteral("#b") + QString::number(std::llround(quarters));
}

void ThumbnailGenerator::cancel() {
    generationToken_.cancel();
}

void ThumbnailGenerator::generate(const QString& videoPath, std::optional<QUuid> clipId,
                                  double seconds) {
    if (clipId) {
        if (auto cached = loadCachedThumbnail(*clipId)) {
            activeRequestKey_ = idText(*clipId);
            image_ = *cached;
            emit imageChanged();
            return;
        }
    }
    const QString key = clipId ? idText(*clipId) : cacheKey(videoPath, seconds);
    if (activeRequestKey_ == key && !image_.isNull()) return;
    if (!clipId) {
        if (auto cached = cachedPreviewImage(key)) {
            activeRequestKey_ = key;
            image_ = *cached;
            emit imageChanged();
            return;
        }
    }

    // Cancel before replacing: afterwards the old worker's token can no longer be reached from
    // here.
    generationToken_.cancel();
    generationToken_ = core::CancellationToken();
    activeRequestKey_ = key;
    const core::CancellationToken token = generationToken_;
    QPointer<ThumbnailGenerator> self(this);
    (void)QtConcurrent::run([self, token, key, videoPath, clipId, seconds] {
        QImage frame;
        try {
            frame = extractThumbnailFrame(videoPath, seconds + kFrameOffsetSeconds, token);
        } catch (const std::exception&) {
            return;  // an undecodable request leaves the shown image as it is
        }
        if (token.isCancelled() || frame.isNull()) return;
        if (clipId) {
            storeThumbnail(frame, *clipId);
        } else {
            storePreviewImage(key, frame);
        }
        // Posted to the application object because the generator may be gone by now; self is
        // tested only when the call runs, on the thread the generator lives on.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, frame, token] {
                if (self) self->publish(key, frame, token);
            },
            Qt::QueuedConnection);
    });
}

void ThumbnailGenerator::publish(const QString& key, const QImage& image,
                                 const core::CancellationToken& token) {
    // The key is checked as well as the token because a cache hit in generate changes the key
    // without cancelling the running decode.
    if (token.isCancelled() || activeRequestKey_ != key) return;
    image_ = image;
    emit imageChanged();
}

}  // namespace vantorel::media
