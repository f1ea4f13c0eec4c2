#pragma once

#include "core/cancellation.h"

#include <QImage>
#include <QString>

#include <optional>

namespace vantorel::media {

// Grabs one frame at `seconds` (seeking before decoding). Throws the runner's
// FFmpegError, or thumbnailGenerationFailed when no image comes out.
QImage extractThumbnailFrame(
    const QString& videoPath, double seconds,
    const core::CancellationToken& token = core::CancellationToken::none());

// Deletes scratch files; a missing file or any failure is ignored.
void removeTemporaryFile(const std::optional<QString>& path);
void removeTemporaryFiles(const std::optional<QString>& first,
                          const std::optional<QString>& second);

}  // namespace vantorel::media
