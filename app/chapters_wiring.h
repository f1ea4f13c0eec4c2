#pragma once

#include "clips/clip_grid_view.h"

// The clip grid's "Chapters" menu: "Review Chapters…" opens the chapter
// review sheet; "Copy YouTube Chapters" and "Save Chapters File…" copy the
// project's current chapter list or save it in the export folder, and open
// the review sheet when there is no current list.
namespace vantorel::app {

inline constexpr const char* kChaptersCommandName = "clipGrid.chapters";
inline constexpr const char* kReviewChaptersName = "clipGrid.chapters.review";
inline constexpr const char* kCopyChaptersName = "clipGrid.chapters.copy";
inline constexpr const char* kSaveChaptersName = "clipGrid.chapters.save";

void addChaptersCommand(clips::ClipGridActions& actions);

// Opens the chapter review sheet over the grid for its project.
void openChapterReview(clips::ClipGridView& grid);

}  // namespace vantorel::app
