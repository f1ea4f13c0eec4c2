#pragma once

#include "clips/clip_grid_view.h"

namespace vantorel::transcript {

class ProjectTranscriptSheet;

// The grid's "Transcript" tool: opens the Create Clip from Transcript sheet
// over the grid; a clip made there is reloaded into the grid and announced
// with an Undo.
clips::ClipGridCommand transcriptGridCommand();

// Opens the sheet for the grid's project (window-modal, deleted on close).
ProjectTranscriptSheet* openTranscriptSheet(clips::ClipGridView& grid);

}  // namespace vantorel::transcript
