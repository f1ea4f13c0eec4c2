#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/clip.h"

#include <optional>

// The normaliser every road to a burned-in caption runs through: caption lines
// cleaned, clamped to the clip, run through the timing pipeline and regrouped
// into display lines for the style. Pure functions, safe on any thread (the
// regrouping measures text, so a QGuiApplication must exist).
namespace vantorel::captions {

// Times are seconds on the clip's output timeline. `frameRate` is handed to
// the timing pipeline. Without a style the default style is used.
CaptionLines buildCaptionLines(const CaptionLines& lines, double duration,
                               const std::optional<CaptionStyle>& style, double frameRate);

// Each line clamped to 0...max(duration, 0.1); lines left without words or
// text are dropped.
CaptionLines clampCaptionLines(const CaptionLines& lines, double duration);
std::optional<CaptionLine> clampCaptionLine(const CaptionLine& line, double duration);

// Moves lines that lie in another timeline back to 0: only when they reach past
// the clip's end and start in its second half. Lines that fit the clip stay
// where they are, however late their speech starts.
CaptionLines rebaseCaptionLines(const CaptionLines& lines, double duration);

// The clip's stored caption style (with the earlier emoji switch moved to the
// current one), or `fallback` when none is stored or it does not decode.
CaptionStyle decodeClipCaptionStyle(const core::Clip& clip, const CaptionStyle& fallback);

}  // namespace vantorel::captions
