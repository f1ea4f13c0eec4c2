#pragma once

#include "core/cancellation.h"
#include "export/model/export_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vantorel::render {

// Joins an optional intro, the main clip and an optional outro into one file
// at the main clip's size and one frame rate. Inputs without sound get a
// silent track exactly as long as the input. With fewer than two inputs
// nothing is written. Throws the probe's and the runner's FFmpegError.
void concatenateClips(const std::optional<QString>& intro, const QString& main,
                      const std::optional<QString>& outro, const QString& output,
                      const exporting::ExportSettings& settings,
                      const core::CancellationToken& token = core::CancellationToken::none());

// Frame rate of a joined file: 30 for 0 or less, else at least 24.
int concatenationFrameRate(int settingsFrameRate);

}  // namespace vantorel::render
