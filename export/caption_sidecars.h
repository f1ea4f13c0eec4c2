#pragma once

#include "captions/caption_line.h"
#include "export/model/export_settings.h"

#include <QString>
#include <QStringList>

// Subtitle files written beside an exported video: SubRip (".srt") and the
// caption text on one line (".txt"), in the text captions::SubtitleText writes.
namespace vantorel::exporting::CaptionSidecars {

// "M:SS.mmm" with whole minutes (not wrapped into hours), for messages.
QString exportTimeLabel(double seconds);
// The lines (and their words) moved later by `seconds`, as they play after an
// intro of that length.
captions::CaptionLines shifted(const captions::CaptionLines& lines, double seconds);

// The extensions of the sidecars the settings ask for ("srt", "txt"); none
// when there are no caption lines.
QStringList sidecarSuffixes(const ExportSettings& settings, bool hasCaptions);

// Writes the sidecars the settings ask for beside `videoPath`, each under a
// temporary name first. A file that cannot be written is logged and skipped:
// sidecars do not fail an export, except on a full disk, which throws
// media::FFmpegError::exportDiskFull after removing the sidecars it wrote.
// Returns the paths written.
QStringList write(const QString& videoPath, const captions::CaptionLines& lines,
                  const ExportSettings& settings);

}  // namespace vantorel::exporting::CaptionSidecars
