#pragma once

#include "core/cancellation.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace vantorel::media {

// Publishes one preview image at a time for a clip card or the heatmap's
// hover frame. Frames are taken 2 s after the requested time. Only the newest
// request may set the image; a late result of an older one is dropped.
// Lives on the GUI thread; decoding runs on the thread pool.
class ThumbnailGenerator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)

public:
    explicit ThumbnailGenerator(QObject* parent = nullptr);
    ~ThumbnailGenerator() override;

    QImage image() const { return image_; }
    std::optional<QString> activeRequestKey() const { return activeRequestKey_; }

    // Asks for the frame of `videoPath` at `seconds` (with a clip id: the
    // clip's cached thumbnail when there is one).
    void generate(const QString& videoPath, std::optional<QUuid> clipId, double seconds);
    // Stops the running request; its result is never shown.
    void cancel();

    // The key of a request without clip id: "{path}#b{quarter seconds}".
    static QString cacheKey(const QString& videoPath, double seconds);

signals:
    void imageChanged();

private:
    void publish(const QString& key, const QImage& image, const core::CancellationToken& token);

    QImage image_;
    std::optional<QString> activeRequestKey_;
    core::CancellationToken generationToken_;
};

}  // namespace vantorel::media
