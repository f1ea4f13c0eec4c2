#pragma once

#include "captions/caption_line.h"
#include "core/clip.h"
#include "core/project.h"
#include "export/model/export_settings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vantorel::exporting {

// One exported clip handed to a video editor.
struct HandoffInput {
    core::Clip clip;
    QString outputPath;  // the clip's finished MP4
    // On the finished file's time line: moved by introSeconds when a brand
    // intro plays first.
    std::vector<captions::CaptionLine> captions;
    int clipNumber = 1;  // position in its export run, from 1
    // Where the clip itself starts in the finished file (the brand intro's
    // length; 0 without one). A plan that points at the source subtracts it.
    double introSeconds = 0.0;
};

// What a hand-off wrote. A failed hand-off never undoes the MP4s it was
// given: the caller reports them as made and the hand-off as failed.
struct HandoffOutcome {
    QStringList writtenFiles;
    QString error;  // empty when the hand-off succeeded or was off
    bool failed() const { return !error.isEmpty(); }
};

// Writes the editor documents (per clip, one combined set and a read-me)
// for the settings' hand-off format into the settings' output folder.
// Does nothing when the format is off or there are no inputs.
HandoffOutcome writeEditorHandoff(const std::vector<HandoffInput>& inputs,
                                  const core::Project& project, const ExportSettings& settings);

}  // namespace vantorel::exporting
