#pragma once

#include "brandkit/brand_headline_style.h"
#include "brandkit/watermark_config.h"
#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "captions/clip_border_style.h"
#include "core/clip_framing.h"
#include "core/clip_rationale.h"
#include "core/source_video_access.h"
#include "export/model/export_settings.h"
#include "model/clip_look.h"
#include "render/filter_graph_builders.h"
#include "treatments/model/audio_adjustments.h"
#include "treatments/model/timeline_reframe_resolver.h"
#include "treatments/model/video_adjustments.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantorel::render {

// Two speakers side by side or stacked, each from its own crop of the source.
struct SplitLayout {
    core::CropRect speakerA;
    core::CropRect speakerB;
    core::ReframeLayoutMode layoutMode = core::ReframeLayoutMode::sideBySide;
    QString speakerAColorHex;  // carried for the caller; not drawn
    QString speakerBColorHex;
};

// Everything one clip render needs. The caller has chosen the processing
// source, made sure the output folder is writable and decoded the clip's
// framing, cut plan, colour grade and border.
struct ClipRenderRequest {
    QString sourcePath;
    // What `sourcePath` must still be for the clip to show what its project
    // was analyzed from (a master sharing the user's file, or the source
    // itself): a render refuses it otherwise. Nothing when nothing holds it.
    std::optional<core::ExpectedVideo> expectedSource;
    double startTime = 0.0;
    double endTime = 0.0;
    core::CropRect crop;
    captions::CaptionLines captions;  // on the clip's own time line
    captions::CaptionStyle captionStyle;
    // The language model's emoji suggestions for the clip, so burned reactions
    // are the ones the editor's preview shows.
    std::optional<std::vector<core::ClipRationale::LLMEmoji>> llmEmojis;
    std::optional<brandkit::WatermarkConfig> watermark;
    QString outputPath;  // an existing file is replaced
    exporting::ExportSettings settings;
    // Whether `captions` (or the script) are drawn into the picture.
    bool burnInCaptions = true;
    // The title card over the first seconds, drawn with `hookText` when both
    // are there.
    model::HookCard hookCard;
    std::optional<QString> hookText;
    std::optional<SplitLayout> splitLayout;
    std::optional<KeepSegments> keepSegments;  // seconds on the input's time line
    std::optional<treatments::VideoAdjustments> colorAdjustments;
    // The audio mix; with a voice-over (a file the caller has confined to the
    // voice-over folder, VoiceOverPaths::resolve) the soundtrack is ducked under it.
    std::optional<treatments::AudioAdjustments> audioAdjustments;
    std::optional<QString> voiceOverPath;
    // The take the clip names, as stored, also when it cannot be used (not in
    // the voice-over folder, or its file gone), so an export refuses the clip
    // instead of rendering it without its voice.
    std::optional<QString> storedVoiceOverPath;
    std::optional<treatments::ExportWindows> timelineWindows;
    std::optional<captions::ClipBorderStyle> borderStyle;
    std::vector<brandkit::WatermarkConfig> extraOverlays;
    brandkit::BrandHeadlineStyle hookStyle;
    // A finished ASS caption script to burn in instead of generating one from
    // `captions` (callers that prepared their own script, such as tests).
    std::optional<QString> captionScriptPath;
    // For the render's log only: the rate of the project's constant-frame-rate
    // master when it is ready, and whether the project has an editing proxy
    // (which renders never read).
    std::optional<double> cfrMasterFrameRate;
    bool projectHasEditingProxy = false;
};

}  // namespace vantorel::render
