/*
 * Turns a stored clip into its export form, filling the fields in declaration order.
 */
#include "export/export_clip.h"

namespace vantorel::exporting {

ExportClip ExportClip::of(const core::Clip& clip) {
    return {clip.id,       clip.title,    model::ClipLook::of(clip),
            clip.aiReason, clip.category, clip.suggestedHashtags,
            QString()};
}

}  // namespace vantorel::exporting
