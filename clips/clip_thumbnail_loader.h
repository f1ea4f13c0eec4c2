#pragma once

#include "core/cancellation.h"
#include "core/clip.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <vector>

namespace vantorel::clips {

// Loads the grid's card thumbnails off the GUI thread: the clip's image from
// the thumbnail cache, else a frame two seconds into the clip (into a
// montage's rendered file), which then goes into the cache. Images come back on the GUI thread, one
// signal per clip.
class ClipThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static constexpr double kFrameOffsetSeconds = 2.0;

    explicit ClipThumbnailLoader(QObject* parent = nullptr);
    ~ClipThumbnailLoader() override;

    // Starts loading the clips' thumbnails; requests of an earlier call that
    // have not finished are dropped.
    void load(const std::vector<core::Clip>& clips, const QString& videoPath);
    // Drops every unfinished request.
    void cancel();
    // Requests of the current call still to come back.
    int pending() const { return pending_; }
    // No request of any call is still working (dropped ones included).
    bool isIdle() const { return pool_.activeThreadCount() == 0; }

signals:
    // `image` is null when the clip has no thumbnail and none could be made.
    void thumbnailReady(const QUuid& clipId, const QImage& image);
    // Every request of the current call has come back.
    void finished();

private:
    void deliver(quint64 generation, const QUuid& clipId, const QImage& image);

    QThreadPool pool_;
    core::CancellationToken token_;
    quint64 generation_ = 0;
    int pending_ = 0;
};

}  // namespace vantorel::clips
