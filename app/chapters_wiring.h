#pragma once

#include "clips/clip_grid_view.h"

// The clip grid's "Chapters" command: with a current chapter list of the
// project it offers to copy it, save it as a text file or review it; without
// one it opens the chapter review sheet.
namespace vantorel::app {

inline constexpr const char* kChaptersCommandName = "clipGrid.chapters";

void addChaptersCommand(clips::ClipGridActions& actions);

// Opens the chapter review sheet over the grid for its project.
void openChapterReview(clips::ClipGridView& grid);

}  // namespace vantorel::app
