/*
 * Each load() starts one pool task per clip; the task finds or decodes the image on a worker
 * thread and queues deliver() on the loader's thread, where the signals go out. A cancellation
 * token stops the workers, while a generation number lets deliver() drop results that were already
 * queued when their request was replaced.
 */
#include "clips/clip_thumbnail_loader.h"

#include "media/frame_grab.h"
#include "media/thumbnail_cache.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace vantorel::clips {

namespace {

QImage loadThumbnail(const core::Clip& clip, const QString& videoPath,
                     const core::CancellationToken& token) {
    // The cache is asked first, so an unrendered montage with a cached image still gets it.
    if (auto cached = media::loadCachedThumbnail(clip.id)) return *cached;
    // A montage's picture is its rendered file, from that file's start; the
    // source at the montage's stored times is not it.
    const bool ownFile = clip.isMontage && clip.renderedFileURL && !clip.renderedFileURL->isEmpty();
    if (clip.isMontage && !ownFile) return {};
    const QString path = ownFile ? *clip.renderedFileURL : videoPath;
    // A clip starting at 10 s gives the frame at 12 s; a rendered montage gives the one at 2 s of
    // its own file.
    const double start = ownFile ? 0.0 : clip.startTime;
    if (token.isCancelled() || !QFileInfo::exists(path)) return {};
    try {
        const QImage frame =
            media::extractPreviewFrame(path, start + ClipThumbnailLoader::kFrameOffsetSeconds,
                                       media::kClipThumbnailHeight, token);
        // A null frame is not stored, so the next load tries again.
        if (!frame.isNull()) media::storeThumbnail(frame, clip.id);
        return frame;
    } catch (const std::exception&) {
        return {};  // the card keeps its placeholder
    }
}

}  // namespace

ClipThumbnailLoader::ClipThumbnailLoader(QObject* parent) : QObject(parent) {
    // Half the hardware threads, held within 1 to 4: 1 gives 1, 6 give 3, 16 give 4.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

ClipThumbnailLoader::~ClipThumbnailLoader() {
    token_.cancel();
    pool_.clear();
    pool_.waitForDone();
}

void ClipThumbnailLoader::cancel() {
    token_.cancel();
    pool_.clear();
    // Tasks still running keep their copy of the cancelled token, so the next request needs a
    // fresh one.
    token_ = core::CancellationToken();
    ++generation_;
    pending_ = 0;
}

void ClipThumbnailLoader::load(const std::vector<core::Clip>& clips, const QString& videoPath) {
    cancel();
    pending_ = int(clips.size());
    if (clips.empty()) {
        emit finished();
        return;
    }
    const quint64 generation = generation_;
    const core::CancellationToken token = token_;
    QPointer<ClipThumbnailLoader> self(this);
    for (const core::Clip& clip : clips) {
        pool_.start([self, generation, token, clip, videoPath] {
            QImage image;
            if (!token.isCancelled()) image = loadThumbnail(clip, videoPath, token);
            if (token.isCancelled() || !self) return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, id = clip.id, image] {
                    if (self) self->deliver(generation, id, image);
                },
                Qt::QueuedConnection);
        });
    }
}

void ClipThumbnailLoader::deliver(quint64 generation, const QUuid& clipId, const QImage& image) {
    if (generation != generation_) return;
    emit thumbnailReady(clipId, image);
    if (--pending_ == 0) emit finished();
}

}  // namespace vantorel::clips
