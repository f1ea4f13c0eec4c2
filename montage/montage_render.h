#pragma once

#include "brandkit/watermark_config.h"
#include "captions/caption_style.h"
#include "core/cancellation.h"
#include "core/progress.h"
#include "core/transcript_segment.h"
#include "export/model/export_settings.h"
#include "montage/montage_plan.h"
#include "montage/montage_timeline.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A montage plan rendered by one ffmpeg run: the source is split, each
// segment trimmed, blends cross-faded, hard cuts concatenated, the song laid
// under it, captions burned in and brand images laid over it.
namespace vantorel::montage {

// The filter graph of a render before captions and overlays.
struct MontageGraph {
    QStringList inputArgs;
    QStringList filterParts;
    QString mapVideoLabel;
    QString mapAudioLabel;  // empty: no audio
    int overlayBaseIndex = 1;
    bool usesSongAudio = false;
};

struct CropFraction {
    double x = 0.0, y = 0.0, width = 1.0, height = 1.0;
    bool isWholeFrame() const {
        return x <= 0.001 && y <= 0.001 && width >= 0.999 && height >= 0.999;
    }
};

namespace MontageExportArguments {

// Output size for the source size, the settings and the crop.
exporting::Dimensions outputSize(const exporting::ExportSettings& settings, int sourceWidth,
                                 int sourceHeight, const CropFraction& crop);

// The graph of a plan with at least one segment. When the settings ask for a
// frame rate every segment is brought to it; blended segments are 4:2:0.
MontageGraph buildGraph(const QString& source, const MontagePlan& plan,
                        const exporting::ExportSettings& settings, int sourceWidth,
                        int sourceHeight, bool sourceHasAudio,
                        const MontageTimeline::Layout& layout, const CropFraction& crop);

QStringList buildArguments(const MontageGraph& graph, const QStringList& extraInputs,
                           const exporting::ExportSettings& settings, const QString& output);

// The xfade transition of a blend ("fade", "fadeblack", "fadewhite", "zoomin").
QString xfadeName(Transition transition);
// A path quoted for the "ass=" filter.
QString escapeFilterPath(const QString& path);

}  // namespace MontageExportArguments

struct MontageRenderRequest {
    QString source;
    MontagePlan plan;
    QString output;
    exporting::ExportSettings settings;
    CropFraction crop;
    bool burnCaptions = true;
    captions::CaptionStyle captionStyle;
    core::TranscriptSegments transcript;
    std::optional<brandkit::WatermarkConfig> watermark;
    std::vector<brandkit::WatermarkConfig> extraOverlays;
};

struct MontageRenderResult {
    int captionEvents = 0;  // dialogue lines burned in; 0 when none were
    double duration = 0.0;  // the montage's length
    QString captionScript;  // the script that was burned in (removed when the run ended)
    QString outputPath;     // where the master was saved
};

// Renders the plan into `output`'s folder under a temporary name and, once
// the file reads back whole, gives it `output`'s name, or the first free
// "<name> 2.mp4"... when a file is there: nothing is ever replaced, and a
// failed or stopped render leaves nothing under a final name. The result
// says the name taken. A plan without segments fails with "FFmpeg process
// failed: Montage plan has no segments"; a full disk with
// FFmpegError::exportDiskFull.
// Captions asked for but with no speech inside the segments are left out
// (logged) instead of failing the render. The caption script is removed when
// the run ends. Throws media::FFmpegError, core::CancelledError.
MontageRenderResult exportMontage(
    const MontageRenderRequest& request, const core::ProgressCallback& progress = {},
    const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace vantorel::montage
