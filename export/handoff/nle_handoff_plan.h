#pragma once

#include "captions/caption_line.h"
#include "core/clip_framing.h"
#include "core/filler_cut_plan.h"
#include "core/project.h"
#include "export/export_clip.h"
#include "export/model/export_settings.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// How one exported clip is laid out on a video editor's timeline, and what
// every hand-off document of one export shares.
namespace vantorel::exporting {

namespace CropTransformMath {

// Moves and scales the media so that a crop of it fills the sequence frame.
// Offsets are in sequence pixels from the frame centre, y pointing down.
struct Placement {
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    bool operator==(const Placement&) const = default;
};

// Crop values are clamped to 0...1 each (NaN counts as 0), the crop is at
// least one source pixel, sizes below 1 count as 1. Never fails.
Placement placement(int sourceWidth, int sourceHeight, int sequenceWidth, int sequenceHeight,
                    const core::CropRect& crop);

}  // namespace CropTransformMath

struct NLEHandoffPlan {
    // The file a clip's timeline points at.
    struct Media {
        enum class Kind { source, rendered };
        Kind kind = Kind::source;
        QString path;  // plain file-system path
        bool operator==(const Media&) const = default;
    };
    struct Segment {
        double sourceStart = 0.0;
        double sourceEnd = 0.0;
        double timelineStart = 0.0;  // from the clip's first frame
        bool operator==(const Segment&) const = default;
    };

    Media media;
    std::vector<Segment> segments;
    std::optional<CropTransformMath::Placement> placement;
    int sequenceWidth = 1;
    int sequenceHeight = 1;
    int frameRate = 30;
    std::optional<QString> fallbackReason;  // why the finished MP4 is referenced

    // Keep segments longer than 0.02 s, sorted by start, laid back to back from
    // the clip's start; the clip's own range when none is left.
    static std::vector<Segment> makeSourceSegments(
        const model::ClipLook& look, const std::vector<core::FillerCutPlan::TimeRange>& keep);

    // Sum of the segments' lengths (negative lengths count as 0).
    double timelineLength() const;
};

// The reasons a clip's finished MP4 is referenced instead of the source.
namespace HandoffFallbackReason {
QString dualSpeaker();
QString sceneAware();
QString noConstantFrameRateMaster();
}  // namespace HandoffFallbackReason

struct NLEClipPayload {
    ExportClip clip;
    QString outputPath;               // the clip's finished MP4
    captions::CaptionLines captions;  // on the clip's own timeline
    int clipNumber = 1;
    NLEHandoffPlan plan;
    bool captionsBurnedIn = true;  // drawn into the finished picture
};

struct NLEGenerationContext {
    core::Project project;
    ExportSettings settings;
    std::optional<QString> libraryPath;        // a valid Final Cut Pro library
    QHash<QUuid, QString> mediaPathsByClipID;  // finished MP4 (or its library copy) per clip
    int sourceWidth = 1920;
    int sourceHeight = 1080;
};

// The rendered file as the documents name it (its library copy when there is
// one); source media as it is.
QString resolvedMediaPath(const NLEClipPayload& payload, const NLEGenerationContext& context);
// Rendered: the sequence size; source: the context's source size (each ≥ 1).
std::pair<int, int> mediaSize(const NLEClipPayload& payload, const NLEGenerationContext& context);
// Rendered: the timeline length; source: the longer of the project and the clip's end.
double mediaDuration(const NLEClipPayload& payload, const NLEGenerationContext& context);

// A crop within a thousandth of the whole frame counts as the whole frame.
bool isFullFrame(const core::CropRect& crop);

// Everything the plan needs that is read from outside (probes of files).
struct HandoffPlanInputs {
    int sourceWidth = 1920;
    int sourceHeight = 1080;
    // Size of the clip's finished MP4 when its probe gave one.
    std::optional<std::pair<int, int>> renderedSize;
    // The project's video as opened for reading (core::ReadableVideo): the
    // media a plan over the source points the editor to.
    QString sourcePath;
};

// Chooses the media, segments, placement, sequence size and frame rate of one
// exported clip.
NLEHandoffPlan makeHandoffPlan(const ExportClip& clip, const QString& outputPath,
                               const core::Project& project, const ExportSettings& settings,
                               const HandoffPlanInputs& inputs);

}  // namespace vantorel::exporting
