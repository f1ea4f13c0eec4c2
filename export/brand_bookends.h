#pragma once

#include "brandkit/brand_kit.h"
#include "brandkit/watermark_config.h"
#include "core/cancellation.h"
#include "export/model/export_settings.h"

#include <QString>

#include <optional>
#include <vector>

// The brand kit's share of an exported video: its image overlays drawn over
// the render, and its intro and outro videos joined around the rendered clip.
namespace vantorel::exporting {

// The overlays a render draws, the primary first.
struct ExportOverlays {
    std::optional<brandkit::WatermarkConfig> watermark;    // the kit's logo
    std::vector<brandkit::WatermarkConfig> extraOverlays;  // its call-to-action, if any

    bool operator==(const ExportOverlays&) const = default;
};

// The logo (only while the kit is switched on) and the call-to-action (whose
// file must exist; the kit switch plays no part). Reads no store.
ExportOverlays resolveExportOverlays(const brandkit::BrandKit& kit);

// The intro and outro a kit adds: each only when switched on and its file exists.
struct BrandBookends {
    std::optional<QString> intro;
    std::optional<QString> outro;
    bool any() const { return intro || outro; }
};
BrandBookends brandBookends(const brandkit::BrandKit& kit);

// Fails before anything is rendered when the kit's intro or outro (those
// brandBookends finds) cannot be read as a video: core::Error with the
// sentence that names it and what to do.
void checkBrandBookends(const brandkit::BrandKit& kit);

// Joins the kit's intro and outro around the video at `path`, in place: the
// clip moves to a hidden ".vantorel-part-<uuid>.mp4" beside it, the joined video is
// written to `path`, and the temporary file is removed. On failure the clip is
// moved back to `path` and the error (media::FFmpegError, core::Error or
// core::CancelledError) is thrown. Nothing happens without bookends or
// without a file at `path`. Returns the length in seconds the intro added
// before the clip (0 without one), by which the clip's times move.
double appendBrandBookends(const QString& path, const brandkit::BrandKit& kit,
                           const ExportSettings& settings,
                           const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace vantorel::exporting
