#pragma once

#include "brandkit/watermark_config.h"
#include "captions/caption_style.h"
#include "captions/clip_border_style.h"
#include "core/cancellation.h"
#include "core/progress.h"
#include "core/source_video_access.h"
#include "core/transcript_segment.h"
#include "export/model/export_settings.h"
#include "media/media_probes.h"
#include "montage/montage_plan.h"
#include "montage/montage_timeline.h"
#include "render/clip_render_request.h"
#include "render/revolving_border_render_service.h"
#include "treatments/model/video_adjustments.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A montage plan rendered by one ffmpeg run: the source is read stretch by
// stretch through inputs that seek to them, each segment trimmed and given
// its look, blends cross-faded, hard cuts concatenated, the song laid under
// it, captions burned in and brand images laid over it.
namespace vantorel::montage {

// One stretch the graph cuts out of the source, with the look of the segment
// it belongs to: its framing, grade, border and sound.
struct SegmentPiece {
    MontageSegment segment;  // the stretch, and how it enters
    core::CropRect crop = core::CropRect::fullFrame();
    std::optional<render::SplitLayout> split;  // two speakers, each from their own crop
    std::optional<treatments::VideoAdjustments> colour;
    std::optional<captions::ClipBorderStyle> border;  // drawn when enabled
    // The border's images at the montage's frame size, made before the graph
    // (prepareBorderImages): a revolving ring's frames, a static border's glow.
    std::optional<render::RevolvingBorderRenderService::Sequence> borderRing;
    std::optional<QString> borderGlow;
    double sourceGain = 1.0;  // the soundtrack's level (ducked under a voice-over)
    // The clip's recorded take, mixed over the soundtrack from
    // `voiceOverOffset` seconds into it (where this stretch starts on the
    // clip's cut time line) at `voiceOverGain`.
    std::optional<QString> voiceOver;
    double voiceOverOffset = 0.0;
    double voiceOverGain = 1.0;
};

// The plan's segments as the stretches the graph cuts, each segment with the
// look its render request (`looks`, one per segment in order; a segment
// beyond the list has no look of its own) describes. A cut plan makes one
// stretch per kept range, joined by hard cuts; a scene-framed segment one
// per crop window (the crop of the window at a kept range's middle when it
// has both); a two-speaker segment keeps its whole stretch, as its clip
// does. The first stretch of a segment enters as the segment does and the
// last leaves as it does. Ranges are clipped to the segment's own; a kept
// range inside it of 0.01 s or less is left out.
std::vector<SegmentPiece> segmentPieces(const MontagePlan& plan,
                                        const std::vector<render::ClipRenderRequest>& looks);

// Makes the images of the pieces' borders (one set per border) for a frame
// of `width` × `height` in `folder`. A ring or glow that cannot be made is
// logged and left out: the ring's border is then not drawn, the glow's
// border keeps its edge.
void prepareBorderImages(std::vector<SegmentPiece>& pieces, int width, int height,
                         const QString& folder);

// The filter graph of a render before captions and overlays.
struct MontageGraph {
    QStringList inputArgs;
    QStringList filterParts;
    QString mapVideoLabel;
    QString mapAudioLabel;  // empty: no audio
    // The input the first image overlay gets: after the source, the song and
    // the segments' border images and voice-over takes.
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

// A stretch of the source read through an input of its own: segments
// `first` … `first + count - 1` of the plan, from `start` to `end` seconds.
struct SourceRead {
    double start = 0.0;
    double end = 0.0;
    int first = 0;
    int count = 1;
    bool operator==(const SourceRead&) const = default;
};

// The reads of the plan's segments, in play order: a segment that enters by
// a hard cut shares the read of the one before it when it starts where that
// one ends or after it, at most 10 s later; any other starts a read of its
// own. So no read ever holds a frame for a segment that plays after one
// later in the source, nor the end of one segment while a blend waits for
// the start of the next.
std::vector<SourceRead> sourceReads(const std::vector<MontageSegment>& segments);

// The decoding threads each of `reads` reads is given: ffmpeg's own choice
// (0) for one read, else 16 shared among them, at least one each.
int decoderThreads(int reads);

// The graph of a plan with at least one segment. When the settings ask for a
// frame rate every segment is brought to it; blended segments are 4:2:0.
// `pieces`, when given, hold the look of each of the plan's segments, in
// order (segmentPieces, whose segments the plan then holds): a segment's own
// crop takes the place of `crop`, its grade, border and sound level are
// applied to it, and its voice-over is mixed in. `sourceInfo`, when given,
// is what the probe says of the source: each read holds its last frame as
// long as the source lasts, at its rate (media::planHeldPicture); without it
// a read is evened at the settings' rate, else 30, and held no longer.
MontageGraph buildGraph(const QString& source, const MontagePlan& plan,
                        const exporting::ExportSettings& settings, int sourceWidth,
                        int sourceHeight, bool sourceHasAudio,
                        const MontageTimeline::Layout& layout, const CropFraction& crop,
                        const std::vector<SegmentPiece>& pieces = {},
                        const std::optional<media::MediaInfo>& sourceInfo = std::nullopt);

QStringList buildArguments(const MontageGraph& graph, const QStringList& extraInputs,
                           const exporting::ExportSettings& settings, const QString& output);

// The xfade transition of a blend ("fade", "fadeblack", "fadewhite", "zoomin").
QString xfadeName(Transition transition);
// A path quoted for the "ass=" filter.
QString escapeFilterPath(const QString& path);

}  // namespace MontageExportArguments

struct MontageRenderRequest {
    QString source;
    // What `source` must still be as the render starts (core::expectedVideo):
    // a video written over since its analysis is refused with the sentence.
    std::optional<core::ExpectedVideo> expectedSource;
    MontagePlan plan;
    QString output;
    exporting::ExportSettings settings;
    CropFraction crop;
    bool burnCaptions = true;
    captions::CaptionStyle captionStyle;
    core::TranscriptSegments transcript;
    std::optional<brandkit::WatermarkConfig> watermark;
    std::vector<brandkit::WatermarkConfig> extraOverlays;
    // Each plan segment's render as the clip render builder describes it
    // (segmentRenderRequests), in the plan's order: the montage takes its
    // framing, cut plan, grade, border, sound level and voice-over from it.
    // A segment without one plays its stretch as the source has it.
    std::vector<render::ClipRenderRequest> segmentLooks;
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
