#pragma once

#include "core/cancellation.h"
#include "editor/editor_values.h"
#include "media/media_probes.h"

#include <QString>
#include <QStringList>

#include <vector>

// The file the continuous preview of a cut clip plays: the kept stretches of
// the playback media (the proxy when there is one) rendered end to end, small
// and fast. The media is read as every export reads a source, so each moment
// of the preview shows the picture the media shows at its time: a slide
// shown since long before a kept stretch, or all through it, is in the
// preview, never the next slide.
namespace vantorel::editor {

// Height of the rendered preview; smaller sources keep their own.
inline constexpr int kSplicedPreviewHeight = 360;

// The preview's frame rate.
inline constexpr double kSplicedPreviewRate = 30.0;

// The ffmpeg arguments that render `segments` (offsets from `clipStart`,
// ascending, none empty) of `media`, which `info` describes, end to end into
// `output`: a picture (and the sound, when the media has one) exactly as long
// as the kept stretches together. Software H.264 at the proxy's rate, so the
// text is the same on every machine.
QStringList splicedPreviewArguments(const QString& media, const media::MediaInfo& info,
                                    double clipStart, const std::vector<TimeRange>& segments,
                                    const QString& output);

// Renders the preview into `output` (through a partial file beside it, so a
// failed or cancelled run leaves no file there). Throws std::runtime_error
// when the media has no picture or the file cannot be stored, the media
// engine's FFmpegError, or core::CancelledError.
void renderSplicedPreview(const QString& media, double clipStart,
                          const std::vector<TimeRange>& segments, const QString& output,
                          const core::CancellationToken& token);

}  // namespace vantorel::editor
