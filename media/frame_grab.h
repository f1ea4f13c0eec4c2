#pragma once

#include "core/cancellation.h"

#include <QImage>
#include <QString>

#include <optional>

namespace vantorel::media {

// Grabs one frame at `seconds` (seeking before decoding); of a still (one
// frame over a longer sound) its one picture at any time. Throws the runner's
// FFmpegError, or thumbnailGenerationFailed when no image comes out.
QImage extractThumbnailFrame(
    const QString& videoPath, double seconds,
    const core::CancellationToken& token = core::CancellationToken::none());

// A clip's preview picture: the frame at `seconds` (seeking before decoding,
// so the very frame of that moment, not the keyframe before it), no taller
// than `maxHeight` and with square pixels, the picture's shape kept; a smaller
// picture keeps its size. The decode runs on one thread: a run's previews are
// grabbed side by side, and a thread per core for each of them would only
// share the same cores among more threads and more frame buffers. Throws as
// extractThumbnailFrame does.
QImage extractPreviewFrame(const QString& videoPath, double seconds, int maxHeight,
                           const core::CancellationToken& token = core::CancellationToken::none());

// Deletes scratch files; a missing file or any failure is ignored.
void removeTemporaryFile(const std::optional<QString>& path);
void removeTemporaryFiles(const std::optional<QString>& first,
                          const std::optional<QString>& second);

}  // namespace vantorel::media
