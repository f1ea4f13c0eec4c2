#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "captions/clip_border_style.h"
#include "core/clip.h"
#include "core/clip_framing.h"
#include "core/clip_rationale.h"
#include "core/filler_cut_plan.h"
#include "treatments/model/audio_adjustments.h"
#include "treatments/model/video_adjustments.h"

#include <QString>

#include <optional>
#include <vector>

// How a clip looks and sounds, as one value: its source range and cut plan,
// framing, caption style with its burn-in switch, border, colour, audio mix
// and voice-over, and hook card. Decoded from the clip's record here (of());
// the editor, the grid's cards, the export and its hand-off, the posts and
// the montage read this, not the record's JSON columns. Two readers keep to
// the record: the caption line builder (below the look on the road) reads the
// stored cut plan for the word list it was made with, and the editor's cut
// model keeps the plan's stored text to write it back unchanged.
namespace vantorel::model {

// The title card over the clip's first seconds, stored on the clip as
// {"enabled": bool, "duration": seconds}.
struct HookCard {
    static constexpr double kDefaultDuration = 1.5;

    bool enabled = false;
    double duration = kDefaultDuration;  // 1…2 s in tenths

    // 1…2 s rounded to tenths; anything not finite is the default.
    static double clampDuration(double seconds);
    QString toJSONText() const;
    // Never fails: absent or unreadable text is the default card (off).
    static HookCard fromJSON(const std::optional<QString>& text);

    bool operator==(const HookCard&) const = default;
};

struct ClipLook {
    double startTime = 0.0;  // seconds on the source timeline
    double endTime = 0.0;
    // The stretches the cut plan keeps; nothing without a plan that keeps any.
    std::optional<std::vector<core::FillerCutPlan::TimeRange>> keepSegments;
    core::ClipReframeData framing;
    // The stored caption style; nothing when none is stored or it does not
    // decode (the reader then shows captionStyleOr's fallback).
    std::optional<captions::CaptionStyle> captionStyle;
    // The clip's own caption switch: off only when the clip's style was
    // switched off in the editor.
    bool captionsOn = true;
    captions::CaptionLines captionLines;              // on the clip's own time line; may be empty
    std::optional<captions::ClipBorderStyle> border;  // nothing: the kit's border
    treatments::VideoAdjustments colour;
    treatments::AudioAdjustments audio;
    std::optional<QString> voiceOverPath;  // as stored on the clip
    QString hookText;
    HookCard hookCard;
    // The language model's emoji suggestions, so burned reactions match the preview.
    std::optional<std::vector<core::ClipRationale::LLMEmoji>> emojis;

    // The look of a stored clip (no caption lines: they come from the transcript).
    static ClipLook of(const core::Clip& clip);

    // The caption style shown for a clip without a readable stored style: the
    // clean preset at the large size, captions on.
    static captions::CaptionStyle defaultCaptionStyle();
    // The stored style, else `fallback`.
    captions::CaptionStyle captionStyleOr(const captions::CaptionStyle& fallback) const;

    bool operator==(const ClipLook&) const = default;
};

}  // namespace vantorel::model
