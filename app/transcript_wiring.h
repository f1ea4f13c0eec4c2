#pragma once

#include "clips/clip_grid_view.h"

namespace vantorel::app {

// Adds the "Transcript" tool to the clip grid's Tools menu, and gives the clip
// editor its word-trim transcript column.
void addTranscriptTools(clips::ClipGridActions& actions);

}  // namespace vantorel::app
