#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/clip.h"

#include <QString>

namespace vantorel::exporting {

// What the clip editor hands to the export sheet: the clip as edited with its
// caption lines, style and hook card. A plain value; the export service does
// not read it.
struct ExportEditorSnapshot {
    core::Clip clip;
    captions::CaptionLines captions;
    captions::CaptionStyle captionStyle;
    bool burnInCaptions = true;
    QString title;
    bool hookFrameEnabled = false;
    QString hookFrameText;
    double hookFrameDuration = 1.5;
};

}  // namespace vantorel::exporting
