#pragma once

#include "captions/caption_line.h"
#include "core/clip.h"
#include "model/clip_look.h"

#include <QString>

namespace vantorel::exporting {

// What the clip editor hands to the export sheet: the clip as edited, its
// look as shown (the caption style and switch, the hook card), the caption
// lines and the hook card's text. A plain value; the export service does not
// read it.
struct ExportEditorSnapshot {
    core::Clip clip;
    model::ClipLook look;
    captions::CaptionLines captions;
    QString title;
    QString hookFrameText;
};

}  // namespace vantorel::exporting
