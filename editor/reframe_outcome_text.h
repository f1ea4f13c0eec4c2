#pragma once

#include "core/clip_framing.h"

#include <QString>

namespace vantorel::editor {

// What Auto-Reframe tells the user once it has looked at the clip, so a run
// never ends without a word, however small (or absent) the change it made.

// The crop the clip had and the one Auto-Reframe chose, in frame fractions.
// A change under 1% of the picture in every direction is named as slight.
QString reframeOutcomeText(const core::CropRect& before, const core::CropRect& after);

// Per-shot framing: how many shots were found and framed.
QString shotsFoundText(int shotCount);

// The analysis could not run; `reason` is the cause as reported.
QString reframeFailureText(const QString& reason);

}  // namespace vantorel::editor
